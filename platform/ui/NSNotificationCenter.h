#pragma once
// Named notifications within the process: observers register a callback for a name (and optionally
// one sender), posting calls them in the order they registered. Observers may come and go while a
// notification is being delivered.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

extern const char* const UITextFieldTextDidChangeNotification;
extern const char* const UITextFieldTextDidBeginEditingNotification;
extern const char* const UITextFieldTextDidEndEditingNotification;
extern const char* const UITextViewTextDidChangeNotification;

struct NSNotification {
  std::string name;
  const void* object = nullptr;  // the sender
};

class NSNotificationCenter {
 public:
  using Callback = std::function<void(const NSNotification&)>;
  static NSNotificationCenter& defaultCenter();

  // `observer` identifies the registration for removal; `object` null means any sender.
  void addObserver(const void* observer, const std::string& name, const void* object, Callback callback);
  void removeObserver(const void* observer);
  void removeObserver(const void* observer, const std::string& name);
  void postNotificationName(const std::string& name, const void* object);
  // Forgets every observer (tests start clean).
  void reset();

 private:
  struct Entry {
    const void* observer;
    std::string name;
    const void* object;
    std::shared_ptr<Callback> callback;
    std::shared_ptr<bool> live;
  };
  std::vector<Entry> entries_;
};

}  // namespace platform
