// The engine dispatcher: spin index, first-spin initialisation, which plan
// runs, resets and switching plans.
#include <gtest/gtest.h>

#include <random>

#include "harness.h"

namespace {

using namespace xmodul;
using enginetest::EngineTest;

class Dispatcher : public EngineTest {};

TEST_F(Dispatcher, ZeroLeavesNoTraceInTheEngine) {
  spins({5, 0, 7});
  // The zero between 5 and 7 does not advance k, so 7 lands in slot 2 and slot 3 stays cleared.
  EXPECT_EQ(k(), 2);
  EXPECT_EQ(TBFG2.PRM.GETVLAINT(1), 5);
  EXPECT_EQ(TBFG2.PRM.GETVLAINT(2), 7);
  EXPECT_EQ(TBFG2.PRM.GETVLAINT(3), 0);
  EXPECT_EQ(TBRN.CHX.GETVLASTR(2), "R");
  EXPECT_EQ(rout::GETCN(), 2);
}

TEST_F(Dispatcher, FirstFourNumbersNeverBet) {
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int32_t> number(1, 36);
  for (int round = 0; round < 200; ++round) {
    // Rounds cycle the progression through 1 to 4, fifty rounds each. The last round (199 % 4 + 1)
    // leaves it at 4, which the stake check after the loop relies on.
    settings.progr = round % 4 + 1;
    resetCarnet();
    for (int i = 1; i <= 4; ++i) {
      spin(number(rng));
      EXPECT_EQ(FGWIN.GETVLINT(), types::NOBET);
      // The fourth number may already put up a bet for the fifth, so the pending slot has to be
      // empty only up to k 3.
      if (i <= 3) {
        EXPECT_EQ(pending(), "") << "round " << round << ", k " << k();
        EXPECT_EQ(pendingStake(), 0);
      }
    }
    EXPECT_EQ(sit(), 0);
    EXPECT_EQ(sitg(), 0);
  }
  // ... while the fifth can be the first one bet on.
  resetCarnet();
  spins({1, 2, 3, 5});
  EXPECT_EQ(pending(), "M");
  EXPECT_EQ(pendingStake(), 2) << "the American default list stakes 1 + 1";
}

TEST_F(Dispatcher, FirstSpinRestartsEveryPlan) {
  // Stale balances are planted while k is still 0. The first number must wipe them and also
  // restart the plans that are not selected.
  TBFG2.SIT.SETVLINT(-9);
  TBFG2.SITG.SETVLINT(9);
  settings.nstep = 3;
  settings.vstep = 2;
  spin(17);
  EXPECT_EQ(sit(), 0);
  EXPECT_EQ(sitg(), 0);
  EXPECT_EQ(FG2HOL.GETM(), 1);
  EXPECT_EQ(FG2HOL.GETCNT(), 1);
  EXPECT_EQ(FG2UNI.GETUNICN(), 1);
  EXPECT_EQ(FG2UNI.GETPNA(), 1);
  EXPECT_EQ(FG2UNI.GETGAIN(), 2);
  // The 4 is two entries of the list, 2 + 2, not its total of 6.
  EXPECT_EQ(FG2AME.GETPP(), 4) << "a fresh list of three numbers of two pieces";
  EXPECT_EQ(FG2AME.GETGP(), 0);
}

TEST_F(Dispatcher, ProgressionOutsideOneToFourRunsOnlyTheTrackers) {
  settings.progr = 0;
  // The first four numbers are the ones that bring up a bet on "M" under progression 4, yet here
  // slot 4 must stay empty.
  spins({1, 2, 3, 5, 5});
  EXPECT_EQ(TBPM.SIT.GETCN(), 0) << "the trackers ran: +1 then back to 0";
  EXPECT_EQ(FGWIN.GETVLINT(), types::NOBET);
  EXPECT_EQ(pending(), "");
  EXPECT_EQ(TBFG2.MMP.GETVLASTR(4), "");
}

TEST_F(Dispatcher, ResetCarnetWhileABetIsPending) {
  settings.progr = types::HOLLANDESE;
  play("LW");
  steerToBet();
  // The reset takes k back to 0, so the index of the slot holding the bet is saved first to check
  // that this slot was cleared.
  const int32_t old = k();
  ASSERT_NE(pending(), "");
  const int32_t logged = rout::GETCN();
  resetCarnet();
  EXPECT_EQ(TBFG2.MMP.GETVLASTR(old), "");
  EXPECT_EQ(TBFG2.MMT.GETVLAINT(old), 0);
  EXPECT_EQ(sit(), 0);
  EXPECT_EQ(sitg(), 0);
  EXPECT_EQ(FG2HOL.GETM(), 1);
  EXPECT_EQ(rout::GETCN(), logged) << "the spin log is not reset";
  spin(9);
  EXPECT_EQ(k(), 1);
  EXPECT_EQ(TBFG2.PRM.GETVLAINT(1), 9);
}

// Each plan keeps its own state while another one runs; the shared balance
// is simply written by whichever plan settles.
TEST_F(Dispatcher, SwitchingPlansKeepsEachPlansState) {
  settings.progr = types::HOLLANDESE;
  play("LLL");  // Dutch: stakes 1, 2, 2; balance -5, next stake 2
  while (k() < 10) play("L");
  steerToBet();
  const int32_t dutchGp = FG2HOL.GETGP(), dutchM = FG2HOL.GETM(), dutchCnt = FG2HOL.GETCNT();
  ASSERT_EQ(dutchM, 2);
  ASSERT_EQ(FG2UNI.GETUNICN(), 1) << "the recovery table as the first spin left it";

  // The pending bet was staked by the Dutch plan but is settled from the Martingale's table, so
  // the balance is overwritten with -1 instead of dropping by 2.
  settings.progr = types::MARTINGALA;
  const auto mart = play("L");
  EXPECT_EQ(sit(), -1) << "the Martingale's own balance: minus its row 1 outlay";
  EXPECT_EQ(FG2UNI.GETUNICN(), 2);
  steerToBet();
  EXPECT_EQ(pendingStake(), 2);
  EXPECT_EQ(FG2HOL.GETGP(), dutchGp);
  EXPECT_EQ(FG2HOL.GETM(), dutchM);
  EXPECT_EQ(FG2HOL.GETCNT(), dutchCnt);

  settings.progr = types::HOLLANDESE;
  const auto back = play("L");
  EXPECT_EQ(back[0].stake, 2) << "stake chosen under the Martingale, settled by the Dutch plan";
  EXPECT_EQ(sit(), dutchGp - 2) << "the Dutch cycle resumes";
  EXPECT_EQ(FG2UNI.GETUNICN(), 2) << "the recovery table waits where it was";
  EXPECT_EQ(FG2HOL.GETCNT(), dutchCnt + 1);
}

}  // namespace
