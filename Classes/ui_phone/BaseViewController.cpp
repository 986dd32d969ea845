#include "ui_phone/BaseViewController.h"

// Interim shell: the sliding of sub-views arrives with the phone screens.
BaseViewController::BaseViewController() = default;
BaseViewController::~BaseViewController() = default;
