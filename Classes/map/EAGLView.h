#pragma once
// The OpenGL ES map view: zoom levels from MapInfo, the scroll position and its clamp, the fling and
// zoom animation steps, the frame's fixed draw order, and the tile cache with its eviction.
//
// GL objects (framebuffer, renderbuffer, textures) are made on first need, not at creation: the
// application creates the view long before any screen shows it, and a window host may hand in its
// own context (setContext) before the first frame. Without one, a headless context is made.
//
// The view knows only what it is handed: the city and its database (SetCity), the camera list
// (SetCameras), a planner's itineraries (ShowPublicRoute). What it has to report goes to its
// observer (MapViewObserver).

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/CameraItem.h"
#include "core/City.h"
#include "core/SearchItem.h"
#include "core/Vec2.h"
#include "map/FontGlyphs.h"
#include "map/MapSegmentGL.h"
#include "map/MapViewObserver.h"
#include "map/RoadData.h"
#include "map/Texture2D.h"
#include "map/house.h"
#include "map/rectGL.h"
#include "map/station.h"
#include "platform/gl/GLContext.h"
#include "platform/graphics/Geometry.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/Touch.h"
#include "transport/PlannerTypes.h"

class SQDB;
class SearchClass;

class EAGLView : public platform::UIResponder {
 public:
  using CGPoint = platform::Point;

  // Tiles are 512 x 512 level units; the highest level number there is.
  static constexpr int kTileSize = 512;
  static constexpr int kMaxZoom = 9;
  // Eviction looks at this many tiles per call.
  static constexpr int kEvictPerCall = 60;
  // A tile read that another process's lock refused is tried again this much later (seconds), and
  // no tile is read meanwhile: each read would wait for that process again, and the frame with it.
  static constexpr double kTileRetryDelay = 2.0;

  // The device decides the icons' pictures and scale and how many tiles a frame draws.
  enum class Device { Phone, Tablet };

  EAGLView(float x, float y, float width, float height, Device device);
  virtual ~EAGLView();
  EAGLView(const EAGLView&) = delete;
  EAGLView& operator=(const EAGLView&) = delete;

  // --- context and backing store ---
  // Gives the view the context it draws with (a window's); must come before the first frame.
  void setContext(std::unique_ptr<platform::gl::Context> ctx);
  // The context, made (headless) with the GL state and textures on first call; null when there is
  // no GL at all (then frames draw nothing).
  platform::gl::Context* context();
  // A new size keeps the level point at the view's centre there, as far as the view clamp lets it.
  void setFrame(float x, float y, float width, float height);
  // (Re)allocates the colour renderbuffer for the frame size times contentScaleFactor.
  void layoutSubviews();

  // --- the owner ---
  // Who hears about taps, gestures and the level and place shown; null: nobody.
  void setObserver(MapViewObserver* observer) { observer_ = observer; }

  // --- zoom model and position ---
  // The city to show and its database, which the view queries until the next SetCity; both may be
  // null (nothing is shown).
  void SetCity(const CityPtr& city, SQDB* db, int zoom, float positionX, float positionY);
  void SetZoom(int z);
  // c: the centre in level units at scale 1.
  void SetPosition(CGPoint c);
  // The view clamp; tells whether an x and whether a y edge had to be corrected.
  void ClampPosition(bool* hitX = nullptr, bool* hitY = nullptr);
  // The highest level animation and gestures may reach: 9, or the city's last level when lower.
  int TopZoom() const;
  bool hasLevels() const { return !mSizes.empty(); }

