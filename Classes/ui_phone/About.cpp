/*
 * Builds the About screen from its layout; the back button returns the root controller to the
 * previous screen, if there is a root controller.
 */
#include "ui_phone/About.h"

#include "application/Globals.h"
#include "ui_phone/layouts/AboutLayout.h"
#include "ui_phone/velkorViewController.h"

About::About() = default;
About::~About() = default;

void About::loadView() { setView(AboutLayout::Build(*this)); }

void About::OnBackClick(platform::UIControl*) {
  if (gMainVC) gMainVC->ShowPrevView(false);
}
