#pragma once
// What every phone screen is: a controller of one full-screen view.

class BaseViewController {
 public:
  BaseViewController();
  virtual ~BaseViewController();
  BaseViewController(const BaseViewController&) = delete;
  BaseViewController& operator=(const BaseViewController&) = delete;
};
