/*
 * Draws a rubric row indented by its level, with a plus or minus sign when it has sub-rubrics and
 * the name placed after the sign. Apply sets every part again, so a reused cell shows nothing of
 * its previous rubric.
 */
#include "ui_phone/RubricTableCell.h"

#include <algorithm>

using namespace platform;

RubricTableCell::RubricTableCell() : UITableViewCell(CGRect{}, kIdentifier) {
  Sign = std::make_shared<UIButton>(CGRectMake(7, 16, kSignSide, kSignSide));
  // The sign only shows a picture; taps go to the row.
  Sign->setUserInteractionEnabled(false);
  contentView()->addSubview(Sign);
  Name = std::make_shared<UILabel>(CGRectMake(22, 0, 293, 40));
  Name->setTextAlignment(UITextAlignmentLeft);
  Name->setNumberOfLines(0);
  Name->setFont(UIFont::systemFontOfSize(17));
  Name->setAdjustsFontSizeToFitWidth(true);
  Name->setMinimumFontSize(14);
  Name->setBackgroundColor(UIColor::clearColor());
  contentView()->addSubview(Name);
  setAccessoryType(UITableViewCellAccessoryNone);
}

void RubricTableCell::Apply(const RubricItem* rubric) {
  // A null rubric is drawn as an empty, unindented row without a sign.
  const int level = rubric ? rubric->Level : 0;
  const bool sign = rubric && rubric->HasSubRubric;
  Sign->setFrame(CGRectMake(kIndent * level + 7, 16, kSignSide, kSignSide));
  Sign->setBackgroundImage(UIImage::imageNamed(rubric && rubric->Open ? "minus.png" : "plus.png"));
  Sign->setHidden(!sign);
  // Example: a rubric with a sign at level 2 starts at 2 × kIndent + 42. Its name is 315 minus
  // that wide, floored at 0 for deep levels.
  const float x = kIndent * level + (sign ? 42 : 22);
  Name->setFrame(CGRectMake(x, 0, std::max(0.0f, 315 - x), 40));
  Name->setTextColor(rubric && rubric->Highlight ? UIColor(0.5, 0.5, 0.5) : UIColor::blackColor());
  Name->setText(rubric ? rubric->Name : std::string());
}
