#include "drivers.h"
#include "types.h"
#include "xmodul.h"

namespace progressions {

using namespace xmodul;

namespace {

// Indexed by PROGR.
constexpr DRIVER DRIVERS[types::PLANCOUNT + 1] = {
    {nullptr, nullptr, nullptr},
    {prhol::SET02HOL, prhol::SET03HOL, prhol::SETZEROHOL},
    {prmart::SET02MART, prmart::SET03MART, prmart::SETZEROMART},
    {primbatt::SET02IMB, primbatt::SET03IMB, primbatt::SETZEROIMB},
    {pramer::SET02AMER, pramer::SET03AMER, pramer::SETZEROAMER},
};

}  // namespace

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
