/*
 * Keeps the screens in charge in one pointer; current() falls back to a static instance whose
 * calls do nothing.
 */
#include "map/MapScreenCalls.h"

namespace {
MapScreenCalls* g_current = nullptr;
}  // namespace

MapScreenCalls& MapScreenCalls::current() {
  static MapScreenCalls nothing;
  return g_current ? *g_current : nothing;
}

void MapScreenCalls::setCurrent(MapScreenCalls* screens) { g_current = screens; }
