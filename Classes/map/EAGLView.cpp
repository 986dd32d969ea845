#include "map/EAGLView.h"

#include <sys/utsname.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/SQDB.h"
#include "core/SearchClass.h"
#include "map/TileDecoder.h"
#include "platform/base/Log.h"
#include "platform/graphics/Resources.h"
#include "platform/ui/UIKitTypes.h"

using platform::Log;

namespace {

using Clock = std::chrono::steady_clock;
double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

std::optional<std::string>& machineOverride() {
  static std::optional<std::string> name;
  return name;
}

std::string machineName() {
  if (machineOverride()) return *machineOverride();
  struct utsname u;
  if (uname(&u) != 0) return {};
  return u.machine;
}

// A level's sides beyond this would overflow the 32-bit tile numbers (c + r * n).
constexpr float kMaxLevelSide = 1.0e7f;

bool finite(platform::Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// A tick slept until the pulse's next step, and woken a little late, still counts for the pulse.
constexpr float kPulseStepCap = 2 * EAGLView::kPulseFrame;
// A step this close is due now: the tick that slept for it may wake a hair early.
constexpr float kPulseSlack = 0.001f;
// Points kept around the mark's box: the texture filter reaches a pixel beyond each quad's edge.
constexpr float kMarkMargin = 2;

int tilesPerRow(const rectGL& r) { return static_cast<int>(std::ceil(r.width * (1.0f / EAGLView::kTileSize))); }
int tileRows(const rectGL& r) { return static_cast<int>(std::ceil(r.height * (1.0f / EAGLView::kTileSize))); }

}  // namespace

EAGLView::EAGLView(float x, float y, float width, float height, Device device)
    : device_(device), search_(std::make_unique<SearchClass>([this] { return db_; }, nullptr)) {
  setFrame(x, y, width, height);
  NeedDecelerate = false;
  // The resource folder is the host's setting; without one, the images the build drew.
  if (platform::resourceDirectory().empty()) platform::setResourceDirectory(VELKOR_RESOURCE_DIR);
  glyphs.Load("Font");
  CurrentZoomRect.reset();
  AnimateZoom = false;
  CurrentZoomValueForLayer = 1.0f;
  GpsAnimTime = 0;
  zoom = -1;
  IsMoving = IsZooming = false;
  touchesDistance = -1.0f;
  const std::string machine = machineName();
  is3gs = machine == "iPod4,1" || machine == "iPhone3,1";
  if (is3gs) contentScaleFactor = 2.0f;
  ImageScaleFactor = device_ == Device::Phone ? 0.5f : 1.0f;
  SelectedHouseCounter = 0;
  DrawAnimFlag = false;
  GpsLocation = {0, 0};
}

EAGLView::~EAGLView() {
  platform::gl::CurrentContextScope keep;
  if (context_ && glReady_ && context_->makeCurrent()) {
    const auto& f = platform::gl::fbo();
    if (defaultFramebuffer) f.deleteFramebuffers(1, &defaultFramebuffer);
    if (colorRenderbuffer) f.deleteRenderbuffers(1, &colorRenderbuffer);
  }
  CleanUp();
  // Textures go while their context is still current.
  for (auto* t : {&CameraTexture, &FlagTexture, &busmark, &busmarkSelected, &trammark, &trammarkSelected, &metromark,
                  &metromarkSelected, &myloc, &pam, &FontTexture, &GpsOuter, &image1, &image2, &image3, &image4,
                  &image5, &image6, &image7, &image8})
    t->reset();
}

void EAGLView::setMachineNameOverride(std::optional<std::string> name) { machineOverride() = std::move(name); }

void EAGLView::setContext(std::unique_ptr<platform::gl::Context> ctx) {
  setNeedsDraw();
  if (glReady_) return;  // the GL objects belong to the first context
  context_ = std::move(ctx);
  glFailed_ = false;
}

platform::gl::Context* EAGLView::context() { return initGL() ? context_.get() : nullptr; }

bool EAGLView::initGL() {
  if (glReady_) return true;
  if (glFailed_) return false;
  // The map's context is its own: whatever was current (a window's) is current again afterwards.
  platform::gl::CurrentContextScope keep;
  if (!context_) context_ = platform::gl::HeadlessContext::create();
  if (!context_ || !context_->makeCurrent() || !platform::gl::fbo().ok()) {
    Log("EAGLView: no OpenGL ES context; the map is not drawn");
    glFailed_ = true;
    return false;
  }
  const auto& f = platform::gl::fbo();
  f.genFramebuffers(1, &defaultFramebuffer);
  f.genRenderbuffers(1, &colorRenderbuffer);
  f.bindFramebuffer(GL_FRAMEBUFFER_OES, defaultFramebuffer);
  f.bindRenderbuffer(GL_RENDERBUFFER_OES, colorRenderbuffer);
  f.framebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, colorRenderbuffer);

  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glCullFace(GL_FRONT);
  glEnableClientState(GL_VERTEX_ARRAY);
  glClientActiveTexture(GL_TEXTURE0);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glActiveTexture(GL_TEXTURE1);
  glDisable(GL_TEXTURE_2D);
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_FOG);

  loadTextures();
  glReady_ = true;
  layoutSubviews();
  return true;
}

