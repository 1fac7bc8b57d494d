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
  obibase::BASE& (*ledger)();       // the pair's ledger (one per engine thread)
  obibase::LEDGER column;           // the ledger's column in the spin table
  divobj::CODE first, second;       // the pair's two letters
  divobj::CODE (*newest)();         // the pair's outcome of the newest logged number
};

void SET01(const PAIR& p);
void SET02(const PAIR& p);
void SET03(const PAIR& p);

extern const PAIR RN, PM, EO;

}  // namespace pairsys

namespace rnsys {
void SETRNSYS(int32_t V);
void SET01RN();
void SET02RN();
void SET03RN();
}  // namespace rnsys

namespace pmsys {
void SETPMSYS(int32_t V);
void SET01PM();
void SET02PM();
void SET03PM();
}  // namespace pmsys

namespace eosys {
void SETEOSYS(int32_t V);
void SET01EO();
void SET02EO();
void SET03EO();
}  // namespace eosys
