#include "drivers.h"
#include "types.h"
#include "xmodul.h"

namespace progressions {

using namespace xmodul;

const DRIVER* GETDRIVER(int32_t PROGR) { return types::ISPLAN(PROGR) ? &DRIVERS[PROGR] : nullptr; }

void SET03STAKE(int32_t STAKE) {
  SET03ALL();
  // The spin's row was written, and marked, by SET03ALL just now.
  obibase::SPINROW& row = obibase::ROWS[GETK()];
  // Whether a bet was chosen follows the wheel: the slot is written either
  // way, with the stake or with what it holds.
  const bool staked = FGMMT.GETVLBOOL() && !row.MMP[obibase::FG2].empty();
  row.MMT = staked ? STAKE : row.MMT;
}

}  // namespace progressions
