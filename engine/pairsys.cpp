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

// The three steps of a tracker on its ledger, inlined into each caller.
inline void STEP01(obibase::BASE& ledger) {
  ledger.MMP.SETVLASTR({}, 1);
  ledger.MMT.SETVLAINT(0, 1);
}

inline void STEP02(obibase::BASE& ledger, const PAIR& p) {
  const int32_t k = ledger.MCN.GETVLINT();
  const divobj::CODE d = ledger.MMP.GETVLASTR(k - 1);
  int32_t cn = ledger.SIT.CN;
  // The designation is the wheel's letter of spin k-2: both letters are
  // compared at once rather than one after the other.
  const bool first = d == p.first, second = d == p.second;
  if (first | second) {
    // Success or failure is the wheel's: chosen by a select, not a jump.
    const bool hit = ledger.CHX.GETVLASTR(k) == d;
    cn = hit ? satmath::inc(cn) : cn - 1;
  }
  // A second success in a row falls back to 0; failures bottom out at -1.
  if (cn > 1) cn = 0;
  if (cn < -1) cn = -1;
  ledger.SIT.CN = cn;
}

inline void STEP03(obibase::BASE& ledger, const PAIR& p) {
  const int32_t k = ledger.MCN.GETVLINT();
  const divobj::CODE before = ledger.CHX.GETVLASTR(k - 1);
  const bool first = before == p.first, second = before == p.second;
  if (first | second) ledger.MMP.SETVLASTR(before, k);
}

// The update of one tracker, made for each of the three at compile time, so
// that its ledger, its letters and its log reader are constants of the code.
template <const PAIR& p>
void SYS(int32_t V) {
  obibase::BASE& ledger = p.ledger();
  ledger.MCN.SETVLINT(V);
  ledger.CHX.SETVLASTR(p.newest(), V);
  if (V == 1) STEP01(ledger);
  if (V > 2) {
    STEP02(ledger, p);
    STEP03(ledger, p);
  }
}

}  // namespace

void SET01(const PAIR& p) { STEP01(p.ledger()); }
void SET02(const PAIR& p) { STEP02(p.ledger(), p); }
void SET03(const PAIR& p) { STEP03(p.ledger(), p); }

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
