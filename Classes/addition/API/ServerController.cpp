#include "addition/API/ServerController.h"

// Interim shell: the API client arrives later.
ServerController::ServerController() = default;
ServerController::~ServerController() = default;
void ServerController::GetMyRsaKey() {}
