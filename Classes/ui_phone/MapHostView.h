#pragma once
// The place of the map in a screen: a view whose rectangle the map view draws into and whose
// touches go to the map view's own gestures. The map draws with its own GL context; each frame it
// presents comes back here as a picture and is drawn as this view's content.

#include <memory>

#include "platform/graphics/Image.h"
#include "platform/ui/UIView.h"

class EAGLView;

class MapHostView : public platform::UIView {
 public:
  explicit MapHostView(platform::CGRect frame);
  ~MapHostView() override;
  std::string className() const override { return "EAGLView"; }

  // Places `map` here (it takes this view's frame and sends its frames back); null detaches.
  void setMap(EAGLView* map);
  EAGLView* map() const { return map_; }
  // The last frame the map presented (empty before the first, or without GL).
  const platform::Image& lastFrame() const { return frame_->image; }

  void layoutSubviews() override;
  void drawRect(platform::Canvas& canvas, platform::CGRect rect) override;
  void touchesBegan(const std::vector<platform::UITouch>& touches, const platform::UIEvent& event) override;
  void touchesMoved(const std::vector<platform::UITouch>& touches, const platform::UIEvent& event) override;
  void touchesEnded(const std::vector<platform::UITouch>& touches, const platform::UIEvent& event) override;
  void touchesCancelled(const std::vector<platform::UITouch>& touches, const platform::UIEvent& event) override;

 private:
  // Shared with the map's frame sink, which may outlive this view.
  struct Frame {
    platform::Image image;
    MapHostView* host = nullptr;
  };
  void placeMap();
  EAGLView* map_ = nullptr;
  std::shared_ptr<Frame> frame_;
};
