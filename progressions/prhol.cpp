/*
 * Feeds each settled bet to the Dutch record, copies its balance to SIT, and begins a new cycle
 * once that is positive.
 */
#include "drivers.h"
#include "xmodul.h"

namespace prhol {

using namespace xmodul;

void SET02HOL() {
  SET02ALL();
  const int32_t result = FGWIN.GETVLINT();
  if (result == types::BETWON)
    FG2HOL.SETBTNPLUS();
  else if (result == types::BETLOST)
    FG2HOL.SETBTNMINUS();
  TBFG2.SIT.SETVLINT(FG2HOL.GETGP());
  if (TBFG2.SIT.GETVLINT() > 0) {
    SETBANKCYCLE();
    FG2HOL.SETBTN1();
  }
}

void SET03HOL() { progressions::SET03STAKE(FG2HOL.GETM()); }

void SETZEROHOL() {
  FG2HOL.SETBTNMINUS();
  TBFG2.SIT.SETVLINT(FG2HOL.GETGP());
  // The loss may have raised the stake from 1 to 2, so the row is restaked.
  obibase::ROWAT(GETK()).MMT = FG2HOL.GETM();
}

}  // namespace prhol
