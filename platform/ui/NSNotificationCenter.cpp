/*
 * Holds registrations in a vector in the order they were added, each sharing its callback and a
 * live flag through shared pointers. Posting copies the matching entries before calling any of
 * them. Removal and reset clear the flag before erasing, so a delivery in progress skips callbacks
 * removed meanwhile, while its copy keeps the callback objects alive.
 */
#include "platform/ui/NSNotificationCenter.h"

#include <algorithm>

namespace platform {

const char* const UITextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";
const char* const UITextFieldTextDidBeginEditingNotification = "UITextFieldTextDidBeginEditingNotification";
const char* const UITextFieldTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";
const char* const UITextViewTextDidChangeNotification = "UITextViewTextDidChangeNotification";

NSNotificationCenter& NSNotificationCenter::defaultCenter() {
  static NSNotificationCenter center;
  return center;
}

void NSNotificationCenter::addObserver(const void* observer, const std::string& name, const void* object,
                                       Callback callback) {
  // Duplicates are kept: registering the same observer and name twice gets two calls per post.
  entries_.push_back({observer, name, object, std::make_shared<Callback>(std::move(callback)),
                      std::make_shared<bool>(true)});
}

void NSNotificationCenter::removeObserver(const void* observer) {
  // The flag is cleared before erasing so that copies held by an ongoing post see the removal.
  for (auto& e : entries_)
    if (e.observer == observer) *e.live = false;
  std::erase_if(entries_, [&](const Entry& e) { return e.observer == observer; });
}

void NSNotificationCenter::removeObserver(const void* observer, const std::string& name) {
  for (auto& e : entries_)
    if (e.observer == observer && e.name == name) *e.live = false;
  std::erase_if(entries_, [&](const Entry& e) { return e.observer == observer && e.name == name; });
}

void NSNotificationCenter::postNotificationName(const std::string& name, const void* object) {
  // A copy: callbacks may add or remove observers; one removed meanwhile is not called.
  std::vector<Entry> due;
  for (auto& e : entries_)
    if (e.name == name && (!e.object || e.object == object)) due.push_back(e);
  NSNotification n{name, object};
  // Observers added during delivery are not in due, so they first hear the next post.
  for (auto& e : due)
    if (*e.live) (*e.callback)(n);
}

void NSNotificationCenter::reset() {
  for (auto& e : entries_) *e.live = false;
  entries_.clear();
}

}  // namespace platform
