#pragma once
// Saturating whole-piece arithmetic. Stakes, balances and banked totals are
// signed 32-bit pieces; a run long or unlucky enough to leave that range
// pins the value at its limit instead of wrapping round to a wrong sign.
#include <cstdint>
#include <limits>

namespace satmath {

inline constexpr int32_t MAXI = std::numeric_limits<int32_t>::max();
inline constexpr int32_t MINI = std::numeric_limits<int32_t>::min();

constexpr int32_t clamp64(int64_t v) {
  return v > MAXI ? MAXI : (v < MINI ? MINI : static_cast<int32_t>(v));
}
constexpr int32_t add(int32_t a, int32_t b) { return clamp64(int64_t{a} + b); }
constexpr int32_t sub(int32_t a, int32_t b) { return clamp64(int64_t{a} - b); }
constexpr int32_t neg(int32_t a) { return clamp64(-int64_t{a}); }
constexpr int32_t inc(int32_t a) { return a == MAXI ? a : a + 1; }
constexpr int32_t dec(int32_t a) { return a == MINI ? a : a - 1; }

}  // namespace satmath
