// The recovery table (UNI) and the Martingale drivers.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "harness.h"
#include "obiuniprogres.h"

namespace {

using namespace xmodul;
using enginetest::EngineTest;
using obiuniprogres::ROW;
using obiuniprogres::UNI;

// The reset comes last because it builds row 1 from the three parameters set before it.
std::unique_ptr<UNI> table(int32_t npezzi, int32_t gain, int32_t chance) {
  auto u = std::make_unique<UNI>();
  u->SETNPEZZI(npezzi);
  u->SETGAIN(gain);
  u->SETCHANCE(chance);
  u->SETBTNRESET();
  return u;
}

// In each row A is the stake, C the outlay so far, D the return of a win and F what that win
// leaves. Row 3 stakes 4, so the outlay is 3 + 4 = 7, the return 2 * 4 = 8 and the rest 1.
TEST(RecoveryTable, EngineParametersDoubleTheStake) {
  const ROW rows[] = {{1, 1, 1, 2, 1},   {2, 1, 3, 4, 1},   {4, 1, 7, 8, 1},
                      {8, 1, 15, 16, 1}, {16, 1, 31, 32, 1}, {32, 1, 63, 64, 1}};
  auto u = table(1, 2, 1);
  for (int n = 1; n <= 6; ++n) {
    SCOPED_TRACE(n);
    // The reset has already made row 1, so calculating starts with row 2.
    if (n > 1) {
      ASSERT_TRUE(u->SETBTNCALC());
    }
    const ROW& r = rows[n - 1];
    EXPECT_EQ(u->GETUNICN(), n);
    EXPECT_EQ(u->GETNCN(), std::to_string(n));
    EXPECT_EQ(u->GETTA(), std::to_string(r.A));
    EXPECT_EQ(u->GETTB(), std::to_string(r.B));
    EXPECT_EQ(u->GETTC(), std::to_string(r.C));
    EXPECT_EQ(u->GETTD(), std::to_string(r.D));
    EXPECT_EQ(u->GETTF(), std::to_string(r.F));
    EXPECT_EQ(u->GETPNA(), r.A);
  }
  u->SETBTNRESET();
  EXPECT_EQ(u->GETUNICN(), 1);
  EXPECT_EQ(u->GETPNA(), 1);
  EXPECT_EQ(u->GETTC(), "1");
}

struct Variation {
  const char* name;
  int32_t npezzi, gain, chance;
  std::vector<ROW> rows;  // rows 1.. (B left 0: it is always CHANCE)
};

class RecoveryVariations : public ::testing::TestWithParam<Variation> {};

// The expected B is taken from the chance parameter, so the B values written in the table of cases
// have no effect.
TEST_P(RecoveryVariations, Rows) {
  const Variation& v = GetParam();
  auto u = table(v.npezzi, v.gain, v.chance);
  for (size_t n = 1; n <= v.rows.size(); ++n) {
    SCOPED_TRACE(n);
    if (n > 1) {
      ASSERT_TRUE(u->SETBTNCALC());
    }
    const ROW& want = v.rows[n - 1];
    const ROW& got = u->ROWN();
    EXPECT_EQ(got.A, want.A);
    EXPECT_EQ(got.B, v.chance);
    EXPECT_EQ(got.C, want.C);
    EXPECT_EQ(got.D, want.D);
    EXPECT_EQ(got.F, want.F);
    EXPECT_EQ(u->GETTF(), std::to_string(want.F));
  }
}

// With a gain of 10 a stake of 1 lasts nine rows, row n leaving 10 - n. A tenth stake of 1 would
// leave 0, so the stake becomes 2: outlay 9 + 2 = 11, return 20, rest 9.
std::vector<ROW> gainTenRows() {
  std::vector<ROW> rows;
  for (int32_t n = 1; n <= 9; ++n) rows.push_back({1, 1, n, 10, 10 - n});
  rows.push_back({2, 1, 11, 20, 9});
  return rows;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RecoveryVariations,
    ::testing::Values(
        Variation{"npezzi2", 2, 2, 1, {{2, 0, 2, 4, 2}, {3, 0, 5, 6, 1}, {6, 0, 11, 12, 1}, {12, 0, 23, 24, 1}}},
        Variation{"gain10", 1, 10, 1, gainTenRows()},
        Variation{"gain3chance2", 1, 3, 2, {{1, 0, 2, 3, 1}, {3, 0, 8, 9, 1}, {9, 0, 26, 27, 1}, {27, 0, 80, 81, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The table's stake is the least one, not below the previous row's, whose win
// leaves the cycle ahead: counting up one piece at a time must give the same
// rows (row 3 of the doubling table tries 2, 3 and takes 4).
TEST(RecoveryTable, StakeEqualsTheUpwardSearch) {
  // Each set is first stake, gain, chance. The gain must exceed the chance, or the upward search
  // below would not end.
  const int32_t params[][3] = {{1, 2, 1}, {2, 2, 1}, {1, 10, 1}, {1, 3, 2}, {3, 5, 2}, {4, 7, 3}, {1, 4, 3}};
  for (const auto& p : params) {
    auto u = table(p[0], p[1], p[2]);
    int64_t a = p[0], c = int64_t{p[2]} * p[0];
    // Stopping once the stake reaches 65536 keeps the piece-by-piece search short and the rows
    // well inside the signed range.
    for (int n = 2; n <= 60 && a < (1 << 16); ++n) {
      // The search starts at the previous stake, since stakes do not fall. With 1, 3, 2 the outlay
      // is 2: a stake of 1 leaves -1, 2 leaves 0, which is not ahead, and 3 leaves 1 and is taken.
      int64_t x = a;
      while (int64_t{p[1]} * x - (c + x * p[2]) <= 0) ++x;
      a = x;
      c += a * p[2];
      ASSERT_TRUE(u->SETBTNCALC());
      ASSERT_EQ(u->ROWN().A, a) << p[0] << "/" << p[1] << "/" << p[2] << " row " << n;
      ASSERT_EQ(u->ROWN().C, c);
      ASSERT_EQ(u->GETTF(), std::to_string(p[1] * a - c));
    }
  }
}

TEST(RecoveryTable, NoRowPastTheSignedRange) {
  auto u = table(1, 2, 1);
  for (int n = 2; n <= 30; ++n) ASSERT_TRUE(u->SETBTNCALC()) << n;
  EXPECT_EQ(u->GETPNA(), 1 << 29);
  EXPECT_EQ(u->GETTC(), std::to_string((1LL << 30) - 1));
  // Row 31 would stake 2^30. The refused call must leave row 30 current, with its stake unchanged.
  EXPECT_FALSE(u->SETBTNCALC()) << "row 31 returns 2^31";
  EXPECT_EQ(u->GETUNICN(), 30);
  EXPECT_EQ(u->GETPNA(), 1 << 29);
}

TEST(RecoveryTable, NoRowPastFiveHundred) {
  // Row 500 has an outlay of 500 against a return of 1000, so it is the row limit and not the
  // number range that stops the table.
  auto u = table(1, 1000, 1);  // stakes 1 for ever: values stay small
  for (int n = 2; n <= 500; ++n) ASSERT_TRUE(u->SETBTNCALC()) << n;
  EXPECT_EQ(u->GETTF(), "500");
  EXPECT_FALSE(u->SETBTNCALC());
  EXPECT_EQ(u->GETUNICN(), 500);
}

class Martingale : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    settings.progr = types::MARTINGALA;
  }
};

TEST_F(Martingale, LossLossLossWin) {
  const auto bets = play("LLLW");
  EXPECT_EQ(stakes(bets), (std::vector<int32_t>{1, 2, 4, 8}));
  // The balance is minus the outlay so far: 1, 1 + 2, 1 + 2 + 4. The win at 8 returns 16 against
  // an outlay of 15, so 1 is banked and the balance is cleared.
  EXPECT_EQ(bets[0].sit, -1);
  EXPECT_EQ(bets[1].sit, -3);
  EXPECT_EQ(bets[2].sit, -7);
  EXPECT_EQ(bets[3].sit, 0);
  EXPECT_EQ(sitg(), 1);
  EXPECT_EQ(FG2UNI.GETUNICN(), 1);
  EXPECT_EQ(pending(), "");
  steerToBet();
  EXPECT_EQ(pendingStake(), 1);
}

TEST_F(Martingale, EveryWonCycleBanksOnePiece) {
  // Four cycles of one to four bets, each closed by its win.
  play("WLWLLWLLLW");
  EXPECT_EQ(sitg(), 4);
  EXPECT_EQ(sit(), 0);
}

// The 30th straight loss would need row 31, whose return does not fit: the
// cycle is lost and banked, and play restarts at row 1. Zeros count as losses.
struct LongRun {
  const char* name;
  char thirtieth, thirtyFirst;
};

class MartingaleLongRun : public Martingale, public ::testing::WithParamInterface<LongRun> {};

TEST_P(MartingaleLongRun, ThirtyAndThirtyOneLosses) {
  std::string first29;
  // Every third loss is a zero, so both kinds of loss move the table on within one cycle.
  for (int i = 0; i < 29; ++i) first29 += i % 3 == 1 ? '0' : 'L';
  const auto bets = play(first29);
  ASSERT_EQ(bets.size(), 29u);
  EXPECT_EQ(sit(), -((1 << 29) - 1));
  EXPECT_EQ(FG2UNI.GETUNICN(), 30);
  EXPECT_EQ(sitg(), 0);
  // After a lost number a bet may not be pending yet, so one is steered up before its stake is
  // read.
  steerToBet();
  EXPECT_EQ(pendingStake(), 1 << 29);

  const char last[2] = {GetParam().thirtieth, '\0'};
  play(last);
  EXPECT_EQ(sitg(), -((1 << 30) - 1)) << "the whole outlay of the cycle is banked";
  EXPECT_EQ(sit(), 0);
  EXPECT_EQ(FG2UNI.GETUNICN(), 1);
  EXPECT_EQ(FG2UNI.GETPNA(), 1);
  for (const obibase::BASE* t : {&TBRN, &TBPM, &TBEO}) EXPECT_EQ(t->SIT.GETCN(), 0);
  // A zero does not advance k, so the same bet stays on display and must be restaked from row 1
  // once the cycle has closed.
  if (GetParam().thirtieth == '0') {
    EXPECT_NE(pending(), "") << "the zero leaves the bet pending";
    EXPECT_EQ(pendingStake(), 1);
  }

  const char next[2] = {GetParam().thirtyFirst, '\0'};
  const auto b31 = play(next);
  EXPECT_EQ(b31[0].stake, 1);
  EXPECT_EQ(sit(), -1);
  EXPECT_EQ(FG2UNI.GETUNICN(), 2);
  EXPECT_EQ(sitg(), -((1 << 30) - 1));
}

INSTANTIATE_TEST_SUITE_P(Table, MartingaleLongRun,
                         ::testing::Values(LongRun{"losses", 'L', 'L'}, LongRun{"zeros", '0', '0'},
                                           LongRun{"lossThenZero", 'L', '0'}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Martingale, LostCyclesSaturateTheBankedTotal) {
  // Sixty losses are two whole lost cycles, giving -2^31 + 2, which still fits. The next thirty
  // would pass the minimum, so the total is held there, and the win after them adds 1 to that held
  // value.
  play(std::string(60, 'L'));
  EXPECT_EQ(sitg(), -2 * ((1 << 30) - 1));
  play(std::string(30, 'L'));
  EXPECT_EQ(sitg(), std::numeric_limits<int32_t>::min());
  play("W");
  EXPECT_EQ(sitg(), std::numeric_limits<int32_t>::min() + 1);
}

// With other parameters the table ends at its 500th row: the loss that would
// need row 501 loses the cycle the same way.
TEST_F(Martingale, LossPastTheLastRowClosesTheCycle) {
  // The first number restarts the recovery table, so the larger gain is set after it, and the
  // reset then rebuilds row 1 with that gain.
  spin(1);
  FG2UNI.SETGAIN(1000);
  FG2UNI.SETBTNRESET();
  // The stake stays at 1, so 499 losses cost 499 and reach row 500. The next loss has no row to
  // move to, and the full 500 is banked as lost.
  play(std::string(499, 'L'));
  EXPECT_EQ(FG2UNI.GETUNICN(), 500);
  EXPECT_EQ(sit(), -499);
  play("L");
  EXPECT_EQ(sitg(), -500);
  EXPECT_EQ(FG2UNI.GETUNICN(), 1);
}

}  // namespace
