#include "mysysxx.h"

#include "drivers.h"
#include "pairsys.h"
#include "satmath.h"
#include "xmodul.h"

namespace mysysxx {

using namespace xmodul;

namespace {

struct PLAN {
  void (*settle)();
  void (*stake)();
};

// Indexed by PROGR.
constexpr PLAN PLANS[5] = {
    {nullptr, nullptr},
    {prhol::SET02HOL, prhol::SET03HOL},
    {prmart::SET02MART, prmart::SET03MART},
    {primbatt::SET02IMB, primbatt::SET03IMB},
    {pramer::SET02AMER, pramer::SET03AMER},
};

}  // namespace

void SETSYSXX(int32_t V) {
  TBFG2.MCN.SETCN();
  const int32_t k = GETK();
  TBFG2.PRM.SETVLAINT(V, k);
  rnsys::SETRNSYS(k);
  pmsys::SETPMSYS(k);
  eosys::SETEOSYS(k);
  if (k == 1) SET01();
  const int32_t plan = PROGR.GETVLINT();
  if (k > 2 && plan >= 1 && plan <= 4) {
    PLANS[plan].settle();
    PLANS[plan].stake();
  }
}

void SET01() { SETPROGINIT(); }

void ZEROS() {
  const int32_t k = GETK();
  if (k == 0 || TBFG2.MMP.GETVLASTR(k).empty()) return;
  DIVERS& SIT = TBFG2.SIT;
  switch (PROGR.GETVLINT()) {
    case 1:
      FG2HOL.SETBTNMINUS();
      SIT.SETVLINT(FG2HOL.GETGP());
      TBFG2.MMT.SETVLAINT(FG2HOL.GETM(), k);
      break;
    case 2:
      prmart::SETLOSTMART();
      TBFG2.MMT.SETVLAINT(FG2UNI.GETPNA(), k);
      break;
    case 3:
      // The pending stake is lost and stays the stake of the repeated bet.
      SIT.SETVLINT(satmath::sub(SIT.GETVLINT(), TBFG2.MMT.GETVLAINT(k)));
      break;
    case 4: {
      const bool room = FG2AME.SETBNTMENO();
      SIT.SETVLINT(FG2AME.GETGP());
      if (!room) pramer::SETCLOSEAMER();
    }
      TBFG2.MMT.SETVLAINT(FG2AME.GETPP(), k);
      break;
    default:
      break;
  }
}

}  // namespace mysysxx
