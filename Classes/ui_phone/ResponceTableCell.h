#pragma once
// A review row: the author, the text, the rating bar over its grey background, the date and, when the
// review names an office, the line with the firm and that address. Built once; every use sets all
// six parts again.

#include <memory>
#include <string>

#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableViewCell.h"

class ProgressBar;
class VelkorAPISvc_response;

class ResponceTableCell : public platform::UITableViewCell {
 public:
  static constexpr const char* kIdentifier = "ResponceCell";
  ResponceTableCell();

  void Apply(const VelkorAPISvc_response& review, const std::string& firmName, float tableWidth);
  std::string visibleText() const override { return Author->text() + ": " + Text->text(); }

  std::shared_ptr<platform::UILabel> Author, Text;
  std::shared_ptr<platform::UIImageView> Background;
  std::shared_ptr<ProgressBar> Rating;
  std::shared_ptr<platform::UILabel> Date, Address;

  // The row's height for a review: its text, the margin, and the address line when there is one.
  static float Height(const VelkorAPISvc_response& review, const std::string& firmName, float tableWidth);
  static std::string AddressLine(const VelkorAPISvc_response& review, const std::string& firmName);
  // "day.month.year" of the time stamp (seconds since 1970) in the local calendar.
  static std::string DateText(double timestamp);
};
