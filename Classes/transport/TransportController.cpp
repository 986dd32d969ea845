#include "transport/TransportController.h"

// Interim shell: the transport work arrives later.
TransportController::TransportController() : pathFinding(std::make_unique<PathFinding>()) {}
TransportController::~TransportController() = default;
void TransportController::Clear() {}
void TransportController::ShowSearchBusStop(const std::string& text, int kind) { AskedSearches.emplace_back(text, kind); }