void EAGLView::loadTextures() {
  const bool phone = device_ == Device::Phone;
  auto load = [](const char* name) { return Texture2D::fromResource(name); };
  CameraTexture = load(phone ? "flagcamera.png" : "CameraIcon.png");
  FlagTexture = load("flag.png");
  busmark = load(phone ? "BusStationUn.png" : "busiconun.png");
  busmarkSelected = load(phone ? "BusStation.png" : "busicon.png");
  trammark = load(phone ? "TramStationUn.png" : "tramiconun.png");
  trammarkSelected = load(phone ? "TramStation.png" : "tramicon.png");
  metromark = load(phone ? "MetroStationUn.png" : "metroiconun.png");
  metromarkSelected = load(phone ? "MetroStation.png" : "metroicon.png");
  pam = load(phone ? "pam.png" : "pamicon.png");
  myloc = load("location.png");
  GpsOuter = load("GpsOuter.png");
  FontTexture = load("Font.png");
  image1 = load("BusFirst.png");
  image2 = load("BusStart.png");
  image3 = load("EndPoint.png");
  image4 = load("FirstPeshehod.png");
  image5 = load("WalkStart.png");
  image6 = load("StartPoint.png");
  image7 = load("MetroStart.png");
  image8 = load("FirstMetro.png");
}

void EAGLView::setFrame(float x, float y, float width, float height) {
  setNeedsDraw();
  // The screens centre the map on what they show (an address, a stop under its bubble), and the
  // saved position is the view's centre: a view that grows or shrinks keeps its centre, within the
  // clamp, not its top-left corner.
  const bool resized = width != frameWidth || height != frameHeight;
  const bool place = resized && CurrentZoomRect && std::isfinite(width) && std::isfinite(height);
  CGPoint centre = {pos.x + frameWidth / 2, pos.y + frameHeight / 2};
  // Where the clamp moved the centre of the last resize and nothing has moved the view since, the
  // next resize starts from the centre that one kept: a panel hidden and shown again at the city's
  // edge puts the map back as it was.
  if (place && resizeCentre_ && resizeLeft_ == shown()) centre = *resizeCentre_;
  frameX = x;
  frameY = y;
  frameWidth = width;
  frameHeight = height;
  if (place) {
    pos = {centre.x - width / 2, centre.y - height / 2};
    ClampPosition();
    publishCentre();
    resizeCentre_ = centre;
    resizeLeft_ = shown();
  }
  if (glReady_) layoutSubviews();
}

void EAGLView::layoutSubviews() {
  setNeedsDraw();
  platform::gl::CurrentContextScope keep;
  if (!initGL() || !context_->makeCurrent()) return;
  const auto& f = platform::gl::fbo();
  f.bindFramebuffer(GL_FRAMEBUFFER_OES, defaultFramebuffer);
  f.bindRenderbuffer(GL_RENDERBUFFER_OES, colorRenderbuffer);
  const int w = static_cast<int>(std::lround(frameWidth * contentScaleFactor));
  const int h = static_cast<int>(std::lround(frameHeight * contentScaleFactor));
  backingWidth = backingHeight = 0;
  if (w <= 0 || h <= 0 || !context_->renderbufferStorage(w, h)) return;
  f.getRenderbufferParameteriv(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_WIDTH_OES, &backingWidth);
  f.getRenderbufferParameteriv(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_HEIGHT_OES, &backingHeight);
  const GLenum status = f.checkFramebufferStatus(GL_FRAMEBUFFER_OES);
  if (status != GL_FRAMEBUFFER_COMPLETE_OES) Log("Failed to make complete framebuffer object %x", status);
}

// --- zoom levels and position ---

