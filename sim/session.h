#pragma once
// One session: the engine from its start-up state, fed one number at a time
// through the engine entry, with the pipeline's settings copy and stop checks,
// until one of the session's end rules holds.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "pipeline.h"

namespace sim {

// How a session ended, in the order the rules are checked after each spin.
enum class End : uint8_t { kWin, kLose, kRuin, kLimit, kEnd };
inline constexpr int kEndCount = 5;
inline constexpr std::array<std::string_view, kEndCount> kEndNames = {"win", "lose", "ruin",
                                                                      "limit", "end"};

// The figures of one session, in pieces, counted in 64 bits.
struct SessionResult {
  End end = End::kEnd;
  int64_t spins = 0;
  int64_t bets = 0;  // settled by a number 1..36, as quibelo-replay's "bets settled"
  int64_t net = 0;
  int64_t staked = 0;
  int64_t drawdown = 0;
  int64_t largestStake = 0;
  int64_t longestLosingRun = 0;
  unsigned __int128 squaredStakes = 0;  // for the edge's interval
};

// What every session of a run shares.
struct SessionRules {
  pipeline::SPINSETTINGS settings;  // the options page: plan, American parameters, stop limits
  int32_t spins = 1000;          // numbers per session at most (1..9990)
  int64_t bankroll = 0;          // 0 = unlimited
  int64_t tableMax = 0;          // 0 = no limit
};

// Plays sessions one after the other on the calling thread's engine (the
// engine's state is per thread in the build the simulator links). Create it
// on the thread that uses it.
class SessionPlayer {
 public:
  SessionPlayer();
  SessionPlayer(const SessionPlayer&) = delete;
  SessionPlayer& operator=(const SessionPlayer&) = delete;

  // A random session: numbers drawn from `wheel` (anything with next()).
  template <class Wheel>
    requires requires(Wheel& w) { w.next(); }
  SessionResult play(const SessionRules& rules, int32_t plan, Wheel& wheel);

  // A permanence session: the numbers from `numbers` on, while there are any.
  SessionResult play(const SessionRules& rules, int32_t plan, std::span<const int8_t> numbers);

 private:
  template <class Source>
  SessionResult run(const SessionRules& rules, int32_t plan, Source& source);
  void start(const SessionRules& rules, int32_t plan);

  pipeline::NULLDISPLAY display_;
  pipeline::SPINPIPE pipe_{display_};
  pipeline::SPINSETTINGS settings_;
};

}  // namespace sim

#include "session_impl.h"
