/*
 * Defines the process-wide pointers, all empty at start; the Application constructor fills the
 * controller ones and its destructor clears them after their objects are gone.
 */
#include "application/Globals.h"

Application* gApp = nullptr;
// Phone until the Application constructor stores the actual device type.
int gDeviceType = kDevicePhone;
SearchClass* gSearchClass = nullptr;
// Repointed by each successful SetCity to the new city's connection.
SQDB* gCityDB = nullptr;
Timer* gFrameTimer = nullptr;
EAGLView* gMapView = nullptr;
CameraController* gCameraController = nullptr;
MapController* gMapController = nullptr;
BookmarkController* gBookmarkController = nullptr;
SearchController* gSearchController = nullptr;
TransportController* gTransportController = nullptr;
CityController* gCityController = nullptr;
ServerController* gServerController = nullptr;

velkorViewController* gMainVC = nullptr;
Menu* gMenu = nullptr;
SearchViewController* gSearchViewController = nullptr;
Bookmarks* gBookmarks = nullptr;
TransportViewController* gTransportViewController = nullptr;
MapViewer* gMapViewer = nullptr;
About* gAbout = nullptr;
CitySelector* gCitySelector = nullptr;
Config* gConfig = nullptr;
CameraViewer* gCameraViewer = nullptr;
velkorViewController_iPad* gMainVC_iPad = nullptr;
