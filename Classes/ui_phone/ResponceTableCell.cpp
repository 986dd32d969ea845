/*
 * Lays out a review row: the author on top, the wrapped text under it, the rating bar over its
 * grey stars in the top right, the office line under the text, and the date in the bottom right
 * corner. Height and Apply measure the text and the office line with the same fonts, widths and
 * 30-point margin. Because of this, the height a table asks for matches the frames Apply sets, and
 * changing one without the other clips or gaps rows. AddressLine decides for both whether there is
 * an office line at all.
 */
#include "ui_phone/ResponceTableCell.h"

#include <cmath>
#include <ctime>

#include "addition/API/APITypes.h"
#include "addition/API/ServerController.h"
#include "platform/base/Strings.h"
#include "platform/ui/TextMetrics.h"
#include "ui_phone/ProgressBar.h"

using namespace platform;

namespace {

UIFont textFont() { return UIFont::fontWithName("HelveticaNeue", 14); }
UIFont addressFont() { return UIFont::fontWithName("HelveticaNeue", 12); }
UIFont dateFont() { return UIFont::fontWithName("HelveticaNeue", 10); }
// Room kept below the date, inside its row.
constexpr float kDateBottomMargin = 2;
// The date sits in the row's bottom right corner, where the office line's last words would run under
// it: the office line wraps short of the date's column instead.
constexpr float kDateWidth = 60;
// For a 320-point table the office line wraps at 320 - 15 - 60 = 245 points, leaving the date's
// column free.
float addressWidth(float tableWidth) { return tableWidth - 15 - kDateWidth; }

float heightOf(const std::string& text, const UIFont& font, float width) {
  // Gives the text's height when wrapped at `width`; the 10000 height cap leaves it practically
  // unbounded.
  return TextMetrics::current().sizeWithFont(text, font, CGSize{width, 10000}, UILineBreakModeWordWrap).height;
}

std::shared_ptr<UILabel> label(const UIFont& font, UIColor colour) {
  auto l = std::make_shared<UILabel>();
  l->setFont(font);
  l->setTextColor(colour);
  l->setBackgroundColor(UIColor::clearColor());
  return l;
}

}  // namespace

// The grey star picture is added before the rating bar, so the coloured part is drawn over it. The
// rating's starting picture is replaced by Apply on every use.
ResponceTableCell::ResponceTableCell() : UITableViewCell(CGRect{}, kIdentifier) {
  Author = label(UIFont::fontWithName("HelveticaNeue-Bold", 14), UIColor::blackColor());
  Text = label(textFont(), UIColor::blackColor());
  Text->setNumberOfLines(0);
  Text->setLineBreakMode(UILineBreakModeWordWrap);
  Background = std::make_shared<UIImageView>(UIImage::imageNamed("grey_star_line.png"));
  Rating = std::make_shared<ProgressBar>("yellow_star_line.png");
  Date = label(dateFont(), UIColor(0.808, 0.808, 0.808));
  Address = label(addressFont(), UIColor(0.549, 0.549, 0.549));
  Address->setNumberOfLines(0);
  Address->setLineBreakMode(UILineBreakModeWordWrap);
  for (const auto& v : std::initializer_list<UIViewPtr>{Author, Text, Background, Rating, Date, Address})
    contentView()->addSubview(v);
  setSelectionStyle(UITableViewCellSelectionStyleNone);
}

// Returns empty when the review has no address or the address is empty. That empty result means no
// office line in both Height and Apply.
std::string ResponceTableCell::AddressLine(const VelkorAPISvc_response& review, const std::string& firmName) {
  const auto& address = review.address();
  if (!address || address->empty()) return {};
  return firmName + " по адресу " + *address;
}

std::string ResponceTableCell::DateText(double timestamp) {
  // A NaN or infinite time stamp gives no date rather than an out-of-range cast; a failed local
  // conversion gives no date as well.
  if (!std::isfinite(timestamp)) return {};
  std::time_t t = static_cast<std::time_t>(timestamp);
  std::tm local{};
  if (!localtime_r(&t, &local)) return {};
  // Day and month carry no leading zeros.
  return std::to_string(local.tm_mday) + "." + std::to_string(local.tm_mon + 1) + "." +
         std::to_string(local.tm_year + 1900);
}

float ResponceTableCell::Height(const VelkorAPISvc_response& review, const std::string& firmName, float tableWidth) {
  const float width = tableWidth - 15;
  float h = heightOf(review.text().value_or(""), textFont(), width) + 30;
  const std::string line = AddressLine(review, firmName);
  if (!line.empty()) h += heightOf(line, addressFont(), addressWidth(tableWidth));
  return h;
}

void ResponceTableCell::Apply(const VelkorAPISvc_response& review, const std::string& firmName, float w) {
  const float width = w - 15;
  const auto& user = review.user();
  Author->setFrame(CGRectMake(10, 0, width, 20));
  // A missing user or nick leaves the author empty, so a reused row shows no earlier name.
  Author->setText(user && user->nick() ? ServerController::flattenHTML(*user->nick()) : std::string());

  const std::string text = review.text().value_or("");
  const float textHeight = heightOf(text, textFont(), width);
  Text->setFrame(CGRectMake(10, 20, width, textHeight));
  Text->setText(text);

  // Both sit in the same 83 by 15 frame, 15 points in from the right edge, so the bar covers its
  // grey stars exactly.
  Background->setFrame(CGRectMake(w - 15 - 83, 3, 83, 15));
  Rating->setFrame(CGRectMake(w - 15 - 83, 3, 83, 15));
  // A review without a rating is drawn as rating 0.
  const float value = ProgressBar::ValueForRating(review.rating().value_or(0));
  Rating->SetImage(ProgressBar::ImageForValue(value));
  Rating->SetValue(value);

  const std::string line = AddressLine(review, firmName);
  const float lineHeight = line.empty() ? 0 : heightOf(line, addressFont(), addressWidth(w));
  // With no office line the label is hidden and given zero height, so nothing from a previous
  // review shows.
  Address->setHidden(line.empty());
  Address->setText(line);
  Address->setFrame(CGRectMake(10, 20 + textHeight, addressWidth(w), lineHeight));

  // A whole line of its font high and ending above the row's bottom, so that the row's edge does not
  // cut the figures.
  const float dateHeight = std::ceil(static_cast<float>(TextMetrics::current().lineHeight(dateFont())));
  const float rowHeight = textHeight + lineHeight + 30;
  // The row height is the same sum Height returns. Example: a row height of 79 and a 13-point date
  // line put the date at y = 79 - 2 - 13 = 64.
  Date->setFrame(CGRectMake(w - kDateWidth, rowHeight - kDateBottomMargin - dateHeight, kDateWidth, dateHeight));
  Date->setText(review.timestamp() ? DateText(*review.timestamp()) : std::string());
}
