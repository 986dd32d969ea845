#include "search/SearchController.h"

// Interim shell: the search flows arrive later.
SearchController::SearchController() = default;
SearchController::~SearchController() = default;
void SearchController::Clear() {}
