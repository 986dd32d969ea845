#pragma once
// A row of image segments of which one is selected.

class SegmentedControl {
 public:
  SegmentedControl();
  ~SegmentedControl();
  void setselectedSegmentIndex(int index) { selectedSegmentIndex_ = index; }
  int selectedSegmentIndex() const { return selectedSegmentIndex_; }

 private:
  int selectedSegmentIndex_ = 0;
};
