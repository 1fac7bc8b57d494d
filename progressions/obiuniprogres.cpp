#include "obiuniprogres.h"

#include <limits>

namespace obiuniprogres {

namespace {

bool FITS(int64_t v) {
  return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

// Row n from row n-1 (or from nothing for n = 1), computed wide so that a row
// whose values do not fit is recognised instead of overflowing.
bool COMPUTE(const UNI& u, int32_t n, ROW& out) {
  int64_t A = 0, C = 0;
  const int64_t B = u.CHANCE;
  if (n == 1) {
    A = u.NPEZZI;
    C = B * A;
  } else {
    const ROW& prev = u.TBL[n - 1];
    // The least stake, not below the previous one, whose win leaves the whole
    // cycle ahead: GAIN*A - (C + A*CHANCE) > 0. This is the closed form of
    // counting up one piece at a time from the previous stake.
    A = prev.A;
    const int64_t margin = int64_t{u.GAIN} - u.CHANCE;
    if (margin > 0) {
      const int64_t least = prev.C / margin + 1;
      if (least > A) A = least;
    } else {
      return false;  // no stake can ever recover the cycle
    }
    C = prev.C + A * B;
  }
  const int64_t D = int64_t{u.GAIN} * A;
  const int64_t F = D - C;
  if (!FITS(A) || !FITS(C) || !FITS(D) || !FITS(F)) return false;
  out = ROW{static_cast<int32_t>(A), static_cast<int32_t>(B), static_cast<int32_t>(C),
            static_cast<int32_t>(D), static_cast<int32_t>(F)};
  return true;
}

}  // namespace

bool UNI::SETTABNEW() {
  const int32_t n = UNICN + 1;
  if (n < 1 || n > TBLROWS) return false;
  ROW row;
  if (!COMPUTE(*this, n, row)) return false;
  SETUNICN();
  WRITE(n, row);
  // Row n follows from row n-1 alone, so it extends the known rows only when
  // that one is known (or n is the first).
  if (KNOWN == n - 1) KNOWN = n;
  SETREC();
  return true;
}

void UNI::SETBTNRESET() {
  SETUNICNCL();
  if (!SETBTNCALC()) {
    // Parameters whose first row does not fit: publish an empty row 1 rather
    // than leaving the cursor before the table.
    UNICN = 1;
    WRITE(1, ROW{});
    SETREC();
  }
}

void UNI::SETREC() {
  PUBLISHED = UNICN >= 0 && UNICN <= TBLROWS ? UNICN : 0;
  SETPNA();
}

}  // namespace obiuniprogres
