#include "obiholland.h"

#include "satmath.h"

namespace obiholland {

void MTHOL::WRITETL(int32_t a, int32_t b) {
  const int32_t row = GETCNT();
  if (row >= 1 && row <= TLROWS) TL[row] = ROW{a, b};
}

void MTHOL::SETCLTL() {
  for (int32_t i = 1; i <= MX; ++i) TL[i] = ROW{};
}

void MTHOL::SETPLUSGP() { GP.SETVLINT(satmath::add(GETGP(), GETM())); }
void MTHOL::SETMINUSGP() { GP.SETVLINT(satmath::sub(GETGP(), GETM())); }

void MTHOL::SETCRTTL() {
  const int32_t K = GETM() - 1;
  // The current bet's own row is in the range; the reset left it cleared.
  const int32_t last = GETCNT() < TLROWS ? GETCNT() : TLROWS;
  int32_t F1 = 0, F2 = 0;
  for (int32_t I = 1; I <= last; ++I) {
    if (TL[I].A == K && TL[I].B < 0) {
      ++F1;
      F2 = I;
    }
  }
  if (F1 > 0) TL[F2].B = 0;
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
