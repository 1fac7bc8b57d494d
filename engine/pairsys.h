#pragma once
// The three chance-pair trackers (modules rnsys, pmsys, eosys). Each plays one
// paper rule: after spin k, designate for the next spin the pair's chance of
// spin k-1, and keep a state counter in {-1, 0, +1} of how that rule fares.
// The three differ only in ledger, letters and log, so one tracker serves all
// three behind their names.
#include <cstdint>
#include <string_view>

#include "divobj.h"
#include "obibase.h"

namespace pairsys {

struct PAIR {
  obibase::BASE& ledger;
  divobj::CODE first, second;       // the pair's two letters
  const divobj::CODE& (*newest)();  // the pair's outcome of the newest logged number
};

void SETSYS(const PAIR& p, int32_t V);
void SET01(const PAIR& p);
void SET02(const PAIR& p);
void SET03(const PAIR& p);

extern const PAIR RN, PM, EO;

}  // namespace pairsys

namespace rnsys {
inline void SETRNSYS(int32_t V) { pairsys::SETSYS(pairsys::RN, V); }
inline void SET01RN() { pairsys::SET01(pairsys::RN); }
inline void SET02RN() { pairsys::SET02(pairsys::RN); }
inline void SET03RN() { pairsys::SET03(pairsys::RN); }
}  // namespace rnsys

namespace pmsys {
inline void SETPMSYS(int32_t V) { pairsys::SETSYS(pairsys::PM, V); }
inline void SET01PM() { pairsys::SET01(pairsys::PM); }
inline void SET02PM() { pairsys::SET02(pairsys::PM); }
inline void SET03PM() { pairsys::SET03(pairsys::PM); }
}  // namespace pmsys

namespace eosys {
inline void SETEOSYS(int32_t V) { pairsys::SETSYS(pairsys::EO, V); }
inline void SET01EO() { pairsys::SET01(pairsys::EO); }
inline void SET02EO() { pairsys::SET02(pairsys::EO); }
inline void SET03EO() { pairsys::SET03(pairsys::EO); }
}  // namespace eosys