  // One tick of the render timer, `seconds` after the previous one: moves what animates and draws a
  // frame when the view would look different from the last one (see FrameDue); otherwise draws nothing.
  void update(float seconds);
  // Whether the next tick draws: the view was changed by a call, moved, resized, something on it
  // animates (a fling, a zoom, the falling flag, a finger on it), the position mark in view is due its
  // next step of the pulse (see kPulseFrame), or what lies over the map (the position mark in view,
  // the flag, cameras, markers) differs from the last frame.
  bool FrameDue() const;
  // Whether render ticks have anything to do: a frame is due, something moves or animates, a finger
  // or a single tap is pending, or the position mark pulses in view. Otherwise the view stands still
  // and ticks would draw nothing until a change, which wakeTicks announces.
  bool NeedsTicks() const;
  // Asks the next tick to draw (a change the view's own state does not show).
  void setNeedsDraw() {
    needsDraw_ = true;
    StateChanged();
  }
  // Someone wrote a field the frame is drawn from (the position, a stop, the cameras): the next tick
  // looks whether the picture changed.
  void StateChanged() {
    if (wakeTicks) wakeTicks();
  }
  // Told of every change and touch, so that render ticks resting while the view stood still start
  // again; the application wires it.
  std::function<void()> wakeTicks;
  // The position mark's pulse takes a step at most this often: every other frame of a window's 30 a
  // second. A step draws and hands on only the mark's box (see MarkOnlyBox).
  static constexpr float kPulseFrame = 1.0f / 15.0f;
  // How long render ticks may sleep from now: 0 while they are needed at their pace (something moves,
  // a frame is due, a tap waits), the time to the pulse's next step while only the pulsing mark in
  // view needs them.
  double TicksMaySleepFor() const;
  // Time that passed while the ticks slept for the pulse: the pulse counts it, nothing else moves by it.
  void AdvancePulse(float seconds);
  // The position mark (with its widest ring) lies at least partly in the view.
  bool GpsMarkInView() const;
  // The last frame shows the view as it stands (its level, place and size, with the tiles under it)
  // and nothing is moving, the falling flag included; also true when there is nothing to draw (no
  // city, no level, no GL).
  bool ViewDrawn() const;

  // --- tiles ---
  // Finds or loads the tile under the level point (x, y), applies a pending house selection and
  // draws its layers; null when the point is off the level or the tile has no data.
  MapSegmentGL* DrawSegment(int x, int y);
  std::string getSegmentKey(int pos, int zoom) const;
  void FreeSomeMemoryPlease();
  void CleanUp();

  // --- gestures and the tap (the view's own touch handling) ---
  void touchesBegan(const std::vector<platform::UITouch>& touches, const platform::UIEvent& event) override;
  void touchesMoved(const std::vector<platform::UITouch>& touches, const platform::UIEvent& event) override;
  void touchesEnded(const std::vector<platform::UITouch>& touches, const platform::UIEvent& event) override;
  // The single tap, run by the tap timer 0.15 s after the finger lifted: cameras, houses, stops,
  // roads at clickPoint, in that order.
  void MapClick();
  static float PointToSegmentDist(CGPoint p, CGPoint a, CGPoint b);
  // How long a single tap waits for a second touch.
  static constexpr double kTapDelay = 0.15;

  // --- selections and overlays ---
  // What showing an item reads from the city file: a route's lines, their box's centre and size, a
  // house's place (map units), a street's lines. Read before anything shown changes, so that a read
  // another process's lock refused changes nothing.
  struct ObjectShape {
    std::vector<std::shared_ptr<RoadData>> routeLines;
    std::optional<Vec2> place;
    Vec2 routeSize;
    std::vector<std::shared_ptr<RoadData>> streetLines;
  };
  ObjectShape ReadObject(const SearchItem& item) const;
  // mode 0 selects without moving, 1 clears, moves, flags and selects, 2 moves only, 3 neither.
  // Reads the item's shape first; when another process's lock refused the read, nothing changes.
  void ShowObject(const SearchItemPtr& item, int mode);
  void ShowObject(const SearchItemPtr& item, int mode, const ObjectShape& shape);
  // houseId in the tile under the level point (x, y); kept pending when that tile is not loaded.
  void SelectHouse(int houseId, float x, float y);
  void UnselectHouse();
  // Highlights the RoadInfo lines of a street: its whole group when goid is not 0.
  void SelectStreet(int id, int goid);
  std::vector<std::shared_ptr<RoadData>> ReadStreet(int id, int goid) const;
  void SelectStreetLines(std::vector<std::shared_ptr<RoadData>> lines);
  void UnSelectStreet();
  void UnSelectRoute();
  // Writes the selection colour (221, 85, 85) or the house's own colour into its tile's vertices.
  void ApplyColorToHouse(const HousePtr& h, bool selected);
  // Forgets the road path or itinerary and its markers.
  void UnselectPath();
  // A road path: points in map units, the last element the length record {PathLen, -1}.
  void ShowPath(const std::vector<Vec2>* v);
  // Itinerary number `variant` of a planner's result: its records, itineraries one after another, each
  // starting at a leg number 0. A variant beyond them shows the first.
  void ShowPublicRoute(std::span<const vwf_way_res> legs, int variant);
  // Drops the flag onto p (level units) during the next 0.3 s.
  void ShowAnimFlag(CGPoint p);
  void HideAnimFlag();
  // The traffic cameras to draw and hit test (their icons' rectangles are written back into them).
  void SetCameras(std::vector<CameraItemPtr> cameras) {
    cameras_ = std::move(cameras);
    setNeedsDraw();
  }
  void createCameraBuffers();
  void updateCameraBuffers();
  void drawCameras();
  // Points of the view kept clear around a fitted box (what stands out of the box: a path's markers).
  struct FitRoom {
    float left = 0, top = 0, right = 0, bottom = 0;
  };
  // Chooses the finest level at which a box of w x h map units fits the view less `room`, `start`
  // when none.
  void FitLevel(float w, float h, int start, const FitRoom& room);
  void FitLevel(float w, float h, int start) { FitLevel(w, h, start, FitRoom()); }
  // The room a path's markers take around the path's box.
  FitRoom PathMarkerRoom() const;

