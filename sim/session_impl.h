#pragma once
// The session loop, inline so that the number source is inlined into it.
#include <algorithm>

#include "mysysxx.h"
#include "session.h"
#include "types.h"

namespace sim {

template <class Wheel>
  requires requires(Wheel& w) { w.next(); }
SessionResult SessionPlayer::play(const SessionRules& rules, int32_t plan, Wheel& wheel) {
  struct Source {
    Wheel& wheel;
    bool more() const { return true; }
    int32_t next() { return wheel.next(); }
  } source{wheel};
  return run(rules, plan, source);
}

template <class Source>
SessionResult SessionPlayer::run(const SessionRules& rules, int32_t plan, Source& source) {
  start(rules, plan);
  SessionResult r;
  int64_t peak = 0, losingRun = 0;
  const int64_t floor = -rules.bankroll;
  // Whether any rule but the spin count can end the session. None can in
  // the usual run, and then each spin asks one question instead of four.
  const bool stopRules = settings_.WINLIMIT > 0 || settings_.LOSELIMIT > 0 || rules.tableMax > 0 ||
                         rules.bankroll > 0;
  while (true) {
    const types::SPINEVENT& event = mysysxx::SETSPIN(source.next());
    ++r.spins;
    // Whether a bet was settled, won or lost is the wheel's choice: the
    // figures are kept by selects rather than jumps. A spin that settles
    // nothing carries an empty bet of stake 0.
    const bool settled = event.SETTLED != types::UNSETTLED;
    const bool won = event.SETTLED == types::WON;
    const bool lost = settled && !won;
    const int64_t stake = settled ? event.SETTLEDBET.STAKE : 0;
    // Counted as quibelo-replay's "bets settled": by a number 1..36. A zero
    // that hits the pending bet is a loss in net and staked all the same
    // (the replay summary counts those zeros on a line of their own).
    r.bets += settled && event.SETTLED != types::LOSTTOZERO;
    r.staked += stake;
    r.squaredStakes += static_cast<unsigned __int128>(static_cast<__int128>(stake) * stake);
    r.net += won ? stake : -stake;
    peak = won ? std::max(peak, r.net) : peak;
    r.drawdown = lost ? std::max(r.drawdown, peak - r.net) : r.drawdown;
    losingRun = won ? 0 : losingRun + lost;
    r.longestLosingRun = std::max(r.longestLosingRun, losingRun);
    // The largest stake starts at 0: an empty proposal, whose stake the
    // engine gives as 0, never changes it.
    const int64_t proposed = event.PROPOSED.STAKE;
    r.largestStake = std::max(r.largestStake, proposed);
    if (stopRules) {
      if (pipeline::STOPWINREACHED(settings_)) {
        r.end = End::kWin;
        return r;
      }
      if (pipeline::STOPLOSEREACHED(settings_)) {
        r.end = End::kLose;
        return r;
      }
      if (!event.PROPOSED.EMPTY() && ((rules.tableMax > 0 && proposed > rules.tableMax) ||
                                      (rules.bankroll > 0 && r.net - proposed < floor))) {
        r.end = End::kRuin;
        return r;
      }
    }
    if (r.spins >= rules.spins) {
      r.end = End::kLimit;
    } else if (!source.more()) {
      r.end = End::kEnd;
    } else {
      continue;
    }
    return r;
  }
}

}  // namespace sim
