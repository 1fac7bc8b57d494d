#pragma once
// BASE, the chance ledger: fourteen value series under fixed names. The same
// record serves as the combined ledger of the proposed bet and as the ledger
// of each chance-pair tracker; each role uses its own subset of the series.
#include <cstdint>
#include <initializer_list>

#include "divobj.h"

namespace obibase {

using divobj::DIVERS;

struct BASE {
  DIVERS MCN, PRM, CHX, MMP, MMT, MMS, SIT, SITG, CNA, CNB, CNC, CND, FG, MSG;

  void SETALLCL() {
    for (DIVERS* d :
         {&MCN, &PRM, &CHX, &MMP, &MMT, &MMS, &SIT, &SITG, &CNA, &CNB, &CNC, &CND, &FG, &MSG})
      d->SETALLCL();
  }

  // Stake of the unbeatable plan for a cycle whose running balance is V:
  // 1 at or above zero, otherwise a fifth of the deficit, rounded to the
  // nearest whole piece, plus one.
  static int32_t GETPN(int32_t V);
};

}  // namespace obibase
