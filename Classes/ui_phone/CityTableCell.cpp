/*
 * Builds a city row from three Geometry rectangles. The constructor creates the version label, the
 * check mark and the state button once at those rectangles. Configure chooses which part shows
 * from the state StateOf derives. layoutSubviews trims the name so it ends 5 points left of the
 * button's rectangle.
 */
#include "ui_phone/CityTableCell.h"

#include "platform/ui/UIImage.h"

using namespace platform;

const char* const CityTableCell::kReuseIdentifier = "CityCell";
const char* const CityTableCell::kDownloadTitle = "Скачать";
const char* const CityTableCell::kUpdateTitle = "Обновить";

CityTableCell::Geometry CityTableCell::PhoneGeometry() {
  // The order is label, check, button. The version label is 175..285, the check is at x 294, and
  // the button is 180..280, so the label and the button share a column.
  return {CGRectMake(175, 5, 110, 34), CGRectMake(294, 15, 13, 13), CGRectMake(180, 5, 100, 34)};
}

CityTableCell::State CityTableCell::StateOf(const City& city, bool fileInstalled) {
  // Without the file a row is Download, whatever NeedUpate says. An installed file with NeedUpate
  // set is Update; otherwise the row is Installed.
  if (!fileInstalled) return State::Download;
  return city.NeedUpate ? State::Update : State::Installed;
}

CityTableCell::CityTableCell(const Geometry& geometry)
    : UITableViewCell(CGRectZero(), kReuseIdentifier), geometry_(geometry) {
  // Tapping the row shows no highlight.
  setSelectionStyle(UITableViewCellSelectionStyleNone);
  setAccessoryType(UITableViewCellAccessoryNone);
  textLabel()->setBackgroundColor(UIColor::clearColor());
  textLabel()->setFont(UIFont::boldSystemFontOfSize(17));

  VersionLabel = std::make_shared<UILabel>(geometry.label);
  VersionLabel->setTextAlignment(UITextAlignmentCenter);
  VersionLabel->setBackgroundColor(UIColor::clearColor());
  VersionLabel->setFont(UIFont::systemFontOfSize(15));
  VersionLabel->setTextColor(UIColor(0.32, 0.4, 0.57));

  CheckMark = std::make_shared<UIImageView>(geometry.check);
  CheckMark->setImage(UIImage::imageNamed("CheckIcon.png"));

  StateButton = std::make_shared<UIButton>(geometry.button, UIButtonTypeCustom);
  StateButton->titleLabel()->setFont(UIFont::boldSystemFontOfSize(15));
  // The button lives inside the cell, so capturing this is bounded by the cell. With no OnDownload
  // set, a tap does nothing.
  StateButton->addTarget(this, [this](UIControl*) {
    if (OnDownload) OnDownload(*this);
  }, UIControlEventTouchUpInside);

  addSubview(StateButton);
  addSubview(CheckMark);
  addSubview(VersionLabel);
}

void CityTableCell::Configure(const City& city, bool fileInstalled, bool current) {
  setText(city.Name);
  switch (StateOf(city, fileInstalled)) {
    case State::Download:
      StateButton->setTitle(kDownloadTitle);
      StateButton->setTitleColor(UIColor(0.318, 0.4, 0.569));
      StateButton->setBackgroundImage(UIImage::imageNamed("citygray.png"));
      StateButton->setEnabled(true);
      StateButton->setHidden(false);
      VersionLabel->setHidden(true);
      // The label is hidden in both button states, but its text differs: empty here and a single
      // space for Update. So hasVersionText is false for Download and true for Update.
      VersionLabel->setText("");
      break;
    case State::Update:
      StateButton->setTitle(kUpdateTitle);
      StateButton->setTitleColor(UIColor(0.741, 0.208, 0.208));
      StateButton->setBackgroundImage(UIImage::imageNamed("cityred.png"));
      StateButton->setEnabled(true);
      StateButton->setHidden(false);
      VersionLabel->setHidden(true);
      VersionLabel->setText(" ");
      break;
    case State::Installed:
      // A version v shows as "от v"; a missing or empty version shows as "-".
      VersionLabel->setText(city.version && !city.version->empty() ? "от " + *city.version : "-");
      VersionLabel->setHidden(false);
      StateButton->setEnabled(false);
      StateButton->setHidden(true);
      break;
  }
  CheckMark->setHidden(!current);
}

void CityTableCell::layoutSubviews() {
  UITableViewCell::layoutSubviews();
  // The name stops short of the state column.
  if (UILabel* name = textLabel()) {
    CGRect f = name->frame();
    // Example with the phone geometry: the button's x is 180, so the limit is 175. A name framed
    // from 15 with width 200 ends at 215 and becomes width 160. A name ending at or before 175 is
    // left as it is.
    float right = geometry_.button.origin.x - 5;
    if (CGRectGetMaxX(f) > right) name->setFrame(CGRectMake(f.origin.x, f.origin.y, right - f.origin.x, f.size.height));
  }
}
