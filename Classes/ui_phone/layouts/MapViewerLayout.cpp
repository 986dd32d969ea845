/*
 * Builds the map screen's controls and stores them on the MapViewer: a bottom toolbar with
 * transport, camera and GPS buttons, the address result table, a top bar with a back button and a
 * search bar, and the info bubble with its buttons. The map host view is created and stored but
 * not added to the returned view. Button taps go through the tap helper, which turns a MapViewer
 * member pointer into a closure that takes the sender. Views are added in order, so the top bar
 * covers the result table and the bubble is drawn over everything. Twelve views are then
 * registered under "MapViewer".
 */
#include "ui_phone/layouts/MapViewerLayout.h"

#include "platform/ui/OutletRegistry.h"
#include "platform/ui/UIToolbar.h"
#include "ui_phone/MapHostView.h"
#include "ui_phone/MapViewer.h"
#include "ui_phone/layouts/PhoneLayoutKit.h"

using namespace platform;
using namespace phonelayout;

namespace {

// A rounded toolbar button with a 13-point bold title that turns red in the selected state;
// setting that state is left to the viewer.
std::shared_ptr<UIButton> barButton(CGRect frame, const std::string& title) {
  auto b = std::make_shared<UIButton>(frame, UIButtonTypeRoundedRect);
  b->setTitle(title);
  b->titleLabel()->setFont(UIFont::boldSystemFontOfSize(13));
  b->setTitleColor(UIColor(0.85, 0.2, 0.15), UIControlStateSelected);
  return b;
}

// A route end: a green or red button with its caption laid over it.
std::shared_ptr<UIButton> endButton(CGRect frame, UIColor colour) {
  // The custom type shows only the background colour. The caption is a separate label that Build
  // lays over the button.
  auto b = std::make_shared<UIButton>(frame, UIButtonTypeCustom);
  b->setBackgroundColor(colour);
  return b;
}

}  // namespace

