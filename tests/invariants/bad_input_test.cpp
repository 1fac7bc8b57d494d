// Bad input answered with a clear error and nothing lost: "Value" texts that
// are no whole number abandon the spin with the error naming the text and
// leave every piece of state as it was; script tokens whose digits are not
// ASCII digits are refused naming their line, and an empty script is a run
// of nothing.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "driver.h"
#include "replay.h"
#include "rout.h"

namespace {

using quibelo_test::Player;

// Everything a spin could change, in one comparable value.
auto state(const Player& p) {
  using namespace xmodul;
  const int32_t k = GETK();
  return std::make_tuple(p.pipe().YT, k, TBFG2.SIT.GETVLINT(), TBFG2.SITG.GETVLINT(),
                         TBFG2.MMP.GETVLASTR(k).str(), TBFG2.MMT.GETVLAINT(k), TBRN.SIT.GETCN(),
                         TBPM.SIT.GETCN(), TBEO.SIT.GETCN(), FG2HOL.GETGP(), FG2HOL.GETM(),
                         FG2UNI.GETUNICN(), FG2AME.GETGP(), FG2AME.GETPP(), NVSTEP.GETVLINT(),
                         rout::GETCN(), p.pipe().CNN, p.pipe().CNR);
}

TEST(BadValue, EachTextAbandonsTheSpinNamingItAndChangesNothing) {
  const std::string texts[] = {"",     " ",    "   ",         "+",           "-",
                               "0x10", "1e3",  "2147483648",  "-2147483649", "\xd9\xa3",
                               std::string(10000, '7')};
  for (int plan = 1; plan <= 4; ++plan) {
    Player p(plan, 5);
    // Into the middle of a losing cycle with a bet pending.
    for (int i = 0; i < 40; ++i) p.spin(i < 8 ? 1 + i : p.loser());
    for (const std::string& t : texts) {
      const auto before = state(p);
      p.settings.VALUETEXT = t;
      p.spin(17);  // the invariants check the error naming the text
      p.spin(0);
      p.draw(5);
      EXPECT_EQ(state(p), before) << "plan " << plan << " text of " << t.size() << " chars";
    }
    EXPECT_EQ(p.failure(), "") << "plan " << plan;
    // Set back from a string, not a literal: GCC 12 at -O3 reports a false
    // overlap (-Wrestrict) in the literal assignment it inlines here.
    const std::string valid = "2";
    p.settings.VALUETEXT = valid;
    EXPECT_TRUE(p.spin(17));
    EXPECT_EQ(p.failure(), "");
  }
}

TEST(BadScript, DigitsOtherThanAsciiAreRefusedNamingTheLine) {
  // Arabic-Indic three, full-width one and two, superscript three, a
  // thousands separator, and each inside an argument; the message names the
  // token with its bytes outside ASCII escaped.
  const std::pair<const char*, const char*> tokens[] = {
      {"\xd9\xa3", "\\xd9\\xa3"},
      {"\xef\xbc\x91\xef\xbc\x92", "\\xef\\xbc\\x91\\xef\\xbc\\x92"},
      {"\xc2\xb3", "\\xc2\\xb3"},
      // A comma separates numbers, so a thousands separator leaves "000",
      // which is no number of the wheel.
      {"1,000", "000"},
      {"rnd:\xd9\xa3", "rnd:\\xd9\\xa3"},
      {"prog:\xef\xbc\x92", "prog:\\xef\\xbc\\x92"},
      {"win:\xc2\xb3", "win:\\xc2\\xb3"},
      {"lose:1_0", "lose:1_0"}};
  for (const auto& [t, shown] : tokens) {
    std::string out, err;
    EXPECT_EQ(replay::runReplay(std::string("5 6\n") + t + "\n7", {}, out, err), replay::kExitScript) << t;
    EXPECT_EQ(out, "") << t;
    EXPECT_EQ(err.rfind("quibelo-replay: -:2: ", 0), 0u) << err;
    EXPECT_NE(err.find(std::string("\"") + shown + "\""), std::string::npos) << err;
  }
}

TEST(BadScript, AnEmptyScriptIsARunOfNothing) {
  for (const char* script : {"", "\n\n", "   # only a comment\n"}) {
    std::string out, err;
    EXPECT_EQ(replay::runReplay(script, {}, out, err), replay::kExitOk);
    EXPECT_EQ(out, std::string(replay::kCsvHeader) + "\n");
    EXPECT_EQ(err, "");
  }
}

}  // namespace
