/*
 * Settings screen. Show fills the login and password fields from Application's stored values, and
 * textFieldDidEndEditing writes each field back when its editing ends. BackToMenu ends any editing
 * on this screen, leaves, then saves the config. Return in a filled password field runs the LogIn
 * hook.
 */
#include "ui_phone/Config.h"

#include "addition/API/ServerController.h"
#include "application/Application.h"
#include "application/Globals.h"
#include "platform/ui/Alert.h"
#include "ui_phone/layouts/ConfigLayout.h"
#include "ui_phone/velkorViewController.h"

using namespace platform;

const char* const Config::kLoginCaption = "Логин или E-mail:";
const char* const Config::kPasswordCaption = "Пароль:";
const char* const Config::kCacheClearedText = "Кэш поиска очищен";

Config::Config() {
  // The server controller is looked up when LogIn runs, not when it is created. The hook is a
  // public member and can be replaced.
  LogIn = [] {
    if (gServerController) gServerController->Login();
  };
}

Config::~Config() {
  if (LoginField) LoginField->setDelegate(nullptr);
  if (PassField) PassField->setDelegate(nullptr);
}

void Config::loadView() { setView(ConfigLayout::Build(*this)); }

void Config::Show() {
  BaseViewController::Show();
  if (!gApp) return;
  // A missing value shows as an empty field.
  LoginField->setText(gApp->APILogin.value_or(""));
  PassField->setText(gApp->APIPass.value_or(""));
}

void Config::textFieldDidEndEditing(UITextField& field) {
  if (!gApp) return;
  if (&field == LoginField.get()) gApp->APILogin = field.text();
  else if (&field == PassField.get()) gApp->APIPass = field.text();
}

bool Config::textFieldShouldReturn(UITextField& field) {
  field.resignFirstResponder();
  // Return always closes the keyboard, and an empty field goes no further. From a filled login,
  // focus moves only to an empty password. From a filled password, an empty login takes focus;
  // otherwise LogIn runs.
  if (field.text().empty()) return true;
  if (&field == LoginField.get()) {
    if (PassField->text().empty()) PassField->becomeFirstResponder();
  } else if (&field == PassField.get()) {
    if (LoginField->text().empty()) LoginField->becomeFirstResponder();
    else if (LogIn) LogIn();
  }
  return true;
}

void Config::ClearCache(UIControl*) {
  if (gApp) gApp->SearchCache.clear();
  // The alert shows even when there is no application.
  AlertView::create("VelKor", kCacheClearedText, nullptr, {"OK"})->show();
}

void Config::BackToMenu(UIControl*) {
  // What is being typed counts: ending the editing stores it before the save.
  if (UIView* responder = UIView::firstResponder(); responder && responder->isDescendantOfView(view()))
    responder->resignFirstResponder();
  if (gMainVC) gMainVC->ShowPrevView(false);
  if (gApp) gApp->SaveConfig();
}
