#include "drivers.h"
#include "satmath.h"
#include "xmodul.h"

namespace primbatt {

using namespace xmodul;

void SET02IMB() {
  SET02ALL();
  const int32_t k = GETK();
  const int32_t played = TBFG2.MMT.GETVLAINT(k - 1);
  if (FGWIN.GETVLINT() == types::BETWON) TBFG2.SIT.SETVLINT(satmath::add(TBFG2.SIT.GETVLINT(), played));
  if (FGWIN.GETVLINT() == types::BETLOST) TBFG2.SIT.SETVLINT(satmath::sub(TBFG2.SIT.GETVLINT(), played));
  if (TBFG2.SIT.GETVLINT() > 0) SETBANKCYCLE();
}

void SET03IMB() {
  SET03ALL();
  const int32_t k = GETK();
  const int32_t sit = TBFG2.SIT.GETVLINT();
  const int32_t win = FGWIN.GETVLINT();
  const int32_t previous = TBFG2.MMT.GETVLAINT(k - 1);
  if (FGMMT.GETVLBOOL()) {
    // Each later rule that applies overrides the earlier ones.
    if (sit < 0 || win == types::BETLOST) TBFG2.MMT.SETVLAINT(previous, k);
    if (sit == 0) TBFG2.MMT.SETVLAINT(1, k);
    if (win == types::BETWON) TBFG2.MMT.SETVLAINT(TBFG2.GETPN(sit), k);
  } else if (sit < 0) {
    // Carry the open cycle's stake forward so that the next bet resumes at it.
    TBFG2.MMT.SETVLAINT(previous, k);
  }
}

void SETZEROIMB() {
  // The pending stake is lost and stays the stake of the repeated bet.
  const int32_t k = GETK();
  TBFG2.SIT.SETVLINT(satmath::sub(TBFG2.SIT.GETVLINT(), TBFG2.MMT.GETVLAINT(k)));
}

}  // namespace primbatt
