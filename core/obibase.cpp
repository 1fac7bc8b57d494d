#include "obibase.h"

namespace obibase {

ENGINESTATE SPINROW ROWS[divobj::SLOTS + 1] = {};
ENGINESTATE int32_t ROWSHIGH = 0;

void SETROWSCL() {
  static_assert(std::is_trivially_copyable_v<SPINROW> && CODE{}.value() == 0);
  divobj::CLEARBYTES(ROWS, (static_cast<size_t>(ROWSHIGH) + 1) * sizeof(SPINROW));
  ROWSHIGH = 0;
}

int32_t BASE::GETPN(int32_t V) {
  if (V >= 0) return 1;
  // D / 5 never ends in exactly one half, so rounding it is (D + 2) div 5.
  // Widened so that the deficit of the most negative balance is representable.
  const int64_t D = -int64_t{V};
  return static_cast<int32_t>(1 + (D + 2) / 5);
}

}  // namespace obibase
