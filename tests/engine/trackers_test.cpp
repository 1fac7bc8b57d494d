// The three chance-pair trackers, bet selection and settlement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace {

using namespace xmodul;
using enginetest::EngineTest;

class Trackers : public EngineTest {
 protected:
  struct View {
    std::string chx, mmp;
    int32_t counter;
  };
  static View at(const obibase::BASE& t, int32_t k) {
    return {t.CHX.GETVLASTR(k).str(), t.MMP.GETVLASTR(k).str(), t.SIT.GETCN()};
  }
};

#define EXPECT_VIEW(v, c, m, n)  \
  do {                           \
    EXPECT_EQ((v).chx, c);       \
    EXPECT_EQ((v).mmp, m);       \
    EXPECT_EQ((v).counter, n);   \
  } while (0)

TEST_F(Trackers, WorkedExampleOneTwoThreeFive) {
  struct Row {
    int32_t number;
    const char *rnC, *rnM;
    int rnN;
    const char *pmC, *pmM;
    int pmN;
    const char *eoC, *eoM;
    int eoN;
  };
  const Row rows[] = {
      {1, "R", "", 0, "M", "", 0, "O", "", 0},
      {2, "N", "", 0, "M", "", 0, "E", "", 0},
      {3, "R", "N", 0, "M", "M", 0, "O", "E", 0},
      {5, "R", "R", -1, "M", "M", +1, "O", "O", -1},
  };
  for (const Row& r : rows) {
    spin(r.number);
    SCOPED_TRACE(r.number);
    EXPECT_EQ(TBRN.MCN.GETVLINT(), k());
    EXPECT_VIEW(at(TBRN, k()), r.rnC, r.rnM, r.rnN);
    EXPECT_VIEW(at(TBPM, k()), r.pmC, r.pmM, r.pmN);
    EXPECT_VIEW(at(TBEO, k()), r.eoC, r.eoM, r.eoN);
  }
  EXPECT_EQ(pending(), "M") << "the 19-36/1-18 tracker is strictly ahead";
  EXPECT_TRUE(FGMMT.GETVLBOOL());
}

struct Pattern {
  const char* name;
  std::vector<int32_t> numbers;
  std::vector<int> counters;  // red/black counter after each number from k = 4
};

class ColourPatterns : public Trackers, public ::testing::WithParamInterface<Pattern> {};

