#pragma once
// A row of a city table: the city's name, and at the right either the download or update button or
// the installed version, with a check mark on the current city. Its parts are typed members, so
// that the catalogue reads them by name and never by their place among the cell's sub-views. The
// phone selector and the tablet options panel place them differently (Geometry).

#include <functional>
#include <memory>

#include "core/City.h"
#include "core/CityController.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableViewCell.h"

class CityTableCell : public platform::UITableViewCell, public CityCell {
 public:
  struct Geometry {
    platform::CGRect label, check, button;
  };
  static Geometry PhoneGeometry();

  // The three states a row can show.
  enum class State { Download, Update, Installed };
  static State StateOf(const City& city, bool fileInstalled);

  explicit CityTableCell(const Geometry& geometry);

  static const char* const kReuseIdentifier;
  static const char* const kDownloadTitle;
  static const char* const kUpdateTitle;

  // Shows the city: its name, its state and the check mark when it is current. Every part is set
  // each time, so a reused cell keeps nothing of the city it showed before.
  void Configure(const City& city, bool fileInstalled, bool current);

  // The download or update button; a tap calls OnDownload with this cell.
  std::shared_ptr<platform::UIButton> StateButton;
  std::shared_ptr<platform::UIImageView> CheckMark;
  // "от <version>" (or "-") for an installed city; a blank while an update is offered; empty else.
  std::shared_ptr<platform::UILabel> VersionLabel;
  std::function<void(CityTableCell&)> OnDownload;

  bool hasVersionText() const override { return !VersionLabel->text().empty(); }
  void setCheckMarkHidden(bool hidden) override { CheckMark->setHidden(hidden); }

  void layoutSubviews() override;

 private:
  Geometry geometry_;
};
