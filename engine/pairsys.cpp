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

// The counter's move on spin k: `designated`, whether the pair designated a
// chance after spin k-1, and `hit`, whether spin k then matched it. Only a
// designation moves it, up on a hit and down otherwise, by arithmetic on the
// two comparisons rather than by jumps on them (both follow the wheel); a
// second success in a row falls back to 0, and failures bottom out at -1.
constexpr int32_t MOVE(int32_t cn, int32_t designated, int32_t hit) {
  const int32_t up = satmath::inc(cn), down = satmath::dec(cn);
  const int32_t moved = down + hit * (up - down);
  int32_t next = cn + designated * (moved - cn);
  next *= next <= 1;
  return next < -1 ? -1 : next;
}

// MOVE for a counter in its own range, -1..+1, as the trackers keep it,
// read straight from the two codes it depends on:
// NEXT[column][counter + 1][designation][outcome], the pair's column in the
// spin rows and the codes as they stand there. Whether the designation is
// one of the pair's letters and whether the outcome matches it are then
// part of the lookup, not worked out on every spin. A code is below 16
// (CODE::COUNT is 13), so its low four bits are the code itself.
inline constexpr int32_t CODES = 16;
static_assert(divobj::CODE::COUNT <= CODES);
// The first letter of the pair in spin-row column `column`: the pairs'
// letters are neighbouring codes, two by two, in the order of the columns.
constexpr int32_t FIRSTOF(int32_t column) { return divobj::CODE::R + 2 * column; }
constexpr auto NEXTTABLE = [] {
  struct {
    int8_t OF[3][3][CODES][CODES];
  } t{};
  for (int32_t column = 0; column < 3; ++column)
    for (int32_t cn = -1; cn <= 1; ++cn)
      for (int32_t d = 0; d < CODES; ++d)
        for (int32_t o = 0; o < CODES; ++o)
          t.OF[column][cn + 1][d][o] = static_cast<int8_t>(
              MOVE(cn, static_cast<uint8_t>(d - FIRSTOF(column)) <= 1, o == d));
  return t;
}();
constexpr const auto& NEXT = NEXTTABLE.OF;
static_assert(RN.first.value() == FIRSTOF(RN.column) && PM.first.value() == FIRSTOF(PM.column) &&
              EO.first.value() == FIRSTOF(EO.column));

// The three steps of a tracker on its ledger, inlined into each caller.
inline void STEP01(const PAIR& p) {
  obibase::ROWAT(1).MMP[p.column] = {};
  p.ledger().MMT.SETVLAINT(0, 1);
}

// Spin k's move of the counter: `d` is the pair's designation after spin
// k-1, `outcome` the pair's letter of spin k, as the ledger holds them.
inline void STEP02(obibase::BASE& ledger, const PAIR& p, divobj::CODE d, divobj::CODE outcome) {
  const int32_t cn = ledger.SIT.CN;
  // The counter leaves -1..+1 only when set from outside the trackers.
  if (static_cast<uint32_t>(cn + 1) <= 2)
    ledger.SIT.CN = NEXT[p.column][cn + 1][d.value() & (CODES - 1)][outcome.value() & (CODES - 1)];
  else
    ledger.SIT.CN = MOVE(cn, ISLETTER(d, p), outcome == d);
}

// Spin k's designation, from the row of spin k-1 into the row of spin k.
inline void STEP03(const PAIR& p, const obibase::SPINROW& before, obibase::SPINROW& row) {
  const divobj::CODE letter = before.CHX[p.column];
  if (ISLETTER(letter, p)) row.MMP[p.column] = letter;
}

// The update of trackers ps on spin V, made at compile time for each tracker
// alone and for the three together, so that ledgers, letters and log readers
// are constants of the code and the three, which share the spin's rows,
// reach them once. Each tracker's steps are its own, in its own order.
template <const PAIR&... ps>
void SYS(int32_t V) {
  (ps.ledger().MCN.SETVLINT(V), ...);
  obibase::SPINROW& row = obibase::ROWAT(V);
  ((row.CHX[ps.column] = ps.newest()), ...);
  if (V == 1) (STEP01(ps), ...);
  if (V > 2) {
    const obibase::SPINROW& before = obibase::ROW(V - 1);
    (STEP02(ps.ledger(), ps, before.MMP[ps.column], row.CHX[ps.column]), ...);
    (STEP03(ps, before, row), ...);
  }
}

}  // namespace

void SET01(const PAIR& p) { STEP01(p); }
void SET02(const PAIR& p) {
  obibase::BASE& ledger = p.ledger();
  const int32_t k = ledger.MCN.GETVLINT();
  STEP02(ledger, p, obibase::ROW(k - 1).MMP[p.column], obibase::ROW(k).CHX[p.column]);
}
void SET03(const PAIR& p) {
  const int32_t k = p.ledger().MCN.GETVLINT();
  STEP03(p, obibase::ROW(k - 1), obibase::ROWAT(k));
}

void SETALLSYS(int32_t V) { SYS<RN, PM, EO>(V); }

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
