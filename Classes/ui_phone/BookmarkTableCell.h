#pragma once
// A table cell that shows a bookmark cell as the bookmark store describes it: its text, accessory,
// reorder grip and labels. The cell keeps its description, so that a reused cell hands the same one
// back to the store, which then only changes its texts.

#include <memory>
#include <vector>

#include "platform/ui/UILabel.h"
#include "platform/ui/UITableViewCell.h"
#include "search/BookmarkCell.h"

class BookmarkTableCell : public platform::UITableViewCell {
 public:
  explicit BookmarkTableCell(BookmarkCellPtr model);

  const BookmarkCellPtr& model() const { return model_; }
  // Shows what the description holds now.
  void Apply();
  const std::vector<std::shared_ptr<platform::UILabel>>& labels() const { return labels_; }

 private:
  BookmarkCellPtr model_;
  std::vector<std::shared_ptr<platform::UILabel>> labels_;
};
