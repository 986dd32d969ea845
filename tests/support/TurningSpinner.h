#pragma once
// Whether a spinner turns as a person sees it: a spoke further each step of the clock, for a few
// steps. `pass` lets the fixture's time go by (and lays its window out).

#include <functional>

#include "platform/ui/UIActivityIndicatorView.h"

namespace testsupport {

inline bool turnsAStepAStep(const platform::UIActivityIndicatorView& spinner, const std::function<void(double seconds)>& pass) {
  using Spinner = platform::UIActivityIndicatorView;
  for (int k = 0; k < 3; ++k) {
    const int spoke = spinner.brightSpoke();
    pass(1.0 / Spinner::kStepsPerSecond);
    if (spinner.brightSpoke() != (spoke + 1) % Spinner::kSpokes) return false;
  }
  return true;
}

}  // namespace testsupport
