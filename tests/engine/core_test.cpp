// The value series, the ledger's stake rule and the spin log.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "harness.h"
#include "obibase.h"
#include "rout.h"

namespace {

using divobj::DIVERS;

TEST(ValueSeries, FreshSeriesReadsCleared) {
  auto d = std::make_unique<DIVERS>();
  EXPECT_EQ(d->GETCN(), 0);
  EXPECT_EQ(d->GETVLINT(), 0);
  EXPECT_EQ(d->GETVLSTR(), "");
  EXPECT_FALSE(d->GETVLBOOL());
  EXPECT_EQ(d->GETVLAINT(1), 0);
  EXPECT_EQ(d->GETVLASTR(9999), "");
  // Slot 0 is readable and always cleared: displays read slot k when k is 0.
  EXPECT_EQ(d->GETVLAINT(0), 0);
  EXPECT_EQ(d->GETVLASTR(0), "");
}

TEST(ValueSeries, CounterScalarsAndSlotsAreIndependent) {
  auto d = std::make_unique<DIVERS>();
  d->SETVLINT(42);
  d->SETVLSTR("R");
  d->SETVLAINT(7, 3);
  d->SETVLASTR("D2", 9999);
  d->SETCN();
  d->SETCN();
  EXPECT_EQ(d->GETCN(), 2);
  d->SETCNCL();
  EXPECT_EQ(d->GETCN(), 0);
  EXPECT_EQ(d->GETVLINT(), 42);
  EXPECT_EQ(d->GETVLSTR(), "R");
  EXPECT_EQ(d->GETVLAINT(3), 7);
  EXPECT_EQ(d->GETVLAINT(7), 0) << "value and index swapped";
  EXPECT_EQ(d->GETVLASTR(9999), "D2");
  d->SETVLASTR("", 9999);
  EXPECT_EQ(d->GETVLASTR(9999), "");
  d->CN = -1;
  d->SETCN();
  EXPECT_EQ(d->GETCN(), 0);
}

TEST(ValueSeries, CodesAreNamedByTheirLetters) {
  // Every code's letters name it again, and the letters are all different:
  // what a display shows is what the engine held.
  for (int c = 0; c < divobj::CODE::COUNT; ++c) {
    const divobj::CODE code{static_cast<divobj::CODE::VALUE>(c)};
    EXPECT_EQ(divobj::CODE::OF(code.view()), code.value()) << code;
    EXPECT_EQ(code.empty(), c == 0) << code;
    EXPECT_EQ(code.ISCHANCE(), code.view().size() == 1) << code;
  }
  auto d = std::make_unique<DIVERS>();
  d->SETVLASTR(divobj::CODE::OF(std::string("E")), 5);
  EXPECT_EQ(d->GETVLASTR(5), "E");
  EXPECT_EQ(d->GETVLASTR(5).view(), "E");
}

TEST(ValueSeries, ClearedSlotsReadClearedWhicheverSeriesReusesThem) {
  // Slots written in all three arrays, up to the last slot, then the series
  // cleared: it and the series that writes next (which may be handed the same
  // storage) read every other slot cleared. Series that hold texts only or
  // numbers only are cleared as well as mixed ones.
  for (const bool texts : {false, true}) {
    auto first = std::make_unique<DIVERS>();
    for (int32_t ix : {1, 2, 500, 9998, 9999}) {
      if (texts) {
        first->SETVLASTR("D3", ix);
      } else {
        first->SETVLAINT(-ix, ix);
        first->SETVLABOOL(true, ix);
      }
    }
    first->SETVLAINT(7, 37);
    first->SETALLCL();
    auto next = std::make_unique<DIVERS>();
    next->SETVLAINT(5, 3);
    for (int32_t ix = 0; ix <= divobj::SLOTS; ++ix) {
      for (const DIVERS* d : {first.get(), next.get()}) {
        ASSERT_EQ(d->GETVLAINT(ix), d == next.get() && ix == 3 ? 5 : 0) << "slot " << ix;
        ASSERT_EQ(d->GETVLASTR(ix), "") << "slot " << ix;
        ASSERT_FALSE(d->GETVLABOOL(ix)) << "slot " << ix;
      }
    }
    // Written again after the clear, the first series holds its new values.
    first->SETVLASTR("C1", 9999);
    EXPECT_EQ(first->GETVLASTR(9999), "C1");
    EXPECT_EQ(next->GETVLAINT(3), 5);
  }
}

TEST(ValueSeries, CounterSaturatesInsteadOfWrapping) {
  auto d = std::make_unique<DIVERS>();
  d->CN = std::numeric_limits<int32_t>::max();
  d->SETCN();
  EXPECT_EQ(d->GETCN(), std::numeric_limits<int32_t>::max());
}

struct PnCase {
  int32_t balance, stake;
};

class StakeRule : public ::testing::TestWithParam<PnCase> {};

TEST_P(StakeRule, FifthOfTheDeficitRoundedPlusOne) {
  EXPECT_EQ(obibase::BASE::GETPN(GetParam().balance), GetParam().stake);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StakeRule,
    ::testing::Values(PnCase{5, 1}, PnCase{0, 1}, PnCase{-1, 1}, PnCase{-2, 1}, PnCase{-3, 2},
                      PnCase{-7, 2}, PnCase{-8, 3}, PnCase{-12, 3}, PnCase{-13, 4},
                      PnCase{-17, 4}, PnCase{-18, 5}, PnCase{-22, 5}, PnCase{-23, 6},
                      PnCase{std::numeric_limits<int32_t>::max(), 1},
                      // The deficit of the lowest balance is itself out of range.
                      PnCase{std::numeric_limits<int32_t>::min(), 429496731}));

TEST(StakeRule, AgreesWithRoundingTheFifth) {
  for (int32_t v = -1000; v < 0; ++v) {
    const double fifth = -static_cast<double>(v) / 5.0;
    const auto rounded = static_cast<int32_t>(fifth + 0.5);  // never a tie
    EXPECT_EQ(obibase::BASE::GETPN(v), rounded + 1) << v;
  }
}

// ---- spin log -------------------------------------------------------------

class SpinLog : public enginetest::EngineTest {};

struct Classified {
  int32_t number;
  const char *colour, *half, *parity, *dozen, *column;
};

class Classification : public SpinLog, public ::testing::WithParamInterface<Classified> {};

TEST_P(Classification, LogsAllFiveCodes) {
  const Classified& c = GetParam();
  rout::SETALL(c.number);
  const int32_t i = rout::GETCN();
  ASSERT_EQ(i, 1);
  EXPECT_EQ(rout::GETRNX(i), c.colour);
  EXPECT_EQ(rout::GETPMX(i), c.half);
  EXPECT_EQ(rout::GETOEX(i), c.parity);
  EXPECT_EQ(rout::GETDOZZ(i), c.dozen);
  EXPECT_EQ(rout::GETCOL(i), c.column);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Classification,
    ::testing::Values(Classified{1, "R", "M", "O", "D1", "C1"},
                      Classified{36, "R", "P", "E", "D3", "C3"},
                      Classified{18, "R", "M", "E", "D2", "C3"},
                      Classified{19, "R", "P", "O", "D2", "C1"},
                      Classified{12, "R", "M", "E", "D1", "C3"},
                      Classified{13, "N", "M", "O", "D2", "C1"},
                      Classified{24, "N", "P", "E", "D2", "C3"},
                      Classified{25, "R", "P", "O", "D3", "C1"},
                      Classified{10, "N", "M", "E", "D1", "C1"},
                      Classified{11, "N", "M", "O", "D1", "C2"},
                      Classified{28, "N", "P", "E", "D3", "C1"},
                      Classified{29, "N", "P", "O", "D3", "C2"},
                      Classified{2, "N", "M", "E", "D1", "C2"}),
    // Appended rather than "n" + std::to_string(...): GCC 12 at -O3 reports a
    // false overlap (-Wrestrict) in the insert that operator+ inlines.
    [](const auto& info) { return std::string("n").append(std::to_string(info.param.number)); });

TEST_F(SpinLog, TablesHoldEighteenRedsAndEighteenBlacks) {
  bool seen[37] = {};
  for (int i = 1; i <= 18; ++i) {
    for (int32_t n : {rout::TBRR[i], rout::TBNN[i]}) {
      ASSERT_TRUE(n >= 1 && n <= 36);
      EXPECT_FALSE(seen[n]) << n << " in both tables";
      seen[n] = true;
    }
  }
  EXPECT_EQ(rout::TBRR[1], 1);
  EXPECT_EQ(rout::TBRR[18], 36);
  EXPECT_EQ(rout::TBNN[1], 2);
  EXPECT_EQ(rout::TBNN[18], 35);
  EXPECT_EQ(rout::TBRR[19], 0);
  EXPECT_EQ(rout::TBNN[20], 0);
  EXPECT_EQ(rout::GETCN(), 0) << "filling the tables leaves the log empty";
}

TEST_F(SpinLog, ZeroLeavesNoEntry) {
  rout::SETALL(0);
  EXPECT_EQ(rout::GETCN(), 0);
  rout::SETALL(7);
  rout::SETALL(0);
  rout::SETALL(8);
  ASSERT_EQ(rout::GETCN(), 2);
  EXPECT_EQ(rout::GETRNX(1), "R");
  EXPECT_EQ(rout::GETOEX(1), "O");
  EXPECT_EQ(rout::GETRNX(2), "N");
  EXPECT_EQ(rout::GETOEX(2), "E");
  EXPECT_EQ(rout::GETDOZZ(2), "D1");
  EXPECT_EQ(rout::GETCOL(2), "C2");
}

// A long run over several record sheets logs more numbers than the log's
// capacity: the count goes on and the most recent 9999 entries stay readable.
TEST_F(SpinLog, KeepsTheMostRecentEntriesPastCapacity) {
  auto number = [](int32_t i) { return (i * 7) % 36 + 1; };
  const int32_t total = 9999 + 2 * 37 + 5;
  for (int32_t i = 1; i <= total; ++i) rout::SETALL(number(i));
  ASSERT_EQ(rout::GETCN(), total);
  for (int32_t i = total - 9998; i <= total; ++i) {
    const int32_t n = number(i);
    ASSERT_EQ(rout::GETPMX(i), n <= 18 ? "M" : "P") << i;
    ASSERT_EQ(rout::GETOEX(i), n % 2 ? "O" : "E") << i;
    ASSERT_EQ(rout::GETDOZZ(i), n <= 12 ? "D1" : n <= 24 ? "D2" : "D3") << i;
  }
  rout::SETALL(0);
  EXPECT_EQ(rout::GETCN(), total);
  rout::SETALL(35);
  EXPECT_EQ(rout::GETRNX(rout::GETCN()), "N");
  EXPECT_EQ(rout::GETCOL(rout::GETCN()), "C2");
}

// The engine reads the newest log entry for its trackers; that must stay
// right when the run has passed the log's capacity across record sheets.
TEST_F(SpinLog, TrackersReadTheNewestEntryPastCapacity) {
  settings.progr = types::HOLLANDESE;
  for (int32_t i = 1; i <= 10010; ++i) {
    if (k() == 9990) resetCarnet();
    spin(i % 36 + 1);
  }
  ASSERT_GT(rout::GETCN(), 9999);
  const int32_t j = k();
  for (int32_t n : {29, 30, 18}) {
    spin(n);
    ASSERT_EQ(k(), j + (n == 29 ? 1 : n == 30 ? 2 : 3));
    EXPECT_EQ(xmodul::TBRN.CHX.GETVLASTR(k()), n == 29 ? "N" : "R");
    EXPECT_EQ(xmodul::TBPM.CHX.GETVLASTR(k()), n == 18 ? "M" : "P");
    EXPECT_EQ(xmodul::TBEO.CHX.GETVLASTR(k()), n == 29 ? "O" : "E");
  }
}

}  // namespace
