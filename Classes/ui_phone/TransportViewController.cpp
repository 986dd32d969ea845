#include "ui_phone/TransportViewController.h"

#include "ui_phone/layouts/PhoneLayoutKit.h"

// Interim shell: the transport panels arrive with the phone map screen.
TransportViewController::TransportViewController()
    : FirstPoint(std::make_shared<platform::UITextField>()),
      SecondPoint(std::make_shared<platform::UITextField>()),
      BusSearchResultTable(std::make_shared<platform::UITableView>()) {}
TransportViewController::~TransportViewController() = default;
