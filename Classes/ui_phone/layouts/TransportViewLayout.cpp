/*
 * Builds the transport panel as a clipping view that starts zero points tall. The result table,
 * the stop search, the route points and the title bar start at negative y, above the visible area,
 * until the controller moves them. The bottom toolbar and the list of candidate points are built
 * alongside but are not added to the returned view. Each control sends its event to a
 * TransportViewController member through the tap adapter, and that controller is data source and
 * delegate of the tables and fields. At the end the controls are registered as outlets under the
 * controller's class name.
 */
#include "ui_phone/layouts/TransportViewLayout.h"

#include "platform/ui/OutletRegistry.h"
#include "platform/ui/UIToolbar.h"
#include "ui_phone/TransportViewController.h"
#include "ui_phone/layouts/PhoneLayoutKit.h"
#include "ui_shared/SegmentedControl.h"

using namespace platform;
using namespace phonelayout;

namespace {

// Styles one of the controller's point fields without creating it, so the field must already
// exist. The controller becomes its delegate, as it is for the stop field.
void pointField(UITextField& field, CGRect frame, const std::string& placeholder, TransportViewController* delegate) {
  field.setFrame(frame);
  field.setBorderStyle(UITextBorderStyleRoundedRect);
  field.setBackgroundColor(UIColor::whiteColor());
  field.setFont(UIFont::systemFontOfSize(15));
  field.setPlaceholder(placeholder);
  field.setClearButtonMode(UITextFieldViewModeWhileEditing);
  // A point is typed anew: the shown "Остановка: ..." is not a text to search for.
  field.setClearsOnBeginEditing(true);
  field.setDelegate(delegate);
}

}  // namespace