  // The device's machine name decides the retina flag; tests may pretend to be another device.
  static void setMachineNameOverride(std::optional<std::string> name);

  // Where the time of the last frames went (seconds, accumulated until reset).
  struct FrameStats {
    int frames = 0;
    int tilesLoaded = 0;
    double loadSeconds = 0;     // tile queries and decoding inside DrawSegment
    double drawSeconds = 0;     // the draw passes and overlays (GL calls and their loops), loading excluded
    double presentSeconds = 0;  // finishing the frame in the driver and handing it over
    double totalSeconds = 0;    // the whole update
    int partFrames = 0;         // frames that drew and handed on only the position mark's box
    // What the last frame drew, in pixels of the backing store counted from its top left.
    platform::Rect lastDrawn;
  };
  FrameStats stats;

  // Asked whether the traffic cameras are drawn (and tapped); the application wires it.
  std::function<bool()> canDrawCameras;

  // --- state (read and written by gestures, selections and the location display) ---
  float frameX = 0, frameY = 0, frameWidth = 0, frameHeight = 0;
  float contentScaleFactor = 1.0f;

  std::vector<SegmentPtr> SegmentDeleteQueue;
  CGPoint pos;
  std::optional<rectGL> CurrentZoomRect;
  int zoom = -1;
  std::map<std::string, SegmentPtr> mSegments;
  std::vector<rectGL> mSizes;

  float MovingTime = 0;
  CGPoint DecelerationVector;
  bool NeedDecelerate = false;
  double LastMoveTime = 0;

  bool AnimateZoom = false;
  float CurrentZoomValueForLayer = 1.0f;
  float ZoomValueForChangeLayer = 1.0f;
  CGPoint ZoomPoint;

  bool IsMoving = false, IsZooming = false;
  float touchesDistance = -1.0f;
  bool is3gs = false;
  platform::TimerRef timer;  // the pending single tap
  CGPoint clickPoint;

  bool RecreateCameraBuffers = false, UpdateCameraBuffers = false;
  std::unique_ptr<Texture2D> CameraTexture, FlagTexture, busmark, busmarkSelected, trammark, trammarkSelected,
      metromark, metromarkSelected, myloc, pam, FontTexture, GpsOuter;

  bool DrawAnimFlag = false;
  CGPoint _flagPoint;
  float _flagOffsetY = 0;

  int StartZoom = 0;
  float GpsAnimTime = 0;
  float ImageScaleFactor = 0.5f;

  HousePtr SelectedHouse;
  std::vector<HousePtr> SelectedHouses;
  int SelectedHouseCounter = 0;
  int houseId = 0;
  std::vector<std::shared_ptr<RoadData>> RoadDataArray, paths, routes;
  std::vector<station> pathsPoints;
  std::unique_ptr<Texture2D> image1, image2, image3, image4, image5, image6, image7, image8;
  int SelectedStation = 0;
  CGPoint GpsLocation;

