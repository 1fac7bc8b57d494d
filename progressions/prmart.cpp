#include "drivers.h"
#include "satmath.h"
#include "xmodul.h"

namespace prmart {

using namespace xmodul;

void SETLOSTMART() {
  TBFG2.SIT.SETVLINT(satmath::neg(FG2UNI.ROWN().C));
  if (!FG2UNI.SETBTNCALC()) {
    SETBANKCYCLE();
    FG2UNI.SETBTNRESET();
  }
}

void SET02MART() {
  SET02ALL();
  if (FGWIN.GETVLINT() == 1) {
    TBFG2.SITG.SETVLINT(satmath::add(TBFG2.SITG.GETVLINT(), FG2UNI.ROWN().F));
    TBFG2.SIT.SETVLINT(0);
    FG2UNI.SETBTNRESET();
    SET04CL();
  }
  if (FGWIN.GETVLINT() == 2) SETLOSTMART();
}

void SET03MART() {
  SET03ALL();
  const int32_t k = GETK();
  if (FGMMT.GETVLBOOL() && !TBFG2.MMP.GETVLASTR(k).empty()) TBFG2.MMT.SETVLAINT(FG2UNI.GETPNA(), k);
}

}  // namespace prmart