void EAGLView::loadLevels() {
  mSizes.clear();
  if (!db_) return;
  auto rows = db_->resultsOfQuery("SELECT * FROM MapInfo ORDER BY ZoomNum");
  for (const auto& row : rows) {
    auto num = [&](const char* col) { return platform::lookup(row, col).asFloat(); };
    rectGL r;
    r.SetRect(num("x"), num("y"), num("width"), num("height"), platform::lookup(row, "ZoomNum").asInt(),
              num("ZoomValue"));
    // A level that is empty, unscaled or not a number would divide by zero or poison the position;
    // one that is not the next number would make "level z is mSizes[z - StartZoom]" pick a wrong one.
    const bool sane = std::isfinite(r.X) && std::isfinite(r.Y) && r.width > 0 && r.height > 0 &&
                      r.width <= kMaxLevelSide && r.height <= kMaxLevelSide && r.ZoomValue > 0 &&
                      std::isfinite(r.ZoomValue) && r.z >= 0 && r.z <= kMaxZoom;
    if (!sane) {
      Log("MapInfo: level %d is unusable and skipped", r.z);
      continue;
    }
    if (!mSizes.empty() && r.z != mSizes.back().z + 1) {
      if (r.z == mSizes.back().z) {
        Log("MapInfo: level %d appears twice; the first is used", r.z);
        continue;
      }
      Log("MapInfo: levels jump from %d to %d; the levels from %d on are not used", mSizes.back().z, r.z, r.z);
      break;
    }
    mSizes.push_back(r);
  }
  StartZoom = mSizes.empty() ? 0 : mSizes.front().z;
}

int EAGLView::TopZoom() const {
  if (mSizes.empty()) return StartZoom;
  return std::min(kMaxZoom, StartZoom + static_cast<int>(mSizes.size()) - 1);
}

MapViewObserver& EAGLView::observer() const {
  static MapViewObserver nobody;
  return observer_ ? *observer_ : nobody;
}

void EAGLView::publishCentre() {
  if (!CurrentZoomRect) return;
  const float v = CurrentZoomValueForLayer;
  observer().mapDidChangeCentre(pos.x / v + frameWidth / 2, pos.y / v + frameHeight / 2);
}

void EAGLView::SetCity(const CityPtr& city, SQDB* db, int z, float x, float y) {
  setNeedsDraw();
  db_ = db;
  CurrentZoomRect.reset();
  zoom = 1;
  if (timer) {
    timer->invalidate();
    timer.reset();
  }
  CleanUp();
  resizeCentre_.reset();
  hasCity_ = city != nullptr;
  if (!city) return;
  loadLevels();
  if (mSizes.empty()) {
    Log("city %d has no usable map level; the map stays empty", city->idnum);
    return;
  }
  ZoomValueForChangeLayer = 1.0f;
  SetZoom(StartZoom <= z && z <= kMaxZoom ? z : StartZoom);
  if (std::isfinite(x) && std::isfinite(y) && x >= 0 && y >= 0)
    SetPosition({x, y});
  else
    SetPosition({CurrentZoomRect->width / 2, CurrentZoomRect->height / 2});
}

void EAGLView::SetZoom(int z) {
  setNeedsDraw();
  if (mSizes.empty()) return;
  zoom = std::max(StartZoom, std::min(z, TopZoom()));
  CurrentZoomValueForLayer = 1.0f;
  observer().mapDidChangeZoom(zoom);
  const std::optional<rectGL> r0 = CurrentZoomRect;
  const rectGL& r1 = mSizes[static_cast<size_t>(zoom - StartZoom)];
  CurrentZoomRect = r1;
  if (r0) {
    const float kx = r1.width / r0->width, ky = r1.height / r0->height;
    pos.x = (pos.x + ZoomPoint.x) * kx - ZoomPoint.x;
    pos.y = (pos.y + ZoomPoint.y) * ky - ZoomPoint.y;
    if (DrawAnimFlag) {
      _flagPoint.x *= kx;
      _flagPoint.y *= ky;
    }
  }
}

void EAGLView::ClampPosition(bool* hitX, bool* hitY) {
  if (hitX) *hitX = false;
  if (hitY) *hitY = false;
  if (!CurrentZoomRect) return;
  const float v = CurrentZoomValueForLayer;
  const float W = CurrentZoomRect->width * v, H = CurrentZoomRect->height * v;
  const float bw = frameWidth, bh = frameHeight;
  if (pos.x + bw > W) {
    pos.x = W - bw;
    if (hitX) *hitX = true;
  } else if (pos.x < 0) {
    pos.x = 0;
    if (hitX) *hitX = true;
  }
  if (pos.y + bh > H) {
    pos.y = H - bh;
    if (hitY) *hitY = true;
  } else if (pos.y < 0) {
    pos.y = 0;
    if (hitY) *hitY = true;
  }
  if (W < frameWidth) pos.x = W / 2 - frameWidth / 2;
  if (H < frameHeight) pos.y = H / 2 - frameHeight / 2;
}

