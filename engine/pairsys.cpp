#include "pairsys.h"

#include "satmath.h"
#include "xmodul.h"

namespace pairsys {

// Constants, so that the per-pair updates below reach their ledger directly.
constexpr PAIR RN{[]() -> obibase::BASE& { return xmodul::TBRN; }, obibase::RN, xmodul::XXR, xmodul::XXN,
                  xmodul::GETCHXRN};
constexpr PAIR PM{[]() -> obibase::BASE& { return xmodul::TBPM; }, obibase::PM, xmodul::XXP, xmodul::XXM,
                  xmodul::GETCHXPM};
constexpr PAIR EO{[]() -> obibase::BASE& { return xmodul::TBEO; }, obibase::EO, xmodul::XXE, xmodul::XXO,
                  xmodul::GETCHXEO};

namespace {

// Whether `c` is one of the pair's letters. Which of the two it is follows
// the wheel, so both are tested at once and the answer, nearly always yes,
// is the only thing a caller branches on: a pair's letters are neighbouring
// codes, one range.
inline int32_t ISLETTER(divobj::CODE c, const PAIR& p) {
  static_assert(divobj::CODE::N == divobj::CODE::R + 1 && divobj::CODE::M == divobj::CODE::P + 1 &&
                divobj::CODE::O == divobj::CODE::E + 1);
  return static_cast<uint8_t>(c.value() - p.first.value()) <= 1;
}

// The counter's move for a counter in its own range, -1..+1, by the spin's
// two comparisons: NEXT[counter + 1][designated][hit].
constexpr int8_t NEXT[3][2][2] = {{{-1, -1}, {-1, 0}}, {{0, 0}, {-1, 1}}, {{1, 1}, {0, 0}}};

// The three steps of a tracker on its ledger, inlined into each caller.
inline void STEP01(const PAIR& p) {
  obibase::SPINROW& row = obibase::ROWAT(1);
  row.MMP[p.column] = {};
  row.MMT[p.column] = 0;
}

// Spin k's move of the counter; `outcome` is the pair's letter of spin k as
// the ledger holds it.
inline void STEP02(obibase::BASE& ledger, const PAIR& p, int32_t k, divobj::CODE outcome) {
  const divobj::CODE d = obibase::ROW(k - 1).MMP[p.column];
  const int32_t cn = ledger.SIT.CN;
  // The designation is the wheel's letter of spin k-2, and whether the wheel
  // then matched it is the wheel's too: the counter moves by arithmetic on
  // the two comparisons rather than by jumps on them.
  const int32_t designated = ISLETTER(d, p);
  const int32_t hit = outcome == d;
  // The counter leaves -1..+1 only when set from outside the trackers.
  if (static_cast<uint32_t>(cn + 1) <= 2) {
    ledger.SIT.CN = NEXT[cn + 1][designated][hit];
    return;
  }
  const int32_t up = satmath::inc(cn), down = satmath::dec(cn);
  const int32_t moved = down + hit * (up - down);
  int32_t next = cn + designated * (moved - cn);
  // A second success in a row falls back to 0; failures bottom out at -1.
  next *= next <= 1;
  next = next < -1 ? -1 : next;
  ledger.SIT.CN = next;
}

inline void STEP03(const PAIR& p, int32_t k) {
  const divobj::CODE before = obibase::ROW(k - 1).CHX[p.column];
  if (ISLETTER(before, p)) obibase::ROWAT(k).MMP[p.column] = before;
}

// The update of one tracker, made for each of the three at compile time, so
// that its ledger, its letters and its log reader are constants of the code.
// The spin index and the outcome it logs are handed on as they are written.
template <const PAIR& p>
void SYS(int32_t V) {
  obibase::BASE& ledger = p.ledger();
  ledger.MCN.SETVLINT(V);
  const divobj::CODE outcome = p.newest();
  obibase::ROWAT(V).CHX[p.column] = outcome;
  if (V == 1) STEP01(p);
  if (V > 2) {
    STEP02(ledger, p, V, outcome);
    STEP03(p, V);
  }
}

}  // namespace

void SET01(const PAIR& p) { STEP01(p); }
void SET02(const PAIR& p) {
  obibase::BASE& ledger = p.ledger();
  const int32_t k = ledger.MCN.GETVLINT();
  STEP02(ledger, p, k, obibase::ROW(k).CHX[p.column]);
}
void SET03(const PAIR& p) { STEP03(p, p.ledger().MCN.GETVLINT()); }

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
