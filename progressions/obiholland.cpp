#include "obiholland.h"

#include "satmath.h"

namespace obiholland {

void MTHOL::WRITETL(int32_t a, int32_t b) {
  const int32_t row = GETCNT();
  if (row < 1 || row > TLROWS) return;
  TL[row] = ROW{a, b};
  if (row > TLHIGH) TLHIGH = row;
  if (b < 0 && a >= 0 && a < OPENLOSSES::LEVELS) {
    OPEN.PREV[row] = OPEN.TOP[a];
    OPEN.TOP[a] = row;
    ++OPEN.COUNT[a];
    if (a > OPEN.HIGHLEVEL) OPEN.HIGHLEVEL = a;
  }
}

void MTHOL::SETCLTL() {
  // Every row up to MX is cleared; the rows above TLHIGH already are.
  const int32_t last = TLHIGH < MX ? TLHIGH : MX;
  for (int32_t i = 1; i <= last; ++i) {
    TL[i] = ROW{};
    OPEN.PREV[i] = 0;
  }
  TLHIGH = 0;
  for (int32_t l = 0; l <= OPEN.HIGHLEVEL; ++l) OPEN.TOP[l] = OPEN.COUNT[l] = 0;
  OPEN.HIGHLEVEL = 0;
}

void MTHOL::SETPLUSGP() { GP.SETVLINT(satmath::add(GETGP(), GETM())); }
void MTHOL::SETMINUSGP() { GP.SETVLINT(satmath::sub(GETGP(), GETM())); }

void MTHOL::SETCRTTL() {
  // The open losses at level K among rows 1..CNT, and the highest-numbered
  // of them, which is the most recent one entered at that level. (Rows above
  // the last written one hold no open loss.)
  const int32_t K = GETM() - 1;
  int32_t F1 = 0;
  if (K >= 0 && K < OPENLOSSES::LEVELS) {
    F1 = OPEN.COUNT[K];
    if (F1 > 0) {
      const int32_t F2 = OPEN.TOP[K];
      TL[F2].B = 0;
      OPEN.TOP[K] = OPEN.PREV[F2];
      --OPEN.COUNT[K];
    }
  }
  SETFF(F1);
}

void MTHOL::SETBTN1() {
  SETCLCNT();
  SETCLM();
  SETCLGP();
  SETCLTL();
  SETCNT();
  SETM();
}

void MTHOL::SETBTNPLUS() {
  SETPLUSGP();
  SETCRTTL();
  if (GETFF() == 1) SETM();
  SETPLUSTL();
  SETCNT();
}

void MTHOL::SETBTNMINUS() {
  SETMINUSGP();
  SETMINUSTL();
  SETCNT();
  if (GETM() == 1) SETM();
}

}  // namespace obiholland