void EAGLView::SetPosition(CGPoint c) {
  setNeedsDraw();
  if (!CurrentZoomRect || !finite(c)) return;
  pos = {c.x - frameWidth / 2, c.y - frameHeight / 2};
  ClampPosition();
  publishCentre();
}

// --- the frame ---

bool EAGLView::ViewDrawn() const {
  if (!hasCity_ || !CurrentZoomRect || glFailed_ || (glReady_ && (backingWidth == 0 || backingHeight == 0))) return true;
  if (AnimateZoom || NeedDecelerate || (DrawAnimFlag && _flagOffsetY > 0)) return false;
  return drawn_ && *drawn_ == shown();
}

bool EAGLView::GpsMarkInView() const {
  if (GpsLocation.x == 0 || !CurrentZoomRect) return false;
  const float v = CurrentZoomValueForLayer, zv = CurrentZoomRect->ZoomValue;
  const float x = GpsLocation.x / zv * v - pos.x, y = GpsLocation.y / zv * v - pos.y;
  // The widest ring is 60 points across; the mark itself is drawn at half its picture's size.
  float reach = 30;
  if (myloc) reach = std::max(reach, std::max(myloc->contentSize().width, myloc->contentSize().height) * 0.25f);
  return x + reach > 0 && x - reach < frameWidth && y + reach > 0 && y - reach < frameHeight;
}

EAGLView::Overlay EAGLView::overlay() const {
  // A mark out of view shows nothing: its moving there changes no frame.
  const CGPoint mark = GpsMarkInView() ? GpsLocation : CGPoint{0, 0};
  return {mark.x, mark.y, _flagPoint.x, _flagPoint.y, DrawAnimFlag, camerasShown(),
          RecreateCameraBuffers || UpdateCameraBuffers, SelectedStation, houseId, SelectedHouse.get(),
          cameras_.size(), RoadDataArray.size(), routes.size(), paths.size(), pathsPoints.size()};
}

bool EAGLView::FrameDue() const {
  if (needsDraw_ || !drawn_ || !(*drawn_ == shown())) return true;
  if (AnimateZoom || NeedDecelerate || IsMoving || IsZooming || (DrawAnimFlag && _flagOffsetY > 0)) return true;
  // The mark pulses while it is in view, a step in every other frame a window can show.
  if (pulseDueIn() <= kPulseSlack && GpsMarkInView()) return true;
  return !(drawnOverlay_ && *drawnOverlay_ == overlay());
}

double EAGLView::TicksMaySleepFor() const {
  if (!NeedsTicks() || FrameDue() || (timer && timer->isValid()) || !GpsMarkInView()) return 0;
  return std::max(0.0f, pulseDueIn());
}

void EAGLView::AdvancePulse(float seconds) {
  if (std::isfinite(seconds) && seconds > 0 && GpsMarkInView()) pulseElapsed_ += std::min(seconds, kPulseStepCap);
}

platform::Rect EAGLView::markBox(float animTime) const {
  const float v = CurrentZoomValueForLayer, zv = levelZoomValue();
  const CGPoint g = {GpsLocation.x / zv * v - pos.x, GpsLocation.y / zv * v - pos.y};
  float half = std::max(0.0f, animTime) * 60.0f / 2;
  if (myloc) half = std::max({half, myloc->contentSize().width * 0.25f, myloc->contentSize().height * 0.25f});
  half += kMarkMargin;
  return platform::MakeRect(g.x - half, g.y - half, 2 * half, 2 * half);
}

std::optional<platform::Rect> EAGLView::MarkOnlyBox() const {
  if (needsDraw_ || !drawn_ || !(*drawn_ == shown()) || !drawnOverlay_ || !CurrentZoomRect) return std::nullopt;
  if (AnimateZoom || NeedDecelerate || IsMoving || IsZooming || (DrawAnimFlag && _flagOffsetY > 0)) return std::nullopt;
  Overlay before = *drawnOverlay_, now = overlay();
  before.gpsX = before.gpsY = now.gpsX = now.gpsY = 0;
  if (!(before == now)) return std::nullopt;
  // The frame draws the mark with the pulse's time so far (see drawOverlays).
  std::optional<platform::Rect> next;
  if (GpsLocation.x != 0) next = markBox(GpsAnimTime + pulseElapsed_);
  if (!next && !drawnMark_) return std::nullopt;
  platform::Rect points = next && drawnMark_ ? platform::CGRectUnion(*next, *drawnMark_) : next ? *next : *drawnMark_;
  const float s = contentScaleFactor;
  const float x0 = std::max(0.0f, std::floor(points.origin.x * s));
  const float y0 = std::max(0.0f, std::floor(points.origin.y * s));
  const float x1 = std::min(static_cast<float>(backingWidth), std::ceil((points.origin.x + points.size.width) * s));
  const float y1 = std::min(static_cast<float>(backingHeight), std::ceil((points.origin.y + points.size.height) * s));
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  return platform::MakeRect(x0, y0, x1 - x0, y1 - y0);
}

