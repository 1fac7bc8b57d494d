#include "drivers.h"
#include "satmath.h"
#include "xmodul.h"

namespace primbatt {

using namespace xmodul;

void SET02IMB() {
  SET02ALL();
  const int32_t k = GETK();
  const int32_t played = obibase::ROW(k - 1).MMT;
  const int32_t result = FGWIN.GETVLINT();
  if (result == types::BETWON)
    TBFG2.SIT.SETVLINT(satmath::add(TBFG2.SIT.GETVLINT(), played));
  else if (result == types::BETLOST)
    TBFG2.SIT.SETVLINT(satmath::sub(TBFG2.SIT.GETVLINT(), played));
  if (TBFG2.SIT.GETVLINT() > 0) SETBANKCYCLE();
}

void SET03IMB() {
  SET03ALL();
  const int32_t k = GETK();
  const int32_t sit = TBFG2.SIT.GETVLINT();
  const int32_t win = FGWIN.GETVLINT();
  const int32_t previous = obibase::ROW(k - 1).MMT;
  // The spin's row was written, and marked, by SET03ALL just now.
  int32_t& stake = obibase::ROWS[k].MMT;
  if (FGMMT.GETVLBOOL()) {
    // Each later rule that applies overrides the earlier ones.
    if (sit < 0 || win == types::BETLOST) stake = previous;
    if (sit == 0) stake = 1;
    if (win == types::BETWON) stake = BASE::GETPN(sit);
  } else if (sit < 0) {
    // Carry the open cycle's stake forward so that the next bet resumes at it.
    stake = previous;
  }
}

void SETZEROIMB() {
  // The pending stake is lost and stays the stake of the repeated bet.
  const int32_t k = GETK();
  TBFG2.SIT.SETVLINT(satmath::sub(TBFG2.SIT.GETVLINT(), obibase::ROW(k).MMT));
}

}  // namespace primbatt
