#include "ui_phone/MapHostView.h"

#include "map/EAGLView.h"
#include "platform/gl/GLContext.h"

using namespace platform;

MapHostView::MapHostView(CGRect frame) : UIView(frame), frame_(std::make_shared<Frame>()) {
  frame_->host = this;
  setMultipleTouchEnabled(true);
  setOpaque(true);
}

MapHostView::~MapHostView() {
  frame_->host = nullptr;
  setMap(nullptr);
}

void MapHostView::setMap(EAGLView* map) {
  if (map_ == map) return;
  // The map is not asked for anything on the way out: it may be gone already (the application
  // goes before the screens). Its sink only reaches this view while the view is alive.
  map_ = map;
  frame_->image = Image();
  if (!map_) return;
  placeMap();
  // A window host that handed the map a context of its own shows the map itself.
  if (auto* ctx = dynamic_cast<gl::HeadlessContext*>(map_->context())) {
    std::weak_ptr<Frame> weak = frame_;
    ctx->setFrameSink([weak](Image&& img) {
      auto f = weak.lock();
      if (!f) return;
      f->image = std::move(img);
      if (f->host) f->host->setNeedsDisplay();
    });
  }
  // A map standing still draws nothing on its ticks: this view, new to it, has no frame of it yet.
  map_->setNeedsDraw();
}

void MapHostView::placeMap() {
  if (!map_) return;
  const CGRect f = frame();
  if (map_->frameX != f.origin.x || map_->frameY != f.origin.y || map_->frameWidth != f.size.width ||
      map_->frameHeight != f.size.height)
    map_->setFrame(f.origin.x, f.origin.y, f.size.width, f.size.height);
}

void MapHostView::layoutSubviews() { placeMap(); }

void MapHostView::drawRect(Canvas& canvas, CGRect) {
  const Image& img = frame_->image;
  if (img.empty()) return;
  const CGRect b = bounds();
  canvas.drawImage(img, 0, 0, b.size.width, b.size.height);
}

void MapHostView::touchesBegan(const std::vector<UITouch>& touches, const UIEvent& event) {
  if (map_) map_->touchesBegan(touches, event);
}
void MapHostView::touchesMoved(const std::vector<UITouch>& touches, const UIEvent& event) {
  if (map_) map_->touchesMoved(touches, event);
}
void MapHostView::touchesEnded(const std::vector<UITouch>& touches, const UIEvent& event) {
  if (map_) map_->touchesEnded(touches, event);
}
void MapHostView::touchesCancelled(const std::vector<UITouch>& touches, const UIEvent& event) {
  if (map_) map_->touchesCancelled(touches, event);
}
