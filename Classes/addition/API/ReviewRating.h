#pragma once
// A review's rating as the screens and the tools show it.

#include <algorithm>
#include <cmath>

// The most stars a review gives.
constexpr double kMostStars = 5;

// The service takes 1 to kMostStars stars from a client, but its answers are outside input: a rating
// above the most stars shows as the most, one below 0 or not a number as 0 (no stars, like a review
// without a rating).
inline double ShownRating(double rating) {
  if (std::isnan(rating)) return 0;
  return std::clamp(rating, 0.0, kMostStars);
}
