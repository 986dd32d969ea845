/*
 * Finds where a scripted action should land and sends it through the window's own dispatch. Text,
 * outlet and view lookups all end in pointOfView, which needs the view visible (in this window, no
 * hidden or nearly transparent view up its chain, some area left after clipping) and touchable (a
 * hit test at the middle of its visible part lands on it or inside it). The actions that change
 * state run the main run loop once with no wait afterwards, so work they post gets one pass before
 * the next step. Each returns an empty string when done, or a sentence saying why not.
 */
#include "platform/script/UIDriver.h"

#include <functional>
#include <map>

#include "platform/base/Strings.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/Alert.h"
#include "platform/ui/AlertBoxView.h"
#include "platform/ui/AlertLayer.h"
#include "platform/ui/OutletRegistry.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UIWindow.h"

namespace platform {

namespace {
// Pre-order, depth first: the view, then each subview's whole subtree. The subview list is taken
// into a local vector before recursing, so the loop runs over that list as it stood when the loop
// began.
void walk(UIView* v, const std::function<void(UIView*)>& f) {
  f(v);
  std::vector<UIViewPtr> subs = v->subviews();
  for (auto& s : subs) walk(s.get(), f);
}
}  // namespace

// The view's bounds in window coordinates, cut by every clipping ancestor and by the window
// itself. Example: a 100-wide view at x 250 in a 320-wide window keeps only x 250 to 320, so its
// middle is at x 285. A fully clipped view gives an empty rectangle.
CGRect UIDriver::visibleRect(const UIView& view) const {
  CGRect r = view.convertRectToView(view.bounds(), nullptr);
  // Clipping ancestors cut what can be seen of it.
  for (const UIView* a = view.superview(); a; a = a->superview())
    if (a->clipsToBounds()) r = CGRectIntersection(r, a->convertRectToView(a->bounds(), nullptr));
  return CGRectIntersection(r, window_.bounds());
}

// An alpha below 0.01 anywhere up the chain counts as transparent, as does a hidden flag.
bool UIDriver::isVisible(const UIView& view) const {
  if (view.window() != &window_) return false;
  for (const UIView* v = &view; v; v = v->superview())
    if (v->isHidden() || v->alpha() < 0.01) return false;
  return !CGRectIsEmpty(visibleRect(view));
}

bool UIDriver::isTouchable(UIView& view) const {
  if (!isVisible(view)) return false;
  // Frames must be current before the rectangle is computed and hit tested.
  window_.layoutAll();
  CGRect r = visibleRect(view);
  UIView* hit = window_.hitTest(CGPointMake(CGRectGetMidX(r), CGRectGetMidY(r)));
  // A hit on a view inside it, such as a label within a button, still counts as reaching it.
  return hit && hit->isDescendantOfView(&view);
}

std::vector<UIView*> UIDriver::visibleViews(const std::function<bool(const std::string&)>& matches) const {
  std::vector<UIView*> out;
  walk(&window_, [&](UIView* v) {
    // Only this view is skipped; walk still visits its subviews, whose text can match.
    if (v->isInternal()) return;
    std::string t = v->visibleText();
    if (!t.empty() && matches(t) && isVisible(*v)) out.push_back(v);
  });
  return out;
}

std::string UIDriver::pointOfView(UIView& view, CGPoint& at) {
  if (!isVisible(view)) return "the view is not visible: " + view.describe();
  if (!isTouchable(view)) return "the view does not take touches: " + view.describe();
  CGRect r = visibleRect(view);
  at = CGPointMake(CGRectGetMidX(r), CGRectGetMidY(r));
  return {};
}

// An exact match is tried first, a trimmed one only when nothing matches exactly. The matches are
// then filtered to the touchable ones: none gives "no visible view" or "does not take touches",
// depending on whether anything matched at all; more than one is an error, e.g. two "OK" buttons
// give "2 views read "OK"".
std::string UIDriver::pointOfText(const std::string& text, CGPoint& at) {
  window_.layoutAll();
  std::vector<UIView*> found = visibleViews([&](const std::string& t) { return t == text; });
  // Bar buttons set their titles off with spaces ("  Карта"): a script names them by what a person reads.
  if (found.empty()) found = visibleViews([&](const std::string& t) { return trim(t) == text; });
  std::vector<UIView*> touchable;
  for (UIView* v : found)
    if (isTouchable(*v)) touchable.push_back(v);
  if (touchable.empty())
    return found.empty() ? "no visible view reads \"" + text + "\"" : "\"" + text + "\" does not take touches";
  if (touchable.size() > 1) return format("%zu views read \"%s\"", touchable.size(), text.c_str());
  return pointOfView(*touchable[0], at);
}

std::string UIDriver::pointOfOutlet(const std::string& path, CGPoint& at) {
  auto v = OutletRegistry::find(path);
  if (!v) return "no outlet " + path;
  return pointOfView(*v, at);
}

// Only the window's bounds are checked; whatever lies at the point gets the tap.
std::string UIDriver::pointInWindow(CGPoint p, CGPoint& at) {
  if (!CGRectContainsPoint(window_.bounds(), p)) return format("%g %g is outside the screen", p.x, p.y);
  at = p;
  return {};
}

std::string UIDriver::tap(CGPoint at, int tapCount) {
  window_.tap(at, tapCount);
  // Runs the main loop once so that work the tap posted is done before the next step.
  RunLoop::main().runOnce(0);
  return {};
}

std::string UIDriver::type(const std::string& text) {
  if (!UIView::firstResponder()) return "nothing takes typed text (no first responder)";
  // One character at a time, as keys arrive.
  std::u16string u = toUtf16(text);
  for (size_t i = 0; i < u.size();) {
    // A high surrogate (0xD800 to 0xDBFF, found by the 0xFC00 mask) is sent together with the unit
    // after it, so a character outside the basic plane, such as an emoji, arrives whole; a high
    // surrogate at the very end goes alone.
    size_t n = (u[i] & 0xFC00) == 0xD800 && i + 1 < u.size() ? 2 : 1;
    window_.sendText(toUtf8(u.substr(i, n)));
    i += n;
    // If the first responder goes away during typing, the rest of the text is dropped without an
    // error.
    if (!UIView::firstResponder()) break;
  }
  RunLoop::main().runOnce(0);
  return {};
}

std::string UIDriver::key(const std::string& name) {
  UIKey k;
  if (name == "Return") k = UIKey::Return;
  else if (name == "Backspace") k = UIKey::Backspace;
  else if (name == "Escape") k = UIKey::Escape;
  else if (name == "Tab") k = UIKey::Tab;
  else return "unknown key " + name + " (Return, Backspace, Escape, Tab)";
  // The name is checked first, so an unknown key is reported even when nothing would take it.
  if (!UIView::firstResponder()) return "no first responder for the key";
  window_.sendKey(k);
  RunLoop::main().runOnce(0);
  return {};
}

namespace {
// The outlet must exist and be a UITableView; on success `table` is set and the result is empty.
std::string tableAt(const std::string& path, UITableView*& table) {
  auto v = OutletRegistry::find(path);
  if (!v) return "no outlet " + path;
  table = dynamic_cast<UITableView*>(v.get());
  if (!table) return path + " is not a table";
  return {};
}
}  // namespace

std::string UIDriver::row(const std::string& path, int section, int r) {
  UITableView* t = nullptr;
  if (auto why = tableAt(path, t); !why.empty()) return why;
  if (!isVisible(*t)) return path + " is not visible";
  // Section and row are checked against the table's data source before the selection, so an
  // out-of-range index is reported rather than passed on.
  if (section < 0 || section >= t->numberOfSections() || r < 0 || r >= t->numberOfRowsInSection(section))
    return format("%s has no row %d in section %d", path.c_str(), r, section);
  // The table may refuse a user selection at this moment; that refusal fails the step.
  if (!t->userSelectRow({section, r})) return format("%s does not select rows now", path.c_str());
  RunLoop::main().runOnce(0);
  return {};
}

std::string UIDriver::accessory(const std::string& path, int section, int r) {
  UITableView* t = nullptr;
  if (auto why = tableAt(path, t); !why.empty()) return why;
  if (!isVisible(*t)) return path + " is not visible";
  if (section < 0 || section >= t->numberOfSections() || r < 0 || r >= t->numberOfRowsInSection(section))
    return format("%s has no row %d in section %d", path.c_str(), r, section);
  // Unlike row, nothing here reports whether the tap was taken.
  t->userTapAccessory({section, r});
  RunLoop::main().runOnce(0);
  return {};
}

std::string UIDriver::alert(int button) {
  auto shown = AlertView::visibleAlerts();
  if (shown.empty()) return "no alert is up";
  // The list is oldest first, so the last alert is the one on top.
  auto top = shown.back();
  if (button < 0 || button >= static_cast<int>(top->buttons().size()))
    return format("the alert \"%s\" has no button %d", top->message().c_str(), button);
  top->clickButton(button);
  RunLoop::main().runOnce(0);
  return {};
}

std::string UIDriver::expect(const std::string& text, bool present) {
  window_.layoutAll();
  // A substring test, unlike the whole-text match that tap uses, e.g. "Save" is found in "Save
  // changes?".
  auto found = visibleViews([&](const std::string& t) { return t.find(text) != std::string::npos; });
  if (present && found.empty()) return "nothing visible reads \"" + text + "\"";
  // Only the first view that still shows the text is named.
  if (!present && !found.empty()) return "\"" + text + "\" is visible in " + found.front()->describe();
  return {};
}

std::string UIDriver::dump() const {
  window_.layoutAll();
  // Each outlet's name beside its view, as `tap` takes it, so that a script's author finds it here.
  std::map<const UIView*, std::string> names;
  // A view reached by several outlet names gets all of them, e.g. "[A/b] [C/d] ".
  for (const std::string& name : OutletRegistry::names())
    if (auto v = OutletRegistry::find(name)) names[v.get()] += "[" + name + "] ";
  return window_.dumpTree([&](const UIView& v) {
    auto it = names.find(&v);
    return it == names.end() ? std::string() : it->second;
  });
}

}  // namespace platform
