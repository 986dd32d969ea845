#include "ui_tablet/SegmentedControl.h"

// Interim shell: the drawing and the value-changed action arrive with the tablet widgets.
SegmentedControl::SegmentedControl() = default;
SegmentedControl::~SegmentedControl() = default;
