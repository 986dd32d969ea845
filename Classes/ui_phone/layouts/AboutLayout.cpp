/*
 * Builds the About screen as a new view: a navigation bar whose back-style left button calls the
 * About's OnBackClick, a centred title and subtitle, and a wrapped description. The description
 * label is measured and resized so its frame fits its text. Nothing is stored on the About object
 * and no outlets are registered. The button's closure holds a raw pointer, so the About must
 * outlive the built view.
 */
#include "ui_phone/layouts/AboutLayout.h"

#include <cmath>

#include "platform/ui/TextMetrics.h"

#include "ui_phone/About.h"
#include "ui_phone/layouts/PhoneLayoutKit.h"

using namespace platform;
using namespace phonelayout;

std::shared_ptr<UIView> AboutLayout::Build(About& about) {
  auto view = ScreenView();
  auto bar = NavigationBar("О программе");
  // A plain pointer is captured so the closure calls back into this same About rather than holding
  // a copy.
  About* a = &about;
  SetLeftView(*bar, BarButton("  Меню", true, [a] { a->OnBackClick(nullptr); }));
  view->addSubview(bar);

  view->addSubview(Label(CGRectMake(20, 64, 280, 30), "VelKor", 24, true, UIColor(0.16, 0.26, 0.42),
                         UITextAlignmentCenter));
  view->addSubview(Label(CGRectMake(20, 96, 280, 20), "Городской справочник", 15, false, UIColor(0.35, 0.38, 0.43),
                         UITextAlignmentCenter));
  auto text = Label(CGRectMake(20, 130, 280, 200),
                    "Карта города, организации с адресами, телефонами и часами работы, остановки и маршруты "
                    "транспорта, поиск пути и дорожные камеры. Всё, кроме отзывов, фотографий и камер, "
                    "работает без подключения к интернету: данные города скачиваются один раз и затем "
                    "обновляются.",
                    14, false, UIColor(0.15, 0.16, 0.18));
  text->setNumberOfLines(0);
  text->setLineBreakMode(UILineBreakModeWordWrap);
  // As high as its lines, so that it starts under the heading.
  float h = TextMetrics::current().sizeWithFont(text->text(), text->font(), CGSizeMake(280, 300), UILineBreakModeWordWrap).height;
  // The text is measured within a 280 by 300 box, then rounded up with 2 points added so a
  // fractional height cannot clip the last line. For example, a measured 83.4 gives a frame 86
  // high.
  text->setFrame(CGRectMake(20, 130, 280, std::ceil(h) + 2));
  view->addSubview(text);
  return view;
}
