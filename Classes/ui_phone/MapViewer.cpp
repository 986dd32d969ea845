#include "ui_phone/MapViewer.h"

#include "ui_phone/layouts/PhoneLayoutKit.h"

// Interim shell: the map screen's layout and actions arrive with the map screen.
MapViewer::MapViewer() = default;
MapViewer::~MapViewer() = default;

void MapViewer::loadView() { setView(phonelayout::ScreenView()); }

void MapViewer::BusButtonClick(platform::UIControl*) {}
