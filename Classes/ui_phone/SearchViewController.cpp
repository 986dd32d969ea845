#include "ui_phone/SearchViewController.h"

#include "ui_phone/layouts/PhoneLayoutKit.h"

// Interim shell: the search screen's layout and actions arrive with the directory screens.
SearchViewController::SearchViewController() = default;
SearchViewController::~SearchViewController() = default;

void SearchViewController::loadView() { setView(phonelayout::ScreenView()); }
