#include "ui_phone/MapViewer.h"

// Interim shell: the map screen arrives with the phone screens.
MapViewer::MapViewer() = default;
MapViewer::~MapViewer() = default;
