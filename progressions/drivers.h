#pragma once
// The four staking plans' drivers. Each plan has a settle step (SET02...),
// which begins with SET02ALL and moves the plan by the result, a stake step
// (SET03...), which begins with SET03ALL and writes the stake of the chosen
// bet, and a zero step (SETZERO...), which applies a zero to the pending bet
// as a loss and leaves it pending at the stake the plan gives after a loss.
// Modules: prhol (Dutch), prmart (Martingale), primbatt (unbeatable), pramer
// (American). The engine reaches them only through GETDRIVER and SETSTEPS
// below, so a change to one plan stays in its own module.
#include <cstdint>

#include "types.h"

namespace progressions {

struct DRIVER {
  void (*SET02)();    // settle the bet chosen after the previous spin
  void (*SET03)();    // choose the next bet and size it
  void (*SETZERO)();  // a zero hit the pending bet
};

// The driver of plan PROGR (1..4); nullptr for any other value, which
// settles and stakes nothing.
const DRIVER* GETDRIVER(int32_t PROGR);

// The stake step the Dutch, Martingale and American plans share: the bet
// chosen by SET03ALL, if any, is staked at STAKE.
void SET03STAKE(int32_t STAKE);

}  // namespace progressions

namespace prhol {
void SET02HOL();
void SET03HOL();
void SETZEROHOL();
}  // namespace prhol

namespace prmart {
void SET02MART();
void SET03MART();
void SETZEROMART();
// One more bet of the open cycle lost, by a settlement or by a zero: the
// balance becomes minus the cycle's outlay and the next row becomes current.
// A cycle that has no next row is lost: its balance is banked and the table
// starts again at row 1.
void SETLOSTMART();
}  // namespace prmart

namespace primbatt {
void SET02IMB();
void SET03IMB();
void SETZEROIMB();
}  // namespace primbatt

namespace pramer {
void SET02AMER();
void SET03AMER();
void SETZEROAMER();
// Closes the American cycle: balance banked, trackers cleared, fresh list
// from the current settings.
void SETCLOSEAMER();
}  // namespace pramer

namespace progressions {

// The plans' drivers, indexed by PROGR (entry 0 is no plan).
inline constexpr DRIVER DRIVERS[types::PLANCOUNT + 1] = {
    {nullptr, nullptr, nullptr},
    {prhol::SET02HOL, prhol::SET03HOL, prhol::SETZEROHOL},
    {prmart::SET02MART, prmart::SET03MART, prmart::SETZEROMART},
    {primbatt::SET02IMB, primbatt::SET03IMB, primbatt::SETZEROIMB},
    {pramer::SET02AMER, pramer::SET03AMER, pramer::SETZEROAMER},
};

// The settle and stake steps of plan P, read from its driver at compile
// time, so that the calls are direct and the optimiser can compile the
// selected plan's steps into the spin.
template <int32_t P>
inline void SETSTEPSOF() {
  constexpr DRIVER plan = DRIVERS[P];
  plan.SET02();
  plan.SET03();
}

// The settle and stake steps of plan PROGR on a number. Returns false, and
// does nothing, for a value of no plan.
inline bool SETSTEPS(int32_t PROGR) {
  switch (PROGR) {
    case types::HOLLANDESE: SETSTEPSOF<types::HOLLANDESE>(); return true;
    case types::MARTINGALA: SETSTEPSOF<types::MARTINGALA>(); return true;
    case types::IMBATTIBILE: SETSTEPSOF<types::IMBATTIBILE>(); return true;
    case types::AMERICANA: SETSTEPSOF<types::AMERICANA>(); return true;
    default: return false;
  }
}

}  // namespace progressions
