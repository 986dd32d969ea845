#pragma once
// The rows of the directory tables, built the same way on the phone and the tablet: result rows, the
// next-page row, suggestion rows, the firm card's rows with their section titles, and rubric rows.
// Every builder sets everything a reused row could still show from its last use.

#include <memory>
#include <string>

#include "core/RubricItem.h"
#include "core/SearchCacheItem.h"
#include "platform/ui/UITableView.h"

class SearchController;

class DirectoryCells {
 public:
  // A result: its name in bold 12, wrapped over as many lines as the row holds.
  static platform::UITableViewCellPtr SearchCell(platform::UITableView& table, const std::string& name);
  // The row after the last result, holding the screen's next-page view.
  static platform::UITableViewCellPtr NextPageCell(platform::UITableView& table, const platform::UIViewPtr& content);
  // A suggestion: "Что: ...\nГде: ..." when both texts are there, else the one that is, larger.
  static platform::UITableViewCellPtr SearchNearCell(platform::UITableView& table, const SearchCacheItem& entry);
  static std::string NearText(const SearchCacheItem& entry);

  // ---- the firm card ----
  // "Адрес" for an address section, "Email", "Сайт"; nothing for the row of all addresses.
  static std::string InformationTitle(const SearchController& search, int section);
  static bool IsAddressSection(const SearchController& search, int section);
  static int InformationRowCount(const SearchController& search, int section);
  // The card's row: its text shrinks to fit; it highlights when touched only where a tap does
  // something (an address on the map, a phone or fax).
  static platform::UITableViewCellPtr InfoCell(platform::UITableView& table, const SearchController& search,
                                               platform::NSIndexPath path);

  // ---- the rubric tree ----
  static platform::UITableViewCellPtr RubricCell(platform::UITableView& table, const RubricItemPtr& rubric);
};
