/*
 * Only the default constructor and destructor are defined here.
 */
#include "ui_tablet/ModalController.h"

ModalController::ModalController() = default;
ModalController::~ModalController() = default;
