/*
 * Builds the settings screen: a bar with a back button, login and password fields that each carry
 * a caption as their left view, a wrapped hint, and a button that calls ClearCache. Both fields
 * get Config as their delegate through the local field helper. Only the two fields are stored and
 * registered under "Config".
 */
#include "ui_phone/layouts/ConfigLayout.h"

#include <cmath>

#include "platform/ui/TextMetrics.h"
#include "platform/ui/OutletRegistry.h"
#include "ui_phone/Config.h"
#include "ui_phone/layouts/PhoneLayoutKit.h"

using namespace platform;
using namespace phonelayout;

namespace {
// A caption that stays at the left of a field: the field's font, as wide as its text, 31 high.
void caption(UITextField& field, const std::string& text) {
  // The label takes the field's font and its measured one-line width, rounded up, so the field's
  // text starts right after it. For example, a width of 40.3 gives 41. Because the font is read
  // from the field, this must run after field() has set it.
  auto label = std::make_shared<UILabel>();
  label->setText(text);
  label->setFont(field.font());
  label->setBackgroundColor(UIColor::clearColor());
  label->setTextColor(UIColor(0.3, 0.33, 0.38));
  float w = std::ceil(TextMetrics::current().sizeWithFont(text, field.font()).width);
  label->setFrame(CGRectMake(0, 0, w, 31));
  field.setLeftView(label);
  field.setLeftViewMode(UITextFieldViewModeAlways);
}

// Shared setup for both fields. The delegate is kept as a raw pointer, so the Config must outlive
// the fields.
std::shared_ptr<UITextField> field(CGRect frame, Config& delegate) {
  auto f = std::make_shared<UITextField>(frame);
  f->setFont(UIFont::systemFontOfSize(15));
  f->setBorderStyle(UITextBorderStyleRoundedRect);
  f->setBackgroundColor(UIColor::whiteColor());
  f->setClearButtonMode(UITextFieldViewModeWhileEditing);
  f->setDelegate(&delegate);
  return f;
}
}  // namespace

std::shared_ptr<UIView> ConfigLayout::Build(Config& config) {
  auto view = ScreenView();
  auto bar = NavigationBar("Настройки");
  Config* c = &config;
  SetLeftView(*bar, BarButton("  Меню", true, [c] { c->BackToMenu(nullptr); }));
  view->addSubview(bar);

  view->addSubview(Label(CGRectMake(15, 56, 290, 20), "Учётная запись на сайте", 15, true, UIColor(0.3, 0.33, 0.38)));
  config.LoginField = field(CGRectMake(10, 80, 300, 31), config);
  config.LoginField->setKeyboardType(UIKeyboardTypeASCIICapable);
  caption(*config.LoginField, Config::kLoginCaption);
  view->addSubview(config.LoginField);

  // The password field sits 39 points below the login field: 31 high plus 8 points of spacing.
  config.PassField = field(CGRectMake(10, 119, 300, 31), config);
  config.PassField->setSecureTextEntry(true);
  caption(*config.PassField, Config::kPasswordCaption);
  view->addSubview(config.PassField);

  auto hint = Label(CGRectMake(15, 156, 290, 48),
                    "Нужны, чтобы добавлять отзывы и фотографии. Вход выполняется по клавише «Ввод» в поле пароля.",
                    12, false, UIColor(0.4, 0.43, 0.48));
  // Zero lines lets the hint wrap onto as many lines as its 48-high frame shows.
  hint->setNumberOfLines(0);
  hint->setLineBreakMode(UILineBreakModeWordWrap);
  view->addSubview(hint);

  view->addSubview(Label(CGRectMake(15, 218, 290, 20), "Поиск", 15, true, UIColor(0.3, 0.33, 0.38)));
  view->addSubview(ChoiceButton(CGRectMake(10, 242, 300, 44), "Очистить кэш поиска", [c] { c->ClearCache(nullptr); }));
  OutletRegistry::registerOutlet("Config", "LoginField", config.LoginField);
  OutletRegistry::registerOutlet("Config", "PassField", config.PassField);
  return view;
}