  FontGlyphs glyphs;
  int backingWidth = 0, backingHeight = 0;
  GLuint defaultFramebuffer = 0, colorRenderbuffer = 0;
  // Two triangles per camera icon: 12 vertex floats and 12 texture floats each.
  std::vector<float> _camVerts, _camTextureCoords;

  // The level's own numbers for the current zoom, 1 when there is none (drawing helpers).
  float levelZoomValue() const { return CurrentZoomRect ? CurrentZoomRect->ZoomValue : 1.0f; }

 private:
  bool initGL();
  void loadTextures();
  void loadLevels();
  void publishCentre();
  MapViewObserver& observer() const;
  // `part`: the only pixels (from the top left) the frame draws, the rest keeping the last frame's.
  void drawFrame(float dt, const std::optional<platform::Rect>& part);
  void drawOverlays(float dt);
  // Where the position mark's ring at phase `animTime` and its picture lie, in view points.
  platform::Rect markBox(float animTime) const;
  // When nothing but the position mark's pulse or place changed since the last frame: the pixels it
  // covered then and covers now, the only ones the frame changes; none otherwise.
  std::optional<platform::Rect> MarkOnlyBox() const;
  float pulseDueIn() const { return kPulseFrame - pulseElapsed_; }
  void drawPathMarkers();
  // Fits the level to a path's box (map units) with its markers' room, and centres the box in it.
  void FitPathBox(float x0, float y0, float x1, float y1);
  bool camerasShown() const { return canDrawCameras && canDrawCameras(); }
  bool touchable() const;
  // The cached tile of the current level under a level point, or null.
  MapSegmentGL* cachedTileAt(float x, float y) const;
  // Camera, house, stop and road tests of MapClick; true when the tap was handled.
  bool tapCamera();
  bool tapHouse(MapSegmentGL& tile, CGPoint p, bool* goOn);
  bool tapStop(MapSegmentGL& tile, CGPoint p, bool* stopNear);
  void tapRoad(MapSegmentGL& tile, CGPoint p);

  const Device device_;
  MapViewObserver* observer_ = nullptr;
  SQDB* db_ = nullptr;
  // The queries the view runs itself (route lines, stop types), on db_.
  std::unique_ptr<SearchClass> search_;
  std::vector<CameraItemPtr> cameras_;
  std::unique_ptr<platform::gl::Context> context_;
  // What the last frame showed (see ViewDrawn).
  struct Drawn {
    int zoom;
    CGPoint pos;
    float value, width, height;
    bool operator==(const Drawn& o) const {
      return zoom == o.zoom && pos.x == o.pos.x && pos.y == o.pos.y && value == o.value && width == o.width &&
             height == o.height;
    }
  };
  Drawn shown() const { return {zoom, pos, CurrentZoomValueForLayer, frameWidth, frameHeight}; }
  std::optional<Drawn> drawn_;
  // The centre the last resize kept before the clamp, and the view it left (see setFrame).
  std::optional<CGPoint> resizeCentre_;
  Drawn resizeLeft_{};
  // What of the public state a frame draws over the tiles, to tell a change made from outside.
  struct Overlay {
    float gpsX, gpsY, flagX, flagY;
    bool flagShown, cameras, cameraBuffers;
    int station, houseId;
    const void* house;
    size_t cameraCount, roads, routes, paths, markers;
    bool operator==(const Overlay&) const = default;
  };
  Overlay overlay() const;
  std::optional<Overlay> drawnOverlay_;
  bool needsDraw_ = true;
  // The time ticks have passed since the position mark in view was last drawn: its pulse's next step.
  float pulseElapsed_ = 0;
  // The position mark's box as the last frame drew it (view points); none when it drew no mark.
  std::optional<platform::Rect> drawnMark_;
  bool glReady_ = false;
  bool glFailed_ = false;
  // Pending while tile reads wait for another process to let the file go (see kTileRetryDelay).
  platform::TimerRef tileRetry_;
  bool hasCity_ = false;
};
