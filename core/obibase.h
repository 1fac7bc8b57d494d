#pragma once
// BASE, the chance ledger: fourteen value series under fixed names. The same
// record serves as the combined ledger of the proposed bet and as the ledger
// of each chance-pair tracker; each role uses its own subset of the series.
//
// The slots a spin writes (the number, the designated or proposed chance,
// the stake, the pair's letter) are kept by spin rather than by series: row
// k of the engine's spin table holds slot k of PRM, MMT, CHX and MMP of all
// four ledgers side by side, so that a spin reads and writes one row, and a
// cleared engine clears the rows its sessions reached and nothing else. The
// series keep their names and operations (GETVLAINT, SETVLASTR, ...); only
// where their slots live has changed. Their scalars, counters and true/false
// slots are a value series' own, as for every other series.
#include <cstdint>
#include <initializer_list>

#include "divobj.h"
#include "enginestate.h"

namespace obibase {

using divobj::CODE;
using divobj::DIVERS;

// The ledgers, by their column in a spin row.
enum LEDGER : uint8_t { FG2 = 0, RN = 1, PM = 2, EO = 3 };
inline constexpr int LEDGERS = 4;

// Row k: slot k of the spin series of every ledger.
struct SPINROW {
  int32_t PRM[LEDGERS];
  int32_t MMT[LEDGERS];
  CODE CHX[LEDGERS];
  CODE MMP[LEDGERS];
};

// The spin table, rows 0..SLOTS (row 0 is never written and reads cleared),
// and the highest row written since it was last cleared: rows above it are
// all clear.
extern ENGINESTATE SPINROW ROWS[divobj::SLOTS + 1];
extern ENGINESTATE int32_t ROWSHIGH;

// Every row written back to cleared.
void SETROWSCL();

// Row k, for the engine's own steps, which read and write the slots of a
// spin by ledger column (FG2, RN, PM, EO) rather than through a ledger's
// series: ROW to read it, ROWAT to write it (which raises the mark).
inline const SPINROW& ROW(int32_t k) {
  assert(k >= 0 && k <= divobj::SLOTS);
  return ROWS[k];
}
inline SPINROW& ROWAT(int32_t k) {
  assert(k >= 1 && k <= divobj::SLOTS);
  if (k > ROWSHIGH) ROWSHIGH = k;
  return ROWS[k];
}

// A spin series of a ledger: a value series whose whole-number or text slots
// are one column of the spin table. Written at slot k while k advances, it
// raises the table's mark once a spin; nothing else of a write is checked.
template <class T, T (SPINROW::*COLUMN)[LEDGERS]>
struct ROWSERIES : DIVERS {
  const LEDGER L;
  constexpr explicit ROWSERIES(LEDGER l) : L(l) {}

  T GET(int32_t ix) const {
    assert(readable(ix));
    return (ROWS[ix].*COLUMN)[L];
  }
  void SET(T vl, int32_t ix) {
    assert(writable(ix));
    if (ix > ROWSHIGH) ROWSHIGH = ix;
    (ROWS[ix].*COLUMN)[L] = vl;
  }
  // This series' column of every row written, cleared; its own fields too.
  void SETALLCL() {
    DIVERS::SETALLCL();
    for (int32_t i = 1; i <= ROWSHIGH; ++i) (ROWS[i].*COLUMN)[L] = T{};
  }
};

// The whole-number spin series (PRM, MMT) and the text ones (CHX, MMP).
template <int32_t (SPINROW::*COLUMN)[LEDGERS]>
struct INTSERIES : ROWSERIES<int32_t, COLUMN> {
  using ROWSERIES<int32_t, COLUMN>::ROWSERIES;
  int32_t GETVLAINT(int32_t ix) const { return this->GET(ix); }
  void SETVLAINT(int32_t vl, int32_t ix) { this->SET(vl, ix); }
};
template <CODE (SPINROW::*COLUMN)[LEDGERS]>
struct CODESERIES : ROWSERIES<CODE, COLUMN> {
  using ROWSERIES<CODE, COLUMN>::ROWSERIES;
  CODE GETVLASTR(int32_t ix) const { return this->GET(ix); }
  void SETVLASTR(CODE vl, int32_t ix) { this->SET(vl, ix); }
};

struct BASE {
  constexpr explicit BASE(LEDGER l) : PRM(l), CHX(l), MMP(l), MMT(l) {}
  BASE(const BASE&) = delete;
  BASE& operator=(const BASE&) = delete;

  DIVERS MCN;
  INTSERIES<&SPINROW::PRM> PRM;
  CODESERIES<&SPINROW::CHX> CHX;
  CODESERIES<&SPINROW::MMP> MMP;
  INTSERIES<&SPINROW::MMT> MMT;
  DIVERS MMS, SIT, SITG, CNA, CNB, CNC, CND, FG, MSG;

  // The ledger's series back to cleared: its spin series' columns of the
  // rows written included.
  void SETALLCL() {
    for (DIVERS* d : {&MCN, &MMS, &SIT, &SITG, &CNA, &CNB, &CNC, &CND, &FG, &MSG}) d->SETALLCL();
    PRM.SETALLCL();
    CHX.SETALLCL();
    MMP.SETALLCL();
    MMT.SETALLCL();
  }

  // Stake of the unbeatable plan for a cycle whose running balance is V:
  // 1 at or above zero, otherwise a fifth of the deficit, rounded to the
  // nearest whole piece, plus one.
  static int32_t GETPN(int32_t V);
};

}  // namespace obibase
