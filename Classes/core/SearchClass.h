#pragma once
// The query layer: every SQL statement the system runs on the current city database.

class SearchClass {
 public:
  SearchClass();
  ~SearchClass();
};
