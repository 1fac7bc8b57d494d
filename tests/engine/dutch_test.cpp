// The Dutch progression: the MTHOL record and its drivers.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "harness.h"
#include "obiholland.h"

namespace {

using namespace xmodul;
using enginetest::EngineTest;
using obiholland::MTHOL;

constexpr int32_t MAXI = std::numeric_limits<int32_t>::max();
constexpr int32_t MINI = std::numeric_limits<int32_t>::min();

// SETBTN1 puts the record at its start, with the row cursor at 1 and a stake of 1, which the tests
// below count from.
std::unique_ptr<MTHOL> freshRecord() {
  auto h = std::make_unique<MTHOL>();
  h->SETBTN1();
  return h;
}

// A loss stores its own stake in A and marks B with -1. A win scans for open losses one level
// below its stake, crosses out the last one and leaves the number found in FF. When that was the
// only one, the stake rises by 1. Bet 5, staked at 3, finds rows 2 and 3, crosses out row 3 and
// stays at 3; bet 6 finds row 2 alone and moves to 4.
TEST(DutchRecord, WorkedExample) {
  struct Step {
    char outcome;
    int32_t gp, rowA, rowB, ff, crossed, nextStake;
  };
  const Step steps[] = {
      {'L', -1, 1, -1, -9, 0, 2}, {'L', -3, 2, -1, -9, 0, 2}, {'L', -5, 2, -1, -9, 0, 2},
      {'W', -3, 3, 0, 1, 1, 3},   {'W', 0, 3, 0, 2, 3, 3},    {'W', 3, 4, 0, 1, 2, 4},
  };
  auto h = freshRecord();
  // A planted value that the three losses must leave alone, which shows that FF changes on a win
  // and not on a loss.
  h->SETFF(-9);
  int32_t row = 1;
  for (const Step& s : steps) {
    SCOPED_TRACE(row);
    EXPECT_EQ(h->GETCNT(), row);
    s.outcome == 'W' ? h->SETBTNPLUS() : h->SETBTNMINUS();
    EXPECT_EQ(h->GETGP(), s.gp);
    EXPECT_EQ(h->TL[row].A, s.rowA);
    EXPECT_EQ(h->TL[row].B, s.rowB);
    EXPECT_EQ(h->GETFF(), s.ff);
    if (s.crossed) {
      EXPECT_EQ(h->TL[s.crossed].B, 0);
    }
    EXPECT_EQ(h->GETM(), s.nextStake);
    ++row;
    // The row number has already moved on, so 6 here means that bet 5 was just checked.
    if (row == 6) {
      EXPECT_EQ(h->TL[2].B, -1) << "bet 5 crosses out only the later open loss";
    }
  }
}

TEST(DutchRecord, FirstBetWinsFindsNothingToCrossOut) {
  auto h = freshRecord();
  h->SETBTNPLUS();
  EXPECT_EQ(h->GETGP(), 1);
  EXPECT_EQ(h->GETFF(), 0);
  EXPECT_EQ(h->GETM(), 1);
}

// More bets than the record has rows: the later ones are settled but not
// written, and the scan stays within the record.
TEST(DutchRecord, CycleLongerThanTheRecord) {
  auto h = freshRecord();
  // The first loss costs 1 and the other 1004 cost 2 each. The cursor runs on to 1006 while row
  // 999 is the last one written.
  for (int i = 0; i < 1005; ++i) h->SETBTNMINUS();
  EXPECT_EQ(h->GETCNT(), 1006) << "the row cursor is intact";
  EXPECT_EQ(h->GETM(), 2);
  EXPECT_EQ(h->GETGP(), -1 - 2 * 1004);
  EXPECT_EQ(h->TL[999].A, 2);
  EXPECT_EQ(h->TL[999].B, -1);
  h->SETBTNPLUS();  // level 1: the first loss
  EXPECT_EQ(h->GETFF(), 1);
  EXPECT_EQ(h->GETM(), 3);
  h->SETBTNPLUS();  // level 2: the recorded open losses are rows 2 to 999
  EXPECT_EQ(h->GETFF(), 998);
  EXPECT_EQ(h->TL[999].B, 0);
  EXPECT_EQ(h->TL[998].B, -1);
  EXPECT_EQ(h->GETM(), 3);
}

// The reset clears every row: an open loss from an earlier long cycle must
// never be found by the scan of a later one.
TEST(DutchRecord, ResetForgetsOpenLossesOfALongEarlierCycle) {
  auto h = freshRecord();
  for (int i = 0; i < 999; ++i) h->SETBTNMINUS();  // rows 2..999 open at level 2
  h->SETBTN1();
  h->SETBTNMINUS();  // stake 1 lost: stake 2
  h->SETBTNPLUS();   // crosses out row 1: stake 3
  ASSERT_EQ(h->GETM(), 3);
  // The stake is 3, so each win looks for open losses at level 2. A row left over from the earlier
  // cycle would make FF nonzero.
  for (int i = 0; i < 1000; ++i) {
    h->SETBTNPLUS();
    ASSERT_EQ(h->GETFF(), 0) << "win at row " << h->GETCNT() - 1;
  }
  EXPECT_EQ(h->GETM(), 3);
}

TEST(DutchRecord, BalanceSaturates) {
  auto h = freshRecord();
  h->GP.SETVLINT(MINI + 1);
  h->SETBTNMINUS();
  EXPECT_EQ(h->GETGP(), MINI);
  // This second loss stakes 2 with the balance already at the minimum, so it must stay there and
  // not wrap.
  h->SETBTNMINUS();
  EXPECT_EQ(h->GETGP(), MINI);
  h->GP.SETVLINT(MAXI);
  h->SETBTNPLUS();
  EXPECT_EQ(h->GETGP(), MAXI);
}

class Dutch : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    settings.progr = types::HOLLANDESE;
  }
};

