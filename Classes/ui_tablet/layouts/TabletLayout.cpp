/*
 * Builds the tablet screen's whole view tree and wires each control to a velkorViewController_iPad
 * member. Small helpers make styled panels, labels, buttons, search bars, tables, segment controls
 * and spinners, with the screen as target, delegate or data source. The returned root holds the
 * top bar, the left panel, the hide button and the map bubble. The options view, firm card,
 * bookmarks, point list, camera view and the three sheets are made but left unattached, reachable
 * only through the screen's fields, and the map view is created but not added to the root here.
 * Last, the controls are registered as outlets under the screen's class name.
 */
#include "ui_tablet/layouts/TabletLayout.h"

#include "platform/ui/OutletRegistry.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UINavigationItem.h"
#include "ui_tablet/UnderlineButton.h"
#include "ui_tablet/velkorViewController_iPad.h"

using namespace platform;

namespace {

using Screen = velkorViewController_iPad;

UIColor PanelColor() { return UIColor(0.87, 0.89, 0.92); }
UIColor LinkColor() { return UIColor(0.2, 0.33, 0.6); }

std::shared_ptr<UIView> Panel(CGRect frame, UIColor colour = PanelColor()) {
  auto v = std::make_shared<UIView>(frame);
  v->setBackgroundColor(colour);
  return v;
}

// Labels have a clear background so the panel's colour shows through; colour and alignment default
// to black and left.
std::shared_ptr<UILabel> Label(CGRect frame, const std::string& text, double size, bool bold,
                               UIColor colour = UIColor::blackColor(), UITextAlignment align = UITextAlignmentLeft) {
  auto l = std::make_shared<UILabel>(frame);
  l->setText(text);
  l->setFont(bold ? UIFont::boldSystemFontOfSize(size) : UIFont::systemFontOfSize(size));
  l->setTextColor(colour);
  l->setTextAlignment(align);
  l->setBackgroundColor(UIColor::clearColor());
  return l;
}

// A null action leaves the button without a target. Disabled buttons get a grey title, so
// setEnabled(false) can be seen.
std::shared_ptr<UIButton> Button(CGRect frame, const std::string& title, Screen& s, void (Screen::*action)(UIControl*)) {
  auto b = std::make_shared<UIButton>(frame, UIButtonTypeRoundedRect);
  b->setTitle(title);
  b->titleLabel()->setFont(UIFont::boldSystemFontOfSize(15));
  b->setTitleColor(UIColor(0.6, 0.62, 0.66), UIControlStateDisabled);
  if (action) b->addTarget(&s, action, UIControlEventTouchUpInside);
  return b;
}

std::shared_ptr<UIButton> ImageButton(CGRect frame, const std::string& image, Screen& s, void (Screen::*action)(UIControl*)) {
  auto b = std::make_shared<UIButton>(frame, UIButtonTypeCustom);
  b->setBackgroundImage(UIImage::imageNamed(image));
  if (action) b->addTarget(&s, action, UIControlEventTouchUpInside);
  return b;
}

// The screen receives every search bar's delegate calls.
std::shared_ptr<UISearchBar> SearchBar(CGRect frame, const std::string& placeholder, Screen& s) {
  auto bar = std::make_shared<UISearchBar>(frame);
  bar->setPlaceholder(placeholder);
  bar->setDelegate(&s);
  return bar;
}

// Every table has the same screen as data source and delegate, so the screen's table callbacks
// must tell the tables apart by identity. Rows default to 44 points.
std::shared_ptr<UITableView> Table(CGRect frame, Screen& s, UITableViewStyle style = UITableViewStylePlain) {
  auto t = std::make_shared<UITableView>(frame, style);
  t->setBackgroundColor(UIColor::whiteColor());
  t->setRowHeight(44);
  t->setDataSource(&s);
  t->setDelegate(&s);
  return t;
}

// The control starts with no pictures, as a layout leaves it: it draws nothing and takes no taps
// until pictures are added. Any selection set through setselectedSegmentIndex reaches the action.
std::shared_ptr<SegmentedControl> Segments(CGRect frame, Screen& s, void (Screen::*action)(UIControl*)) {
  auto c = SegmentedControl::loadedFromLayout(frame);
  c->addTarget(&s, action, UIControlEventValueChanged);
  return c;
}

std::shared_ptr<UIActivityIndicatorView> Spinner(CGRect frame, UIActivityIndicatorViewStyle style) {
  auto i = std::make_shared<UIActivityIndicatorView>(frame, style);
  i->setHidesWhenStopped(true);
  return i;
}

// A bar across a panel with a title in its middle.
std::shared_ptr<UINavigationBar> Bar(float width, const std::string& title) {
  auto bar = std::make_shared<UINavigationBar>(CGRectMake(0, 0, width, 44));
  bar->pushNavigationItem(std::make_shared<UINavigationItem>(title));
  return bar;
}

// The bar's item has an empty title; the segment control and the buttons are plain subviews of the
// bar.
void BuildTopBar(Screen& s, UIView& root) {
  s.TopBar = std::make_shared<UINavigationBar>(CGRectMake(0, 0, Screen::kWidth, Screen::kBarHeight));
  s.TopBar->pushNavigationItem(std::make_shared<UINavigationItem>(""));
  root.addSubview(s.TopBar);
  s.ChangeSearchControl = Segments(CGRectMake(10, 7, 300, 30), s, &Screen::ChangeSearchType);
  s.TopBar->addSubview(s.ChangeSearchControl);
  // The waiting text and its spinner sit in the middle of the bar, between the segment control,
  // which ends at 310, and the buttons, which start at 880.
  s.PleaseWaitLabel = Label(CGRectMake(340, 12, 330, 20), "", 14, true, UIColor::whiteColor());
  s.PleaseWaitLabel->setHidden(true);
  s.TopBar->addSubview(s.PleaseWaitLabel);
  s.PathfindingIndicator = Spinner(CGRectMake(680, 12, 20, 20), UIActivityIndicatorViewStyleWhite);
  s.TopBar->addSubview(s.PathfindingIndicator);
  s.CameraButton = ImageButton(CGRectMake(880, 2, 40, 40), "CameraIcon.png", s, &Screen::CameraButtonClick);
  // Selected while the cameras are on the map, and seen to be.
  s.CameraButton->setBackgroundImage(UIImage::imageNamed("CameraIconSelected.png"), UIControlStateSelected);
  s.GpsButton = ImageButton(CGRectMake(926, 0, 44, 44), "gpsHD.png", s, &Screen::GpsButtonClick);
  s.OptionsButton = ImageButton(CGRectMake(976, 7, 38, 30), "member.png", s, &Screen::OptionsButtonClick);
  // The close button spans 914 to 1014, the same stretch as the GPS button (926 to 970) and the
  // options button (976 to 1014). Nothing here decides which of them shows.
  s.TopCloseButton = Button(CGRectMake(914, 7, 100, 30), "Закрыть", s, &Screen::CloseButtonClick);
  // They are added in this order, so the close button lies on top where they overlap.
  for (const auto& b : {s.CameraButton, s.GpsButton, s.OptionsButton, s.TopCloseButton}) s.TopBar->addSubview(b);
}

void BuildLeftPanel(Screen& s, UIView& root) {
  // The panel runs from the bar's bottom to the screen's bottom and clips, so anything moved past
  // its edges is cut off.
  s.LeftPanel = Panel(CGRectMake(0, Screen::kBarHeight, Screen::kPanelWidth, Screen::kHeight - Screen::kBarHeight));
  s.LeftPanel->setClipsToBounds(true);
  root.addSubview(s.LeftPanel);
  UIView& p = *s.LeftPanel;

  // Firm search.
  s.WhatSearch = SearchBar(CGRectMake(0, 0, 320, 44), "Что: фирма, рубрика, товар", s);
  s.WhatSearch->setShowsBookmarkButton(true);
  s.WhereSearch = SearchBar(CGRectMake(0, 44, 320, 44), "Где: улица, дом", s);
  s.RubricButton = Button(CGRectMake(10, 92, 300, 34), "Рубрикатор", s, &Screen::RubricButtonClick);
  // The table starts at 132, below the rubric button (92 to 126), and its 572 points end at 704.
  s.SearchTable = Table(CGRectMake(0, 132, 320, 572), s);
  for (const UIViewPtr& v : std::initializer_list<UIViewPtr>{s.WhatSearch, s.WhereSearch, s.RubricButton, s.SearchTable})
    p.addSubview(v);

  // Stops and routes.
  s.BusSPSSegmentControl = Segments(CGRectMake(30, 7, 260, 30), s, &Screen::ChangeSPS);
  s.BusWhatSearch = SearchBar(CGRectMake(0, 44, 320, 44), "Введите название остановки", s);
  p.addSubview(s.BusSPSSegmentControl);
  p.addSubview(s.BusWhatSearch);

  // Route planning.
  s.PathFindingType = Segments(CGRectMake(30, 7, 260, 30), s, &Screen::ChangeTransportType);
  // The point bars are 270 wide to leave room for the swap button, which starts at 274.
  s.FirstPoint = SearchBar(CGRectMake(0, 44, 270, 44), "Откуда", s);
  s.SecondPoint = SearchBar(CGRectMake(0, 88, 270, 44), "Куда", s);
  s.ChangePointsButton = Button(CGRectMake(274, 66, 40, 44), "⇅", s, &Screen::ChangePoints);
  // The button spans 138 to 174, just above the result table at 180.
  s.FindButton = Button(CGRectMake(10, 138, 300, 36), "Найти путь", s, &Screen::FindPath);
  for (const UIViewPtr& v :
       std::initializer_list<UIViewPtr>{s.PathFindingType, s.FirstPoint, s.SecondPoint, s.ChangePointsButton, s.FindButton})
    p.addSubview(v);

  // 180 + 524 = 704, the same bottom as the firm results table.
  s.BusSearchResultTable = Table(CGRectMake(0, 180, 320, 524), s);
  s.BusSearchResultTable->setRowHeight(30);
  s.BusSearchResultTable->setBackgroundView(Panel(CGRectMake(0, 0, 320, 524), UIColor::whiteColor()));
  p.addSubview(s.BusSearchResultTable);

  // The row after the last result.
  s.NextPageView = Panel(CGRectMake(0, 0, 320, 44), UIColor::whiteColor());
  // Wide enough for its title in full, left of the spinner.
  auto next = std::make_shared<UnderlineButton>(CGRectMake(20, 7, 260, 30), UIButtonTypeCustom);
  next->setTitle("Следующие 20 результатов");
  next->setTitleColor(LinkColor());
  next->titleLabel()->setFont(UIFont::boldSystemFontOfSize(14));
  next->addTarget(&s, &Screen::NextSearchPage, UIControlEventTouchUpInside);
  s.NextPageView->addSubview(next);
  // The spinner at 290 to 310 sits right of the link button, which ends at 280.
  s.NextPageIndicator = Spinner(CGRectMake(290, 12, 20, 20), UIActivityIndicatorViewStyleGray);
  s.NextPageView->addSubview(s.NextPageIndicator);
}

void BuildOptions(Screen& s) {
  // The options view covers the whole screen below the bar. Its left column holds the options
  // list; the city and login tables share the right-hand area and both start hidden.
  s.OptionsView = Panel(CGRectMake(0, Screen::kBarHeight, Screen::kWidth, Screen::kHeight - Screen::kBarHeight));
  s.OptionsTable = Table(CGRectMake(0, 0, 320, 704), s);
  s.OptionsTable->setBackgroundColor(PanelColor());
  s.CityTable = Table(CGRectMake(330, 10, 684, 684), s);
  s.LoginTable = Table(CGRectMake(330, 10, 684, 300), s, UITableViewStyleGrouped);
  s.LoginTable->setBackgroundColor(PanelColor());
  s.CityTable->setHidden(true);
  s.LoginTable->setHidden(true);
  for (const auto& t : {s.OptionsTable, s.CityTable, s.LoginTable}) s.OptionsView->addSubview(t);
}

void BuildBubble(Screen& s, UIView& root) {
  // The bubble starts at kBubbleHiddenX. Its picture is 120 points tall inside a view 126 tall.
  s.MapInfoView = std::make_shared<UIView>(CGRectMake(Screen::kBubbleHiddenX, Screen::kBubbleY, 456, 126));
  s.MapInfoView->setBackgroundColor(UIColor::clearColor());
  s.BackImageInfo = std::make_shared<UIImageView>(CGRectMake(0, 0, 456, 120));
  s.BackImageInfo->setImage(UIImage::imageNamed("InfoBack3.png"));
  s.MapInfoView->addSubview(s.BackImageInfo);
  // The rows stay on the picture's body, above its pointer: the text and its button within the 97
  // points of the short bubble, the "Отсюда / Сюда" row within the tall one.
  s.MapInfoLabel = Label(CGRectMake(14, 4, 356, 42), "", 21, false, UIColor::whiteColor());
  s.MapInfoLabel->setNumberOfLines(2);
  s.MapInfoView->addSubview(s.MapInfoLabel);
  // These two buttons are kept in no field and are reached only through their actions.
  s.MapInfoView->addSubview(Button(CGRectMake(376, 8, 34, 34), "◎", s, &Screen::FocusAddressClick));
  s.MapInfoView->addSubview(Button(CGRectMake(414, 8, 34, 34), "✕", s, &Screen::CloseMapInfo));
  s.MapInfoButton = Button(CGRectMake(14, 48, 260, 28), "Фирмы по адресу", s, &Screen::ShowDetail);
  s.MapInfoView->addSubview(s.MapInfoButton);
  // Both point buttons call FromToButtonClick, so the sender is what tells start from end.
  s.FromButton = ImageButton(CGRectMake(14, 80, 24, 24), "StartPoint.png", s, &Screen::FromToButtonClick);
  s.Label1Info = Label(CGRectMake(42, 80, 150, 24), "Отсюда", 15, true, UIColor::whiteColor());
  s.ToButton = ImageButton(CGRectMake(214, 80, 24, 24), "EndPoint.png", s, &Screen::FromToButtonClick);
  s.Label2Info = Label(CGRectMake(242, 80, 150, 24), "Сюда", 15, true, UIColor::whiteColor());
  for (const UIViewPtr& v : std::initializer_list<UIViewPtr>{s.FromButton, s.Label1Info, s.ToButton, s.Label2Info})
    s.MapInfoView->addSubview(v);
  root.addSubview(s.MapInfoView);
}

void BuildFirmCard(Screen& s) {
  const float w = 400;
  // The outer card is kCardFromBookmarkHeight tall and has a bookmarks bar. The main part is
  // placed at y 0 with kCardHeight, so as built here it lies over that bar.
  s.FirmInfoView = Panel(CGRectMake(0, 0, w, Screen::kCardFromBookmarkHeight), UIColor::whiteColor());
  s.FirmInfoTopView = Bar(w, "Закладки");
  auto back = Button(CGRectMake(6, 7, 90, 30), "Назад", s, &Screen::FirmInfoBackClick);
  s.FirmInfoTopView->addSubview(back);
  s.FirmInfoView->addSubview(s.FirmInfoTopView);
  s.FirmInfoMainView = Panel(CGRectMake(0, 0, w, Screen::kCardHeight), UIColor::whiteColor());
  // A long name shrinks down to 12 points before it is cut.
  s.NameLabel = Label(CGRectMake(10, 4, w - 20, 26), "", 18, true);
  s.NameLabel->setAdjustsFontSizeToFitWidth(true);
  s.NameLabel->setMinimumFontSize(12);
  s.SubNameLabel = Label(CGRectMake(10, 30, w - 20, 18), "", 13, false, UIColor(0.4, 0.4, 0.45));
  s.FirmInfoMainView->addSubview(s.NameLabel);
  s.FirmInfoMainView->addSubview(s.SubNameLabel);
  s.FirmInfoMainView->addSubview(Button(CGRectMake(10, 52, 120, 30), "В закладки", s, &Screen::AddToFavorties));
  s.FirmInfoMainView->addSubview(Button(CGRectMake(140, 52, 120, 30), "Отзывы", s, &Screen::SearchViewShowResponcesClick));
  s.FirmInfoMainView->addSubview(Button(CGRectMake(270, 52, 120, 30), "Фото", s, &Screen::SearchViewShowPhotosClick));
  // The information table fills the card from 88 down, below the row of buttons at 52 to 82.
  s.InformationTable = Table(CGRectMake(0, 88, w, Screen::kCardHeight - 88), s);
  s.InformationTable->setBackgroundView(Panel(CGRectMake(0, 0, w, Screen::kCardHeight - 88), UIColor::whiteColor()));
  s.FirmInfoMainView->addSubview(s.InformationTable);
  s.FirmInfoView->addSubview(s.FirmInfoMainView);
}

void BuildBookmarks(Screen& s) {
  const float w = 360, h = 500;
  s.BookmarksView = Panel(CGRectMake(0, 0, w, h), UIColor::whiteColor());
  // The view clips, so parts moved past its 360 by 500 bounds are cut off.
  s.BookmarksView->setClipsToBounds(true);
  auto bar = Bar(w, "");
  s.BookmarksView->addSubview(bar);
  // The page-0 texts from the start: the store begins on no page and the first page shown is 0.
  s.BookmarkTitle = Label(CGRectMake(100, 0, 150, 44), "Избранное", 18, true, UIColor::whiteColor(), UITextAlignmentCenter);
  bar->addSubview(s.BookmarkTitle);
  s.BookmarkChangeButton = Button(CGRectMake(252, 7, 102, 30), "Изменить", s, &Screen::BookmarksEdit);
  s.BookmarkChangeButton->titleLabel()->setFont(UIFont::boldSystemFontOfSize(14));
  bar->addSubview(s.BookmarkChangeButton);
  s.BookmarksPageControl =
      std::make_shared<UISegmentedControl>(std::vector<std::string>{"Избранное", "Последние"}, CGRectMake(50, 50, 260, 30));
  s.BookmarksPageControl->setSelectedSegmentIndex(0);
  s.BookmarksPageControl->addTarget(&s, &Screen::BookmarksChange, UIControlEventValueChanged);
  s.BookmarksView->addSubview(s.BookmarksPageControl);
  s.BookmarkHelp = Label(CGRectMake(10, 84, w - 20, 20), "Выберите закладку для просмотра на карте", 13, false,
                         UIColor(0.3, 0.3, 0.35), UITextAlignmentCenter);
  s.BookmarkHelp->setAdjustsFontSizeToFitWidth(true);
  s.BookmarksView->addSubview(s.BookmarkHelp);
  s.BookmarksTable = Table(CGRectMake(0, 108, w, h - 108), s);
  s.BookmarksView->addSubview(s.BookmarksTable);
  // The name editor covers the top 96 points of the table's area from 108. It is added last and is
  // not hidden here, so it lies over the table.
  s.BookmarksNameEditView = Panel(CGRectMake(0, 108, w, 96));
  s.BookmarksNameField = std::make_shared<UITextField>(CGRectMake(10, 10, w - 20, 32));
  s.BookmarksNameField->setBorderStyle(UITextBorderStyleRoundedRect);
  s.BookmarksNameField->setPlaceholder("Название закладки");
  s.BookmarksNameEditView->addSubview(s.BookmarksNameField);
  s.BookmarksNameEditView->addSubview(Button(CGRectMake(10, 52, 160, 34), "Отмена", s, &Screen::BookmarksNameCancel));
  s.BookmarksNameEditView->addSubview(Button(CGRectMake(190, 52, 160, 34), "Сохранить", s, &Screen::BookmarksNameApply));
  s.BookmarksView->addSubview(s.BookmarksNameEditView);
}

void BuildSmallPanels(Screen& s) {
  // The point list and its table are the same size, 320 by 308.
  s.CheckPointView = Panel(CGRectMake(0, 0, 320, 308), UIColor::whiteColor());
  s.CheckPointTable = Table(CGRectMake(0, 0, 320, 308), s);
  s.CheckPointView->addSubview(s.CheckPointTable);

  s.CameraView = Panel(CGRectMake(0, 0, 400, 330), UIColor::blackColor());
  s.CameraName = Label(CGRectMake(0, 0, 400, 30), "", 15, true, UIColor::whiteColor(), UITextAlignmentCenter);
  s.CameraImage = std::make_shared<UIImageView>(CGRectMake(0, 30, 400, 300));
  s.CameraImage->setContentMode(UIViewContentModeScaleAspectFit);
  // The spinner is centred on the picture: 180 + 20 = 200 is half of 400, and 160 + 20 = 180 is
  // the middle of 30 to 330.
  s.CameraLoading = Spinner(CGRectMake(180, 160, 40, 40), UIActivityIndicatorViewStyleWhiteLarge);
  for (const UIViewPtr& v : std::initializer_list<UIViewPtr>{s.CameraName, s.CameraImage, s.CameraLoading})
    s.CameraView->addSubview(v);
}

void BuildSheets(Screen& s) {
  // All three sheets take the standard form-sheet size.
  const float w = UIViewController::kFormSheetWidth, h = UIViewController::kFormSheetHeight;
  s.RubricatorView = Panel(CGRectMake(0, 0, w, h), UIColor::whiteColor());
  auto rubricBar = Bar(w, "Рубрикатор");
  rubricBar->addSubview(Button(CGRectMake(6, 7, 90, 30), "Закрыть", s, &Screen::HideRubrics));
  s.RubricatorView->addSubview(rubricBar);
  s.RubricSearch = SearchBar(CGRectMake(0, 44, w, 44), "Название рубрики", s);
  s.RubricTable = Table(CGRectMake(0, 88, w, h - 88), s);
  // The spinner sits inside the search bar's right end, from w - 34 to w - 14.
  s.RubIndicator = Spinner(CGRectMake(w - 34, 56, 20, 20), UIActivityIndicatorViewStyleGray);
  for (const UIViewPtr& v : std::initializer_list<UIViewPtr>{s.RubricSearch, s.RubricTable, s.RubIndicator})
    s.RubricatorView->addSubview(v);

  s.ResponsesEnterView = Panel(CGRectMake(0, 0, w, h), UIColor::whiteColor());
  s.ResponsesHeaderView = Panel(CGRectMake(0, 0, w, 74));
  s.ResponceCancelButton = Button(CGRectMake(8, 8, 100, 30), "Закрыть", s, &Screen::HideResponcesAdd);
  s.ResponceAddButton = Button(CGRectMake(w - 108, 8, 100, 30), "Добавить", s, &Screen::WriteResponse);
  s.ResponsesHeaderView->addSubview(Label(CGRectMake(120, 8, w - 240, 30), "Отзывы", 18, true, UIColor::blackColor(),
                                          UITextAlignmentCenter));
  s.ResponsesHeaderView->addSubview(s.ResponceCancelButton);
  s.ResponsesHeaderView->addSubview(s.ResponceAddButton);
  // Pointers to the five fields let one loop fill them all.
  std::shared_ptr<UIButton>* stars[] = {&s.StarButton1, &s.StarButton2, &s.StarButton3, &s.StarButton4, &s.StarButton5};
  for (int i = 0; i < 5; ++i) {
    *stars[i] = ImageButton(CGRectMake(190 + i * 34, 42, 30, 30), "grey_star.png", s, &Screen::StarPressed);
    (*stars[i])->setTag(i + 1);
    // They rate a review being written; over the list they take no tap.
    (*stars[i])->setEnabled(false);
    s.ResponsesHeaderView->addSubview(*stars[i]);
  }
  s.ResponsesTable = Table(CGRectMake(0, 74, w, h - 74), s);
  // The text view and the table share one frame; the table is added last, so it lies on top.
  s.ResponceTextView = std::make_shared<UITextView>(CGRectMake(0, 74, w, h - 74));
  s.ResponceTextView->setFont(UIFont::systemFontOfSize(17));
  s.ResponceTextView->setDelegate(&s);
  for (const UIViewPtr& v : std::initializer_list<UIViewPtr>{s.ResponsesHeaderView, s.ResponceTextView, s.ResponsesTable})
    s.ResponsesEnterView->addSubview(v);

  s.PhotosView = Panel(CGRectMake(0, 0, w, h), UIColor::whiteColor());
  auto photoBar = Bar(w, "Фотографии");
  photoBar->addSubview(Button(CGRectMake(6, 7, 90, 30), "Закрыть", s, &Screen::HidePhotos));
  s.AddPhotoButton = Button(CGRectMake(w - 106, 7, 100, 30), "Добавить", s, &Screen::WritePhoto);
  photoBar->addSubview(s.AddPhotoButton);
  s.PhotosView->addSubview(photoBar);
  s.PhotosTable = Table(CGRectMake(0, 44, w, h - 44), s);
  s.PhotosView->addSubview(s.PhotosTable);
  // The panel starts at y = h, just below the sheet's bottom, so it is out of sight until moved.
  // Its translucent black dims whatever lies behind it.
  s.SelectionView = Panel(CGRectMake(0, h, w, h), UIColor(0, 0, 0, 0.6));
  // All three buttons call SelectButtonClick, so the sender says which one was pressed.
  s.PhotoCreateSnapshotButton = Button(CGRectMake(120, 380, 300, 44), "Сделать снимок", s, &Screen::SelectButtonClick);
  s.PhotoAddFromAlbumButton = Button(CGRectMake(120, 434, 300, 44), "Выбрать из альбома", s, &Screen::SelectButtonClick);
  s.PhotoCancelButton = Button(CGRectMake(120, 500, 300, 44), "Отмена", s, &Screen::SelectButtonClick);
  for (const UIViewPtr& v :
       std::initializer_list<UIViewPtr>{s.PhotoCreateSnapshotButton, s.PhotoAddFromAlbumButton, s.PhotoCancelButton})
    s.SelectionView->addSubview(v);
  s.PhotosView->addSubview(s.SelectionView);
}

}  // namespace

