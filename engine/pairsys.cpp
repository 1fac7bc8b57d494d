#include "pairsys.h"

#include "xmodul.h"

namespace pairsys {

// Constant, so that in the routines made for each pair below the pair's
// ledger, letters and log reader are known when compiling: each tracker's
// update is then straight code on its own ledger.
constexpr PAIR RN{[]() -> obibase::BASE& { return xmodul::TBRN; }, xmodul::XXR, xmodul::XXN,
                  xmodul::GETCHXRN};
constexpr PAIR PM{[]() -> obibase::BASE& { return xmodul::TBPM; }, xmodul::XXP, xmodul::XXM,
                  xmodul::GETCHXPM};
constexpr PAIR EO{[]() -> obibase::BASE& { return xmodul::TBEO; }, xmodul::XXE, xmodul::XXO,
                  xmodul::GETCHXEO};

namespace {

template <const PAIR& p>
void SET01OF() {
  p.ledger().MMP.SETVLASTR({}, 1);
  p.ledger().MMT.SETVLAINT(0, 1);
}

template <const PAIR& p>
void SET02OF() {
  obibase::BASE& ledger = p.ledger();
  const int32_t k = ledger.MCN.GETVLINT();
  const divobj::CODE d = ledger.MMP.GETVLASTR(k - 1);
  divobj::DIVERS& state = ledger.SIT;
  if (d == p.first || d == p.second) {
    if (ledger.CHX.GETVLASTR(k) == d)
      state.SETCN();
    else
      --state.CN;
  }
  // A second success in a row falls back to 0; failures bottom out at -1.
  if (state.CN > 1) state.CN = 0;
  if (state.CN < -1) state.CN = -1;
}

template <const PAIR& p>
void SET03OF() {
  obibase::BASE& ledger = p.ledger();
  const int32_t k = ledger.MCN.GETVLINT();
  const divobj::CODE before = ledger.CHX.GETVLASTR(k - 1);
  if (before == p.first || before == p.second) ledger.MMP.SETVLASTR(before, k);
}

// The update of one tracker, made for each of the three at compile time.
template <const PAIR& p>
void SYS(int32_t V) {
  p.ledger().MCN.SETVLINT(V);
  p.ledger().CHX.SETVLASTR(p.newest(), V);
  if (V == 1) SET01OF<p>();
  if (V > 2) {
    SET02OF<p>();
    SET03OF<p>();
  }
}

// Runs the routine made for the pair `p`.
template <void (*RN_)(), void (*PM_)(), void (*EO_)()>
void FORPAIR(const PAIR& p) {
  if (&p == &RN) RN_();
  if (&p == &PM) PM_();
  if (&p == &EO) EO_();
}

}  // namespace

void SET01(const PAIR& p) { FORPAIR<SET01OF<RN>, SET01OF<PM>, SET01OF<EO>>(p); }
void SET02(const PAIR& p) { FORPAIR<SET02OF<RN>, SET02OF<PM>, SET02OF<EO>>(p); }
void SET03(const PAIR& p) { FORPAIR<SET03OF<RN>, SET03OF<PM>, SET03OF<EO>>(p); }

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
