#include "ui_phone/TransportViewController.h"

// Interim shell: the transport panels arrive with the phone screens.
TransportViewController::TransportViewController()
    : FirstPoint(std::make_shared<platform::UITextField>()),
      SecondPoint(std::make_shared<platform::UITextField>()),
      BusSearchResultTable(std::make_shared<platform::UITableView>()) {}
TransportViewController::~TransportViewController() = default;
