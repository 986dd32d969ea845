#include <gtest/gtest.h>

#include "platform/ui/NSNotificationCenter.h"
#include "platform/ui/UISearchBar.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UITextView.h"
#include "support/UiFixture.h"

using namespace platform;

namespace {

class TextInputTest : public uitest::UiFixture {
 protected:
  void TearDown() override {
    NSNotificationCenter::defaultCenter().reset();
    UiFixture::TearDown();
  }
};

// Writes every callback into a shared journal, and can refuse to begin or end.
struct Journal : UITextFieldDelegate {
  std::string name;
  std::vector<std::string>* log;
  bool allowBegin = true, allowEnd = true;
  Journal(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}
  bool textFieldShouldBeginEditing(UITextField&) override {
    log->push_back(name + " should-begin");
    return allowBegin;
  }
  void textFieldDidBeginEditing(UITextField&) override { log->push_back(name + " did-begin"); }
  bool textFieldShouldEndEditing(UITextField&) override {
    log->push_back(name + " should-end");
    return allowEnd;
  }
  void textFieldDidEndEditing(UITextField&) override { log->push_back(name + " did-end"); }
};

TEST_F(TextInputTest, FocusMovesByAskingTheNewFieldThenEndingTheOldThenBeginningTheNew) {
  struct Case {
    const char* name;
    bool newAllows, oldAllowsEnd;
    std::vector<std::string> expected;
    const char* focused;
  };
  const Case cases[] = {
      {"both agree", true, true, {"B should-begin", "A should-end", "A did-end", "B did-begin"}, "B"},
      {"new refuses", false, true, {"B should-begin"}, "A"},
      {"old will not end", true, false, {"B should-begin", "A should-end"}, "A"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> log;
    Journal ja("A", &log), jb("B", &log);
    jb.allowBegin = c.newAllows;
    ja.allowEnd = c.oldAllowsEnd;
    auto a = add(std::make_shared<UITextField>(CGRectMake(10, 30, 200, 31)));
    auto b = add(std::make_shared<UITextField>(CGRectMake(10, 80, 200, 31)));
    a->setDelegate(&ja);
    b->setDelegate(&jb);
    window->tap(CGPointMake(50, 45));  // a tap is how a field takes the keyboard
    ASSERT_TRUE(a->isFirstResponder()) << c.name;
    log.clear();
    window->tap(CGPointMake(50, 95));
    EXPECT_EQ(log, c.expected) << c.name;
    EXPECT_EQ(UIView::firstResponder(), std::string(c.focused) == "A" ? a.get() : b.get()) << c.name;
    ja.allowEnd = true;
    UIView::firstResponder()->resignFirstResponder();
    a->removeFromSuperview();
    b->removeFromSuperview();
  }
}

// The screens' thresholds, counted in UTF-16 units (Cyrillic letters are two bytes each in UTF-8).
struct Thresholds : UISearchBarDelegate, UITextViewDelegate {
  std::vector<std::string> searched, changed;
  void searchBarSearchButtonClicked(UISearchBar& bar) override {
    if (utf16Length(bar.text()) >= 2) searched.push_back(bar.text());
  }
  void searchBarTextDidChange(UISearchBar&, const std::string& text) override { changed.push_back(text); }
  std::vector<NSRange> asked;
  bool textViewShouldChangeTextInRange(UITextView& v, NSRange range, const std::string& text) override {
    asked.push_back(range);
    return !(range.length == 0 && !text.empty() && utf16Length(v.text()) >= 3990);
  }
};

TEST_F(TextInputTest, CharacterThresholdsCountCharactersNeverBytes) {
  Thresholds t;
  auto bar = add(std::make_shared<UISearchBar>(CGRectMake(0, 20, 320, 44)));
  bar->setDelegate(&t);
  ASSERT_TRUE(bar->becomeSearchField());
  window->sendText("а");
  window->sendKey(UIKey::Return);
  EXPECT_TRUE(t.searched.empty());  // one letter, though two bytes
  window->sendText("б");
  window->sendKey(UIKey::Return);
  EXPECT_EQ(t.searched, std::vector<std::string>{"аб"});
  window->sendKey(UIKey::Backspace);
  EXPECT_EQ(t.changed, (std::vector<std::string>{"а", "аб", "а"}));

  auto view = add(std::make_shared<UITextView>(CGRectMake(0, 100, 320, 200)));
  view->setDelegate(&t);
  std::string text;
  for (int i = 0; i < 3989; ++i) text += "ж";
  view->setText(text);
  ASSERT_TRUE(view->becomeFirstResponder());
  window->sendText("ы");  // the 3990th letter goes in
  EXPECT_EQ(utf16Length(view->text()), 3990u);
  window->sendText("ы");  // the 3991st is refused
  EXPECT_EQ(utf16Length(view->text()), 3990u);
  window->sendKey(UIKey::Backspace);  // deleting is always allowed
  EXPECT_EQ(utf16Length(view->text()), 3989u);
  ASSERT_EQ(t.asked.size(), 3u);
  EXPECT_EQ(t.asked[0], (NSRange{3989, 0}));
  EXPECT_EQ(t.asked[1], (NSRange{3990, 0}));
  EXPECT_EQ(t.asked[2], (NSRange{3989, 1}));
  // Ending the edit calls the delegate, which lives on this stack: end it before the delegate goes.
  view->resignFirstResponder();
}

TEST_F(TextInputTest, SearchBarKeepsItsFieldAtIndexOneAfterTheLoadTimeChanges) {
  auto bar = add(std::make_shared<UISearchBar>(CGRectMake(0, 20, 320, 44)));
  bar->setShowsBookmarkButton(true);
  ASSERT_GE(bar->subviews().size(), 3u);
  EXPECT_EQ(bar->subviews()[0]->className(), "UISearchBarBackground");
  EXPECT_EQ(bar->subviews()[2]->className(), "UISearchBarTextField");
  bar->subviews()[0]->setHidden(true);
  bar->subviews()[1]->setHidden(true);
  for (auto& v : std::vector<UIViewPtr>(bar->subviews()))
    if (v->className() == "UISearchBarBackground") v->removeFromSuperview();
  auto* field = dynamic_cast<UITextField*>(bar->subviews()[1].get());
  ASSERT_NE(field, nullptr);
  // The field's text is the bar's text, both ways.
  field->setText("Ленина");
  EXPECT_EQ(bar->text(), "Ленина");
  bar->setText("Мира");
  EXPECT_EQ(field->text(), "Мира");
  // Tapping the bookmark button reaches the delegate; tapping the field starts editing.
  struct D : UISearchBarDelegate {
    int bookmarks = 0, began = 0;
    void searchBarBookmarkButtonClicked(UISearchBar&) override { ++bookmarks; }
    void searchBarTextDidBeginEditing(UISearchBar&) override { ++began; }
  } d;
  bar->setDelegate(&d);
  window->layoutAll();
  CGRect bm = bar->bookmarkButton()->convertRectToView(bar->bookmarkButton()->bounds(), nullptr);
  window->tap(CGPointMake(CGRectGetMidX(bm), CGRectGetMidY(bm)));
  EXPECT_EQ(d.bookmarks, 1);
  EXPECT_EQ(d.began, 0);
  CGRect ff = field->convertRectToView(field->bounds(), nullptr);
  window->tap(CGPointMake(ff.origin.x + 20, CGRectGetMidY(ff)));
  EXPECT_EQ(d.began, 1);
  EXPECT_TRUE(field->isFirstResponder());
  // Ending the edit calls the delegate, which lives on this stack: end it before the delegate goes.
  field->resignFirstResponder();
}

TEST_F(TextInputTest, EveryEditPostsTheChangeNotificationAndCodeDoesNot) {
  auto f = add(std::make_shared<UITextField>(CGRectMake(10, 30, 200, 31)));
  f->setClearButtonMode(UITextFieldViewModeAlways);
  f->setClearsOnBeginEditing(true);
  std::vector<std::string> seen;
  NSNotificationCenter::defaultCenter().addObserver(this, UITextFieldTextDidChangeNotification, f.get(),
                                                    [&](const NSNotification&) { seen.push_back(f->text()); });
  f->setText("место");  // from code: silent
  ASSERT_TRUE(f->becomeFirstResponder());  // clears on begin: that is an edit
  window->sendText("дом 5");
  window->sendKey(UIKey::Backspace);
  EXPECT_TRUE(f->userClear());
  EXPECT_EQ(seen, (std::vector<std::string>{"", "дом 5", "дом ", ""}));
  // An observer that goes away during a post is not called after.
  int second = 0, first = 0;
  NSNotificationCenter::defaultCenter().addObserver(this, "x", nullptr, [&](const NSNotification&) {
    ++first;
    NSNotificationCenter::defaultCenter().removeObserver(&second);
  });
  NSNotificationCenter::defaultCenter().addObserver(&second, "x", nullptr, [&](const NSNotification&) { ++second; });
  NSNotificationCenter::defaultCenter().postNotificationName("x", nullptr);
  NSNotificationCenter::defaultCenter().postNotificationName("x", nullptr);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 0);
}

}  // namespace

namespace {

TEST_F(TextInputTest, AColourEmojiTypedIntoAFieldIsDrawnInColourNotAsAMissingGlyphBox) {
  auto field = add(std::make_shared<UITextField>(CGRectMake(20, 100, 280, 31)));
  field->setBorderStyle(UITextBorderStyleRoundedRect);
  field->becomeFirstResponder();
  window->sendText("Кафе ");
  window->sendText("😀");  // U+1F600, outside the basic plane
  field->resignFirstResponder();
  EXPECT_EQ(field->text(), "Кафе 😀");
  Image img = frame(2);
  if (img.empty()) GTEST_SKIP() << "no GL";
  // Black text on white: anything strongly coloured in the field is the emoji's own colour (the face
  // is yellow); a missing-glyph box would be drawn in the text's black.
  int yellow = 0;
  for (int y = 2 * 100; y < 2 * 131; ++y)
    for (int x = 2 * 20; x < 2 * 300; ++x) {
      uitest::RGBA c = uitest::at(img, x, y);
      yellow += c.r > 200 && c.g > 140 && c.b < 100;
    }
  EXPECT_GT(yellow, 40);
}

}  // namespace