// Build requires the controller's BusSearchResultTable, FirstPoint and SecondPoint to exist
// already: they are dereferenced and placed here, not made.
std::shared_ptr<UIView> TransportViewLayout::Build(TransportViewController& t) {
  TransportViewController* c = &t;
  // Turns a member pointer into the callback a control stores. The controller is captured as a raw
  // pointer, so it must outlive the controls that hold these callbacks.
  auto tap = [c](void (TransportViewController::*action)(UIControl*)) {
    return [c, action](UIControl* sender) { (c->*action)(sender); };
  };

  // The panel: its height is the window state's; what lies below it is cut off.
  auto view = std::make_shared<UIView>(CGRectMake(0, 0, kScreenWidth, 0));
  view->setClipsToBounds(true);
  view->setBackgroundColor(ScreenColor());

  // The table lies wholly above the panel, from y -288 to 0, so it shows only once it is moved.
  // With 30-point rows, nine whole rows and part of a tenth fit in its 288 points.
  t.BusSearchResultTable->setFrame(CGRectMake(0, -288, kScreenWidth, 288));
  t.BusSearchResultTable->setBackgroundColor(UIColor::whiteColor());
  t.BusSearchResultTable->setRowHeight(30);
  t.BusSearchResultTable->setDataSource(&t);
  t.BusSearchResultTable->setDelegate(&t);
  view->addSubview(t.BusSearchResultTable);

  // Stop and route search.
  t.SPSView = std::make_shared<UIView>(CGRectMake(0, -84, kScreenWidth, 84));
  t.SPSView->setBackgroundColor(ScreenColor());
  // The field is 262 wide so that the bookmark button fits to its right: 8 + 262 plus a 6-point
  // gap gives 276, where the button starts.
  t.BusWhatSearch = std::make_shared<UITextField>(CGRectMake(8, 7, 262, 32));
  t.BusWhatSearch->setBorderStyle(UITextBorderStyleRoundedRect);
  t.BusWhatSearch->setBackgroundColor(UIColor::whiteColor());
  t.BusWhatSearch->setFont(UIFont::systemFontOfSize(15));
  t.BusWhatSearch->setPlaceholder("Введите название остановки");
  t.BusWhatSearch->setClearButtonMode(UITextFieldViewModeWhileEditing);
  t.BusWhatSearch->setDelegate(&t);
  t.SPSView->addSubview(t.BusWhatSearch);
  t.BookMarkButton2 = std::make_shared<UIButton>(CGRectMake(276, 7, 38, 32), UIButtonTypeRoundedRect);
  t.BookMarkButton2->setTitle("★");
  t.BookMarkButton2->addTarget(c, tap(&TransportViewController::OpenBookMark), UIControlEventTouchUpInside);
  t.SPSView->addSubview(t.BookMarkButton2);
  // It is built as a layout leaves it, with no pictures. Until its owner adds segment pictures it
  // draws nothing and ignores touches.
  t.BusSPSSegmentControl = SegmentedControl::loadedFromLayout(CGRectMake(50, 47, 220, 30));
  t.BusSPSSegmentControl->addTarget(c, tap(&TransportViewController::ChangeSPS), UIControlEventValueChanged);
  t.SPSView->addSubview(t.BusSPSSegmentControl);
  view->addSubview(t.SPSView);

  // The two points of a route, with a band between them where the waiting text stands while the
  // planner loads or searches (the fields are faded then, but still read).
  t.RouteView = std::make_shared<UIView>(CGRectMake(0, -84, kScreenWidth, 84));
  t.RouteView->setBackgroundColor(ScreenColor());
  // Origins 4 and 50 with a height of 30 leave the band from 34 to 50 free between the fields. The
  // spinner (35 to 49) and the waiting label (34 to 50) sit in that band.
  pointField(*t.FirstPoint, CGRectMake(8, 4, 262, 30), "Откуда", c);
  t.RouteView->addSubview(t.FirstPoint);
  pointField(*t.SecondPoint, CGRectMake(8, 50, 262, 30), "Куда", c);
  t.RouteView->addSubview(t.SecondPoint);
  // The button's centre, 23 + 19 = 42, is the middle of the span the two fields cover, 4 to 80.
  t.ChangePointsButton = std::make_shared<UIButton>(CGRectMake(276, 23, 38, 38), UIButtonTypeRoundedRect);
  t.ChangePointsButton->setTitle("⇅");
  t.ChangePointsButton->titleLabel()->setFont(UIFont::boldSystemFontOfSize(20));
  t.ChangePointsButton->addTarget(c, tap(&TransportViewController::ChangePoints), UIControlEventTouchUpInside);
  t.RouteView->addSubview(t.ChangePointsButton);
  // The spinner hides itself when stopped, so it shows only while it runs.
  t.Indicator = std::make_shared<UIActivityIndicatorView>(CGRectMake(10, 35, 14, 14), UIActivityIndicatorViewStyleGray);
  t.Indicator->setHidesWhenStopped(true);
  t.RouteView->addSubview(t.Indicator);
  t.PleaseWaitLabel = Label(CGRectMake(30, 34, 240, 16), "", 12, true, UIColor(0.15, 0.2, 0.3));
  // "Пожалуйста подождите, загрузка..." is the longer of its two texts.
  t.PleaseWaitLabel->setAdjustsFontSizeToFitWidth(true);
  t.PleaseWaitLabel->setMinimumFontSize(10);
  t.PleaseWaitLabel->setHidden(true);
  t.RouteView->addSubview(t.PleaseWaitLabel);
  view->addSubview(t.RouteView);

  // The panel's bar: its title names the mode, its button the other one.
  t.UpBar = NavigationBar(TransportViewController::kTransportTitle);
  t.UpBar->setFrame(CGRectMake(0, -44, kScreenWidth, kBarHeight));
  // The bar's last item is kept as BarName so that its title can follow the mode.
  t.BarName = t.UpBar->items().back();
  // The button calls ChangeRFR with no sender.
  auto rfr = BarButton(TransportViewController::kPlannerTitle, false, [c] { c->ChangeRFR(nullptr); });
  // Wide enough for either mode's name.
  rfr->setFrame(CGRectMake(0, 0, 96, 30));
  t.BusRFRButton = rfr;
  SetRightView(*t.UpBar, rfr);
  view->addSubview(t.UpBar);

  // The bottom bar, over the map screen's own.
  t.DownBusView = std::make_shared<UIToolbar>(CGRectMake(0, 480, kScreenWidth, kBarHeight));
  auto done = BarButton(TransportViewController::kMapTitle, true, [c] { c->BusDoneButtonClick(nullptr); });
  // Wide enough for "  Отмена" and "  Назад".
  done->setFrame(CGRectMake(5, 7, 78, 30));
  t.BusDoneButton = done;
  t.DownBusView->addSubview(done);
  // The journey kind and the search button start hidden, so at first the bar shows only the done
  // button.
  t.PathFindingType = SegmentedControl::loadedFromLayout(CGRectMake(88, 7, 150, 30));
  t.PathFindingType->addTarget(c, tap(&TransportViewController::ChangeTransportType), UIControlEventValueChanged);
  t.PathFindingType->setHidden(true);
  t.DownBusView->addSubview(t.PathFindingType);
  t.FindButton = std::make_shared<UIButton>(CGRectMake(244, 7, 70, 30), UIButtonTypeRoundedRect);
  t.FindButton->setTitle("Найти");
  t.FindButton->titleLabel()->setFont(UIFont::boldSystemFontOfSize(14));
  t.FindButton->addTarget(c, tap(&TransportViewController::FindPath), UIControlEventTouchUpInside);
  t.FindButton->setHidden(true);
  t.DownBusView->addSubview(t.FindButton);

  // The choice among several points, above the screen until needed.
  t.CheckPointView = std::make_shared<UIView>(TransportViewController::kPointListHidden);
  t.CheckPointView->setBackgroundColor(ScreenColor());
  auto bar = NavigationBar("Выберите пункт");
  SetLeftView(*bar, BarButton("Отмена", false, [c] { c->CheckPointCancel(nullptr); }));
  t.CheckPointView->addSubview(bar);
  // The table fills the height the bar leaves, from kBarHeight down to the screen's bottom.
  t.CheckPointTable = std::make_shared<UITableView>(CGRectMake(0, kBarHeight, kScreenWidth, kScreenHeight - kBarHeight));
  t.CheckPointTable->setBackgroundColor(UIColor::whiteColor());
  t.CheckPointTable->setRowHeight(44);
  t.CheckPointTable->setDataSource(&t);
  t.CheckPointTable->setDelegate(&t);
  t.CheckPointView->addSubview(t.CheckPointTable);
  // Scripts and tests find them by name.
  const std::pair<const char*, UIViewPtr> outlets[] = {
      {"BusDoneButton", t.BusDoneButton},
      {"BusWhatSearch", t.BusWhatSearch},
      {"BusSPSSegmentControl", t.BusSPSSegmentControl},
      {"BookMarkButton2", t.BookMarkButton2},
      {"BusRFRButton", t.BusRFRButton},
      {"PathFindingType", t.PathFindingType},
      {"FirstPoint", t.FirstPoint},
      {"SecondPoint", t.SecondPoint},
      {"ChangePointsButton", t.ChangePointsButton},
      {"FindButton", t.FindButton},
      {"BusSearchResultTable", t.BusSearchResultTable},
      {"CheckPointTable", t.CheckPointTable},
  };
  // Every pair is registered under the same controller name, so each outlet name must be unique
  // within this list.
  for (const auto& [name, outlet] : outlets) OutletRegistry::registerOutlet("TransportViewController", name, outlet);
  return view;
}
