// The American cancellation list (MTAMER) and its drivers.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "harness.h"
#include "obiamerica.h"

namespace {

using namespace xmodul;
using enginetest::EngineTest;
using obiamerica::MTAMER;

constexpr int32_t X = -1;  // a crossed-out number

// Positions count from 1. The read ignores where the live run ends, so crossed-out slots come back
// as -1 and emptied ones as 0, and a test can see what lies past the last live number.
std::vector<int32_t> positions(const MTAMER& a, int32_t n) {
  std::vector<int32_t> out;
  for (int32_t p = 1; p <= n; ++p) out.push_back(a.GETTBL(p));
  return out;
}

// The live run goes from GETAA() up to but not including GETBB(), so an empty run sums to 0. The
// sum is 64-bit because up to 9999 large numbers can exceed int32.
int64_t liveSum(const MTAMER& a) {
  int64_t s = 0;
  for (int32_t p = a.GETAA(); p < a.GETBB(); ++p) s += a.GETTBL(p);
  return s;
}

// `gp` is the balance after the bet and `next` the stake that follows. A `next` of 0 leaves the
// stake unchecked, as when the list has run empty.
struct Step {
  char outcome;
  std::vector<int32_t> list;  // positions 1.. after the bet
  int32_t gp, next;
};

void replay(MTAMER& a, const std::vector<Step>& steps) {
  int bet = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(++bet);
    // SETBNTMENO() returns whether the loss found room. The cast drops that result so that both
    // arms of the conditional are void.
    s.outcome == 'W' ? a.SETBNTPIU() : static_cast<void>(a.SETBNTMENO());
    EXPECT_EQ(positions(a, static_cast<int32_t>(s.list.size())), s.list);
    EXPECT_EQ(a.GETGP(), s.gp);
    if (s.next) {
      EXPECT_EQ(a.GETPP(), s.next);
    }
    // While numbers are live, balance and live sum add up to the cycle's target, because a loss
    // appends exactly what it costs and a win crosses out exactly what it pays. For 2 numbers of
    // 1, one loss gives -2 + (1 + 1 + 2) = 2.
    if (liveSum(a) > 0) {
      EXPECT_EQ(a.GETGP() + liveSum(a), a.GETNELEM() * a.GETVELEM());
    }
  }
}

TEST(AmericanRecord, DefaultsTable) {
  auto a = std::make_unique<MTAMER>();
  a->SETBNT1(2, 1);
  EXPECT_EQ(positions(*a, 3), (std::vector<int32_t>{1, 1, 0}));
  EXPECT_EQ(a->GETAA(), 1);
  EXPECT_EQ(a->GETBB(), 3);
  EXPECT_EQ(a->GETPP(), 2);
  // The stake is the first live number plus the last: 1+1=2 is lost and appended, then 1+2=3, then
  // 1+3=4 is won and crosses out both ends, leaving 1 2 and a stake of 3.
  replay(*a, {{'L', {1, 1, 2}, -2, 3}, {'L', {1, 1, 2, 3}, -5, 4}, {'W', {X, 1, 2, X}, -1, 3}});
  EXPECT_EQ(a->GETAA(), 2);
  EXPECT_EQ(a->GETBB(), 4);
  replay(*a, {{'W', {X, X, X, X}, 2, 0}});
  EXPECT_TRUE(a->EMPTY());
}

TEST(AmericanRecord, LongerCycleReusesACrossedOutPosition) {
  auto a = std::make_unique<MTAMER>();
  a->SETBNT1(4, 1);
  EXPECT_EQ(a->GETPP(), 2);
  // The third bet crosses out positions 1 and 6. The next loss appends its stake of 3 right after
  // the live run, so position 6 turns from crossed out to live again.
  replay(*a, {{'L', {1, 1, 1, 1, 2}, -2, 3},
              {'L', {1, 1, 1, 1, 2, 3}, -5, 4},
              {'W', {X, 1, 1, 1, 2, X}, -1, 3},
              {'L', {X, 1, 1, 1, 2, 3}, -4, 4},
              {'W', {X, X, 1, 1, 2, X}, 0, 3},
              {'W', {X, X, X, 1, X, X}, 3, 1},
              {'W', {X, X, X, X, X, X}, 4, 0}});
}

TEST(AmericanRecord, NumStepThreeValStepTwo) {
  auto a = std::make_unique<MTAMER>();
  a->SETBNT1(3, 2);
  EXPECT_EQ(a->GETPP(), 4);
  replay(*a, {{'W', {X, 2, X}, 4, 2},
              {'L', {X, 2, 2}, 2, 4},  // one live number: the stake is appended
              {'L', {X, 2, 2, 4}, -2, 6},
              {'W', {X, X, 2, X}, 4, 2},
              {'W', {X, X, X, X}, 6, 0}});
}

