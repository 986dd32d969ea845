/*
 * Static row builders share cellFor, which dequeues by identifier or makes a plain cell; each
 * builder then restyles the row. The firm-card helpers read section numbers from SearchController
 * (-1 meaning absent): AddressSectionNum, MoreAddressNum, EmailSectionNum and LinkSectionNum.
 * Sections before the first e-mail or link section count as addresses. InfoCell takes its text
 * from InformationRows and decides its highlight from the matching AddressArray entry.
 */
#include "ui_phone/DirectoryCells.h"

#include "search/SearchController.h"
#include "ui_phone/RubricTableCell.h"

using namespace platform;

namespace {

// A reused row of the identifier, or a new one with a zero frame and no accessory.
UITableViewCellPtr cellFor(UITableView& table, const std::string& identifier) {
  if (auto cell = table.dequeueReusableCellWithIdentifier(identifier)) return cell;
  auto cell = std::make_shared<UITableViewCell>(CGRect{}, identifier);
  cell->setAccessoryType(UITableViewCellAccessoryNone);
  return cell;
}

// An empty string counts as absent, the same as none.
bool present(const std::optional<std::string>& s) { return s && !s->empty(); }

}  // namespace

UITableViewCellPtr DirectoryCells::SearchCell(UITableView& table, const std::string& name) {
  auto cell = cellFor(table, "SearchCell");
  UILabel* label = cell->textLabel();
  label->setFont(UIFont::boldSystemFontOfSize(12));
  label->setNumberOfLines(0);
  label->setLineBreakMode(UILineBreakModeWordWrap);
  label->setTextAlignment(UITextAlignmentLeft);
  label->setAdjustsFontSizeToFitWidth(false);
  label->setTextColor(UIColor::blackColor());
  label->setText(name);
  cell->setSelectionStyle(UITableViewCellSelectionStyleBlue);
  return cell;
}

UITableViewCellPtr DirectoryCells::NextPageCell(UITableView& table, const UIViewPtr& content) {
  auto cell = cellFor(table, "NextPageCell");
  cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
  // The one next-page view moves into whichever cell the table hands out. It is first taken from
  // its previous parent and left alone if it is already in this cell.
  if (content && content->superview() != cell->contentView()) {
    content->removeFromSuperview();
    cell->contentView()->addSubview(content);
  }
  return cell;
}

std::string DirectoryCells::NearText(const SearchCacheItem& entry) {
  const bool what = present(entry.what), where = present(entry.where);
  // Example: with only what set, the text is one line "Что: ..." in 18 points. With both set it is
  // two lines in 14. With neither, the text is empty.
  if (what && where) return "Что: " + *entry.what + "\nГде: " + *entry.where;
  if (what) return "Что: " + *entry.what;
  if (where) return "Где: " + *entry.where;
  return {};
}

UITableViewCellPtr DirectoryCells::SearchNearCell(UITableView& table, const SearchCacheItem& entry) {
  auto cell = cellFor(table, "SearchNearCell");
  UILabel* label = cell->textLabel();
  const bool both = present(entry.what) && present(entry.where);
  label->setNumberOfLines(2);
  label->setLineBreakMode(UILineBreakModeTailTruncation);
  label->setTextAlignment(UITextAlignmentLeft);
  label->setTextColor(UIColor::blackColor());
  label->setFont(UIFont::boldSystemFontOfSize(both ? 14 : 18));
  label->setText(NearText(entry));
  cell->setSelectionStyle(UITableViewCellSelectionStyleBlue);
  return cell;
}

bool DirectoryCells::IsAddressSection(const SearchController& s, int section) {
  // The row of all addresses sits before the e-mails too: it is asked about first.
  if (section < 0 || s.AddressSectionNum == -1 || section == s.MoreAddressNum) return false;
  if (s.EmailSectionNum != -1) return section < s.EmailSectionNum;
  if (s.LinkSectionNum != -1) return section < s.LinkSectionNum;
  return true;
}

std::string DirectoryCells::InformationTitle(const SearchController& s, int section) {
  // MoreAddressNum is checked first, so it gets no title even if it equals another section number.
  if (section < 0 || section == s.MoreAddressNum) return {};
  if (section == s.EmailSectionNum) return "Email";
  if (section == s.LinkSectionNum) return "Сайт";
  if (IsAddressSection(s, section)) return "Адрес";
  return {};
}

int DirectoryCells::InformationRowCount(const SearchController& s, int section) {
  return static_cast<int>(s.InformationRows(section).size());
}

UITableViewCellPtr DirectoryCells::InfoCell(UITableView& table, const SearchController& s, NSIndexPath path) {
  auto cell = cellFor(table, "InfoCell");
  const auto rows = s.InformationRows(path.section);
  // A negative row is read as row 0. A row past the end gets empty text.
  const size_t row = static_cast<size_t>(std::max(0, path.row));
  UILabel* label = cell->textLabel();
  label->setFont(UIFont::boldSystemFontOfSize(15));
  label->setNumberOfLines(1);
  label->setAdjustsFontSizeToFitWidth(true);
  label->setMinimumFontSize(9);
  label->setTextAlignment(UITextAlignmentLeft);
  label->setTextColor(UIColor::blackColor());
  label->setText(row < rows.size() ? rows[row] : std::string());

  bool touchable = true;
  if (IsAddressSection(s, path.section)) {
    // The section number indexes AddressArray directly, so address sections match entries from 0.
    const auto index = static_cast<size_t>(path.section);
    const AddressItem* a = index < s.AddressArray.size() ? s.AddressArray[index].get() : nullptr;
    // Row 0, the address, highlights only with a non-zero uuid. Rows for phones and faxes follow
    // it. Example: 2 phones and 1 fax make rows 1 to 3 touchable and row 4 not.
    if (!a) touchable = false;
    else if (row == 0) touchable = a->uuid != 0;
    else touchable = row < 1 + a->Phones.size() + a->Faxes.size();
  }
  cell->setSelectionStyle(touchable ? UITableViewCellSelectionStyleBlue : UITableViewCellSelectionStyleNone);
  return cell;
}

UITableViewCellPtr DirectoryCells::RubricCell(UITableView& table, const RubricItemPtr& rubric) {
  auto cell = std::dynamic_pointer_cast<RubricTableCell>(table.dequeueReusableCellWithIdentifier(RubricTableCell::kIdentifier));
  if (!cell) cell = std::make_shared<RubricTableCell>();
  // Apply receives a null pointer when rubric is empty.
  cell->Apply(rubric.get());
  return cell;
}
