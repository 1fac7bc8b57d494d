// Zero: a loss of the pending bet under the selected plan's loss rule; the
// bet stays pending and the next nonzero number settles it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace {

using namespace xmodul;
using enginetest::EngineTest;

// Reads the open American list as the half-open range from GETAA() to GETBB(), so equal bounds
// give an empty vector.
std::vector<int32_t> americanList() {
  std::vector<int32_t> out;
  for (int32_t p = FG2AME.GETAA(); p < FG2AME.GETBB(); ++p) out.push_back(FG2AME.GETTBL(p));
  return out;
}

struct ZeroCase {
  const char* name;
  int32_t progr;
  int32_t stake0;
  int32_t sit1, stake1;  // after one zero
  int32_t sit2, stake2;  // after a second zero
  int32_t sitWin, sitgWin;  // after the next number wins the bet
};

class ZeroTable : public EngineTest, public ::testing::WithParamInterface<ZeroCase> {};

// Each zero must take the stake off the balance and write the next stake into the same slot, with
// k and the chance unchanged. The win afterwards shows that the rewritten stake is the one
// settled.
TEST_P(ZeroTable, OneAndTwoZerosOnABetAtTheStartOfACycle) {
  const ZeroCase& c = GetParam();
  settings.progr = c.progr;
  steerToBet();
  const std::string chance = pending();
  ASSERT_EQ(pendingStake(), c.stake0);
  ASSERT_EQ(sit(), 0);

  const int32_t k0 = k();
  spin(0);
  EXPECT_EQ(k(), k0);
  EXPECT_EQ(pending(), chance);
  EXPECT_EQ(sit(), c.sit1);
  EXPECT_EQ(pendingStake(), c.stake1);
  if (c.progr == types::MARTINGALA) {
    EXPECT_EQ(FG2UNI.GETUNICN(), 2);
  }
  if (c.progr == types::AMERICANA) {
    EXPECT_EQ(americanList(), (std::vector<int32_t>{1, 1, 2}));
  }

  spin(0);
  EXPECT_EQ(sit(), c.sit2);
  EXPECT_EQ(pendingStake(), c.stake2);
  EXPECT_EQ(sitg(), 0) << "a zero never closes a cycle";
  if (c.progr == types::HOLLANDESE) {
    EXPECT_EQ(FG2HOL.GETCNT(), 3) << "two open losses recorded";
  }
  if (c.progr == types::AMERICANA) {
    EXPECT_EQ(americanList(), (std::vector<int32_t>{1, 1, 2, 3}));
  }

  const auto bets = play("W");
  EXPECT_EQ(bets[0].stake, c.stake2) << "settled at the stake the zero wrote";
  EXPECT_EQ(sit(), c.sitWin);
  EXPECT_EQ(sitg(), c.sitgWin);
}

// The Martingale row loses 1 and 2 to reach -3, then wins 4, so the balance of 1 closes the cycle
// and moves to sitg. The American row stakes first plus last of its list: 1 + 1 = 2, then 1 + 2 =
// 3, then 1 + 3 = 4, and the win brings -5 to -1. The Unbeatable stake stays at 1 because a loss
// does not raise it.
INSTANTIATE_TEST_SUITE_P(Plans, ZeroTable,
                         ::testing::Values(ZeroCase{"Dutch", types::HOLLANDESE, 1, -1, 2, -3, 2, -1, 0},
                                           ZeroCase{"Martingale", types::MARTINGALA, 1, -1, 2, -3, 4, 0, 1},
                                           ZeroCase{"Unbeatable", types::IMBATTIBILE, 1, -1, 1, -2, 1, -1, 0},
                                           ZeroCase{"American", types::AMERICANA, 2, -2, 3, -5, 4, -1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

class Zero : public EngineTest {
 protected:
  // Everything a zero could change, to compare before and after.
  struct Snapshot {
    int32_t k, sit, sitg, stake, hol, holGp, uni, amePp, ameGp, rn, fgwin;
    std::string chance;
    // The defaulted comparison covers each member, so a value added here takes part in the tests
    // once snap() fills it in the same position.
    bool operator==(const Snapshot&) const = default;
  };
  static Snapshot snap() {
    return {k(),          sit(),          sitg(),          pendingStake(),
            FG2HOL.GETM(), FG2HOL.GETGP(), FG2UNI.GETUNICN(), FG2AME.GETPP(),
            FG2AME.GETGP(), TBRN.SIT.GETCN(), FGWIN.GETVLINT(), pending()};
  }
};

TEST_F(Zero, WithoutAPendingBetChangesNothing) {
  for (int32_t progr = types::HOLLANDESE; progr <= types::AMERICANA; ++progr) {
    // The engine is cleared for each plan so that no ledger or list carries over from the plan
    // before.
    xmodul::SETENGINECL();
    settings.progr = progr;
    Snapshot before = snap();
    spin(0);  // the very first number of the run
    EXPECT_TRUE(snap() == before) << "plan " << progr;
    spins({1, 2});
    before = snap();
    spin(0);  // among the first numbers, before any chance was chosen
    EXPECT_TRUE(snap() == before) << "plan " << progr;
    play("L");
    resetCarnet();
    before = snap();
    spin(0);  // first number after "reset Carnet"
    EXPECT_TRUE(snap() == before) << "plan " << progr;
  }
}

TEST_F(Zero, UnknownProgressionChangesNothing) {
  settings.progr = types::HOLLANDESE;
  // A bet must be pending before the plan becomes 7; otherwise the zero would change nothing
  // merely for want of a bet.
  steerToBet();
  settings.progr = 7;
  const Snapshot before = snap();
  spin(0);
  EXPECT_TRUE(snap() == before);
}

TEST_F(Zero, NeverClosesAnAmericanCycleNorClearsTheTrackers) {
  settings.progr = types::AMERICANA;
  steerToBet();
  const int32_t counter = TBRN.SIT.GETCN();
  // With a counter already at 0, the final check could not tell whether the trackers had been
  // cleared.
  ASSERT_NE(counter, 0);
  // After the zero the balance is -2, well above -100, so a target check made on a zero would
  // close the cycle and show up in sitg() and the list.
  settings.nvstep = -100;  // a target the balance is above
  spin(0);
  EXPECT_EQ(sit(), -2);
  EXPECT_EQ(sitg(), 0);
  EXPECT_EQ(americanList(), (std::vector<int32_t>{1, 1, 2}));
  EXPECT_EQ(TBRN.SIT.GETCN(), counter);
}

TEST_F(Zero, AppliesThePlanSelectedAtTheZero) {
  settings.progr = types::HOLLANDESE;
  steerToBet();
  ASSERT_EQ(pendingStake(), 1);
  settings.progr = types::MARTINGALA;
  spin(0);
  EXPECT_EQ(sit(), -1);
  // Both plans would stake 2 after this loss, so the stake alone does not show which one ran; the
  // Martingale position and the untouched Dutch values do.
  EXPECT_EQ(FG2UNI.GETUNICN(), 2);
  EXPECT_EQ(pendingStake(), 2);
  EXPECT_EQ(FG2HOL.GETM(), 1) << "the Dutch plan took no loss";
  EXPECT_EQ(FG2HOL.GETGP(), 0);
}

}  // namespace