bool EAGLView::NeedsTicks() const {
  // Nothing to draw at all: no city, no GL, no backing store (a resize or a city says so).
  if (!hasCity_ || glFailed_ || (glReady_ && (backingWidth == 0 || backingHeight == 0))) return false;
  if (FrameDue()) return true;
  // A pending single tap waits for a second one, whose zoom then steps with the ticks.
  if (timer && timer->isValid()) return true;
  return GpsMarkInView();
}

void EAGLView::update(float seconds) {
  const auto t0 = Clock::now();
  if (!hasCity_ || !initGL()) return;
  if (backingWidth == 0 || backingHeight == 0) return;
  platform::gl::CurrentContextScope keep;
  if (!CurrentZoomRect) {
    // A city without a usable level: the empty background, nothing else (once for each change).
    if (!FrameDue()) return;
    needsDraw_ = false;
    drawn_ = shown();
    drawnOverlay_ = overlay();
    drawnMark_.reset();
    context_->makeCurrent();
    platform::gl::fbo().bindFramebuffer(GL_FRAMEBUFFER_OES, defaultFramebuffer);
    glViewport(0, 0, backingWidth, backingHeight);
    glClearColor(0.9215f, 0.9019f, 0.8627f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    platform::gl::fbo().bindRenderbuffer(GL_RENDERBUFFER_OES, colorRenderbuffer);
    context_->present(backingWidth, backingHeight);
    return;
  }

  // A step of zero (or nonsense) would divide the fling by zero; it moves nothing.
  const bool step = std::isfinite(seconds) && seconds > 0;
  const float dt = step ? std::min(seconds, 1.0f / 30.0f) : 0.0f;

  if (NeedDecelerate && step) {
    const double nx = pos.x + DecelerationVector.x * -0.7 * LastMoveTime / dt;
    const double ny = pos.y + DecelerationVector.y * -0.7 * LastMoveTime / dt;
    if (std::isfinite(nx) && std::isfinite(ny)) {
      pos = {static_cast<float>(nx), static_cast<float>(ny)};
    } else {
      NeedDecelerate = false;
    }
    MovingTime += dt;
    if (MovingTime > 0.1f) {
      auto decay = [dt](float c) {
        const float next = c + c * -15.0f * dt;
        return (next > 0) != (c > 0) ? 0.0f : next;
      };
      DecelerationVector.x = decay(DecelerationVector.x);
      DecelerationVector.y = decay(DecelerationVector.y);
    }
    if (std::fabs(DecelerationVector.x) <= 0.3f && std::fabs(DecelerationVector.y) <= 0.3f) NeedDecelerate = false;
  }

  bool hitX = false, hitY = false;
  ClampPosition(&hitX, &hitY);
  if (hitX && hitY) NeedDecelerate = false;

  if (AnimateZoom && step) {
    if (zoom >= TopZoom()) {
      // Nothing above: growing to the next level would only spring back.
      AnimateZoom = false;
    } else {
      UpdateCameraBuffers = true;
      const float vPrev = CurrentZoomValueForLayer;
      if (CurrentZoomValueForLayer < ZoomValueForChangeLayer + 1) CurrentZoomValueForLayer += 6.0f * dt;
      if (CurrentZoomValueForLayer >= ZoomValueForChangeLayer + 1) {
        AnimateZoom = false;
        SetZoom(zoom + 1);
      }
      const float v = CurrentZoomValueForLayer;
      pos.x = (ZoomPoint.x + pos.x) / vPrev * v - ZoomPoint.x;
      pos.y = (ZoomPoint.y + pos.y) / vPrev * v - ZoomPoint.y;
    }
  }

  publishCentre();
  if (AnimateZoom || NeedDecelerate || IsMoving || IsZooming) observer().mapIsMoving();

  // The pulse keeps the time's pace whatever the cap on motion: its ticks may sleep between steps.
  if (step && GpsMarkInView()) pulseElapsed_ += std::min(seconds, kPulseStepCap);
  // A still view is not drawn again: the last frame shows it.
  if (!FrameDue()) return;
  // A frame where only the mark pulsed or moved changes only the mark's old and new boxes.
  const std::optional<platform::Rect> part = MarkOnlyBox();
  needsDraw_ = false;
  const double loadBefore = stats.loadSeconds;
  const auto drawStart = Clock::now();
  drawFrame(dt, part);
  drawn_ = shown();
  drawnOverlay_ = overlay();
  const auto presentStart = Clock::now();
  platform::gl::fbo().bindRenderbuffer(GL_RENDERBUFFER_OES, colorRenderbuffer);
  if (part) {
    context_->presentPart(static_cast<int>(part->origin.x), static_cast<int>(part->origin.y),
                          static_cast<int>(part->size.width), static_cast<int>(part->size.height), backingWidth,
                          backingHeight);
    ++stats.partFrames;
  } else {
    context_->present(backingWidth, backingHeight);
  }
  stats.lastDrawn =
      part.value_or(platform::MakeRect(0, 0, static_cast<float>(backingWidth), static_cast<float>(backingHeight)));
  stats.presentSeconds += secondsSince(presentStart);
  stats.drawSeconds +=
      std::chrono::duration<double>(presentStart - drawStart).count() - (stats.loadSeconds - loadBefore);
  stats.totalSeconds += secondsSince(t0);
  ++stats.frames;
}

void EAGLView::drawFrame(float dt, const std::optional<platform::Rect>& part) {
  context_->makeCurrent();
  platform::gl::fbo().bindFramebuffer(GL_FRAMEBUFFER_OES, defaultFramebuffer);
  glViewport(0, 0, backingWidth, backingHeight);
  // A part is drawn as the whole frame is, the same pixels, but nothing outside it is touched.
  if (part) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(part->origin.x), backingHeight - static_cast<GLint>(part->origin.y + part->size.height),
              static_cast<GLsizei>(part->size.width), static_cast<GLsizei>(part->size.height));
  }
  glClearColor(0.9215f, 0.9019f, 0.8627f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glDisable(GL_TEXTURE_2D);

  const float v = CurrentZoomValueForLayer;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(-1, 1, 0);
  glScalef(2.0f / frameWidth, -2.0f / frameHeight, 1);
  glTranslatef(-pos.x, -pos.y, 0);
  glPushMatrix();
  glScalef(v, v, 1);

  const int tx = static_cast<int>(pos.x / v), ty = static_cast<int>(pos.y / v);
  static const int kPhone[][2] = {{512, 512}, {0, 512}, {0, 0}, {512, 0}};
  static const int kTablet[][2] = {{512, 512},   {0, 512},     {0, 0},      {512, 0},   {1024, 512},
                                   {0, 1024},    {1024, 1024}, {512, 1024}, {1024, 0}};
  const bool tablet = device_ == Device::Tablet;
  const int count = tablet ? 9 : 4;
  MapSegmentGL* tiles[9] = {};
  for (int i = 0; i < count; ++i) {
    const int* d = tablet ? kTablet[i] : kPhone[i];
    tiles[i] = DrawSegment(tx + d[0], ty + d[1]);
  }
  for (int i = 0; i < count; ++i)
    if (tiles[i]) tiles[i]->draw(1, *this);
  glPopMatrix();

  glLineWidth(is3gs ? 4.0f : 2.0f);
  if (!RoadDataArray.empty() || !routes.empty() || !paths.empty()) {
    glDisableClientState(GL_COLOR_ARRAY);
    glPushMatrix();
    const float s = v / CurrentZoomRect->ZoomValue;
    glScalef(s, s, 1);
    glColor4f(221 / 255.0f, 85 / 255.0f, 85 / 255.0f, 1);
    for (const auto& rd : RoadDataArray) rd->Render();
    glColor4f(12 / 255.0f, 80 / 255.0f, 234 / 255.0f, 1);
    for (const auto& rd : routes) rd->Render();
    for (const auto& rd : paths) rd->Render();
    glColor4f(1, 1, 1, 1);
    glPopMatrix();
    glEnableClientState(GL_COLOR_ARRAY);
  }

  glPushMatrix();
  glScalef(v, v, 1);
  // The label pass draws with the colour array off: the current colour must be white, and GL leaves
  // it undefined after arrays with colours were drawn.
  glColor4f(1, 1, 1, 1);
  for (int i = 0; i < count; ++i)
    if (tiles[i]) tiles[i]->draw(2, *this);
  glPopMatrix();
  glDisableClientState(GL_COLOR_ARRAY);
  glEnable(GL_TEXTURE_2D);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glColor4f(1, 1, 1, 1);
  for (int i = 0; i < count; ++i)
    if (tiles[i]) tiles[i]->draw(3, *this);

  drawOverlays(dt);
  glDisable(GL_SCISSOR_TEST);
}

