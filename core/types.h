#pragma once
// The program's named codes: the staking plan a player selects, what became
// of a settled bet, and what one spin did, as the engine reports it to every
// caller. The stored values are the ones the engine's series hold (PROGR,
// FGWIN), so a code and its series compare directly.
#include <cstdint>

#include "divobj.h"

namespace types {

// PROGR: the staking plan, as numbered on the options page.
enum PLAN : int32_t {
  PLANNONE = 0,  // no plan selected: the engine settles and stakes nothing
  HOLLANDESE = 1,
  MARTINGALA = 2,
  IMBATTIBILE = 3,
  AMERICANA = 4,
};
inline constexpr int32_t PLANCOUNT = 4;
constexpr bool ISPLAN(int32_t p) { return p >= HOLLANDESE && p <= AMERICANA; }

// FGWIN: what the settlement of the pending bet found.
enum FGWINCODE : int32_t {
  NOBET = 0,  // no bet was pending
  BETWON = 1,
  BETLOST = 2,
};

// What became of the bet that was pending when a number came.
enum SETTLEMENT : uint8_t {
  UNSETTLED = 0,  // no bet was pending, or the engine does not settle yet
  WON = 1,
  LOST = 2,
  LOSTTOZERO = 3,  // a zero: lost, and the bet stays pending at a new stake
};

// A bet: a chance (red, black, 19-36, 1-18, even, odd) and its stake in
// pieces. The empty code means no bet.
struct BET {
  divobj::CODE CHANCE;
  int32_t STAKE = 0;
  bool EMPTY() const { return CHANCE.empty(); }
};

// What one number did to the engine, as the engine itself recorded it.
struct SPINEVENT {
  int32_t NUM = 0;            // the number, 0..36
  int32_t K = 0;              // the engine spin index after it
  SETTLEMENT SETTLED = UNSETTLED;
  BET SETTLEDBET;             // the bet settled (when SETTLED is not UNSETTLED)
  BET PROPOSED;               // the bet pending for the next number (none: empty, stake 0)
  bool CLOSED = false;        // a cycle closed on this number
  int32_t BANKED = 0;         // what the closed cycle banked (its balance, any sign)

  // This event copied into `to` field by field. An event is read back the
  // moment the engine has written it, field by field; a copy of the whole
  // record in wide moves would read across several of those fresh narrow
  // writes, which the processor cannot hand on directly and makes wait for
  // memory, on every spin.
  //
  // Both events are taken apart into all their fields: an event of another
  // number of fields does not compile here, so a field added to the event
  // cannot be left uncopied.
  void COPYTO(SPINEVENT& to) const {
    const auto& [num, k, settled, settledbet, proposed, closed, banked] = *this;
    auto& [tonum, tok, tosettled, tosettledbet, toproposed, toclosed, tobanked] = to;
    const auto& [settledchance, settledstake] = settledbet;
    const auto& [proposedchance, proposedstake] = proposed;
    auto& [tosettledchance, tosettledstake] = tosettledbet;
    auto& [toproposedchance, toproposedstake] = toproposed;
    tonum = num;
    tok = k;
    tosettled = settled;
    tosettledchance = settledchance;
    tosettledstake = settledstake;
    toproposedchance = proposedchance;
    toproposedstake = proposedstake;
    toclosed = closed;
    tobanked = banked;
  }

  // The settled bet's result in pieces: +stake won, -stake lost, 0 none.
  int64_t NET() const {
    if (SETTLED == WON) return SETTLEDBET.STAKE;
    if (SETTLED == LOST || SETTLED == LOSTTOZERO) return -int64_t{SETTLEDBET.STAKE};
    return 0;
  }
};

}  // namespace types
