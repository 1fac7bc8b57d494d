#pragma once
// MTAMER, the American cancellation list. The stake is the sum of the first
// and last live numbers (the one number when only one is live); a win crosses
// both out, a loss appends the lost stake. Closing a cycle is left to the
// driver.
#include <cstdint>
#include <initializer_list>

#include "divobj.h"

namespace obiamerica {

using divobj::DIVERS;

inline constexpr int32_t LISTSLOTS = divobj::SLOTS;

struct MTAMER {
  DIVERS TBL;    // VLAINT[1..9999]: live number (> 0), -1 crossed out, 0 unused
  DIVERS MCN;    // not used
  DIVERS NELEM;  // VLINT: numbers in a fresh list
  DIVERS VELEM;  // VLINT: value of each number of a fresh list
  DIVERS AA;     // VLINT: position of the first live number
  DIVERS BB;     // VLINT: first position after AA without a live number
  DIVERS PP;     // VLINT: stake for the next bet
  DIVERS GP;     // VLINT: the cycle's running balance
  DIVERS WIN;    // not used
  // Highest position any list has written since the record was created or
  // last emptied: a fresh list clears up to here and no further.
  int32_t HIGH = 0;

  void SETNELEM(int32_t V) { NELEM.SETVLINT(V); }
  int32_t GETNELEM() const { return NELEM.GETVLINT(); }
  void SETVELEM(int32_t V) { VELEM.SETVLINT(V); }
  int32_t GETVELEM() const { return VELEM.GETVLINT(); }
  void SETAA(int32_t V) { AA.SETVLINT(V); }
  int32_t GETAA() const { return AA.GETVLINT(); }
  void SETBB(int32_t V) { BB.SETVLINT(V); }
  int32_t GETBB() const { return BB.GETVLINT(); }
  void SETPP(int32_t V) { PP.SETVLINT(V); }
  int32_t GETPP() const { return PP.GETVLINT(); }
  void SETGP(int32_t V) { GP.SETVLINT(V); }
  int32_t GETGP() const { return GP.GETVLINT(); }

  void SETMATRIX();
  void SETPUNT();
  void SETBNT1(int32_t V1, int32_t V2);
  void SETBNTPIU();
  // Returns false when the list has no room left for the lost stake even
  // after moving the live run to the front: the balance has taken the loss
  // and the driver must close the cycle.
  bool SETBNTMENO();
  // Every field back to cleared, as at program start.
  void SETALLCL() {
    for (DIVERS* d : {&TBL, &MCN, &NELEM, &VELEM, &AA, &BB, &PP, &GP, &WIN}) d->SETALLCL();
    HIGH = 0;
  }

  // True when no number of the list is live.
  bool EMPTY() const { return GETAA() >= GETBB(); }
  int32_t GETTBL(int32_t p) const { return TBL.GETVLAINT(p); }

 private:
  void WRITE(int32_t p, int32_t v);
  // SETPUNT, told that every position from the first live number up to (not
  // including) `known` is live; 0 when nothing is known.
  void LOCATE(int32_t known);
  // Moves the live run to positions 1.. and empties what follows it.
  void COMPACT();
};

}  // namespace obiamerica
