#include "obibase.h"

namespace obibase {

int32_t BASE::GETPN(int32_t V) {
  if (V >= 0) return 1;
  // D / 5 never ends in exactly one half, so rounding it is (D + 2) div 5.
  // Widened so that the deficit of the most negative balance is representable.
  const int64_t D = -int64_t{V};
  return static_cast<int32_t>(1 + (D + 2) / 5);
}

}  // namespace obibase
