// The spin pipeline through a recording display: the number list, the memos
// and their labels, the stake boxes, the record sheet, the reset commands,
// the random draw, the capacity end, the stop checks and the "Value" text.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "pipeline.h"
#include "recording_display.h"
#include "xmodul.h"

namespace {

using pipeline::SPINPIPE;
using SPIN = pipeline::SPINPIPE::SPIN;

class Pipeline : public ::testing::Test {
 protected:
  Pipeline() {
    xmodul::SETENGINECL();
    P.FORMCREATE();
  }
  void spins(std::initializer_list<int32_t> nums) {
    for (int32_t n : nums) ASSERT_EQ(P.SETTEXT(n, S), SPIN::DONE) << n;
  }
  // Every box "0" on green except the yellow one (0 = none) with its text.
  void expectBoxes(int yellow, const std::string& text) {
    for (int b = 7; b <= 12; ++b) {
      SCOPED_TRACE(b);
      EXPECT_EQ(D.box(b).yellow, b == yellow);
      EXPECT_EQ(D.box(b).text, b == yellow ? text : "0");
    }
  }
  testsupport::RecordingDisplay D;
  SPINPIPE P{D, &D};
  pipeline::SPINSETTINGS S;
};

TEST_F(Pipeline, WindowCreationWritesHeadingsAndGreenBoxes) {
  const char* headings[] = {"", "perm", "RN", "PM", "EO", "SNR", "SPM", "SEO", "MP", "MT", "MS", "MG"};
  for (int c = 0; c < 12; ++c) EXPECT_EQ(D.cell(c, 0), headings[c]) << c;
  expectBoxes(0, "");
  EXPECT_EQ(P.YT, 0);
  EXPECT_TRUE(D.numbers.empty());
}

TEST_F(Pipeline, OutcomeMemosAndCountLabels) {
  spins({7});
  EXPECT_EQ(D.memo(3), std::vector<std::string>{"   R"});
  EXPECT_EQ(D.memo(4), std::vector<std::string>{"   M"});
  EXPECT_EQ(D.memo(5), std::vector<std::string>{"   O"});
  for (int l = 11; l <= 13; ++l) EXPECT_EQ(D.label(l), "0,1");
  spins({20});
  EXPECT_EQ(D.memo(3), (std::vector<std::string>{"   R", "N"}));
  EXPECT_EQ(D.memo(4), (std::vector<std::string>{"   M", "P"}));
  EXPECT_EQ(D.memo(5), (std::vector<std::string>{"   O", "E"}));
  for (int l = 11; l <= 13; ++l) EXPECT_EQ(D.label(l), "1,1");
  spins({0});
  EXPECT_EQ(D.numbers, (std::vector<int32_t>{7, 20, 0}));
  for (int m = 3; m <= 5; ++m) EXPECT_EQ(D.memo(m).size(), 2u);
  for (int l = 11; l <= 13; ++l) EXPECT_EQ(D.label(l), "1,1");
  // Three black and five red read 3,5.
  spins({2, 4, 1, 3, 5, 7});
  EXPECT_EQ(D.label(11), "3,5");
}

// Spins played passing show their numbers and outcome lines but write no
// label and no box, and keep the counts and the stake as spins shown wholly
// do: the next spin shown wholly shows what it would have shown.
TEST_F(Pipeline, PassingSpinsWriteNoLabelNorBox) {
  const int32_t nums[] = {1, 2, 3, 5, 20, 0, 7, 36, 11};
  const size_t last = std::size(nums) - 1;
  const int writes = D.stakeBoxWrites;
  std::vector<int32_t> stakes;
  P.SETPASSING(true);
  for (size_t i = 0; i < last; ++i) {
    ASSERT_EQ(P.SETTEXT(nums[i], S), SPIN::DONE);
    stakes.push_back(P.PUNTA);
  }
  EXPECT_EQ(D.stakeBoxWrites, writes);
  for (int l = 11; l <= 13; ++l) EXPECT_EQ(D.label(l), "0");
  P.SETPASSING(false);
  ASSERT_EQ(P.SETTEXT(nums[last], S), SPIN::DONE);
  stakes.push_back(P.PUNTA);

  testsupport::RecordingDisplay whole;
  SPINPIPE w{whole, &whole};
  xmodul::SETENGINECL();
  w.FORMCREATE();
  std::vector<int32_t> wholeStakes;
  for (const int32_t n : nums) {
    ASSERT_EQ(w.SETTEXT(n, S), SPIN::DONE);
    wholeStakes.push_back(w.PUNTA);
  }
  EXPECT_EQ(stakes, wholeStakes);
  EXPECT_EQ(D.numbers, whole.numbers);
  EXPECT_EQ(D.memos, whole.memos);
  EXPECT_EQ(D.labels, whole.labels);
  for (int b = 7; b <= 12; ++b) {
    EXPECT_EQ(D.box(b).text, whole.box(b).text) << b;
    EXPECT_EQ(D.box(b).yellow, whole.box(b).yellow) << b;
  }
  EXPECT_EQ(D.rowsWritten, whole.rowsWritten);
}

TEST_F(Pipeline, StakeBoxShowsThePendingBetOnly) {
  spins({1, 2, 3, 5});  // "M" proposed at 1
  expectBoxes(11, "1");
  EXPECT_EQ(P.PUNTA, 1);
  spins({20});  // lost: "M" again at 2
  expectBoxes(11, "2");
  spins({0});  // the zero keeps the bet pending at the plan's next stake
  expectBoxes(11, "2");
  spins({7});  // won: "P" at 3
  expectBoxes(12, "3");
  EXPECT_EQ(P.PUNTA, 3);
  EXPECT_EQ(D.yellowBoxes(), std::vector<int>{12});
}

TEST_F(Pipeline, NoBetLeavesEveryBoxGreenButPuntaHoldsTheCarriedStake) {
  S.PROGRESSION = types::IMBATTIBILE;          // unbeatable: a deficit carries the stake on
  spins({1, 2, 3, 5, 20, 20});  // the second 20 chooses no chance at -2
  expectBoxes(0, "");
  EXPECT_EQ(xmodul::TBFG2.SIT.GETVLINT(), -2);
  EXPECT_EQ(P.PUNTA, 1);
}

TEST_F(Pipeline, ZeroFirstWritesRowOneWithNothingPending) {
  spins({0});
  EXPECT_EQ(D.numbers, std::vector<int32_t>{0});
  ASSERT_EQ(D.rowsWritten.size(), 1u);
  EXPECT_EQ(D.rowsWritten[0],
            (pipeline::SHEETROW{"1", "0", "", "", "", "0", "0", "0", "", "0", "0", "0"}));
  EXPECT_EQ(xmodul::GETK(), 0);
  expectBoxes(0, "");
  EXPECT_EQ(P.PUNTA, 0);
}

TEST_F(Pipeline, ResetCnClearsCountersAndBoxesButKeepsThePendingBet) {
  spins({1, 2, 3, 5});
  P.RESETCN();
  expectBoxes(0, "");
  EXPECT_EQ(xmodul::TBRN.SIT.GETCN(), 0);
  EXPECT_EQ(xmodul::TBPM.SIT.GETCN(), 0);
  EXPECT_EQ(xmodul::TBEO.SIT.GETCN(), 0);
  EXPECT_EQ(D.rowsWritten.size(), 4u);
  spins({7});  // the "M" pending before the reset is settled: won, cycle closed
  EXPECT_EQ(xmodul::TBFG2.SITG.GETVLINT(), 1);
}

TEST_F(Pipeline, ResetCarnetEmptiesTheSheetAndRestartsTheEngine) {
  spins({1, 2, 3, 5, 7});  // one piece banked
  P.RESETCARNET();
  EXPECT_EQ(D.sheetClears, 1);
  EXPECT_EQ(P.YT, 0);
  EXPECT_EQ(D.cell(0, 1), "");
  EXPECT_EQ(D.cell(1, 0), "perm");  // headings stay
  EXPECT_EQ(xmodul::GETK(), 0);
  EXPECT_EQ(xmodul::TBFG2.SITG.GETVLINT(), 0);
  expectBoxes(0, "");
  // The number list, the memos and the labels keep what they had.
  EXPECT_EQ(D.numbers.size(), 5u);
  EXPECT_EQ(D.label(11), "1,4");
  spins({0});  // row 1 again, with the letters of the last spin before the reset
  EXPECT_EQ(D.rowsWritten.back(),
            (pipeline::SHEETROW{"1", "0", "R", "M", "O", "0", "0", "0", "", "0", "0", "0"}));
  EXPECT_EQ(P.PUNTA, 0);
  spins({20});
  EXPECT_EQ(xmodul::GETK(), 1);
  EXPECT_EQ(D.cell(0, 2), "2");
  EXPECT_EQ(D.label(11), "2,4");
}

TEST_F(Pipeline, InvalidValueAbandonsTheSpinAfterTheSettingsCopy) {
  spins({1});
  S.PROGRESSION = types::AMERICANA;
  S.NUMSTEP = 7;
  S.VALSTEP = 9;
  for (const char* text : {"", "abc", " 5", "0x10", "2147483648"}) {
    SCOPED_TRACE(text);
    S.VALUETEXT = text;
    EXPECT_EQ(P.SETTEXT(17, S), SPIN::ABANDONED);
    EXPECT_EQ(D.errors.back(), std::string("\"") + text + "\" is an invalid integer");
  }
  EXPECT_EQ(xmodul::PROGR.GETVLINT(), 4);
  EXPECT_EQ(xmodul::NSTEP.GETVLINT(), 7);
  EXPECT_EQ(xmodul::VSTEP.GETVLINT(), 9);
  EXPECT_EQ(xmodul::NVSTEP.GETVLINT(), 2);
  EXPECT_EQ(D.numbers.size(), 1u);
  EXPECT_EQ(D.rowsWritten.size(), 1u);
  EXPECT_EQ(xmodul::GETK(), 1);
  EXPECT_TRUE(D.messages.empty());
  S.VALUETEXT = "-12";
  EXPECT_EQ(P.SETTEXT(17, S), SPIN::DONE);
  EXPECT_EQ(xmodul::NVSTEP.GETVLINT(), -12);
  EXPECT_EQ(D.rowsWritten.size(), 2u);
}

// "Value" keeps its text read as a number through every way the text is
// set or copied, so that a spin reads the number of the text on show.
TEST(ValueBox, NumberFollowsEveryChangeOfTheText) {
  pipeline::SPINSETTINGS s;
  EXPECT_EQ(s.VALUETEXT.VALUE(), 2);
  const std::string texts[] = {"x", "-12", "", "007", "2147483648", "+5", " 1", "12"};
  for (const std::string& t : texts) {
    SCOPED_TRACE(t);
    s.VALUETEXT = "junk";
    s.VALUETEXT = t;
    EXPECT_EQ(s.VALUETEXT.VALUE(), pipeline::TOINTEGER(t));
    s.VALUETEXT = "junk";
    s.VALUETEXT = std::string_view(t);
    EXPECT_EQ(s.VALUETEXT.VALUE(), pipeline::TOINTEGER(t));
    s.VALUETEXT = "junk";
    s.VALUETEXT = t.c_str();
    EXPECT_EQ(s.VALUETEXT.VALUE(), pipeline::TOINTEGER(t));
    EXPECT_EQ(s.VALUETEXT.TEXT(), t);
    pipeline::SPINSETTINGS copy = s;
    EXPECT_EQ(copy.VALUETEXT.VALUE(), pipeline::TOINTEGER(t));
    copy.VALUETEXT = "31";
    EXPECT_EQ(copy.VALUETEXT.VALUE(), 31);
    EXPECT_EQ(s.VALUETEXT.VALUE(), pipeline::TOINTEGER(t));
  }
}

// Without controls the six outcome counts are kept all the same, for the
// labels of controls given later; each stays at the largest value.
TEST(OutcomeCounts, KeptWithoutControlsAndHeldAtTheLargestValue) {
  xmodul::SETENGINECL();
  pipeline::NULLDISPLAY display;
  SPINPIPE p(display);
  const pipeline::SPINSETTINGS s;
  for (const int32_t n : {7, 20, 0, 2, 4, 1, 3, 5, 7, 36}) ASSERT_EQ(p.SETTEXT(n, s), SPIN::DONE) << n;
  EXPECT_EQ((std::array{p.CNN, p.CNR, p.CNP, p.CNM, p.CNE, p.CNO}), (std::array{3, 6, 2, 7, 4, 5}));
  constexpr int32_t MAXI = std::numeric_limits<int32_t>::max();
  p.CNN = MAXI;
  p.CNR = MAXI - 1;
  p.CNM = MAXI;
  ASSERT_EQ(p.SETTEXT(2, s), SPIN::DONE);  // black, 1-18, even
  ASSERT_EQ(p.SETTEXT(1, s), SPIN::DONE);  // red, 1-18, odd
  EXPECT_EQ((std::array{p.CNN, p.CNR, p.CNP, p.CNM, p.CNE, p.CNO}), (std::array{MAXI, MAXI, 2, MAXI, 5, 6}));
}

TEST(ToInteger, WholeNumbersOnly) {
  struct CASE {
    std::string text;
    std::optional<int32_t> want;
  };
  const CASE cases[] = {
      {"", std::nullopt},        {"   ", std::nullopt},       {" 1", std::nullopt},
      {"1 ", std::nullopt},      {"+", std::nullopt},         {"-", std::nullopt},
      {"+-1", std::nullopt},     {"0x10", std::nullopt},      {"1e3", std::nullopt},
      {"12a", std::nullopt},     {"\xEF\xBC\x91\xEF\xBC\x92", std::nullopt},  // full-width 12
      {"2147483648", std::nullopt}, {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"0", 0},                  {"+7", 7},                   {"-0", 0},
      {"007", 7},                {"2147483647", 2147483647},  {"-2147483648", INT32_MIN},
      {"+2147483647", 2147483647}, {"999999999", 999999999},    {"12345678a", std::nullopt},
  };
  for (const CASE& c : cases) EXPECT_EQ(pipeline::TOINTEGER(c.text), c.want) << '"' << c.text << '"';
  EXPECT_EQ(pipeline::TOINTEGER(std::string(10000, '7')), std::nullopt);
  EXPECT_EQ(pipeline::TOINTEGER(std::string(9999, '0') + "5"), 5);
  EXPECT_EQ(pipeline::INVALIDINTEGER("a b"), "\"a b\" is an invalid integer");
}

// A row's whole numbers as the grid and the CSV show them: plain decimal at
// every length the writing treats apart, signs and both limits included,
// and nothing but zero bytes after a cell's digits; the letters of a code,
// none, one or two.
TEST(SheetTexts, WholeNumbersInPlainDecimal) {
  const int32_t values[] = {0,      1,        -1,       9,        10,        36,       -36,
                            99,     100,      999,      -999,     1000,      -1000,    9990,
                            99999,  999999,   -999999,  1000000,  -1000000,  123456789, INT32_MAX,
                            INT32_MIN};
  for (const int32_t v : values) {
    SCOPED_TRACE(v);
    pipeline::SHEETLINE l;
    l.R = l.PERM = l.SNR = l.SPM = l.SEO = l.MT = l.MS = l.MG = v;
    l.RN = divobj::CODE::R;
    l.PM = divobj::CODE::NONE;
    l.EO = divobj::CODE::O;
    l.MP = divobj::CODE::D1;
    const std::string t = std::to_string(v);
    const pipeline::SHEETROW row = pipeline::SHEETTEXTS(l);
    const pipeline::SHEETCELL want(t);
    for (const int c : {0, 1, 5, 6, 7, 9, 10, 11}) {
      EXPECT_EQ(row[static_cast<size_t>(c)].view(), t) << c;
      EXPECT_EQ(std::memcmp(&row[static_cast<size_t>(c)], &want, sizeof want), 0) << c;
    }
    char buf[pipeline::SHEETCSVMAX];
    EXPECT_EQ(std::string(buf, pipeline::SHEETCSV(buf, l)),
              t + "," + t + ",R,,O," + t + "," + t + "," + t + ",D1," + t + "," + t + "," + t);
  }
}

// A cell written alone is the cell of the row, and what the figure of its
// column says of the text's length holds at every length: a number is in
// DECIMALRANGE(n) exactly when its text has at most n characters, and a
// column of letters counts them.
TEST(SheetTexts, OneCellAndItsLengthFromTheFigure) {
  const int32_t values[] = {0, 7, -1, 10, -10, 99, -99, 100, 999999, -1000000, 999999999,
                            1000000000, -999999999, -1000000000, INT32_MAX, INT32_MIN};
  const divobj::CODE codes[] = {divobj::CODE::NONE, divobj::CODE::N, divobj::CODE::D1};
  for (size_t i = 0; i < std::size(values); ++i) {
    const int32_t v = values[i];
    SCOPED_TRACE(v);
    pipeline::SHEETLINE l;
    l.R = l.PERM = l.SNR = l.SPM = l.SEO = l.MT = l.MS = l.MG = v;
    l.RN = l.PM = l.EO = l.MP = codes[i % std::size(codes)];
    const pipeline::SHEETROW row = pipeline::SHEETTEXTS(l);
    int32_t figures[pipeline::SHEETCOLS];
    [&]<int... C>(std::integer_sequence<int, C...>) {
      ((figures[C] = pipeline::SHEETFIGURE<C>(l)), ...);
    }(std::make_integer_sequence<int, pipeline::SHEETCOLS>{});
    for (int c = 0; c < pipeline::SHEETCOLS; ++c) {
      SCOPED_TRACE(c);
      const pipeline::SHEETCELL cell = pipeline::SHEETTEXT(l, c);
      EXPECT_EQ(cell, row[static_cast<size_t>(c)]);
      const size_t size = cell.view().size();
      if (pipeline::SHEETLETTERS(c)) {
        EXPECT_EQ(cell.view(), l.RN.view());
        EXPECT_EQ(figures[c], static_cast<int32_t>(size));
        continue;
      }
      EXPECT_EQ(figures[c], v);
      for (size_t n = 0; n <= 12; ++n) {
        const auto [least, most] = pipeline::DECIMALRANGE(n);
        EXPECT_EQ(v >= least && v <= most, size <= n) << n;
      }
    }
  }
  // The edges of each range are of that length; one past them is longer.
  for (size_t n = 1; n <= 10; ++n) {
    SCOPED_TRACE(n);
    const auto [least, most] = pipeline::DECIMALRANGE(n);
    EXPECT_EQ(std::to_string(most).size(), n);
    EXPECT_EQ(std::to_string(least).size(), n);
    if (most < INT32_MAX) {
      EXPECT_EQ(std::to_string(int64_t{most} + 1).size(), n + 1);
    }
    EXPECT_EQ(std::to_string(int64_t{least} - 1).size(), n + 1);
  }
}

TEST(ValueProduct, DigitsOfTheProduct) {
  EXPECT_EQ(pipeline::VALUEPRODUCT(2, 1), "2");
  EXPECT_EQ(pipeline::VALUEPRODUCT(5, 3), "15");
  EXPECT_EQ(pipeline::VALUEPRODUCT(100, 100), "10000");
}

TEST_F(Pipeline, RandomDraw) {
  std::mt19937_64 rng(5);
  EXPECT_EQ(P.DRAW(0, rng, S), 0);
  EXPECT_TRUE(D.numbers.empty());
  EXPECT_EQ(P.DRAW(3, rng, S), 3);
  EXPECT_EQ(D.numbers.size(), 3u);
  EXPECT_EQ(D.rowsWritten.size(), 3u);
  // A failing spin stops the rest of the draw.
  S.VALUETEXT = "x";
  EXPECT_EQ(P.DRAW(10, rng, S), 0);
  EXPECT_EQ(D.errors.size(), 1u);
  EXPECT_EQ(D.numbers.size(), 3u);
}

TEST(DrawNumber, EveryNumberOfTheWheelAndNothingElse) {
  std::mt19937_64 rng(11);
  std::vector<int> seen(37);
  for (int i = 0; i < 37000; ++i) {
    const int32_t n = pipeline::DRAWNUMBER(rng);
    ASSERT_GE(n, 0);
    ASSERT_LE(n, 36);
    ++seen[n];
  }
  // 1000 expected each; 800..1200 is far beyond six standard deviations.
  for (int n = 0; n <= 36; ++n) {
    EXPECT_GT(seen[n], 800) << n;
    EXPECT_LT(seen[n], 1200) << n;
  }
}

TEST_F(Pipeline, FullSheetShowsTheLimitAndEndsWithoutProcessing) {
  P.YT = 9989;
  spins({5});
  EXPECT_EQ(D.cell(0, 9990), "9990");
  EXPECT_FALSE(D.ended);
  std::mt19937_64 rng(1);
  EXPECT_EQ(P.DRAW(5, rng, S), 0);
  EXPECT_EQ(D.messages, std::vector<std::string>{"limit of  progam is 9990 spin "});
  EXPECT_TRUE(D.ended);
  EXPECT_TRUE(P.ENDED());
  EXPECT_EQ(D.numbers.size(), 1u);
  EXPECT_EQ(D.rowsWritten.size(), 1u);
  EXPECT_EQ(xmodul::GETK(), 1);
}

TEST_F(Pipeline, StopChecksAtTheirLimits) {
  struct CASE {
    int32_t banked, balance, win, lose;
    std::vector<std::string> want;
  };
  const std::string W = "STOP WIN  !!!!", L = "STOP LOSE  !!!!";
  const CASE cases[] = {
      {5, 0, 5, 0, {W}},  {4, 0, 5, 0, {}},  {0, -5, 0, 5, {L}}, {0, -4, 0, 5, {}},
      {50, -50, 0, 0, {}}, {5, -5, 5, 5, {W, L}}, {0, 0, 0, 0, {}},
  };
  for (const CASE& c : cases) {
    D.messages.clear();
    xmodul::TBFG2.SITG.SETVLINT(c.banked);
    xmodul::TBFG2.SIT.SETVLINT(c.balance);
    S.WINLIMIT = c.win;
    S.LOSELIMIT = c.lose;
    P.STOPWIN(S);
    P.STOPLOSE(S);
    EXPECT_EQ(D.messages, c.want) << c.banked << ' ' << c.balance << ' ' << c.win << ' ' << c.lose;
  }
}

}  // namespace
