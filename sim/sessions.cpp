/*
 * Turns a run's options into session rules and plays a range of sessions on the caller's player,
 * adding each result to the plan's sums and, if asked for, to the CSV text.
 */
#include "sessions.h"

#include <cstdio>
#include <span>

#include "generator.h"

namespace sim {

namespace {

void csvRow(std::string& out, int32_t plan, uint64_t session, uint64_t start,
            const SessionResult& r) {
  char buf[256];
  // The end names are string literals, so data() is null-terminated as %s needs. At full width a
  // row takes 207 characters, so n never exceeds the buffer.
  const int n = std::snprintf(
      buf, sizeof buf, "%d,%llu,%llu,%lld,%lld,%s,%lld,%lld,%lld,%lld,%lld\n", plan,
      static_cast<unsigned long long>(session), static_cast<unsigned long long>(start),
      static_cast<long long>(r.spins), static_cast<long long>(r.bets),
      kEndNames[static_cast<int>(r.end)].data(), static_cast<long long>(r.net),
      static_cast<long long>(r.staked), static_cast<long long>(r.drawdown),
      static_cast<long long>(r.largestStake), static_cast<long long>(r.longestLosingRun));
  out.append(buf, static_cast<size_t>(n));
}

}  // namespace

SessionRules rulesOf(const Options& o) {
  SessionRules r;
  r.settings.NUMSTEP = o.numStep;
  r.settings.VALSTEP = o.valStep;
  r.settings.VALUETEXT = o.valueText();
  r.settings.WINLIMIT = o.stopWin;
  r.settings.LOSELIMIT = o.stopLose;
  r.spins = o.spins;
  r.bankroll = o.bankroll;
  r.tableMax = o.tableMax;
  return r;
}

uint64_t playPiece(SessionPlayer& player, const Options& o, const SessionRules& rules,
                   const Permanence* permanence, int32_t plan, uint64_t first, uint64_t last,
                   PlanStats& stats, std::string* csv) {
  uint64_t spins = 0;
  for (uint64_t j = first; j < last; ++j) {
    // Shard 2 of 3 plays sessions 2, 5, 8 and so on.
    const uint64_t session = o.shardIndex + j * o.shardCount;  // 1-based, in the whole run
    SessionResult r;
    uint64_t start = 0;
    if (permanence) {
      // With stride 10, session 5 starts at number 41, offset 40. The caller keeps last within
      // shardSessions, or subspan could begin past the numbers.
      start = 1 + (session - 1) * o.stride;
      r = player.play(rules, plan, std::span<const int8_t>(permanence->numbers).subspan(start - 1));
    } else {
      SessionWheel wheel(o.seed, session);
      r = player.play(rules, plan, wheel);
    }
    stats.add(r);
    spins += static_cast<uint64_t>(r.spins);
    if (csv) csvRow(*csv, plan, session, start, r);
  }
  return spins;
}

}  // namespace sim