std::shared_ptr<UIView> TabletLayout::Build(velkorViewController_iPad& s) {
  auto root = Panel(CGRectMake(0, 0, Screen::kWidth, Screen::kHeight), UIColor(0.93, 0.93, 0.9));
  root->setClipsToBounds(true);
  // The map view gets its frame and colour here, but it is not added to the root.
  s.MapView = std::make_shared<MapHostView>(Screen::kMapFrame);
  s.MapView->setBackgroundColor(UIColor(0.93, 0.92, 0.87));
  BuildTopBar(s, *root);
  BuildLeftPanel(s, *root);
  // The button calls HidePanel and is added after the left panel, so it lies above it where they
  // meet.
  s.HideButton = ImageButton(CGRectMake(330, 54, 28, 44), "SlideLeft.png", s, &Screen::HidePanel);
  root->addSubview(s.HideButton);
  BuildBubble(s, *root);
  // From here on the parts are built detached: none of them is added to the root.
  BuildOptions(s);
  BuildFirmCard(s);
  BuildBookmarks(s);
  BuildSmallPanels(s);
  BuildSheets(s);

  // Scripts reach the controls by these names.
  const std::pair<const char*, UIViewPtr> outlets[] = {
      {"ChangeSearchControl", s.ChangeSearchControl}, {"OptionsButton", s.OptionsButton}, {"TopCloseButton", s.TopCloseButton},
      {"GpsButton", s.GpsButton}, {"CameraButton", s.CameraButton}, {"HideButton", s.HideButton},
      {"WhatSearch", s.WhatSearch}, {"WhereSearch", s.WhereSearch}, {"RubricButton", s.RubricButton},
      {"SearchTable", s.SearchTable}, {"BusSPSSegmentControl", s.BusSPSSegmentControl}, {"BusWhatSearch", s.BusWhatSearch},
      {"BusSearchResultTable", s.BusSearchResultTable}, {"PathFindingType", s.PathFindingType},
      {"FirstPoint", s.FirstPoint}, {"SecondPoint", s.SecondPoint}, {"FindButton", s.FindButton},
      {"ChangePointsButton", s.ChangePointsButton}, {"CheckPointTable", s.CheckPointTable},
      {"OptionsTable", s.OptionsTable}, {"CityTable", s.CityTable}, {"LoginTable", s.LoginTable},
      {"InformationTable", s.InformationTable}, {"BookmarksTable", s.BookmarksTable}, {"RubricTable", s.RubricTable},
      {"MapInfoView", s.MapInfoView}, {"MapView", s.MapView},
  };
  // Each pair is registered under the same screen name, so each outlet name must be unique within
  // the list.
  for (const auto& [name, view] : outlets) OutletRegistry::registerOutlet("velkorViewController_iPad", name, view);
  return root;
}
