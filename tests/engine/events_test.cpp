// The spin events the engine entry reports: what each number did to the
// pending bet, the next bet, and the cycles it closed, checked against the
// ledgers under every plan.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "harness.h"

namespace {

using namespace xmodul;
using enginetest::EngineTest;

class EventsUnderEachPlan : public EngineTest, public ::testing::WithParamInterface<int32_t> {};

// Played outcomes: the event names each settled bet with the stake that was
// on display before the number, and the bet now pending with its stake.
TEST_P(EventsUnderEachPlan, SettledAndProposedBetsMatchTheDisplayedOnes) {
  settings.progr = GetParam();
  for (const char outcome : std::string("WLL0LWW0WLWL")) {
    steerToBet();
    ASSERT_FALSE(HasFatalFailure());
    const std::string chance = pending();
    const int32_t stake = pendingStake();
    const std::vector<enginetest::Bet> bet = play(std::string(1, outcome));
    ASSERT_EQ(bet.size(), 1u);
    const types::SETTLEMENT want = outcome == 'W'   ? types::WON
                                   : outcome == 'L' ? types::LOST
                                                    : types::LOSTTOZERO;
    EXPECT_EQ(lastEvent.SETTLED, want) << outcome;
    EXPECT_EQ(lastEvent.SETTLEDBET.CHANCE.view(), chance);
    EXPECT_EQ(lastEvent.SETTLEDBET.STAKE, stake);
    EXPECT_EQ(lastEvent.NET(), outcome == 'W' ? stake : -int64_t{stake});
    EXPECT_EQ(lastEvent.PROPOSED.CHANCE.view(), pending());
    EXPECT_EQ(lastEvent.PROPOSED.STAKE, pending().empty() ? 0 : pendingStake());
    EXPECT_EQ(lastEvent.K, k());
  }
}

// Random numbers: a closed cycle is reported exactly when the banked total
// moves, by what it moved; a number that settles nothing reports no stake.
TEST_P(EventsUnderEachPlan, ClosedCyclesAccountForEveryChangeOfTheBankedTotal) {
  settings.progr = GetParam();
  std::mt19937 rng(20261215u + static_cast<unsigned>(GetParam()));
  std::uniform_int_distribution<int32_t> wheel(0, 36);
  int closed = 0;
  for (int i = 0; i < 5000; ++i) {
    const int32_t before = sitg();
    const int32_t pendingBefore = pending().empty() ? 0 : pendingStake();
    const bool hadBet = k() > 0 && !pending().empty();
    spin(wheel(rng));
    if (lastEvent.CLOSED) {
      ++closed;
      EXPECT_EQ(sitg(), before + lastEvent.BANKED) << "spin " << i;
      EXPECT_EQ(sit(), 0) << "a closed cycle leaves no open balance";
    } else {
      EXPECT_EQ(sitg(), before) << "spin " << i;
    }
    if (lastEvent.SETTLED == types::UNSETTLED) {
      EXPECT_EQ(lastEvent.NET(), 0);
    } else {
      EXPECT_TRUE(hadBet) << "spin " << i << ": settled a bet that was not pending";
      EXPECT_EQ(lastEvent.SETTLEDBET.STAKE, pendingBefore) << "spin " << i;
    }
  }
  EXPECT_GT(closed, 10) << "the run should close cycles";
}

INSTANTIATE_TEST_SUITE_P(Plans, EventsUnderEachPlan,
                         ::testing::Values(types::HOLLANDESE, types::MARTINGALA,
                                           types::IMBATTIBILE, types::AMERICANA),
                         [](const auto& info) { return "plan" + std::to_string(info.param); });

// The first two numbers of a sheet and a zero with no bet pending settle
// nothing and propose nothing.
TEST_F(EngineTest, NumbersBeforeTheEngineBetsReportNothing) {
  for (const int32_t n : {0, 17, 0, 4}) {
    spin(n);
    EXPECT_EQ(lastEvent.NUM, n);
    EXPECT_EQ(lastEvent.SETTLED, types::UNSETTLED);
    EXPECT_TRUE(lastEvent.PROPOSED.EMPTY());
    EXPECT_FALSE(lastEvent.CLOSED);
  }
  EXPECT_EQ(lastEvent.K, 2);
}

}  // namespace
