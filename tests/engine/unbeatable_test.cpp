// The unbeatable progression: state in the combined ledger alone.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "harness.h"

namespace {

using namespace xmodul;
using enginetest::EngineTest;

// The plan is selected before each test body runs, so the stakes and balances that play() returns
// come from this progression.
class Unbeatable : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    settings.progr = types::IMBATTIBILE;
  }
};

TEST_F(Unbeatable, WorkedExample) {
  // A loss keeps the stake, while a win that leaves a deficit d sets the next one to 1 + (d + 2) /
  // 5, rounded down. So four losses stay at 1, the win to -3 raises the stake to 1 + 5 / 5 = 2,
  // and the win to -1 lowers it to 1 + 3 / 5 = 1. The last win lifts the balance from 0 to 1,
  // which closes the cycle.
  const auto bets = play("LLLLWLWWWW");
  EXPECT_EQ(stakes(bets), (std::vector<int32_t>{1, 1, 1, 1, 1, 2, 2, 2, 1, 1}));
  EXPECT_EQ(sits(bets), (std::vector<int32_t>{-1, -2, -3, -4, -3, -5, -3, -1, 0, 0}));
  EXPECT_EQ(bets[8].sitg, 0) << "a balance of exactly 0 keeps the cycle open";
  EXPECT_EQ(sitg(), 1);
  EXPECT_EQ(pending(), "");
  steerToBet();
  EXPECT_EQ(pendingStake(), 1);
}

TEST_F(Unbeatable, DeeperTwelveLossCycle) {
  const auto bets = play(std::string(12, 'L') + std::string(7, 'W'));
  EXPECT_EQ(stakes(bets), (std::vector<int32_t>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  //
                                                1, 3, 3, 2, 2, 1, 1}));
  EXPECT_EQ(bets[11].sit, -12);
  std::vector<int32_t> climb;
  for (size_t i = 12; i < bets.size(); ++i) climb.push_back(bets[i].sit);
  EXPECT_EQ(climb, (std::vector<int32_t>{-11, -8, -5, -3, -1, 0, 0}));
  EXPECT_EQ(sitg(), 1);
}

TEST_F(Unbeatable, FirstBetWinsClosesAtOne) {
  const auto bets = play("WW");
  EXPECT_EQ(stakes(bets), (std::vector<int32_t>{1, 1}));
  EXPECT_EQ(sitg(), 2);
  EXPECT_EQ(sit(), 0);
}

// During a deficit a number without a bet carries the stake forward in its
// slot; at a balance of 0 the slot stays 0 and the next bet stakes 1.
TEST_F(Unbeatable, StakeCarriedOverNumbersWithoutABet) {
  play("LLLLW");  // deficit 3: next stake 2
  const size_t from = history.size();
  play("LLL");
  int carried = 0;
  for (size_t i = from; i < history.size(); ++i) {
    // Slots with a chance or without a deficit prove nothing about carrying; the count asserted
    // below keeps the loop from passing on none.
    if (!history[i].chance.empty() || history[i].sit >= 0) continue;
    EXPECT_EQ(history[i].stake, 2) << "k = " << history[i].k;
    ++carried;
  }
  ASSERT_GT(carried, 0) << "the sequence had no number without a bet";
  const auto bets = play("L");
  EXPECT_EQ(bets[0].stake, 2);

  xmodul::SETENGINECL();
  history.clear();
  play("W");  // closes; no bet on the closing number
  ASSERT_EQ(history.back().chance, "");
  EXPECT_EQ(history.back().stake, 0);
  EXPECT_EQ(play("L")[0].stake, 1);
}

TEST_F(Unbeatable, BalanceSaturates) {
  constexpr int32_t MINI = std::numeric_limits<int32_t>::min();
  steerToBet();
  ASSERT_EQ(pendingStake(), 1);
  // The first loss of 1 reaches the minimum and the second must stay there rather than wrap to a
  // positive balance.
  TBFG2.SIT.SETVLINT(MINI + 1);
  play("LL");
  EXPECT_EQ(sit(), MINI);
  play("W");
  EXPECT_EQ(sit(), MINI + 1);
  steerToBet();
  // The sum needs 64 bits, since 2147483647 + 2 overflows int32_t; the stake comes to 429496730.
  EXPECT_EQ(pendingStake(), static_cast<int32_t>(1 + (2147483647LL + 2) / 5));
}

}  // namespace
