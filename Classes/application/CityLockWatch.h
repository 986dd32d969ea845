#pragma once
// One thing the person does that reads the current city's file (a search, a page, a card, a route,
// a bookmark). Another program may hold the file past a statement's wait: the statements of this
// action that found it so, and every one after them, answered nothing, and what they answered must
// not be shown as "nothing found" or as a shorter list. The flow reads first, asks Refused() before
// it changes anything on the screen, and leaves the screen as it was when the answer is yes.

#include "core/SQDB.h"

class CityLockWatch {
 public:
  // True when a statement since this watch began gave up because another program held the city
  // file; the person is then told so, once for this watch.
  bool Refused();

 private:
  SQLockWatch watch_;
  bool told_ = false;
};
