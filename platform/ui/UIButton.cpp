/*
 * Keeps per-state maps of titles, title colours, pictures and backgrounds, resolved for a state by
 * pick. Every title setter and each change of enabled, selected or highlighted calls refreshTitle,
 * which puts the resolved title and colour into the internal label and asks for layout;
 * layoutSubviews then centres the picture and title together, and drawRect paints the background,
 * picture and highlight shade from the same resolution.
 */
#include "platform/ui/UIButton.h"

#include <cmath>

namespace platform {

UIButton::UIButton(CGRect frame, UIButtonType type) : UIControl(frame), type_(type) {
  titleLabel_ = std::make_shared<UILabel>();
  titleLabel_->setInternal(true);
  titleLabel_->setFont(UIFont::boldSystemFontOfSize(15));
  titleLabel_->setTextAlignment(UITextAlignmentCenter);
  titleLabel_->setLineBreakMode(UILineBreakModeMiddleTruncation);
  addSubview(titleLabel_);
  // A rounded rectangle's normal title colour is dark blue; every other type starts white, so
  // titleColorForState always finds a normal entry.
  if (type == UIButtonTypeRoundedRect) titleColors_[UIControlStateNormal] = UIColor(0.2, 0.31, 0.52);
  else titleColors_[UIControlStateNormal] = UIColor::whiteColor();
  // A detail disclosure keeps the given origin but takes a fixed 29 by 31 size.
  if (type == UIButtonTypeDetailDisclosure) setFrame(CGRectMake(frame.origin.x, frame.origin.y, 29, 31));
  refreshTitle();
}

std::shared_ptr<UIButton> UIButton::buttonWithType(UIButtonType type) {
  return std::make_shared<UIButton>(CGRect{}, type);
}

template <typename T>
T UIButton::pick(const std::map<unsigned, T>& m, unsigned state, T fallback) {
  // The exact state first, then each of its flags in the platform's order, then normal.
  unsigned order[] = {state, state & UIControlStateDisabled, state & UIControlStateHighlighted,
                      state & UIControlStateSelected};
  // Keys equal to normal are skipped here so normal is tried last: highlighted and selected (5)
  // tries 5, 1, 4, then 0.
  for (unsigned s : order) {
    if (s == UIControlStateNormal) continue;
    auto it = m.find(s);
    if (it != m.end()) return it->second;
  }
  auto it = m.find(UIControlStateNormal);
  if (it != m.end()) return it->second;
  return fallback;
}

void UIButton::setTitle(const std::string& title, unsigned state) {
  titles_[state] = title;
  refreshTitle();
}

std::string UIButton::titleForState(unsigned state) const { return pick<std::string>(titles_, state, {}); }

void UIButton::setTitleColor(UIColor color, unsigned state) {
  titleColors_[state] = color;
  refreshTitle();
}

UIColor UIButton::titleColorForState(unsigned state) const { return pick(titleColors_, state, UIColor::whiteColor()); }

void UIButton::setImage(UIImagePtr image, unsigned state) {
  images_[state] = std::move(image);
  setNeedsDisplay();
  setNeedsLayout();
}

UIImagePtr UIButton::imageForState(unsigned state) const { return pick<UIImagePtr>(images_, state, nullptr); }

void UIButton::setBackgroundImage(UIImagePtr image, unsigned state) {
  backgrounds_[state] = std::move(image);
  setNeedsDisplay();
}

UIImagePtr UIButton::backgroundImageForState(unsigned state) const {
  return pick<UIImagePtr>(backgrounds_, state, nullptr);
}

void UIButton::setEnabled(bool on) {
  UIControl::setEnabled(on);
  refreshTitle();
}
void UIButton::setSelected(bool on) {
  UIControl::setSelected(on);
  refreshTitle();
}
void UIButton::setHighlighted(bool on) {
  UIControl::setHighlighted(on);
  refreshTitle();
}

void UIButton::refreshTitle() {
  titleLabel_->setText(currentTitle());
  UIColor c = titleColorForState(state());
  // Without a colour of its own for disabled, the resolved colour fades to half its alpha: opaque
  // white becomes 0.5.
  if (!isEnabled() && titleColors_.find(UIControlStateDisabled) == titleColors_.end())
    c = c.colorWithAlphaComponent(c.alpha() * 0.5);
  titleLabel_->setTextColor(c);
  titleLabel_->setHidden(titleLabel_->text().empty());
  setNeedsLayout();
}

void UIButton::layoutSubviews() {
  const CGSize b = bounds().size;
  UIImagePtr img = currentImage();
  float imageW = img ? std::min(img->size().width, b.width) : 0;
  CGSize t = titleLabel_->text().empty() ? CGSize{0, 0} : TextMetrics::current().sizeWithFont(titleLabel_->text(), titleLabel_->font());
  // The title gets the width the picture leaves less 4. With bounds 100 wide, a picture 30 wide
  // and a title 50 wide, the title sits at x 40, right after the picture drawn at x 10.
  float room = std::max(0.0f, b.width - imageW - 4);
  float tw = std::min(std::ceil(t.width), room);
  float th = std::min(std::ceil(t.height), b.height);
  float left = std::floor((b.width - imageW - tw) / 2) + imageW;
  titleLabel_->setFrame(CGRectMake(left, std::floor((b.height - th) / 2), tw, th));
}

void UIButton::drawRect(Canvas& c, CGRect) {
  const CGSize b = bounds().size;
  if (UIImagePtr bg = currentBackgroundImage()) {
    bg->drawInRect(c, CGRectMake(0, 0, b.width, b.height));
  } else if (type_ == UIButtonTypeRoundedRect) {
    Color fill = isHighlighted() ? Color{0.2, 0.4, 0.85, 1} : Color{1, 1, 1, 1};
    // Inset by half a point so the 1-point border stays inside the bounds.
    c.fillRoundRect(0.5, 0.5, b.width - 1, b.height - 1, 8, fill);
    c.strokeRoundRect(0.5, 0.5, b.width - 1, b.height - 1, 8, 1, {0.55, 0.58, 0.63, 1});
  } else if (type_ == UIButtonTypeDetailDisclosure) {
    // A circle 6 points smaller than the shorter side, with two strokes making a right-pointing
    // chevron.
    float d = std::min(b.width, b.height) - 6;
    float x = (b.width - d) / 2, y = (b.height - d) / 2;
    c.fillEllipse(x, y, d, d, {0.14, 0.44, 0.85, 1});
    c.strokeLine(x + d * 0.42, y + d * 0.28, x + d * 0.62, y + d * 0.5, 2.5, {1, 1, 1, 1});
    c.strokeLine(x + d * 0.62, y + d * 0.5, x + d * 0.42, y + d * 0.72, 2.5, {1, 1, 1, 1});
  }
  if (UIImagePtr img = currentImage()) {
    CGSize s = img->size();
    float w = std::min(s.width, b.width), h = std::min(s.height, b.height);
    float tw = titleLabel_->text().empty() ? 0 : titleLabel_->frame().size.width;
    // Uses the title frame from the last layout, so the picture lands just left of the title.
    float x = std::floor((b.width - w - tw) / 2), y = std::floor((b.height - h) / 2);
    img->drawInRect(c, CGRectMake(x, y, w, h));
  }
  // The quarter-black shade darkens only custom buttons that show a picture and keep adjustsImage
  // on.
  if (isHighlighted() && type_ == UIButtonTypeCustom && (currentBackgroundImage() || currentImage()) &&
      adjustsImage_)
    c.fillRect(0, 0, b.width, b.height, {0, 0, 0, 0.25});
}

}  // namespace platform
