#pragma once
// The directory screen's layout: the search page (bars, result table), the firm card, the rubric
// tree, the reviews with their entry panel and stars, the photos with their source panel, and the
// loose next-page row content.

#include <memory>

#include "platform/ui/UIView.h"

class SearchViewController;

class SearchViewLayout {
 public:
  static std::shared_ptr<platform::UIView> Build(SearchViewController& screen);
};
