#pragma once
// The engine's entry points: the dispatcher for a nonzero number and the
// treatment of zero.
#include <cstdint>

namespace mysysxx {

// One nonzero number (1..36), already logged: advances k, runs the three
// trackers, initialises the engine at k = 1 and from k = 3 on settles the
// pending bet and chooses the next one under the selected plan.
void SETSYSXX(int32_t V);
void SET01();
// A zero: a loss of the pending bet under the selected plan's loss rule; the
// bet stays pending at the stake that rule gives. k does not advance.
void ZEROS();

}  // namespace mysysxx