void EAGLView::drawOverlays(float dt) {
  const float v = CurrentZoomValueForLayer;
  const float zv = CurrentZoomRect->ZoomValue;
  if (DrawAnimFlag) {
    if (_flagOffsetY > 0) _flagOffsetY = std::max(0.0f, _flagOffsetY - 200.0f * dt / 0.3f);
    if (FlagTexture) FlagTexture->drawAtPoint({_flagPoint.x * v, _flagPoint.y * v - _flagOffsetY - 21.5f}, 0.4f);
  }

  drawPathMarkers();

  if (GpsLocation.x != 0) {
    // Ticks that drew nothing still count towards the pulse.
    GpsAnimTime += pulseElapsed_;
    pulseElapsed_ = 0;
    const float size = GpsAnimTime * 60.0f;
    if (GpsAnimTime > 1.0f) GpsAnimTime = 1.0f;
    const float alpha = GpsAnimTime > 0.7f ? 1.0f + (GpsAnimTime - 0.7f) / -0.3f : 1.0f;
    const CGPoint g = {GpsLocation.x / zv * v, GpsLocation.y / zv * v};
    glColor4f(alpha, alpha, alpha, alpha);
    if (GpsOuter) GpsOuter->drawInRect(platform::MakeRect(g.x - size / 2, g.y - size / 2, size, size));
    glColor4f(1, 1, 1, 1);
    if (myloc) myloc->drawAtPoint(g, 0.5f);
    drawnMark_ = markBox(size / 60.0f);
    if (GpsAnimTime >= 1.0f) GpsAnimTime = 0;
  } else {
    drawnMark_.reset();
  }

  if (camerasShown()) {
    if (RecreateCameraBuffers) createCameraBuffers();
    if (UpdateCameraBuffers) updateCameraBuffers();
    drawCameras();
  }
}

