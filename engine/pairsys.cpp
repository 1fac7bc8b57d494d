#include "pairsys.h"

#include "xmodul.h"

namespace pairsys {

const PAIR RN{[]() -> obibase::BASE& { return xmodul::TBRN; }, xmodul::XXR, xmodul::XXN,
              xmodul::GETCHXRN};
const PAIR PM{[]() -> obibase::BASE& { return xmodul::TBPM; }, xmodul::XXP, xmodul::XXM,
              xmodul::GETCHXPM};
const PAIR EO{[]() -> obibase::BASE& { return xmodul::TBEO; }, xmodul::XXE, xmodul::XXO,
              xmodul::GETCHXEO};

namespace {

// The update of one tracker, made for each of the three at compile time, so
// that its letters and its log reader are constants of the code.
template <const PAIR& p>
void SYS(int32_t V) {
  p.ledger().MCN.SETVLINT(V);
  p.ledger().CHX.SETVLASTR(p.newest(), V);
  if (V == 1) SET01(p);
  if (V > 2) {
    SET02(p);
    SET03(p);
  }
}

}  // namespace

void SET01(const PAIR& p) {
  p.ledger().MMP.SETVLASTR({}, 1);
  p.ledger().MMT.SETVLAINT(0, 1);
}

void SET02(const PAIR& p) {
  const int32_t k = p.ledger().MCN.GETVLINT();
  const divobj::CODE d = p.ledger().MMP.GETVLASTR(k - 1);
  divobj::DIVERS& state = p.ledger().SIT;
  if (d == p.first || d == p.second) {
    if (p.ledger().CHX.GETVLASTR(k) == d)
      state.SETCN();
    else
      --state.CN;
  }
  // A second success in a row falls back to 0; failures bottom out at -1.
  if (state.CN > 1) state.CN = 0;
  if (state.CN < -1) state.CN = -1;
}

void SET03(const PAIR& p) {
  const int32_t k = p.ledger().MCN.GETVLINT();
  const divobj::CODE before = p.ledger().CHX.GETVLASTR(k - 1);
  if (before == p.first || before == p.second) p.ledger().MMP.SETVLASTR(before, k);
}

}  // namespace pairsys

namespace rnsys {
void SETRNSYS(int32_t V) { pairsys::SYS<pairsys::RN>(V); }
void SET01RN() { pairsys::SET01(pairsys::RN); }
void SET02RN() { pairsys::SET02(pairsys::RN); }
void SET03RN() { pairsys::SET03(pairsys::RN); }
}  // namespace rnsys

namespace pmsys {
void SETPMSYS(int32_t V) { pairsys::SYS<pairsys::PM>(V); }
void SET01PM() { pairsys::SET01(pairsys::PM); }
void SET02PM() { pairsys::SET02(pairsys::PM); }
void SET03PM() { pairsys::SET03(pairsys::PM); }
}  // namespace pmsys

namespace eosys {
void SETEOSYS(int32_t V) { pairsys::SYS<pairsys::EO>(V); }
void SET01EO() { pairsys::SET01(pairsys::EO); }
void SET02EO() { pairsys::SET02(pairsys::EO); }
void SET03EO() { pairsys::SET03(pairsys::EO); }
}  // namespace eosys
