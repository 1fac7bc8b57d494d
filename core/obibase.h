#pragma once
// BASE, the chance ledger: fourteen value series under fixed names. The same
// record serves as the combined ledger of the proposed bet and as the ledger
// of each chance-pair tracker; each role uses its own subset of the series.
//
// The slots a spin writes (the number, the designated or proposed chance,
// the stake, the pair's letter) are kept by spin rather than by series: row
// k of the engine's spin table holds slot k of CHX and MMP of all four
// ledgers and of PRM and MMT of the combined ledger side by side, sixteen
// bytes, so that a spin reads and writes one row, and a cleared engine
// clears the rows its sessions reached and nothing else. The series keep
// their names and operations (GETVLAINT, SETVLASTR, ...); only where their
// slots live has changed. The trackers' PRM and MMT, which the engine
// leaves alone but for one slot, keep their slots as every other series
// does, and so do all the series' scalars, counters and true/false slots.
#include <cstdint>
#include <initializer_list>

#include "divobj.h"
#include "enginestate.h"

namespace obibase {

using divobj::CODE;
using divobj::DIVERS;

// The ledgers, by their column in a spin row: the three trackers in the
// order of their letters' codes, then the combined ledger.
enum LEDGER : uint8_t { RN = 0, PM = 1, EO = 2, FG2 = 3 };
inline constexpr int LEDGERS = 4;

// Row k: slot k of the spin series.
struct SPINROW {
  CODE CHX[LEDGERS];
  CODE MMP[LEDGERS];
  int32_t PRM;  // of the combined ledger
  int32_t MMT;  // of the combined ledger
};
static_assert(sizeof(SPINROW) == 16);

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
  // The sheet closes at SLOTS, so no spin ever asks for a row beyond it;
  // said here too for builds without asserts, so that the compiler knows
  // every write stays in the table.
  if (k < 1 || k > divobj::SLOTS) __builtin_unreachable();
  if (k > ROWSHIGH) ROWSHIGH = k;
  return ROWS[k];
}

// A text spin series of a ledger (CHX, MMP): a value series whose text
// slots are the ledger's column of the spin table.
template <CODE (SPINROW::*COLUMN)[LEDGERS]>
struct CODESERIES : DIVERS {
  const LEDGER L;
  constexpr explicit CODESERIES(LEDGER l) : L(l) {}

  CODE GETVLASTR(int32_t ix) const {
    assert(readable(ix));
    return (ROWS[ix].*COLUMN)[L];
  }
  void SETVLASTR(CODE vl, int32_t ix) {
    assert(writable(ix));
    if (ix > ROWSHIGH) ROWSHIGH = ix;
    (ROWS[ix].*COLUMN)[L] = vl;
  }
  // This series' column of every row written, cleared; its own fields too.
  void SETALLCL() {
    DIVERS::SETALLCL();
    for (int32_t i = 1; i <= ROWSHIGH; ++i) (ROWS[i].*COLUMN)[L] = CODE{};
  }
};

// A whole-number spin series (PRM, MMT): the combined ledger's slots are its
// column of the spin table; a tracker's are its own, as any series' are.
template <int32_t SPINROW::*COLUMN>
struct INTSERIES : DIVERS {
  const LEDGER L;
  constexpr explicit INTSERIES(LEDGER l) : L(l) {}

  int32_t GETVLAINT(int32_t ix) const {
    assert(readable(ix));
    return L == FG2 ? ROWS[ix].*COLUMN : DIVERS::GETVLAINT(ix);
  }
  void SETVLAINT(int32_t vl, int32_t ix) {
    assert(writable(ix));
    if (L != FG2) return DIVERS::SETVLAINT(vl, ix);
    if (ix > ROWSHIGH) ROWSHIGH = ix;
    ROWS[ix].*COLUMN = vl;
  }
  void SETALLCL() {
    DIVERS::SETALLCL();
    if (L == FG2)
      for (int32_t i = 1; i <= ROWSHIGH; ++i) ROWS[i].*COLUMN = 0;
  }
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
