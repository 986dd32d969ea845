#include "ui_phone/TransportViewController.h"

// Interim shell: the transport panels arrive with the phone screens.
TransportViewController::TransportViewController()
    : FirstPoint(std::make_unique<platform::UITextField>()),
      SecondPoint(std::make_unique<platform::UITextField>()),
      BusSearchResultTable(std::make_unique<platform::UITableView>()) {}
TransportViewController::~TransportViewController() = default;
