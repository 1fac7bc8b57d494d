#include "drivers.h"
#include "xmodul.h"

namespace prhol {

using namespace xmodul;

void SET02HOL() {
  SET02ALL();
  if (FGWIN.GETVLINT() == 1) FG2HOL.SETBTNPLUS();
  if (FGWIN.GETVLINT() == 2) FG2HOL.SETBTNMINUS();
  TBFG2.SIT.SETVLINT(FG2HOL.GETGP());
  if (TBFG2.SIT.GETVLINT() > 0) {
    SETBANKCYCLE();
    FG2HOL.SETBTN1();
  }
}

void SET03HOL() {
  SET03ALL();
  const int32_t k = GETK();
  if (FGMMT.GETVLBOOL() && !TBFG2.MMP.GETVLASTR(k).empty()) TBFG2.MMT.SETVLAINT(FG2HOL.GETM(), k);
}

}  // namespace prhol
