#pragma once
// One node of the rubric tree.

#include <memory>
#include <optional>
#include <string>
#include <vector>

class RubricItem;
using RubricItemPtr = std::shared_ptr<RubricItem>;

class RubricItem {
 public:
  int idnum = 0;
  std::string Name;
  std::optional<std::vector<RubricItemPtr>> Subrubrics;  // none until loaded
  bool Visible = true;
  bool Open = false;
  int parentId = 0;
  bool HasSubRubric = false;
  int Level = 0;
  bool Highlight = false;
};
