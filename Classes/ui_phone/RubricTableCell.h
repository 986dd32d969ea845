#pragma once
// A row of the rubric tree: the open/closed sign indented by the rubric's level and its name beside
// it, grey while the filter highlights it.

#include <memory>

#include "core/RubricItem.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableViewCell.h"

class RubricTableCell : public platform::UITableViewCell {
 public:
  static constexpr const char* kIdentifier = "RubricCell";
  RubricTableCell();

  // Shows the rubric (an empty row for none).
  void Apply(const RubricItem* rubric);
  std::string visibleText() const override { return Name->text(); }

  // The sign takes no touches: the row does.
  std::shared_ptr<platform::UIButton> Sign;
  std::shared_ptr<platform::UILabel> Name;

  static constexpr float kIndent = 20, kSignSide = 13;
};
