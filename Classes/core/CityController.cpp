#include "core/CityController.h"

// Interim shell: the catalogue arrives with the download work.
CityController::CityController() = default;
CityController::~CityController() = default;
