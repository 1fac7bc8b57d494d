// The simulator's sessions: the fixed generator, the engine clear between
// sessions, and the session end rules, against the engine it drives.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "generator.h"
#include "rout.h"
#include "session.h"
#include "worker.h"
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
  // The README quotes these: seed 1, sessions 1 and 2. A change here changes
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

TEST(Session, EngineClearLeavesNothingOfEarlierSessions) {
  // Sessions of every plan, long ones and short ones, zeros and American
  // lists grown long by small steps; after the clear every engine record is
  // as a freshly started program has it.
  sim::SessionPlayer player;
  SessionRules r = rules(9990);
  r.settings.NUMSTEP = 2;
  r.settings.VALSTEP = 1;
  r.settings.VALUETEXT = "2";
  for (int32_t plan = 1; plan <= 4; ++plan) {
    for (uint64_t s = 1; s <= 3; ++s) {
      SessionWheel w(99, s * 10 + static_cast<uint64_t>(plan));
      player.play(r, plan, w);
    }
  }
  xmodul::SETENGINECL();

  auto allZero = [](const auto& record) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
    for (size_t i = 0; i < sizeof record; ++i)
      if (bytes[i] != 0) return false;
    return true;
  };
  using namespace xmodul;
  EXPECT_TRUE(allZero(TBFG2));
  EXPECT_TRUE(allZero(TBRN));
  EXPECT_TRUE(allZero(TBPM));
  EXPECT_TRUE(allZero(TBEO));
  EXPECT_TRUE(allZero(FG2HOL));
  EXPECT_TRUE(allZero(FG2UNI));
  EXPECT_TRUE(allZero(FG2AME));
  for (const divobj::DIVERS* d : {&PROGR, &NSTEP, &VSTEP, &NVSTEP, &FGWIN, &FGMMT})
    EXPECT_TRUE(allZero(*d));
  EXPECT_EQ(EVENT.K, 0);
  EXPECT_EQ(EVENT.SETTLED, types::UNSETTLED);
  EXPECT_TRUE(EVENT.PROPOSED.EMPTY());
  EXPECT_EQ(rout::GETCN(), 0);
  for (int32_t i = 1; i <= rout::LOGSLOTS; ++i) {
    ASSERT_TRUE(rout::GETRNX(i).empty() && rout::GETPMX(i).empty() && rout::GETOEX(i).empty() &&
                rout::GETDOZZ(i).empty() && rout::GETCOL(i).empty())
        << "log entry " << i;
  }
  // The red and black tables stay filled.
  EXPECT_EQ(rout::TBRR[1], 1);
  EXPECT_EQ(rout::TBNN[1], 2);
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
