#include "drivers.h"
#include "xmodul.h"

namespace prhol {

using namespace xmodul;

void SET02HOL() {
  SET02ALL();
  if (FGWIN.GETVLINT() == types::BETWON) FG2HOL.SETBTNPLUS();
  if (FGWIN.GETVLINT() == types::BETLOST) FG2HOL.SETBTNMINUS();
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
  obibase::ROWAT(GETK()).MMT[obibase::FG2] = FG2HOL.GETM();
}

}  // namespace prhol
