#include "pairsys.h"

#include "satmath.h"
#include "xmodul.h"

namespace pairsys {

// Constants, so that the per-pair updates below reach their ledger directly.
constexpr PAIR RN{[]() -> obibase::BASE& { return xmodul::TBRN; }, xmodul::XXR, xmodul::XXN,
                  xmodul::GETCHXRN};
constexpr PAIR PM{[]() -> obibase::BASE& { return xmodul::TBPM; }, xmodul::XXP, xmodul::XXM,
                  xmodul::GETCHXPM};
constexpr PAIR EO{[]() -> obibase::BASE& { return xmodul::TBEO; }, xmodul::XXE, xmodul::XXO,
                  xmodul::GETCHXEO};

namespace {

// Whether `c` is one of the pair's letters. Which of the two it is follows
// the wheel, so both are compared at once and the answer, nearly always yes,
// is the only thing a caller branches on.
inline int32_t ISLETTER(divobj::CODE c, const PAIR& p) {
  return static_cast<int32_t>(c == p.first) | static_cast<int32_t>(c == p.second);
}

// The three steps of a tracker on its ledger, inlined into each caller.
inline void STEP01(obibase::BASE& ledger) {
  ledger.MMP.SETVLASTR({}, 1);
  ledger.MMT.SETVLAINT(0, 1);
}

// Spin k's move of the counter; `outcome` is the pair's letter of spin k as
// the ledger holds it.
inline void STEP02(obibase::BASE& ledger, const PAIR& p, int32_t k, divobj::CODE outcome) {
  const divobj::CODE d = ledger.MMP.GETVLASTR(k - 1);
  const int32_t cn = ledger.SIT.CN;
  // The designation is the wheel's letter of spin k-2, and whether the wheel
  // then matched it is the wheel's too: the counter moves by arithmetic on
  // the two comparisons rather than by jumps on them.
  const int32_t designated = ISLETTER(d, p);
  const int32_t hit = outcome == d;
  const int32_t up = satmath::inc(cn), down = satmath::dec(cn);
  const int32_t moved = down + hit * (up - down);
  int32_t next = cn + designated * (moved - cn);
  // A second success in a row falls back to 0; failures bottom out at -1.
  next *= next <= 1;
  next = next < -1 ? -1 : next;
  ledger.SIT.CN = next;
}

inline void STEP03(obibase::BASE& ledger, const PAIR& p, int32_t k) {
  const divobj::CODE before = ledger.CHX.GETVLASTR(k - 1);
  if (ISLETTER(before, p)) ledger.MMP.SETVLASTR(before, k);
}

// The update of one tracker, made for each of the three at compile time, so
// that its ledger, its letters and its log reader are constants of the code.
// The spin index and the outcome it logs are handed on as they are written.
template <const PAIR& p>
void SYS(int32_t V) {
  obibase::BASE& ledger = p.ledger();
  ledger.MCN.SETVLINT(V);
  const divobj::CODE outcome = p.newest();
  ledger.CHX.SETVLASTR(outcome, V);
  if (V == 1) STEP01(ledger);
  if (V > 2) {
    STEP02(ledger, p, V, outcome);
    STEP03(ledger, p, V);
  }
}

}  // namespace

void SET01(const PAIR& p) { STEP01(p.ledger()); }
void SET02(const PAIR& p) {
  obibase::BASE& ledger = p.ledger();
  const int32_t k = ledger.MCN.GETVLINT();
  STEP02(ledger, p, k, ledger.CHX.GETVLASTR(k));
}
void SET03(const PAIR& p) { STEP03(p.ledger(), p, p.ledger().MCN.GETVLINT()); }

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
