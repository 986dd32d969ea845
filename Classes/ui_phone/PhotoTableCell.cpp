/*
 * Builds the two-thumbnail row: each frame gets a light grey button with a spinner inside it, so
 * each spinner moves and hides together with its own button.
 */
#include "ui_phone/PhotoTableCell.h"

using namespace platform;

PhotoTableCell::PhotoTableCell(CGRect first, CGRect second) : UITableViewCell(CGRect{}, kIdentifier) {
  setSelectionStyle(UITableViewCellSelectionStyleNone);
  const CGRect frames[2] = {first, second};
  for (size_t i = 0; i < 2; ++i) {
    Buttons[i] = std::make_shared<UIButton>(frames[i]);
    Buttons[i]->setBackgroundColor(UIColor(0.9, 0.9, 0.92));
    contentView()->addSubview(Buttons[i]);
    Spinners[i] = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyleGray);
    // The centre is in the button's own coordinates, because the spinner is added to the button
    // and not to the content view.
    Spinners[i]->setCenter(CGPointMake(frames[i].size.width / 2, frames[i].size.height / 2));
    // Touches pass through the spinner to the button under it.
    Spinners[i]->setUserInteractionEnabled(false);
    Buttons[i]->addSubview(Spinners[i]);
  }
}