TEST(AmericanRecord, FreshListEmptiesNumbersOfTheEarlierList) {
  auto a = std::make_unique<MTAMER>();
  a->SETBNT1(2, 1);
  // Five losses write positions 3 to 7; the fresh list must bring them all back to 0, not merely
  // shorten the live run.
  for (int i = 0; i < 5; ++i) a->SETBNTMENO();
  a->SETBNT1(2, 1);
  EXPECT_EQ(positions(*a, 8), (std::vector<int32_t>{1, 1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(a->GETGP(), 0);
  EXPECT_EQ(a->GETPP(), 2);
  a->SETBNTPIU();
  EXPECT_TRUE(a->EMPTY());
  a->SETBNT1(1, 5);
  EXPECT_EQ(a->GETPP(), 5) << "one number: the stake is that number";
}

// More than 555 wins crossing out from the front: the first live number is
// still found.
TEST(AmericanRecord, FirstLiveSearchCoversTheWholeList) {
  auto a = std::make_unique<MTAMER>();
  a->SETBNT1(2000, 1);
  // Each win takes one number from either end: after 600 the run starts at 601, ends before 2001 -
  // 600 = 1401, and the balance is 600 * 2 = 1200.
  for (int i = 0; i < 600; ++i) a->SETBNTPIU();
  EXPECT_EQ(a->GETAA(), 601);
  EXPECT_EQ(a->GETBB(), 1401);
  EXPECT_EQ(a->GETPP(), 2);
  EXPECT_EQ(a->GETGP(), 1200);
}

// A loss that would append past position 9999 first moves the live run to
// the front; when the live run alone fills the list, the loss is refused and
// the caller closes the cycle.
TEST(AmericanRecord, CompactsThenReportsAFullList) {
  auto a = std::make_unique<MTAMER>();
  a->SETBNT1(4, 1);
  a->SETBNTPIU();  // x 1 1 x: the live run starts at 2
  while (a->GETBB() <= obiamerica::LISTSLOTS) ASSERT_TRUE(a->SETBNTMENO());
  ASSERT_EQ(a->GETAA(), 2);
  const int32_t first = a->GETTBL(2), last = a->GETTBL(9999), pp = a->GETPP();
  ASSERT_EQ(pp, first + last);
  // The 9998 live numbers move from positions 2..9999 to 1..9998, which frees the last slot for
  // the lost stake; GETBB() therefore stays at 10000.
  ASSERT_TRUE(a->SETBNTMENO());
  EXPECT_EQ(a->GETAA(), 1);
  EXPECT_EQ(a->GETBB(), 10000);
  EXPECT_EQ(a->GETTBL(1), first);
  EXPECT_EQ(a->GETTBL(9998), last);
  EXPECT_EQ(a->GETTBL(9999), pp);
  EXPECT_EQ(a->GETGP() + liveSum(*a), 4);

  const int32_t gp = a->GETGP(), stake = a->GETPP();
  // The refused loss is still charged to the balance but not appended, so from here balance and
  // live sum no longer add up to the target.
  EXPECT_FALSE(a->SETBNTMENO());
  EXPECT_EQ(a->GETGP(), gp - stake) << "the balance takes the loss";
  EXPECT_EQ(a->GETTBL(1), first) << "the list is left as it was";
}

TEST(AmericanRecord, BalanceAndStakeSaturate) {
  constexpr int32_t MAXI = std::numeric_limits<int32_t>::max();
  auto a = std::make_unique<MTAMER>();
  // 2^30 + 2^30 is one more than int32 can hold, so the stake stops at the maximum. The first loss
  // still fits the balance as -MAXI; the second would pass the minimum and stops there.
  a->SETBNT1(2, 1 << 30);
  EXPECT_EQ(a->GETPP(), MAXI);
  a->SETBNTMENO();
  EXPECT_EQ(a->GETGP(), -MAXI);
  EXPECT_EQ(a->GETPP(), MAXI);
  a->SETBNTMENO();
  EXPECT_EQ(a->GETGP(), std::numeric_limits<int32_t>::min());
}

class American : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    settings.progr = types::AMERICANA;
  }
};

TEST_F(American, DefaultsThroughTheEngine) {
  // Same course as the bare list above. The last win brings -1 + 3 = 2, which moves to sitg() as
  // the cycle closes, so the fourth sit reads 0.
  const auto bets = play("LLWW");
  EXPECT_EQ(stakes(bets), (std::vector<int32_t>{2, 3, 4, 3}));
  EXPECT_EQ(sits(bets), (std::vector<int32_t>{-2, -5, -1, 0}));
  EXPECT_EQ(sitg(), 2) << "the balance reached the target exactly";
  EXPECT_EQ(pending(), "");
  steerToBet();
  EXPECT_EQ(pendingStake(), 2);
}

TEST_F(American, LongerCycleThroughTheEngine) {
  settings.nstep = 4;
  settings.nvstep = 4;
  const auto bets = play("LLWLWWW");
  EXPECT_EQ(stakes(bets), (std::vector<int32_t>{2, 3, 4, 3, 4, 3, 1}));
  EXPECT_EQ(sits(bets), (std::vector<int32_t>{-2, -5, -1, -4, 0, 3, 0}));
  EXPECT_EQ(bets[5].sitg, 0) << "above 0 but below the target: still open";
  EXPECT_EQ(sitg(), 4);
  // Closing has already dealt a fresh list: position 5, which held an appended 2, is 0 again.
  EXPECT_EQ(positions(FG2AME, 5), (std::vector<int32_t>{1, 1, 1, 1, 0}));
}

TEST_F(American, NumStepThreeValStepTwoValueSix) {
  settings.nstep = 3;
  settings.vstep = 2;
  settings.nvstep = 6;
  const auto bets = play("WLLWW");
  // From 2 2 2 the win of 4 leaves a single 2. The losses of 2 and 4 bring the balance to -2, and
  // the wins of 6 and 2 bring it to the target of 6.
  EXPECT_EQ(stakes(bets), (std::vector<int32_t>{4, 2, 4, 6, 2}));
  EXPECT_EQ(sits(bets), (std::vector<int32_t>{4, 2, -2, 4, 0}));
  EXPECT_EQ(sitg(), 6);
}

TEST_F(American, FirstBetWinsClosesAtOnce) {
  EXPECT_EQ(play("W")[0].stake, 2);
  EXPECT_EQ(sitg(), 2);
  EXPECT_EQ(sit(), 0);
}

// Raising "Num.Step" and "Value" during a cycle leaves the open list short of
// the new target: the list runs empty and the cycle closes with what it made.
TEST_F(American, TargetRaisedMidCycle) {
  play("L");  // list 1 1 2, balance -2, stake 3
  settings.nstep = 3;
  settings.nvstep = 3;
  // The win of 3 crosses out 1 and 2 and lifts the balance to 1; the win of the remaining 1 makes
  // 2, one short of the raised target. The new count shows only in the list dealt afterwards.
  const auto bets = play("WW");
  EXPECT_EQ(stakes(bets), (std::vector<int32_t>{3, 1}));
  EXPECT_EQ(bets[0].sit, 1);
  EXPECT_EQ(bets[0].sitg, 0);
  EXPECT_EQ(sitg(), 2);
  EXPECT_EQ(sit(), 0);
  EXPECT_EQ(FG2AME.GETNELEM(), 3);
  EXPECT_EQ(positions(FG2AME, 4), (std::vector<int32_t>{1, 1, 1, 0}));
  steerToBet();
  EXPECT_EQ(pendingStake(), 2);
}

TEST_F(American, TargetLoweredToTheBalanceClosesOnANumberWithoutABet) {
  play("LL");  // balance -5
  ASSERT_EQ(pending(), "") << "the second loss left no bet";
  // The target now equals the balance, so the next steering step closes the cycle at -5 with no
  // stake won or lost.
  settings.nvstep = -5;
  steerOnce();
  EXPECT_EQ(sitg(), -5);
  EXPECT_EQ(sit(), 0);
  EXPECT_EQ(positions(FG2AME, 4), (std::vector<int32_t>{1, 1, 0, 0}));
}

TEST_F(American, ResetCarnetStartsAFreshList) {
  play("LL");  // list 1 1 2 3
  resetCarnet();
  // Had 1 1 2 3 stayed open, the stake would be 1 + 3 = 4.
  const auto bets = play("W");
  EXPECT_EQ(bets[0].stake, 2) << "appended numbers did not survive the reset";
  EXPECT_EQ(sitg(), 2);
}

// The list full of live numbers: the loss that has no room closes the cycle
// with its balance, through a settlement or through a zero.
TEST_F(American, FullListClosesTheCycle) {
  for (const char last : {'L', '0'}) {
    SCOPED_TRACE(last);
    // Each pass needs a new engine, since sitg() is compared with the result of one cycle alone.
    xmodul::SETENGINECL();
    steerToBet();
    while (FG2AME.GETBB() <= obiamerica::LISTSLOTS) ASSERT_TRUE(FG2AME.SETBNTMENO());
    ASSERT_EQ(FG2AME.GETAA(), 1);
    // Read before the last play, because closing replaces both figures. The stakes grow by 1 up to
    // 1 + 9998 = 9999, so a balance of -49985000 closes at -49994999.
    const int32_t expected = FG2AME.GETGP() - FG2AME.GETPP();
    const char outcome[2] = {last, '\0'};
    play(outcome);
    EXPECT_EQ(sitg(), expected);
    EXPECT_EQ(sit(), 0);
    EXPECT_EQ(positions(FG2AME, 3), (std::vector<int32_t>{1, 1, 0}));
    if (last == '0') {
      EXPECT_EQ(pendingStake(), 2) << "the pending bet restarts the fresh list";
    }
  }
}

}  // namespace