TEST_F(Dutch, WorkedExampleThroughTheEngine) {
  const auto bets = play("LLLWWW");
  EXPECT_EQ(stakes(bets), (std::vector<int32_t>{1, 2, 2, 2, 3, 3}));
  std::vector<int32_t> sits;
  for (const auto& b : bets) sits.push_back(b.sit);
  // The two closing zeros differ: after bet 5 the balance really is 0 and the cycle goes on, while
  // after bet 6 it reached 3, was banked and was cleared.
  EXPECT_EQ(sits, (std::vector<int32_t>{-1, -3, -5, -3, 0, 0}));
  EXPECT_EQ(bets[4].sitg, 0) << "a balance of exactly 0 keeps the cycle open";
  EXPECT_EQ(sitg(), 3);
  EXPECT_EQ(pending(), "") << "no bet on the number that closed the cycle";
  for (const obibase::BASE* t : {&TBRN, &TBPM, &TBEO}) EXPECT_EQ(t->SIT.GETCN(), 0);
  steerToBet();
  EXPECT_EQ(pendingStake(), 1);
}

struct ShortCycle {
  const char* outcomes;
  std::vector<int32_t> stakes;
  int32_t banked;
};

class DutchShortCycles : public Dutch, public ::testing::WithParamInterface<ShortCycle> {};

TEST_P(DutchShortCycles, ClosesOnTheLastBet) {
  const ShortCycle& c = GetParam();
  const auto bets = play(c.outcomes);
  EXPECT_EQ(stakes(bets), c.stakes);
  for (size_t i = 0; i + 1 < bets.size(); ++i) EXPECT_EQ(bets[i].sitg, 0) << "closed early";
  EXPECT_EQ(sit(), 0);
  EXPECT_EQ(sitg(), c.banked);
  EXPECT_EQ(FG2HOL.GETM(), 1);
  EXPECT_EQ(FG2HOL.GETCNT(), 1);
}

// In "LLWLWW" the balance runs -1, -3, -1, -4, -1 and then +3. The fifth bet crosses out the one
// open loss at level 2, which lifts the last stake to 4.
INSTANTIATE_TEST_SUITE_P(Table, DutchShortCycles,
                         ::testing::Values(ShortCycle{"W", {1}, 1}, ShortCycle{"LW", {1, 2}, 1},
                                           ShortCycle{"LLWLWW", {1, 2, 2, 3, 3, 4}, 3},
                                           ShortCycle{"LLLWWW", {1, 2, 2, 2, 3, 3}, 3}));

TEST_F(Dutch, CycleOfMoreThanNineHundredNinetyNineBets) {
  const std::string outcomes = std::string(1000, 'L') + std::string(667, 'W');
  const auto bets = play(outcomes);
  ASSERT_EQ(bets.size(), outcomes.size());
  EXPECT_EQ(bets[0].stake, 1);
  for (size_t i = 1; i <= 1000; ++i) ASSERT_EQ(bets[i].stake, 2) << i;
  // The first win, at stake 2, brings -1999 to -1997. The 666 wins at 3 then add 1998, so the
  // cycle closes with 1. They are fewer than the 998 recorded losses at level 2, so the stake does
  // not reach 4.
  for (size_t i = 1001; i < bets.size(); ++i) ASSERT_EQ(bets[i].stake, 3) << i;
  EXPECT_EQ(bets[999].sit, -1999);
  EXPECT_EQ(bets[1665].sit, -2);
  EXPECT_EQ(bets[1665].sitg, 0);
  EXPECT_EQ(sitg(), 1);
  EXPECT_EQ(FG2HOL.GETCNT(), 1);
}

TEST_F(Dutch, BankedTotalSaturates) {
  // The first number of a sheet clears the banked total, so the near-maximum value is planted
  // after it.
  spin(1);
  TBFG2.SITG.SETVLINT(MAXI - 1);
  play("W");
  EXPECT_EQ(sitg(), MAXI);
  play("W");
  EXPECT_EQ(sitg(), MAXI);
}

}  // namespace
