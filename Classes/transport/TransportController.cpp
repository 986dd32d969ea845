#include "transport/TransportController.h"

// Interim shell: the transport work arrives later.
TransportController::TransportController() : pathFinding(std::make_unique<PathFinding>()) {}
TransportController::~TransportController() = default;
void TransportController::Clear() {}
