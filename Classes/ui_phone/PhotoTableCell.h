#pragma once
// A row of two photo thumbnails, each a button showing the preview with a spinner while it loads.
// The button's tag is its photo's index in the list.

#include <array>
#include <memory>

#include "platform/ui/UIActivityIndicatorView.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UITableViewCell.h"

class PhotoTableCell : public platform::UITableViewCell {
 public:
  static constexpr const char* kIdentifier = "PhotoCell";
  // Frames of the two thumbnails (phone); the tablet passes its own.
  explicit PhotoTableCell(platform::CGRect first = platform::CGRectMake(5, 5, 152, 122),
                          platform::CGRect second = platform::CGRectMake(162, 5, 152, 122));

  std::array<std::shared_ptr<platform::UIButton>, 2> Buttons;
  std::array<std::shared_ptr<platform::UIActivityIndicatorView>, 2> Spinners;
};
