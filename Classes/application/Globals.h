#pragma once
// The process-wide instances. The application object owns the controllers and the current city
// database; these pointers reach them. A screen's pointer stays empty until the screen has loaded.

class Application;
class SQDB;
class SearchClass;
class Timer;
class EAGLView;
class CameraController;
class MapController;
class BookmarkController;
class SearchController;
class TransportController;
class CityController;
class ServerController;
class velkorViewController;
class Menu;
class SearchViewController;
class Bookmarks;
class TransportViewController;
class MapViewer;
class About;
class CitySelector;
class Config;
class CameraViewer;
class velkorViewController_iPad;

// 0 phone, 1 tablet.
enum DeviceType { kDevicePhone = 0, kDeviceTablet = 1 };

extern Application* gApp;
extern int gDeviceType;
extern SearchClass* gSearchClass;
extern SQDB* gCityDB;
extern Timer* gFrameTimer;
extern EAGLView* gMapView;
extern CameraController* gCameraController;
extern MapController* gMapController;
extern BookmarkController* gBookmarkController;
extern SearchController* gSearchController;
extern TransportController* gTransportController;
extern CityController* gCityController;
extern ServerController* gServerController;

extern velkorViewController* gMainVC;
extern Menu* gMenu;
extern SearchViewController* gSearchViewController;
extern Bookmarks* gBookmarks;
extern TransportViewController* gTransportViewController;
extern MapViewer* gMapViewer;
extern About* gAbout;
extern CitySelector* gCitySelector;
extern Config* gConfig;
extern CameraViewer* gCameraViewer;
extern velkorViewController_iPad* gMainVC_iPad;
