#pragma once
// The phone interface on a whole application: a temporary Documents folder, the run loop on its
// virtual clock, a phone window with the root screen in it, and drivers that go through the window
// (taps hit-test from the window, text goes to the first responder).

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "search/DirectoryFixture.h"
#include "platform/graphics/Resources.h"
#include "platform/ui/FixedTextMetrics.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIToolbar.h"
#include "platform/ui/UIWindow.h"
#include "ui_phone/BaseViewController.h"
#include "ui_phone/velkorViewController.h"

class PhoneShellTest : public DirectoryTest {
 protected:
  void SetUp() override {
    DirectoryTest::SetUp();
    savedResources_ = platform::resourceDirectory();
    platform::setResourceDirectory(VELKOR_RESOURCE_DIR);
    platform::UIImage::clearNamedCache();
    platform::UIScreen::setDevice(platform::DeviceKind::Phone);
    window = std::make_shared<platform::UIWindow>(platform::UIScreen::bounds());
    window->makeKeyAndVisible();
  }
  void TearDown() override {
    if (platform::UIView::firstResponder()) platform::UIView::firstResponder()->resignFirstResponder();
    root.reset();
    window.reset();
    // The bar pictures are the phone's: other tests see the toolkit's own look.
    platform::UIToolbar::setDrawHook({});
    platform::UINavigationBar::setDrawHook({});
    DirectoryTest::TearDown();
    platform::setResourceDirectory(savedResources_);
    platform::UIImage::clearNamedCache();
  }

  // Starts the phone interface on a new application; what the one made so far holds (a chosen city,
  // bookmarks) is saved first, so that the start finds it in config.dat.
  void startPhone() {
    if (app && app->CurrentCity) {
      app->SaveConfig();
      app.reset();
    }
    if (!app) {
      newApp();
      gSearchController->Screen = &searchScreen;
    }
    root = std::make_unique<velkorViewController>();
    window->addSubview(root->viewPtr());
    window->layoutAll();
  }

  // Runs the clock past every slide.
  void settle(double seconds = 0.35) {
    platform::RunLoop::main().advance(seconds);
    window->layoutAll();
  }

  // Moves the virtual clock while a peer on loopback answers in real time, until done() or ten
  // real seconds passed.
  bool pump(const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
      platform::RunLoop::main().advance(0.02);
      window->layoutAll();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }

  // A finger on the middle of the view, through the window's hit testing.
  void tap(const platform::UIView& view) {
    window->layoutAll();
    auto b = view.bounds();
    tapAt(view.convertPointToView(platform::CGPointMake(b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2), nullptr));
  }
  void tapAt(platform::CGPoint p) {
    window->tap(p);
    window->layoutAll();
  }

  // The button of `screen` showing exactly `title`, or null.
  static platform::UIButton* button(BaseViewController* screen, const std::string& title) {
    return find(screen->view(), title);
  }
  static platform::UIButton* find(platform::UIView* v, const std::string& title) {
    if (auto* b = dynamic_cast<platform::UIButton*>(v); b && b->currentTitle() == title) return b;
    for (const auto& s : v->subviews())
      if (auto* found = find(s.get(), title)) return found;
    return nullptr;
  }

  // The screens whose views are in the root's view.
  std::vector<BaseViewController*> screensInTree() const {
    std::vector<BaseViewController*> out;
    for (const auto& s : root->views)
      if (s->view()->superview() == root->view()) out.push_back(s.get());
    return out;
  }

  // The deterministic font; a test that draws for people to look at resets it before laying out.
  std::optional<platform::ScopedFixedTextMetrics> font{std::in_place};
  std::shared_ptr<platform::UIWindow> window;
  std::unique_ptr<velkorViewController> root;
  std::string savedResources_;
};
