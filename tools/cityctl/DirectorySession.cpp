#include "DirectorySession.h"

#include <cstdio>

#include "DocumentsHold.h"
#include "application/Globals.h"
#include "platform/base/Files.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/Alert.h"
#include "search/SearchController.h"

namespace cityctl::directory {

Session::Session(const std::string& command, const std::string& documents) : command_(command) {
  lock_ = holdDocuments(command, documents);
  if (!lock_) return;
  platform::setDocumentsPath(documents);
  platform::RunLoop::main().setVirtualClock(true);
  platform::AlertView::setObserver([](const platform::AlertView& alert, platform::AlertView::Event e) {
    if (e != platform::AlertView::Event::Shown) return;
    std::string text = alert.message();
    for (auto& c : text)
      if (c == '\n') c = ' ';
    // An alert that asks something says what it asks and offers.
    if (alert.buttons().size() > 1) {
      std::string buttons;
      for (const auto& b : alert.buttons()) buttons += (buttons.empty() ? "" : " | ") + b;
      std::printf("alert: %s: %s [%s]\n", alert.title().c_str(), text.c_str(), buttons.c_str());
    } else {
      std::printf("alert: %s\n", text.c_str());
    }
  });
  app_ = std::make_unique<Application>(kDevicePhone);
  app_->LoadConfig();
  gSearchController->Screen = &screen;
}

Session::~Session() {
  if (!app_) return;
  if (gSearchController) gSearchController->Screen = nullptr;
  app_.reset();
  platform::AlertView::setObserver({});
  platform::AlertView::resetAll();
}

bool Session::ready() const {
  if (!app_) return false;  // the folder is in use, as holdDocuments said
  if (!app_->CurrentCity) {
    // The log said which file another process is writing and to try again; the city is not lost.
    if (app_->SavedCityBeingWritten) return false;
    std::fprintf(stderr, "cityctl %s: no city is selected in %s (install one with cityctl fetch)\n", command_.c_str(),
                 platform::documentsPath().c_str());
    return false;
  }
  return true;
}

void Session::wait(double seconds) { platform::RunLoop::main().advance(seconds); }

void Session::save() { app_->SaveConfig(); }

}  // namespace cityctl::directory
