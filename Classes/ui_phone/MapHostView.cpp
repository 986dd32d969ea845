#include "ui_phone/MapHostView.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "map/EAGLView.h"
#include "platform/gl/GLContext.h"

using namespace platform;

namespace {

// Copies w x h pixels from (fx, fy) of one picture to (tx, ty) of another; both boxes lie inside.
void copyBox(const Image& from, int fx, int fy, Image& to, int tx, int ty, int w, int h) {
  const size_t row = static_cast<size_t>(w) * 4;
  for (int r = 0; r < h; ++r) std::memcpy(to.pixel(tx, ty + r), from.pixel(fx, fy + r), row);
}

}  // namespace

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
    EAGLView* map = map_;
    ctx->setPartSink([weak, map](Image&& part, int x, int y) {
      auto f = weak.lock();
      if (!f) return;
      Image& whole = f->image;
      if (whole.empty() || x < 0 || y < 0 || x + part.width > whole.width || y + part.height > whole.height) {
        // Nothing to lay the part on (the frame it belongs to never came here): a whole frame next.
        if (f->host && f->host->map_ == map) map->setNeedsDraw();
        return;
      }
      copyBox(part, 0, 0, whole, x, y, part.width, part.height);
      if (!f->host) return;
      const CGRect b = f->host->bounds();
      const float sx = b.size.width / static_cast<float>(whole.width), sy = b.size.height / static_cast<float>(whole.height);
      const float x0 = std::floor(static_cast<float>(x) * sx), y0 = std::floor(static_cast<float>(y) * sy);
      f->host->setNeedsDisplayInRect(CGRectMake(x0, y0, std::ceil(static_cast<float>(x + part.width) * sx) - x0,
                                                std::ceil(static_cast<float>(y + part.height) * sy) - y0));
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

void MapHostView::drawRect(Canvas& canvas, CGRect rect) {
  const Image& img = frame_->image;
  if (img.empty()) return;
  const CGRect b = bounds();
  if (rect.size.width >= b.size.width && rect.size.height >= b.size.height) {
    canvas.drawImage(img, 0, 0, b.size.width, b.size.height);
    return;
  }
  // Only the pixels under the rectangle, with a border wide enough for the filter of a scaled picture
  // to see the same neighbours as in the whole one: the same pixels for a fraction of the work.
  const float sx = static_cast<float>(img.width) / b.size.width, sy = static_cast<float>(img.height) / b.size.height;
  constexpr int kBorder = 2;
  const int x0 = std::max(0, static_cast<int>(std::floor(rect.origin.x * sx)) - kBorder);
  const int y0 = std::max(0, static_cast<int>(std::floor(rect.origin.y * sy)) - kBorder);
  const int x1 = std::min(img.width, static_cast<int>(std::ceil((rect.origin.x + rect.size.width) * sx)) + kBorder);
  const int y1 = std::min(img.height, static_cast<int>(std::ceil((rect.origin.y + rect.size.height) * sy)) + kBorder);
  if (x1 <= x0 || y1 <= y0) return;
  Image part(x1 - x0, y1 - y0);
  part.hasAlpha = img.hasAlpha;
  part.premultiplied = img.premultiplied;
  copyBox(img, x0, y0, part, 0, 0, x1 - x0, y1 - y0);
  canvas.drawImage(part, x0 / sx, y0 / sy, (x1 - x0) / sx, (y1 - y0) / sy);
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