void EAGLView::drawPathMarkers() {
  const float v = CurrentZoomValueForLayer;
  const float zv = CurrentZoomRect->ZoomValue;
  const size_t n = pathsPoints.size();
  for (size_t i = 0; i < n; ++i) {
    const station& st = pathsPoints[i];
    Texture2D* img = nullptr;
    float dx = 0;
    if (i == 0) {
      switch (st.type) {
        case 0: img = image4.get(), dx = 10; break;
        case 1: img = image1.get(), dx = 10; break;
        case 3: img = image8.get(), dx = 10; break;
        case 5: img = image6.get(); break;
        default: break;
      }
    } else if (i == n - 1) {
      img = image3.get();
    } else {
      switch (st.type) {
        case 0: img = image5.get(); break;
        case 1: img = image2.get(); break;
        case 3: img = image7.get(); break;
        default: break;
      }
    }
    if (!img) continue;
    const CGPoint p = {st.x / zv * v + dx, st.y / zv * v - img->contentSize().height / 4};
    img->drawAtPoint(p, 0.5f);
  }
}

// --- tiles ---

std::string EAGLView::getSegmentKey(int p, int z) const { return SegmentKey(p, z); }

MapSegmentGL* EAGLView::DrawSegment(int x, int y) {
  if (x < 0 || y < 0 || !CurrentZoomRect) return nullptr;
  const rectGL& r = *CurrentZoomRect;
  const int c = x / kTileSize, row = y / kTileSize;
  const int tx = c * kTileSize, ty = row * kTileSize;
  if (tx > r.width || ty > r.height) return nullptr;
  // A corner exactly on the right edge would be column n, whose number c + row * n names the first
  // tile of the next row: that tile would be drawn twice. There is no such column.
  const int n = tilesPerRow(r);
  if (c >= n || row >= tileRows(r)) return nullptr;
  const float v = CurrentZoomValueForLayer;
  if (tx > static_cast<int>(pos.x / v) + frameWidth || ty > static_cast<int>(pos.y / v) + frameHeight) return nullptr;

  const int p = c + row * n;
  const std::string key = getSegmentKey(p, zoom);
  SegmentPtr tile;
  auto found = mSegments.find(key);
  if (found != mSegments.end()) {
    tile = found->second;
  } else {
    // After a read another process's lock refused, frames draw what they have until the retry.
    if (db_ && tileRetry_) return nullptr;
    tile = std::make_shared<MapSegmentGL>();
    tile->pos = p;
    tile->Zoom = zoom;
    tile->key = key;
    tile->LastCheckedHouseNum = -1;
    if (db_) {
      const SQLockWatch watch;
      const auto t0 = Clock::now();
      QuerySegment(*db_, zoom, p, *tile, glyphs);
      stats.loadSeconds += secondsSince(t0);
      ++stats.tilesLoaded;
      // Kept, the empty tile would stand for this part of the map until it is evicted.
      if (watch.refused()) {
        tileRetry_ = platform::RunLoop::main().scheduleTimer(kTileRetryDelay, false, [this] {
          tileRetry_.reset();
          setNeedsDraw();
        });
        return nullptr;
      }
    }
    mSegments.emplace(key, tile);
    SegmentDeleteQueue.push_back(tile);
  }

  if (houseId != 0) {
    auto h = tile->houses.find(houseId);
    if (h == tile->houses.end()) {
      SelectedHouse.reset();
      return tile->draw(0, *this);
    }
    SelectedHouse = h->second;
    houseId = 0;
  }
  if (SelectedHouse && !tile->empty && !tile->houses.empty() && tile->LastCheckedHouseNum != SelectedHouseCounter) {
    auto selectOne = [this](const HousePtr& h) {
      if (std::find(SelectedHouses.begin(), SelectedHouses.end(), h) != SelectedHouses.end()) return;
      ApplyColorToHouse(h, true);
      SelectedHouses.push_back(h);
    };
    auto own = tile->houses.find(SelectedHouse->houseId);
    if (own != tile->houses.end()) selectOne(own->second);
    if (SelectedHouse->houseGroupId != 0) {
      auto group = tile->GrHouses.find(SelectedHouse->houseGroupId);
      if (group != tile->GrHouses.end())
        for (const auto& h : group->second) selectOne(h);
    }
    tile->LastCheckedHouseNum = SelectedHouseCounter;
  }
  return tile->draw(0, *this);
}

