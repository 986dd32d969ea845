#pragma once
// The phone's settings: the site login and password (kept as the person types them and saved on the
// way back) and the clearing of the search history.

#include <functional>
#include <memory>

#include "platform/ui/UITextField.h"
#include "ui_phone/BaseViewController.h"

class Config : public BaseViewController, public platform::UITextFieldDelegate {
 public:
  Config();
  ~Config() override;
  void loadView() override;

  std::shared_ptr<platform::UITextField> LoginField;
  std::shared_ptr<platform::UITextField> PassField;

  // What Return in a filled password field does when the login is filled too: the API client's login.
  std::function<void()> LogIn;

  static const char* const kLoginCaption;
  static const char* const kPasswordCaption;
  static const char* const kCacheClearedText;

  void Show() override;
  void ClearCache(platform::UIControl* sender = nullptr);
  void BackToMenu(platform::UIControl* sender = nullptr);

  void textFieldDidEndEditing(platform::UITextField& field) override;
  bool textFieldShouldReturn(platform::UITextField& field) override;
};
