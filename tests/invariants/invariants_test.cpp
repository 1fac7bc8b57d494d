// Property test: many seeded random runs of player actions (numbers, zeros,
// long losing and winning streaks, draws, both resets, option changes,
// valid and invalid "Value" texts), with every invariant checked after every
// action. A failure names the seed, so the run can be replayed.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "driver.h"

namespace {

using quibelo_test::Player;

const char* const kValueTexts[] = {"2",  "0",   "-5",         "1",           "4",
                                  "",   " ",   "+",          "-",           "2147483648",
                                  "-2147483649", "0x10", "abc", "2147483647", "-2147483648",
                                  "+7", " 3",  "\xd9\xa3"};

// One random run of `actions` actions; returns the failure, if any.
std::string randomRun(int plan, uint64_t seed, int actions) {
  Player p(plan, seed);
  std::mt19937_64 r(seed * 7919 + 17);
  auto pick = [&](uint64_t n) { return static_cast<int32_t>(r() % n); };
  for (int a = 0; a < actions && p.ok(); ++a) {
    const int32_t w = pick(1000);
    if (w < 550) {
      p.spin(1 + pick(36));
    } else if (w < 600) {
      for (int32_t i = pick(6) + 1; i > 0 && p.ok(); --i) p.spin(0);
    } else if (w < 700) {
      for (int32_t i = pick(40) + 1; i > 0 && p.ok(); --i) p.spin(pick(8) == 0 ? 0 : p.loser());
    } else if (w < 760) {
      for (int32_t i = pick(10) + 1; i > 0 && p.ok(); --i) p.spin(p.winner());
    } else if (w < 820) {
      if (pick(4) == 0)
        p.draw(pick(101));
      else
        for (int32_t i = pick(5) + 1; i > 0 && p.ok(); --i) p.draw1();
    } else if (w < 840) {
      p.resetCn();
    } else if (w < 846) {
      p.resetCarnet();
    } else if (w < 870) {
      p.setProg(1 + pick(4));
    } else if (w < 895) {
      p.setNumStep(2 + pick(99));
    } else if (w < 920) {
      p.setValStep(1 + pick(100));
    } else if (w < 950) {
      // Mostly whole numbers, so that invalid texts do not stall the run.
      const int32_t t = pick(3) == 0 ? pick(std::size(kValueTexts)) : pick(5);
      p.settings.VALUETEXT = kValueTexts[t];
    } else if (w < 960) {
      p.settings.VALUETEXT = std::to_string(pick(400) - 50);
    } else {
      p.setLimits(pick(4) == 0 ? 0 : pick(101), pick(4) == 0 ? 0 : pick(101));
    }
  }
  return p.failure();
}

TEST(Invariants, HoldAfterEveryActionOfRandomRunsUnderOnePlan) {
  for (int plan = 1; plan <= 4; ++plan)
    for (uint64_t seed = 1; seed <= 8; ++seed) {
      const std::string f = randomRun(plan, seed, 2000);
      ASSERT_EQ(f, "") << "plan " << plan << " seed " << seed;
    }
}

TEST(Invariants, HoldAfterEveryActionOfRandomRunsSwitchingPlans) {
  for (uint64_t seed = 1; seed <= 16; ++seed) {
    const std::string f = randomRun(0, seed, 2000);
    ASSERT_EQ(f, "") << "seed " << seed;
  }
}

// Losing streaks long enough to run the Martingale past the rows that fit in
// 32 bits and to grow the American list far, checked spin by spin.
TEST(Invariants, HoldThroughVeryLongLosingStreaks) {
  for (int plan = 1; plan <= 4; ++plan) {
    Player p(plan, 1000 + plan);
    p.setValStep(100);
    p.setNumStep(100);
    for (int i = 0; i < 9000 && p.ok(); ++i) p.spin(i % 50 == 49 ? 0 : p.loser());
    EXPECT_EQ(p.failure(), "") << "plan " << plan;
  }
}

// A full record sheet refuses the next spin and ends the run; a sheet emptied
// before that takes another 9990 spins.
TEST(Invariants, HoldWhenTheSheetFillsUp) {
  Player p(0, 77);
  for (int i = 0; i < 9990 && p.ok(); ++i) p.spin(i % 37);
  ASSERT_EQ(p.pipe().YT, 9990);
  p.resetCarnet();
  for (int i = 0; i < 9990 && p.ok(); ++i) p.spin((i * 7) % 37);
  ASSERT_EQ(p.pipe().YT, 9990);
  p.spin(5);
  p.draw1();
  EXPECT_EQ(p.failure(), "");
  EXPECT_TRUE(p.pipe().ENDED());
}

}  // namespace