void EAGLView::ApplyColorToHouse(const HousePtr& h, bool selected) {
  setNeedsDraw();
  if (!h || !h->ParentSegment) return;
  auto& colors = h->ParentSegment->HouseColor;
  const int64_t first = h->PolyOffset, last = int64_t{h->PolyOffset} + h->PolyCount;
  if (first < 0 || h->PolyCount < 0 || static_cast<size_t>(last) * 4 > colors.size()) return;
  for (int64_t i = first; i < last; ++i) {
    uint8_t* c = &colors[static_cast<size_t>(i) * 4];
    if (selected) {
      c[0] = 221, c[1] = 85, c[2] = 85;
    } else {
      c[0] = h->HouseColor[0], c[1] = h->HouseColor[1], c[2] = h->HouseColor[2];
    }
  }
}

void EAGLView::FreeSomeMemoryPlease() {
  setNeedsDraw();
  std::vector<SegmentPtr> kept;
  kept.reserve(SegmentDeleteQueue.size());
  int evicted = 0;
  const bool level = CurrentZoomRect.has_value();
  const float v = CurrentZoomValueForLayer;
  const int n = level ? tilesPerRow(*CurrentZoomRect) : 1;
  const int tx = level ? static_cast<int>(pos.x / v / kTileSize) : 0;
  const int ty = level ? static_cast<int>(pos.y / v / kTileSize) : 0;
  for (const SegmentPtr& tile : SegmentDeleteQueue) {
    bool keep = evicted >= kEvictPerCall;
    if (!keep)
      keep = std::any_of(SelectedHouses.begin(), SelectedHouses.end(),
                         [&](const HousePtr& h) { return h && h->ParentSegment == tile.get(); });
    if (!keep && level && tile->Zoom == zoom) {
      const int c = tile->pos % n, r = tile->pos / n;
      keep = tx <= c && c <= tx + 2 && ty <= r && r <= ty + 2;
    }
    if (keep) {
      kept.push_back(tile);
    } else {
      mSegments.erase(tile->key);
      ++evicted;
    }
  }
  SegmentDeleteQueue = std::move(kept);
}

void EAGLView::UnselectPath() {
  setNeedsDraw();
  paths.clear();
  pathsPoints.clear();
}

void EAGLView::CleanUp() {
  setNeedsDraw();
  if (tileRetry_) tileRetry_->invalidate();
  tileRetry_.reset();
  SegmentDeleteQueue.clear();
  mSegments.clear();
  mSizes.clear();
  // The tiles are gone, so the level they were cut for goes too: a frame must not query the old
  // level in whatever database comes next.
  CurrentZoomRect.reset();
  SelectedHouses.clear();
  SelectedHouse.reset();
  houseId = 0;
  UnselectPath();
}
