/*
 * Takes one wheel number through the engine and gathers the outcome in EVENT. A positive number
 * writes a spin row, then updates the trackers and the plan. Zero writes no number and can only
 * settle a pending bet.
 */
#include "mysysxx.h"

#include "drivers.h"
#include "pairsys.h"
#include "rout.h"
#include "xmodul.h"

namespace mysysxx {

using namespace xmodul;

// The result refers to EVENT itself, so the next call overwrites it.
const types::SPINEVENT& SETSPIN(int32_t NUM) {
  EVENT = {};
  EVENT.NUM = NUM;
  rout::SETALL(NUM);
  if (NUM > 0)
    SETSYSXX(NUM);
  else
    ZEROS();
  const int32_t k = GETK();
  EVENT.K = k;
  // At k 0 PROPOSED stays empty from the reset above.
  if (k > 0) {
    // No chance, no bet: an empty proposal has stake 0 (chosen by a select,
    // as whether a bet is proposed follows the wheel).
    const obibase::SPINROW& row = obibase::ROW(k);
    const CODE chance = row.MMP[obibase::FG2];
    const int32_t stake = row.MMT[obibase::FG2];
    EVENT.PROPOSED = {chance, chance.empty() ? 0 : stake};
  }
  return EVENT;
}

void SETNEWSHEET() {
  SETPROGINIT();
  SET04CL();
  TBFG2.MCN.SETCNCL();
}

void SETSYSXX(int32_t V) {
  TBFG2.MCN.SETCN();
  const int32_t k = GETK();
  obibase::ROWAT(k).PRM[obibase::FG2] = V;
  rnsys::SETRNSYS(k);
  pmsys::SETPMSYS(k);
  eosys::SETEOSYS(k);
  if (k == 1) SET01();
  // At k 2 only the trackers move; plan steps start at k 3.
  if (k > 2) progressions::SETSTEPS(PROGR.GETVLINT());
}

void SET01() { SETPROGINIT(); }

void ZEROS() {
  const int32_t k = GETK();
  if (k == 0) return;
  const CODE pending = obibase::ROW(k).MMP[obibase::FG2];
  const progressions::DRIVER* plan = progressions::GETDRIVER(PROGR.GETVLINT());
  if (pending.empty() || !plan) return;
  // Recorded before SETZERO, which restakes the bet still pending.
  EVENT.SETTLED = types::LOSTTOZERO;
  EVENT.SETTLEDBET = {pending, obibase::ROW(k).MMT[obibase::FG2]};
  plan->SETZERO();
}

}  // namespace mysysxx
