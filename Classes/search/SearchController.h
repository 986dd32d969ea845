#pragma once
// The directory search flows and their paging.

class SearchController {
 public:
  SearchController();
  ~SearchController();
  // Forgets the results of the previous city.
  void Clear();
};
