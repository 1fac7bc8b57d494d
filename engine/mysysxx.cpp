#include "mysysxx.h"

#include "drivers.h"
#include "pairsys.h"
#include "rout.h"
#include "xmodul.h"

namespace mysysxx {

using namespace xmodul;

types::SPINEVENT SETSPIN(int32_t NUM) {
  EVENT = {};
  EVENT.NUM = NUM;
  rout::SETALL(NUM);
  if (NUM > 0)
    SETSYSXX(NUM);
  else
    ZEROS();
  const int32_t k = GETK();
  EVENT.K = k;
  if (k > 0) {
    // No chance, no bet: an empty proposal has stake 0 (chosen by a select,
    // as whether a bet is proposed follows the wheel).
    const CODE& chance = TBFG2.MMP.GETVLASTR(k);
    const int32_t stake = TBFG2.MMT.GETVLAINT(k);
    EVENT.PROPOSED = {chance, chance.empty() ? 0 : stake};
  }
  types::SPINEVENT out;
  EVENT.COPYTO(out);
  return out;
}

void SETNEWSHEET() {
  SETPROGINIT();
  SET04CL();
  TBFG2.MCN.SETCNCL();
}

void SETSYSXX(int32_t V) {
  TBFG2.MCN.SETCN();
  const int32_t k = GETK();
  TBFG2.PRM.SETVLAINT(V, k);
  rnsys::SETRNSYS(k);
  pmsys::SETPMSYS(k);
  eosys::SETEOSYS(k);
  if (k == 1) SET01();
  const progressions::DRIVER* plan = progressions::GETDRIVER(PROGR.GETVLINT());
  if (k > 2 && plan) {
    plan->SET02();
    plan->SET03();
  }
}

void SET01() { SETPROGINIT(); }

void ZEROS() {
  const int32_t k = GETK();
  if (k == 0) return;
  const CODE pending = TBFG2.MMP.GETVLASTR(k);
  const progressions::DRIVER* plan = progressions::GETDRIVER(PROGR.GETVLINT());
  if (pending.empty() || !plan) return;
  EVENT.SETTLED = types::LOSTTOZERO;
  EVENT.SETTLEDBET = {pending, TBFG2.MMT.GETVLAINT(k)};
  plan->SETZERO();
}

}  // namespace mysysxx
