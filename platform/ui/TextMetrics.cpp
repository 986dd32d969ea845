/*
 * Returns the installed metrics, or a PangoTextMetrics that is built on first use when none is
 * installed.
 */
#include "platform/ui/TextMetrics.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/PangoTextMetrics.h"
#include "platform/ui/UIFont.h"

namespace platform {

namespace {
TextMetrics* gCurrent = nullptr;

}  // namespace

TextMetrics& TextMetrics::current() {
  static PangoTextMetrics pango;
  return gCurrent ? *gCurrent : pango;
}

// The pointer is not owned, so the caller keeps the metrics alive while they are installed.
void TextMetrics::setCurrent(TextMetrics* metrics) { gCurrent = metrics; }

}  // namespace platform
