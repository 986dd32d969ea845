/*
 * Keeps the current root screen in a file-level pointer, replaced by setCurrent.
 */
#include "application/AppScreen.h"

namespace {
AppScreen* g_current = nullptr;
}  // namespace

AppScreen* AppScreen::current() { return g_current; }

void AppScreen::setCurrent(AppScreen* screen) { g_current = screen; }

// A screen that leaves after another took over does not clear the newer one.
void AppScreen::resign(const AppScreen* screen) {
  if (g_current == screen) g_current = nullptr;
}