std::shared_ptr<UIView> MapViewerLayout::Build(MapViewer& viewer) {
  auto view = ScreenView();
  MapViewer* v = &viewer;
  // Binds a MapViewer member function to the captured viewer, giving the sender-taking closure
  // that addTarget expects. For example, tap(&MapViewer::GpsStart) gives a closure that runs
  // v->GpsStart(sender).
  auto tap = [v](void (MapViewer::*action)(UIControl*)) {
    return [v, action](UIControl* sender) { (v->*action)(sender); };
  };

  // The map view is created here at kMapFrame, but it is not added to the screen view.
  viewer.MapView = std::make_shared<MapHostView>(MapViewer::kMapFrame);

  // The bar under the map: transport, cameras, GPS.
  auto bottom = std::make_shared<UIToolbar>(CGRectMake(0, 418, kScreenWidth, kScreenHeight - 418));
  view->addSubview(bottom);
  // The bus button spans x 6 to 110 and the camera button 116 to 206. The 40-square GPS button
  // spans y 419 to 459, inside the toolbar's 418 to 460.
  viewer.BusButton = barButton(CGRectMake(6, 422, 104, 34), "Транспорт");
  viewer.BusButton->addTarget(v, tap(&MapViewer::BusButtonClick), UIControlEventTouchUpInside);
  view->addSubview(viewer.BusButton);
  viewer.CameraButton = barButton(CGRectMake(116, 422, 90, 34), "Камеры");
  viewer.CameraButton->addTarget(v, tap(&MapViewer::CameraClick), UIControlEventTouchUpInside);
  view->addSubview(viewer.CameraButton);
  viewer.GpsButton = std::make_shared<UIButton>(CGRectMake(274, 419, 40, 40), UIButtonTypeCustom);
  viewer.GpsButton->setBackgroundImage(UIImage::imageNamed("Gps.png"));
  viewer.GpsButton->addTarget(v, tap(&MapViewer::GpsStart), UIControlEventTouchUpInside);
  view->addSubview(viewer.GpsButton);

  // The address results slide down from behind the top bar, over the bar under the map.
  viewer.AdressResult = std::make_shared<UITableView>(MapViewer::kResultShown);
  viewer.AdressResult->setBackgroundColor(UIColor::whiteColor());
  viewer.AdressResult->setRowHeight(44);
  viewer.AdressResult->setDataSource(&viewer);
  viewer.AdressResult->setDelegate(&viewer);
  view->addSubview(viewer.AdressResult);

  // The top bar: back to the menu and the address search.
  auto top = NavigationBar("");
  view->addSubview(top);
  auto back = BarButton(MapViewer::kMenuTitle, true, [v] { v->OnBackMenu(nullptr); });
  // Wide enough for "  Отмена" as well.
  back->setFrame(CGRectMake(5, 7, 78, 30));
  viewer.BackToMenuButton = back;
  view->addSubview(back);
  // The search bar starts at x 86, just past the back button that ends at 83, and takes the
  // remaining 234 points.
  viewer.AdressSearch = std::make_shared<UISearchBar>(CGRectMake(86, 0, kScreenWidth - 86, kBarHeight));
  viewer.AdressSearch->setPlaceholder("Поиск адреса");
  viewer.AdressSearch->setShowsBookmarkButton(true);
  viewer.AdressSearch->setDelegate(&viewer);
  view->addSubview(viewer.AdressSearch);

  // The bubble, 314 wide; its height and picture follow what it shows.
  viewer.MapInfoView = std::make_shared<UIView>(CGRectMake(MapViewer::kBubbleX, 45, 314, MapViewer::kBubbleTallHeight));
  viewer.BackImageInfo = std::make_shared<UIImageView>(CGRectMake(0, 0, 314, MapViewer::kBubbleTallHeight));
  viewer.BackImageInfo->setImage(UIImage::imageNamed("InfoBack1.png"));
  viewer.MapInfoView->addSubview(viewer.BackImageInfo);
  // A tap on the text brings the object back into view.
  auto focus = std::make_shared<UIButton>(CGRectMake(12, 6, 256, 46), UIButtonTypeCustom);
  focus->addTarget(v, tap(&MapViewer::FocusAddressClick), UIControlEventTouchUpInside);
  viewer.MapInfoView->addSubview(focus);
  // The label shares the focus button's frame and is added after it, so the text is drawn on top
  // of the tap area.
  viewer.MapInfoLabel = Label(CGRectMake(12, 6, 256, 46), "", 17, false, UIColor::whiteColor());
  viewer.MapInfoLabel->setNumberOfLines(2);
  viewer.MapInfoLabel->setLineBreakMode(UILineBreakModeTailTruncation);
  viewer.MapInfoView->addSubview(viewer.MapInfoLabel);
  // The close button spans x 276 to 306, to the right of the text area that ends at 268.
  auto close = std::make_shared<UIButton>(CGRectMake(276, 8, 30, 30), UIButtonTypeCustom);
  close->setTitle("×");
  close->titleLabel()->setFont(UIFont::boldSystemFontOfSize(22));
  close->addTarget(v, tap(&MapViewer::CloseMapInfo), UIControlEventTouchUpInside);
  viewer.MapInfoView->addSubview(close);
  viewer.MapInfoButton = std::make_shared<UIButton>(CGRectMake(12, 54, 290, 28), UIButtonTypeRoundedRect);
  viewer.MapInfoButton->titleLabel()->setFont(UIFont::boldSystemFontOfSize(14));
  viewer.MapInfoButton->setTitle("Фирмы по адресу");
  viewer.MapInfoButton->addTarget(v, tap(&MapViewer::ShowDetail), UIControlEventTouchUpInside);
  viewer.MapInfoView->addSubview(viewer.MapInfoButton);
  // FromButton and ToButton both call FromToButtonClick. The handler gets the tapped button as its
  // sender, which tells the two apart.
  viewer.FromButton = endButton(CGRectMake(12, 86, 142, 24), UIColor(0.2, 0.55, 0.25));
  viewer.FromButton->addTarget(v, tap(&MapViewer::FromToButtonClick), UIControlEventTouchUpInside);
  viewer.MapInfoView->addSubview(viewer.FromButton);
  viewer.ToButton = endButton(CGRectMake(160, 86, 142, 24), UIColor(0.7, 0.22, 0.18));
  viewer.ToButton->addTarget(v, tap(&MapViewer::FromToButtonClick), UIControlEventTouchUpInside);
  viewer.MapInfoView->addSubview(viewer.ToButton);
  // Each caption label has the same frame as its end button, which lays the text over the colour.
  viewer.Label1Info = Label(CGRectMake(12, 86, 142, 24), "Маршрут отсюда", 13, true, UIColor::whiteColor(),
                            UITextAlignmentCenter);
  viewer.MapInfoView->addSubview(viewer.Label1Info);
  viewer.Label2Info = Label(CGRectMake(160, 86, 142, 24), "Маршрут сюда", 13, true, UIColor::whiteColor(),
                            UITextAlignmentCenter);
  viewer.MapInfoView->addSubview(viewer.Label2Info);
  view->addSubview(viewer.MapInfoView);

  // Scripts and tests find them by name.
  const std::pair<const char*, UIViewPtr> outlets[] = {
      {"BackToMenuButton", viewer.BackToMenuButton}, {"BusButton", viewer.BusButton},
      {"GpsButton", viewer.GpsButton},               {"CameraButton", viewer.CameraButton},
      {"MapInfoView", viewer.MapInfoView},           {"MapInfoLabel", viewer.MapInfoLabel},
      {"MapInfoButton", viewer.MapInfoButton},       {"FromButton", viewer.FromButton},
      {"ToButton", viewer.ToButton},                 {"AdressSearch", viewer.AdressSearch},
      {"AdressResult", viewer.AdressResult},         {"MapView", viewer.MapView},
  };
  // Each view is registered under "MapViewer" with the name paired to it in the array.
  for (const auto& [name, outlet] : outlets) OutletRegistry::registerOutlet("MapViewer", name, outlet);
  return view;
}
