/*
 * Runs the phone's root screen. Once its view loads it creates every screen, publishes each one
 * through a global pointer, and switches between them by sliding the outgoing and incoming views
 * sideways. currentView, prevView and prevView2 track the switches; prevView2 is where
 * ShowPrevView goes back to, and SetPrevView can redirect it. The transport controller is owned
 * apart from the switched screens, so it is never among the views that get arranged. AppScreen's
 * city events update the menu and the transport panels.
 */
#include "ui_phone/velkorViewController.h"

#include "application/Application.h"
#include "application/Globals.h"
#include "platform/ui/UIScreen.h"
#include "transport/TransportController.h"
#include "ui_phone/About.h"
#include "ui_phone/BarImages.h"
#include "ui_phone/Bookmarks.h"
#include "ui_phone/CameraViewer.h"
#include "ui_phone/CitySelector.h"
#include "ui_phone/Config.h"
#include "ui_phone/MapViewer.h"
#include "ui_phone/Menu.h"
#include "ui_phone/SearchViewController.h"
#include "ui_phone/TransportViewController.h"
#include "ui_phone/layouts/MenuLayout.h"

using platform::CGRectMake;
using platform::UIView;

velkorViewController::velkorViewController() = default;

// The globals are cleared only when they belong to this root, so destroying some other instance
// leaves them alone.
velkorViewController::~velkorViewController() {
  AppScreen::resign(this);
  if (gMainVC == this) {
    gMainVC = nullptr;
    gMenu = nullptr;
    gSearchViewController = nullptr;
    gBookmarks = nullptr;
    gTransportViewController = nullptr;
    gMapViewer = nullptr;
    gAbout = nullptr;
    gCitySelector = nullptr;
    gConfig = nullptr;
    gCameraViewer = nullptr;
  }
  views.clear();
  transport_.reset();
}

void velkorViewController::loadView() {
  auto frame = platform::UIScreen::applicationFrame();
  auto view = std::make_shared<UIView>(frame);
  view->setBackgroundColor(platform::UIColor::blackColor());
  view->setClipsToBounds(true);
  setView(view);
}

// A null screen is ignored. The view keeps its size but moves to the origin, and its touches are
// switched off here.
void velkorViewController::adopt(std::unique_ptr<BaseViewController> screen) {
  if (!screen) return;
  UIView* v = screen->view();
  auto size = v->frame().size;
  v->setFrame(CGRectMake(0, 0, size.width, size.height));
  v->setUserInteractionEnabled(false);
  views.push_back(std::move(screen));
}

void velkorViewController::viewDidLoad() {
  // Called straight (not through view()): load the view, which comes back here once.
  if (!isViewLoaded()) {
    view();
    return;
  }
  gMainVC = this;
  AppScreen::setCurrent(this);
  // These are cleared before anything is shown, so the first ShowView finds no previous screen and
  // slides nothing.
  prevView = prevView2 = currentView = nullptr;
  InstallBarImages();

  // The order of these calls is the order of views, and so the order in which ArrangeForSwitch
  // receives the screens.
  gMenu = addView(std::make_unique<Menu>());
  gSearchViewController = addView(std::make_unique<SearchViewController>());
  gBookmarks = addView(std::make_unique<Bookmarks>());
  // Its panels live inside the map screen; it is not one of the screens switched between.
  auto transport = std::make_unique<TransportViewController>();
  gTransportViewController = transport.get();
  transport_ = std::move(transport);
  gMapViewer = addView(std::make_unique<MapViewer>());
  gAbout = addView(std::make_unique<About>());
  gCitySelector = addView(std::make_unique<CitySelector>());
  gConfig = addView(std::make_unique<Config>());
  gCameraViewer = addView(std::make_unique<CameraViewer>());

  if (gApp) {
    gApp->LoadConfig();
    // A city whose file another process holds is still the chosen one, opened at its first use.
    if (CityPtr city = gApp->ChosenCity()) gMenu->CityName->setTitle(city->Name, platform::UIControlStateNormal);
  }
  ShowView(gMenu, true);
  // With nothing to show the person first picks and downloads a city; back leads to the menu.
  if (!gApp || gApp->CityArray.empty() || !gApp->ChosenCity()) ShowView(gCitySelector, true);
}

// Returns quietly when the screens have not been created yet.
void velkorViewController::chosenCityDropped() {
  if (!gMenu || !gCitySelector) return;
  gMenu->CityName->setTitle(MenuLayout::kNoCityTitle, platform::UIControlStateNormal);
  ShowView(gCitySelector, true);
}

void velkorViewController::cityDidChange(const City& city) {
  if (gMenu) {
    gMenu->CityName->setTitle(city.Name, platform::UIControlStateNormal);
    gMenu->PathButton->setEnabled(city.TransportExist);
  }
  if (gTransportViewController) {
    gTransportViewController->BusSearchResultTable->reloadData();
    gTransportViewController->FirstPoint->setText(TransportController::kCurrentPosition);
    gTransportViewController->SecondPoint->setText("");
  }
}

bool velkorViewController::mapOnShow() const { return gMapViewer && currentView == gMapViewer; }

// Asking for the screen already on show does nothing: no Show, no Hide and no rearrangement.
// Otherwise prevView and prevView2 both become the old screen, which drops any earlier SetPrevView
// redirect.
void velkorViewController::ShowScreen(BaseViewController* screen, bool forward, bool animated) {
  if (screen == currentView) return;
  BaseViewController* old = currentView;
  prevView = prevView2 = old;
  currentView = screen;
  if (animated) {
    if (old) old->Hide();
    if (screen) screen->Show();
  }
  std::vector<UIView*> all;
  for (const auto& s : views) all.push_back(s->view());
  UIView* shown = screen ? screen->view() : nullptr;
  UIView* previous = prevView ? prevView->view() : nullptr;
  BaseViewController::ArrangeForSwitch(*view(), all, shown, previous);
  // With no new screen or no previous one there is nothing to slide; ArrangeForSwitch has already
  // arranged the views.
  if (!shown || !previous) return;
  auto place = [](UIView& v, float x) {
    auto f = v.frame();
    v.setFrame(CGRectMake(x, f.origin.y, f.size.width, f.size.height));
  };
  const float w = BaseViewController::kSlideWidth;
  // When animated, the two screens start side by side. Going forward, the old screen is at 0 and
  // the new one at +w; the animation carries the old to -w and the new to 0. Going back mirrors
  // this. Without animation only the final places are set.
  if (animated) {
    place(*previous, 0);
    place(*shown, forward ? w : -w);
    UIView::beginAnimations();
    UIView::setAnimationDuration(BaseViewController::kSlideSeconds);
  }
  place(*previous, forward ? -w : w);
  place(*shown, 0);
  if (animated) UIView::commitAnimations();
}

void velkorViewController::ShowPrevView(bool forward) {
  // Does nothing when no earlier screen was recorded.
  if (prevView2) ShowView(prevView2, forward);
}
