#include "drivers.h"
#include "xmodul.h"

namespace pramer {

using namespace xmodul;

void SETCLOSEAMER() {
  SETBANKCYCLE();
  FG2AME.SETBNT1(NSTEP.GETVLINT(), VSTEP.GETVLINT());
}

void SET02AMER() {
  SET02ALL();
  bool full = false;
  const int32_t result = FGWIN.GETVLINT();
  if (result == types::BETWON)
    FG2AME.SETBNTPIU();
  else if (result == types::BETLOST)
    full = !FG2AME.SETBNTMENO();
  TBFG2.SIT.SETVLINT(FG2AME.GETGP());
  // The target reached closes the cycle. So does a list with nothing left to
  // play (the target was raised above the list's sum during the cycle) and a
  // list with no room left for another loss.
  if (TBFG2.SIT.GETVLINT() >= NVSTEP.GETVLINT() || FG2AME.EMPTY() || full) SETCLOSEAMER();
}

void SET03AMER() { progressions::SET03STAKE(FG2AME.GETPP()); }

void SETZEROAMER() {
  const bool room = FG2AME.SETBNTMENO();
  TBFG2.SIT.SETVLINT(FG2AME.GETGP());
  if (!room) SETCLOSEAMER();
  obibase::ROWAT(GETK()).MMT = FG2AME.GETPP();
}

}  // namespace pramer
