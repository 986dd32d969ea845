#include "addition/API/USGlobals.h"

USGlobals& USGlobals::sharedInstance() {
  static USGlobals* globals = new USGlobals;  // lives to the end of the process
  return *globals;
}
