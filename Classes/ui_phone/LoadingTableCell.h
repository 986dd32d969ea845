#pragma once
// The row a list shows while it loads (a grey spinner, no text) or instead of a further page or of an
// empty list (a centred text): the reviews' "Загрузить еще" / "Нет отзывов" row and the photos'
// "Нет фотографий" row.

#include <memory>
#include <string>

#include "platform/ui/UIActivityIndicatorView.h"
#include "platform/ui/UITableViewCell.h"

class LoadingTableCell : public platform::UITableViewCell {
 public:
  explicit LoadingTableCell(const std::string& identifier, float spinnerX = 150);

  // Spinning with no text, or stopped with the text.
  void ShowLoading();
  void ShowText(const std::string& text);

  std::shared_ptr<platform::UIActivityIndicatorView> Spinner;
};
