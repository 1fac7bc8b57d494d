/*
 * Walks the recovery table one row per lost bet, returning to row 1 after a win or when no next
 * row exists.
 */
#include "drivers.h"
#include "satmath.h"
#include "xmodul.h"

namespace prmart {

using namespace xmodul;

void SETLOSTMART() {
  // Must precede SETBTNCALC, which publishes the next row: after losing 1, 2 and 4, C is 7, SIT
  // -7.
  TBFG2.SIT.SETVLINT(satmath::neg(FG2UNI.ROWN().C));
  if (!FG2UNI.SETBTNCALC()) {
    SETBANKCYCLE();
    FG2UNI.SETBTNRESET();
  }
}

void SET02MART() {
  SET02ALL();
  const int32_t result = FGWIN.GETVLINT();
  if (result == types::BETWON) {
    // The cycle closes on its row's gain.
    TBFG2.SIT.SETVLINT(FG2UNI.ROWN().F);
    SETBANKCYCLE();
    FG2UNI.SETBTNRESET();
  } else if (result == types::BETLOST) {
    SETLOSTMART();
  }
}

void SET03MART() { progressions::SET03STAKE(FG2UNI.GETPNA()); }

void SETZEROMART() {
  SETLOSTMART();
  obibase::ROWAT(GETK()).MMT = FG2UNI.GETPNA();
}

}  // namespace prmart
