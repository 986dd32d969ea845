#pragma once
// The table cell of one bookmark row as a model: what a bookmarks table draws. Cells are reused
// under their identifier: the labels are made once, a reused cell only gets new texts.

#include <memory>
#include <string>
#include <vector>

class BookmarkCell {
 public:
  struct Frame {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Frame&) const = default;
  };
  enum class Accessory { None, DetailDisclosureButton };

  struct Label {
    int tag = 0;  // 0 for a caption, 1 and 2 for the value labels
    std::string text;
    Frame frame;
    float fontSize = 14;             // the system font
    bool alignRight = false;
    bool grey = false;
    bool adjustsFontSizeToFitWidth = false;
    float minimumFontSize = 0;       // 0: none set
  };

  std::string reuseIdentifier;
  Frame frame{0, 0, 320, 44};
  // The cell's own text label (favourites show their name there).
  std::string text;
  Accessory accessory = Accessory::None;
  Accessory editingAccessory = Accessory::None;
  bool showsReorderControl = false;
  std::vector<Label> labels;

  // The label with `tag`, or null.
  Label* labelWithTag(int tag) {
    for (auto& l : labels)
      if (l.tag == tag) return &l;
    return nullptr;
  }
};

using BookmarkCellPtr = std::shared_ptr<BookmarkCell>;
