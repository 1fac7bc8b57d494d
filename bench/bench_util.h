#pragma once
// What the window benchmarks share: a steady clock, the milliseconds between
// two of its instants, the median of a run of figures, and one pass of the
// event loop so that a figure includes what the window owes it.
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Everything the event loop owes the window: layout, paint.
inline void settle() { QApplication::processEvents(); }

}  // namespace bench
