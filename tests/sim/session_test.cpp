// The simulator's sessions: the fixed generator, the engine clear between
// sessions, and the session end rules, against the engine it drives.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "generator.h"
#include "pipeline.h"
#include "recording_display.h"
#include "session.h"
#include "worker.h"
#include "types.h"
#include "xmodul.h"

namespace {

using sim::End;
using sim::SessionResult;
using sim::SessionRules;
using sim::SessionWheel;

// --- the generator ---------------------------------------------------------

TEST(Generator, MatchesThePublishedReferenceOutputs) {
  // SplitMix64 from state 0 and xoshiro256** from state {1, 2, 3, 4}: the
  // values their authors' reference code gives.
  sim::SplitMix64 split(0);
  EXPECT_EQ(split.next(), 0xE220A8397B1DCDAFULL);
  EXPECT_EQ(split.next(), 0x6E789E6AA1B965F4ULL);
  EXPECT_EQ(split.next(), 0x06C45D188009454FULL);
  sim::Xoshiro256StarStar x(1, 2, 3, 4);
  EXPECT_EQ(x.next(), 11520ULL);
  EXPECT_EQ(x.next(), 0ULL);
  EXPECT_EQ(x.next(), 1509978240ULL);
  EXPECT_EQ(x.next(), 1215971899390074240ULL);
}

TEST(Generator, SessionNumbersArePinnedForEveryVersion) {
  // doc/sim.md quotes these: seed 1, sessions 1 and 2. A change here changes
  // every published result, so it must never happen.
  const std::array<int32_t, 12> session1 = {8, 7, 6, 15, 21, 26, 6, 18, 22, 4, 12, 36};
  const std::array<int32_t, 12> session2 = {12, 32, 24, 5, 36, 23, 11, 32, 24, 14, 25, 21};
  SessionWheel a(1, 1), b(1, 2);
  for (int32_t n : session1) EXPECT_EQ(a.next(), n);
  for (int32_t n : session2) EXPECT_EQ(b.next(), n);
}

TEST(Generator, SessionsAreIndependentAndUniform) {
  // Same (seed, session): same numbers; another session or seed: others.
  auto first = [](uint64_t seed, uint64_t session) {
    SessionWheel w(seed, session);
    std::vector<int32_t> v;
    for (int i = 0; i < 32; ++i) v.push_back(w.next());
    return v;
  };
  EXPECT_EQ(first(7, 3), first(7, 3));
  EXPECT_NE(first(7, 3), first(7, 4));
  EXPECT_NE(first(7, 3), first(8, 3));
  EXPECT_NE(first(0, 1), first(1, 0));

  // 370,000 numbers over 1000 sessions: every number about 10,000 times.
  // Chi-square with 36 degrees of freedom; 67.99 is its 0.1% critical value.
  std::array<int64_t, 37> counts{};
  for (uint64_t s = 1; s <= 1000; ++s) {
    SessionWheel w(12345, s);
    for (int i = 0; i < 370; ++i) {
      const int32_t n = w.next();
      ASSERT_GE(n, 0);
      ASSERT_LE(n, 36);
      ++counts[static_cast<size_t>(n)];
    }
  }
  double chi2 = 0;
  for (int64_t c : counts) chi2 += (c - 10000.0) * (c - 10000.0) / 10000.0;
  EXPECT_LT(chi2, 67.99);
}

// --- sessions ---------------------------------------------------------------

// The numbers a random session meets, as a permanence.
std::vector<int8_t> wheelNumbers(uint64_t seed, uint64_t session, int count) {
  SessionWheel w(seed, session);
  std::vector<int8_t> v;
  for (int i = 0; i < count; ++i) v.push_back(static_cast<int8_t>(w.next()));
  return v;
}

SessionRules rules(int32_t spins) {
  SessionRules r;
  r.spins = spins;
  return r;
}

bool sameFigures(const SessionResult& a, const SessionResult& b) {
  return a.end == b.end && a.spins == b.spins && a.bets == b.bets && a.net == b.net &&
         a.staked == b.staked && a.drawdown == b.drawdown && a.largestStake == b.largestStake &&
         a.longestLosingRun == b.longestLosingRun && a.squaredStakes == b.squaredStakes;
}

// --- the engine clear -------------------------------------------------------

// One action of a script on the pipeline: a number, one of the two resets, or
// a change of the options page.
struct Act {
  enum Kind { kNum, kResetCn, kResetCarnet, kOptions } kind = kNum;
  int32_t num = 0;
  pipeline::SPINSETTINGS options{};
};

// A script: its options at the start, then random numbers (zeros as the
// wheel gives them) with the actions of `at` put in before the numbers of
// the given positions.
std::vector<Act> script(uint64_t seed, int32_t spins, const pipeline::SPINSETTINGS& options,
                        const std::vector<std::pair<int32_t, Act>>& at = {}) {
  std::vector<Act> v{{Act::kOptions, 0, options}};
  SessionWheel w(seed, 1);
  size_t next = 0;
  for (int32_t i = 0; i < spins; ++i) {
    for (; next < at.size() && at[next].first == i; ++next) v.push_back(at[next].second);
    v.push_back({Act::kNum, w.next(), {}});
  }
  return v;
}

pipeline::SPINSETTINGS plan(int32_t progression, int32_t numstep = 2, int32_t valstep = 1,
                            const char* value = "2") {
  pipeline::SPINSETTINGS s;
  s.PROGRESSION = progression;
  s.NUMSTEP = numstep;
  s.VALSTEP = valstep;
  s.VALUETEXT = value;
  return s;
}

// An event's fields, every one of them: an event of another number of fields
// does not compile here.
auto fields(const types::SPINEVENT& e) {
  const auto& [num, k, settled, settledbet, proposed, closed, banked] = e;
  return std::tuple(num, k, settled, settledbet.CHANCE.value(), settledbet.STAKE,
                    proposed.CHANCE.value(), proposed.STAKE, closed, banked);
}

// What a script showed and did: every spin's event, every record sheet row
// written, the messages, the memos, the stake boxes at the end.
struct Played {
  std::vector<decltype(fields(types::SPINEVENT{}))> events;
  std::vector<pipeline::SHEETROW> rows;
  std::vector<std::string> messages, errors;
  std::array<std::vector<std::string>, 3> memos;
  std::vector<int> yellow;
  int sheetClears = 0;
  bool ended = false;
  bool operator==(const Played&) const = default;
};

// The script from a cleared engine, as every front end starts one.
Played playScript(const std::vector<Act>& acts) {
  xmodul::SETENGINECL();
  testsupport::RecordingDisplay shown;
  pipeline::SPINPIPE pipe(shown, &shown);
  pipe.FORMCREATE();
  Played p;
  pipeline::SPINSETTINGS options;
  for (const Act& a : acts) {
    switch (a.kind) {
      case Act::kNum:
        if (pipe.SETTEXT(a.num, options) == pipeline::SPINPIPE::SPIN::DONE)
          p.events.push_back(fields(pipe.EVENT()));
        break;
      case Act::kResetCn:
        pipe.RESETCN();
        break;
      case Act::kResetCarnet:
        pipe.RESETCARNET();
        break;
      case Act::kOptions:
        options = a.options;
        break;
    }
  }
  p.rows = shown.rowsWritten;
  p.messages = shown.messages;
  p.errors = shown.errors;
  p.memos = shown.memos;
  p.yellow = shown.yellowBoxes();
  p.sheetClears = shown.sheetClears;
  p.ended = shown.ended;
  return p;
}

TEST(Session, ClearedEnginePlaysAsAFreshOne) {
  // Each script is played first on a new thread, whose engine has never
  // played (the simulator's engine is per thread, and starts as a freshly
  // started program's), then on this thread after a long session of other
  // plans, numbers and options, and after the scripts before it: every
  // event, row, message and memo the same.
  const Act resetCn{Act::kResetCn}, resetCarnet{Act::kResetCarnet};
  struct Case {
    const char* name;
    std::vector<Act> acts;
  };
  const std::vector<Case> cases = {
      {"Dutch", script(11, 3000, plan(types::HOLLANDESE))},
      {"Martingale", script(12, 3000, plan(types::MARTINGALA))},
      {"unbeatable", script(13, 3000, plan(types::IMBATTIBILE))},
      {"American", script(14, 3000, plan(types::AMERICANA, 4, 3, "30"))},
      {"no plan", script(15, 500, plan(types::PLANNONE))},
      {"zeros", [] {
         std::vector<Act> v = script(16, 200, plan(types::HOLLANDESE));
         for (int32_t n : {0, 0, 5, 0, 0, 0, 7, 0}) v.push_back({Act::kNum, n, {}});
         return v;
       }()},
      {"resets and plan changes",
       script(17, 4000, plan(types::MARTINGALA),
              {{300, resetCn},
               {301, {Act::kOptions, 0, plan(types::AMERICANA, 7, 2, "50")}},
               {900, resetCarnet},
               {1500, {Act::kOptions, 0, plan(types::IMBATTIBILE)}},
               {1501, resetCn},
               {2500, resetCarnet},
               {2501, {Act::kOptions, 0, plan(types::HOLLANDESE)}}})},
      {"full sheet", script(18, pipeline::XTLIM + 5, plan(types::AMERICANA, 2, 1, "2"))},
      {"full sheets, reset", script(19, 2 * pipeline::XTLIM + 100, plan(types::HOLLANDESE),
                                    {{pipeline::XTLIM, resetCarnet},
                                     {pipeline::XTLIM + 1, resetCn}})},
  };
  // The long session before each script: another plan, other numbers and
  // options, two full sheets with a reset between them.
  auto earlier = [](size_t i) {
    const int32_t p = static_cast<int32_t>(i % 4) + 1;
    return script(1000 + i, 2 * pipeline::XTLIM,
                  plan(5 - p, 2 + static_cast<int32_t>(i), 1, "500"),
                  {{pipeline::XTLIM - 1, Act{Act::kResetCarnet}}});
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    Played fresh;
    sim::Worker([&] { fresh = playScript(c.acts); }).join();
    ASSERT_FALSE(fresh.events.empty()) << c.name;
    playScript(earlier(i));
    const Played cleared = playScript(c.acts);
    EXPECT_EQ(cleared.events.size(), fresh.events.size()) << c.name;
    EXPECT_EQ(cleared.rows.size(), fresh.rows.size()) << c.name;
    EXPECT_TRUE(cleared == fresh) << c.name;
  }
}

TEST(Session, PlaysAsOnAFreshlyStartedEngine) {
  // The same session, played after many others on one thread and alone on a
  // new thread (whose engine has never played): the same figures.
  for (int32_t plan = 1; plan <= 4; ++plan) {
    SessionRules r = rules(700);
    r.settings.NUMSTEP = 3;
    r.settings.VALSTEP = 2;
    r.settings.VALUETEXT = "6";
    SessionResult fresh;
    sim::Worker([&] {
      sim::SessionPlayer p;
      SessionWheel w(5, 77);
      fresh = p.play(r, plan, w);
    }).join();
    sim::SessionPlayer used;
    for (uint64_t s = 1; s <= 5; ++s) {
      SessionWheel w(6, s);
      SessionRules longer = rules(9990);
      used.play(longer, 5 - plan, w);
    }
    SessionWheel w(5, 77);
    EXPECT_TRUE(sameFigures(used.play(r, plan, w), fresh)) << "plan " << plan;
  }
}

TEST(Session, RandomAndPermanenceSessionsMeetTheSameNumbers) {
  sim::SessionPlayer player;
  for (int32_t plan = 1; plan <= 4; ++plan) {
    const SessionRules r = rules(500);
    SessionWheel w(3, 9);
    const SessionResult random = player.play(r, plan, w);
    const std::vector<int8_t> numbers = wheelNumbers(3, 9, 500);
    const SessionResult permanence = player.play(r, plan, numbers);
    EXPECT_TRUE(sameFigures(random, permanence)) << "plan " << plan;
    EXPECT_EQ(random.end, End::kLimit);
    EXPECT_EQ(random.spins, 500);
  }
}

TEST(Session, EndRules) {
  const std::vector<int8_t> numbers = wheelNumbers(11, 1, 3000);
  const std::span<const int8_t> all(numbers);
  sim::SessionPlayer player;
  struct Case {
    const char* what;
    int32_t plan, spins, stopWin, stopLose;
    int64_t bankroll, tableMax;
    size_t available;  // numbers of the permanence from its start
    End end;
  };
  const Case cases[] = {
      {"limit", 1, 200, 0, 0, 0, 0, 3000, End::kLimit},
      {"end of the permanence", 1, 200, 0, 0, 0, 0, 50, End::kEnd},
      {"limit before end on the last number", 1, 50, 0, 0, 0, 0, 50, End::kLimit},
      {"stop win", 2, 9990, 5, 0, 0, 0, 3000, End::kWin},
      {"stop lose", 3, 9990, 0, 5, 0, 0, 3000, End::kLose},
      {"table maximum", 2, 9990, 0, 0, 0, 4, 3000, End::kRuin},
      {"bankroll", 2, 9990, 0, 0, 20, 0, 3000, End::kRuin},
      {"stop win before ruin", 2, 9990, 1, 0, 0, 1, 3000, End::kWin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SessionRules r = rules(c.spins);
    r.settings.WINLIMIT = c.stopWin;
    r.settings.LOSELIMIT = c.stopLose;
    r.bankroll = c.bankroll;
    r.tableMax = c.tableMax;
    const SessionResult s = player.play(r, c.plan, all.first(c.available));
    EXPECT_EQ(s.end, c.end);
    EXPECT_LE(s.spins, c.spins);
    if (c.end == End::kEnd) {
      EXPECT_EQ(s.spins, static_cast<int64_t>(c.available));
    }
    if (c.end == End::kLimit) {
      EXPECT_EQ(s.spins, c.spins);
    }
    if (c.end == End::kRuin && c.tableMax > 0) {
      EXPECT_GT(s.largestStake, c.tableMax);
    }
    // A player with a bankroll never places a stake that could take the
    // session below it.
    if (c.bankroll > 0) {
      EXPECT_GE(s.net, -c.bankroll);
    }
    // The session stops at the first spin its rule holds: one spin fewer
    // ends otherwise (or not at all).
    if (s.spins > 1 && c.end != End::kEnd && c.end != End::kLimit) {
      SessionRules shorter = r;
      shorter.spins = static_cast<int32_t>(s.spins - 1);
      EXPECT_EQ(player.play(shorter, c.plan, all.first(c.available)).end, End::kLimit);
    }
  }
}

TEST(Session, FiguresAddUp) {
  // Over many sessions of every plan: staked is at least the number of
  // bets, |net| is at most staked, the drawdown at least the loss at the end,
  // and the squares of the stakes lie between staked and staked x largest.
  sim::SessionPlayer player;
  for (int32_t plan = 1; plan <= 4; ++plan) {
    for (uint64_t s = 1; s <= 40; ++s) {
      SessionWheel w(21, s);
      const SessionResult r = player.play(rules(1000), plan, w);
      EXPECT_GE(r.staked, r.bets);
      EXPECT_LE(r.net < 0 ? -r.net : r.net, r.staked);
      EXPECT_GE(r.drawdown, -r.net);
      EXPECT_GE(r.drawdown, 0);
      EXPECT_GE(r.squaredStakes, static_cast<unsigned __int128>(r.staked));
      EXPECT_LE(r.squaredStakes,
                static_cast<unsigned __int128>(r.staked) * static_cast<uint64_t>(r.largestStake));
    }
  }
}

}  // namespace