TEST_P(ColourPatterns, CounterFollowsTheDesignation) {
  const Pattern& p = GetParam();
  settings.progr = 0;  // no plan: no cycle close clears the counters
  size_t i = 0;
  for (int32_t n : p.numbers) {
    spin(n);
    if (k() <= 3) {
      EXPECT_EQ(TBRN.SIT.GETCN(), 0);
      continue;
    }
    ASSERT_LT(i, p.counters.size());
    EXPECT_EQ(TBRN.SIT.GETCN(), p.counters[i++]) << "k = " << k();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ColourPatterns,
    ::testing::Values(
        // red, black, red, black, ...: the colour before last always comes out
        Pattern{"alternating", {1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 0, 1, 0, 1, 0}},
        Pattern{"repeating", {1, 3, 5, 7, 9, 12, 14, 16}, {1, 0, 1, 0, 1}},
        // red, red, black, black, ...: the designation fails every time
        Pattern{"periodfour", {1, 3, 2, 4, 5, 7, 6, 8, 9}, {-1, -1, -1, -1, -1, -1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Trackers, ZerosAreInvisible) {
  spins({4, 0, 6, 0, 8});
  EXPECT_EQ(k(), 3);
  EXPECT_EQ(TBFG2.PRM.GETVLAINT(3), 8);
  EXPECT_EQ(TBEO.MMP.GETVLASTR(3), "E");
  for (const obibase::BASE* t : {&TBRN, &TBPM, &TBEO}) EXPECT_EQ(t->SIT.GETCN(), 0);
  EXPECT_EQ(pending(), "");
}

TEST_F(Trackers, ResetCountersClearsOnlyTheFifteenCounters) {
  spins({1, 2, 3, 5});
  for (obibase::BASE* t : {&TBRN, &TBPM, &TBEO}) {
    t->CNA.CN = 3;
    t->CND.CN = -2;
  }
  SET04CL();
  for (const obibase::BASE* t : {&TBRN, &TBPM, &TBEO}) {
    EXPECT_EQ(t->SIT.GETCN(), 0);
    EXPECT_EQ(t->CNA.GETCN(), 0);
    EXPECT_EQ(t->CND.GETCN(), 0);
  }
  EXPECT_EQ(TBPM.MMP.GETVLASTR(4), "M") << "designations stay";
  EXPECT_EQ(pending(), "M") << "the combined ledger stays";
  EXPECT_EQ(k(), 4);
}

// ---- selection ------------------------------------------------------------

// Selection on hand-set counters at k = 5: the trackers designate "N", "P"
// and "E"; the stake slot holds a marker that only the no-bet branch clears,
// and the proposal slot a code that is no chance.
class Selection : public EngineTest {
 protected:
  void choose(int a, int b, int c) {
    TBFG2.MCN.CN = 5;
    for (obibase::BASE* t : {&TBRN, &TBPM, &TBEO}) t->MCN.SETVLINT(5);
    TBRN.MMP.SETVLASTR("N", 5);
    TBPM.MMP.SETVLASTR("P", 5);
    TBEO.MMP.SETVLASTR("E", 5);
    TBRN.SIT.CN = a;
    TBPM.SIT.CN = b;
    TBEO.SIT.CN = c;
    TBFG2.MMP.SETVLASTR("D1", 5);
    TBFG2.MMT.SETVLAINT(77, 5);
    FGMMT.SETVLBOOL(true);
    SET03ALL();
  }
};

struct Triple {
  int a, b, c;
  const char* chosen;
};

class SelectionTable : public Selection, public ::testing::WithParamInterface<Triple> {};

TEST_P(SelectionTable, StrictlyHighestCounterIsBet) {
  const Triple& t = GetParam();
  choose(t.a, t.b, t.c);
  const std::string chosen = t.chosen;
  EXPECT_EQ(pending(), chosen);
  EXPECT_EQ(FGMMT.GETVLBOOL(), !chosen.empty());
  EXPECT_EQ(pendingStake(), chosen.empty() ? 0 : 77) << "only the no-bet branch writes a stake";
}

INSTANTIATE_TEST_SUITE_P(Table, SelectionTable,
                         ::testing::Values(Triple{0, 0, 0, ""}, Triple{1, 0, 0, "N"},
                                           Triple{0, -1, -1, "N"}, Triple{1, 1, 0, ""},
                                           Triple{1, 1, 1, ""}, Triple{-1, -1, -1, ""},
                                           Triple{-1, 0, 0, ""}, Triple{-1, 1, -1, "P"},
                                           Triple{0, 1, 0, "P"}, Triple{-1, -1, 0, "E"},
                                           Triple{1, -1, 1, ""}, Triple{0, 1, 1, ""},
                                           Triple{-1, 0, -1, "P"}, Triple{1, 0, -1, "N"}));

// Every triple of counter values: a pair is bet exactly when its counter is
// +1 and no other is, or when it is 0 and both others are -1.
TEST_F(Selection, AllTwentySevenTriples) {
  const char* names[3] = {"N", "P", "E"};
  for (int a = -1; a <= 1; ++a)
    for (int b = -1; b <= 1; ++b)
      for (int c = -1; c <= 1; ++c) {
        const int v[3] = {a, b, c};
        std::string expected;
        for (int i = 0; i < 3; ++i) {
          const int o1 = v[(i + 1) % 3], o2 = v[(i + 2) % 3];
          if ((v[i] == 1 && o1 != 1 && o2 != 1) || (v[i] == 0 && o1 == -1 && o2 == -1))
            expected = names[i];
        }
        choose(a, b, c);
        EXPECT_EQ(pending(), expected) << a << " " << b << " " << c;
      }
}

// ---- settlement -----------------------------------------------------------

class Settlement : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    settings.progr = types::HOLLANDESE;
    spins({1, 2, 3});
    EXPECT_EQ(FGWIN.GETVLINT(), types::NOBET) << "nothing was chosen after spin 2";
    spin(5);
    EXPECT_EQ(FGWIN.GETVLINT(), types::NOBET);
    EXPECT_EQ(pending(), "M");
  }
};

TEST_F(Settlement, PendingChanceThatComesOutWins) {
  spin(5);
  EXPECT_EQ(FGWIN.GETVLINT(), types::BETWON);
}

TEST_F(Settlement, PendingChanceThatMissesLoses) {
  spin(20);
  EXPECT_EQ(FGWIN.GETVLINT(), types::BETLOST);
}

TEST_F(Settlement, ZeroSettlesNothingAndTheNextNumberSettles) {
  const int32_t k4 = k();
  spin(0);
  EXPECT_EQ(FGWIN.GETVLINT(), types::NOBET);
  EXPECT_EQ(k(), k4);
  EXPECT_EQ(pending(), "M");
  spin(20);
  EXPECT_EQ(FGWIN.GETVLINT(), types::BETLOST);
}

TEST_F(Settlement, WinOnAnyOfTheThreeLogsOfTheSpin) {
  // "M" is settled against whichever pair it belongs to: 18 is red and even
  // as well, and those letters must not confuse the settlement.
  spin(18);
  EXPECT_EQ(FGWIN.GETVLINT(), types::BETWON);
}

}  // namespace
