#pragma once
// The sessions of a run played one piece at a time: what the simulator's
// worker threads do with each piece of work handed to them, and what the web
// edition does between two looks at its page.
#include <cstdint>
#include <string>

#include "options.h"
#include "session.h"
#include "sim.h"
#include "stats.h"

namespace sim {

// What every session of the run shares, from its options.
SessionRules rulesOf(const Options& o);

// Plays sessions first..last-1 (0-based, among the shard's sessions of one
// plan) of `plan` on `player`, added to `stats`; with `csv`, their lines are
// appended to it. Returns the spins played. A session plays the same
// numbers whichever piece, thread or shard it falls in.
uint64_t playPiece(SessionPlayer& player, const Options& o, const SessionRules& rules,
                   const Permanence* permanence, int32_t plan, uint64_t first, uint64_t last,
                   PlanStats& stats, std::string* csv);

}  // namespace sim
