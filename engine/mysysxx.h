#pragma once
// The engine's entry points: one number, a new record sheet, and inside them
// the dispatcher for a nonzero number and the treatment of zero.
//
// Every caller (the window's pipeline, quibelo-replay, the simulator, the
// tests, benchmarks and fuzzers) enters a number through SETSPIN and starts a
// sheet through SETNEWSHEET, and reads what the number did from the event
// SETSPIN returns rather than from the ledgers.
#include <cstdint>

#include "types.h"

namespace mysysxx {

// One number (0..36), with the engine settings series already set: logged,
// then the dispatcher (1..36) or the zero handling (0). Returns what it did:
// the engine's own event, written in place as the spin goes, which holds
// until the engine's next spin or clear (a caller that keeps it copies it).
const types::SPINEVENT& SETSPIN(int32_t NUM);

// The engine's part of "reset Carnet": every plan restarted, the trackers'
// counters cleared, k back to 0. The spin log is kept.
void SETNEWSHEET();

// One nonzero number (1..36), already logged: advances k, runs the three
// trackers, initialises the engine at k = 1 and from k = 3 on settles the
// pending bet and chooses the next one under the selected plan.
void SETSYSXX(int32_t V);
void SET01();
// A zero: a loss of the pending bet under the selected plan's loss rule; the
// bet stays pending at the stake that rule gives. k does not advance.
void ZEROS();

}  // namespace mysysxx
