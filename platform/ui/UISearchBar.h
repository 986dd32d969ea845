#pragma once
// A search field on a bar. Its sub-views are, in order, the background ("UISearchBarBackground"), a
// decoration, and the text field ("UISearchBarTextField"), so load-time code can hide the first two
// and remove the background and still find the field at index 1. The field's text IS the bar's text;
// its edits reach the bar's delegate; Return is the search button; the bookmark button sits in the
// field's right end when shown.

#include <memory>
#include <string>

#include "platform/ui/UIButton.h"
#include "platform/ui/UITextField.h"

namespace platform {

class UISearchBar;

class UISearchBarDelegate {
 public:
  virtual ~UISearchBarDelegate() = default;
  virtual bool searchBarShouldBeginEditing(UISearchBar& bar) {
    (void)bar;
    return true;
  }
  virtual void searchBarTextDidBeginEditing(UISearchBar& bar) { (void)bar; }
  virtual void searchBarTextDidEndEditing(UISearchBar& bar) { (void)bar; }
  virtual void searchBarTextDidChange(UISearchBar& bar, const std::string& text) { (void)bar, (void)text; }
  virtual void searchBarSearchButtonClicked(UISearchBar& bar) { (void)bar; }
  virtual void searchBarBookmarkButtonClicked(UISearchBar& bar) { (void)bar; }
  virtual void searchBarCancelButtonClicked(UISearchBar& bar) { (void)bar; }
};

// The field inside a search bar (its class name is what load-time code looks for).
class UISearchBarTextField : public UITextField {
 public:
  using UITextField::UITextField;
  std::string className() const override { return "UISearchBarTextField"; }
};

class UISearchBar : public UIView, private UITextFieldDelegate {
 public:
  explicit UISearchBar(CGRect frame = {});
  ~UISearchBar() override;
  std::string className() const override { return "UISearchBar"; }

  std::string text() const { return field_->text(); }
  // From code: silent, as a text field's.
  void setText(const std::string& text) { field_->setText(text); }
  std::string placeholder() const { return field_->placeholder(); }
  void setPlaceholder(const std::string& p) { field_->setPlaceholder(p); }
  UISearchBarDelegate* delegate() const { return delegate_; }
  void setDelegate(UISearchBarDelegate* d) { delegate_ = d; }
  bool showsBookmarkButton() const { return showsBookmark_; }
  void setShowsBookmarkButton(bool on);
  UIKeyboardType keyboardType() const { return field_->keyboardType(); }
  void setKeyboardType(UIKeyboardType k) { field_->setKeyboardType(k); }
  UIColor tintColor() const { return tint_; }
  void setTintColor(UIColor c);
  UISearchBarTextField* textField() const { return field_.get(); }
  UIButton* bookmarkButton() const { return bookmark_.get(); }

  bool canBecomeFirstResponder() const override { return true; }
  // Focus goes to the field.
  bool becomeSearchField() { return field_->becomeFirstResponder(); }
  bool isEditing() const { return field_->isFirstResponder(); }

  void layoutSubviews() override;

 private:
  bool textFieldShouldBeginEditing(UITextField&) override;
  void textFieldDidBeginEditing(UITextField&) override;
  void textFieldDidEndEditing(UITextField&) override;
  bool textFieldShouldReturn(UITextField&) override;
  void onEditingChanged(UIControl*);

  UISearchBarDelegate* delegate_ = nullptr;
  bool showsBookmark_ = false;
  UIColor tint_{0.43, 0.52, 0.62};
  UIViewPtr background_, decoration_;
  std::shared_ptr<UISearchBarTextField> field_;
  std::shared_ptr<UIButton> bookmark_;
};

}  // namespace platform
