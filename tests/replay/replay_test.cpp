// quibelo-replay's library in-process: the parser's actions and line
// numbers, the "Value" rule of the two step fields, seeded draws, a failing
// output, runs that do not depend on each other, and a script read in
// pieces playing as the same script parsed whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "replay.h"
#include "terminal.h"
#include "xmodul.h"

namespace {

using replay::Kind;

std::vector<std::string> lines(const std::string& s) {
  std::vector<std::string> v;
  size_t start = 0;
  for (size_t i; (i = s.find('\n', start)) != std::string::npos; start = i + 1)
    v.push_back(s.substr(start, i - start));
  if (start < s.size()) v.push_back(s.substr(start));
  return v;
}

TEST(ReplayParse, ActionsWithTheirLines) {
  replay::Script s;
  std::string error;
  ASSERT_TRUE(replay::parseScript(
      "# heading\n 07\tvalue:a:b rnd:0#x\r\n\nprog:4 value: numstep:100 valstep:1 "
      "win:0 lose:100 reset-cn reset-carnet 36#",
      s, error))
      << error;
  struct Want {
    uint32_t line;
    Kind what;
    int32_t arg;
  };
  const Want want[] = {{2, Kind::kNumber, 7},     {2, Kind::kValue, 0},       {2, Kind::kRnd, 0},
                       {4, Kind::kProg, 4},       {4, Kind::kValue, 1},       {4, Kind::kNumStep, 100},
                       {4, Kind::kValStep, 1},    {4, Kind::kWin, 0},         {4, Kind::kLose, 100},
                       {4, Kind::kResetCn, 0},    {4, Kind::kResetCarnet, 0}, {4, Kind::kNumber, 36}};
  ASSERT_EQ(s.actions.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(s.actions[i].line, want[i].line) << i;
    EXPECT_EQ(s.actions[i].what, want[i].what) << i;
    EXPECT_EQ(s.actions[i].arg, want[i].arg) << i;
  }
  EXPECT_EQ(s.texts, (std::vector<std::string>{"a:b", ""}));
}

TEST(ReplayParse, BadTokensNameTheirLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"1\n2\n\nrnd:", "line 4: \"rnd:\": the draw count must be 0..100"},
      {"valstep:0", "line 1: \"valstep:0\": Val.Step must be 1..100"},
      {"lose:101", "line 1: \"lose:101\": STOP LOSE must be 0..100"},
      {"prog:5", "line 1: \"prog:5\": the progression must be 1..4"},
      {"36x", "line 1: \"36x\": a number must be 0..36 in decimal digits"},
      {"99999999999999999999", "line 1: \"99999999999999999999\": a number must be 0..36 in decimal digits"},
      {"RND:3", "line 1: unknown token \"RND:3\""},
      {"Reset-Cn", "line 1: unknown token \"Reset-Cn\""},
  };
  for (const auto& [script, message] : cases) {
    replay::Script s;
    std::string error;
    EXPECT_FALSE(replay::parseScript(script, s, error)) << script;
    EXPECT_EQ(error, message);
  }
  // A very long token is named by its beginning.
  replay::Script s;
  std::string error;
  EXPECT_FALSE(replay::parseScript(std::string(10000, 'z'), s, error));
  EXPECT_EQ(error, "line 1: unknown token \"" + std::string(60, 'z') + "...\"");
}

// A bad token goes to the terminal: every byte that is not printable ASCII
// is shown escaped, the backslash too so that an escape reads one way only,
// and a long token is cut at 60 shown characters without splitting an escape.
TEST(ReplayParse, BadTokensAreSafeToPrint) {
  const auto repeat = [](std::string_view piece, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += piece;
    return s;
  };
  const std::string unknown = "line 1: unknown token ";
  const std::pair<std::string, std::string> cases[] = {
      {"\x1b[2J", unknown + "\"\\x1b[2J\""},
      {"7\x07", "line 1: \"7\\x07\": a number must be 0..36 in decimal digits"},
      {"prog:\x7f", "line 1: \"prog:\\x7f\": the progression must be 1..4"},
      {std::string("a\0b", 3), unknown + "\"a\\x00b\""},
      {"caf\xc3\xa9", unknown + "\"caf\\xc3\\xa9\""},
      {"\xff\x80", unknown + "\"\\xff\\x80\""},
      // A backslash typed in the script is not taken for an escape.
      {"a\\x1b", unknown + "\"a\\\\x1b\""},
      {"say\"hi\"", unknown + "\"say\"hi\"\""},
      {repeat("\x1b", 100), unknown + "\"" + repeat("\\x1b", 15) + "...\""},
      {repeat("z", 59) + "\x01zz", unknown + "\"" + repeat("z", 59) + "...\""},
      {repeat("\\", 31), unknown + "\"" + repeat("\\\\", 30) + "...\""},
  };
  for (const auto& [script, message] : cases) {
    replay::Script s;
    std::string error;
    EXPECT_FALSE(replay::parseScript(script, s, error)) << message;
    EXPECT_EQ(error, message);
  }
}

TEST(Replay, ScriptErrorRunsNothing) {
  std::string out, err;
  EXPECT_EQ(replay::runReplay("17 17\nrnd:5 bogus", {}, out, err), replay::kExitScript);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "quibelo-replay: -:2: unknown token \"bogus\"\n");
}

// The cycle target that the last spin copied shows what "Value" held.
int32_t valueAfter(const std::string& script) {
  std::string out, err;
  EXPECT_EQ(replay::runReplay(script, {}, out, err), replay::kExitOk);
  EXPECT_EQ(err, "") << script;
  return xmodul::NVSTEP.GETVLINT();
}

TEST(Replay, ValueFollowsTheStepFieldsWhenTheyChange) {
  EXPECT_EQ(valueAfter("17"), 2);
  EXPECT_EQ(valueAfter("numstep:3 17"), 3);
  EXPECT_EQ(valueAfter("numstep:3 valstep:2 17"), 6);
  EXPECT_EQ(valueAfter("numstep:5 valstep:3 17"), 15);
  EXPECT_EQ(valueAfter("numstep:100 valstep:100 17"), 10000);
  // Typed text stands while the fields keep their values...
  EXPECT_EQ(valueAfter("value:9 numstep:2 valstep:1 17"), 9);
  EXPECT_EQ(valueAfter("numstep:4 value:9 numstep:4 17"), 9);
  // ... and is overwritten when either changes.
  EXPECT_EQ(valueAfter("value:9 valstep:2 17"), 4);
  EXPECT_EQ(valueAfter("value:9 numstep:2 numstep:3 17"), 3);
}

TEST(Replay, StopWinAfterEverySpinOfADraw) {
  replay::Options o;
  o.seed = 42;
  std::string out, err;
  ASSERT_EQ(replay::runReplay("win:1 1 2 3 5 7 rnd:10", o, out, err), replay::kExitOk);
  std::vector<std::string> want;
  for (int s = 5; s <= 15; ++s) want.push_back("spin " + std::to_string(s) + ": STOP WIN  !!!!");
  EXPECT_EQ(lines(err), want);
  EXPECT_EQ(lines(out).size(), 16u);
}

// The same message spin after spin is written a hundred times in a row;
// then one line says how many more came, before the next other message or
// at the end. A "Value" that is no integer is named escaped, and shortened.
TEST(Replay, TheSameMessageIsCountedPastAHundred) {
  auto spins = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "17 ";
    return s;
  };
  const std::string x = "\"x\" is an invalid integer";
  struct Case {
    std::string script;
    size_t lines;
    std::vector<std::string> last;  // the last lines
  } cases[] = {
      {"value:x " + spins(100), 100, {"spin 99: " + x, "spin 100: " + x}},
      {"value:x " + spins(101), 101, {"spin 100: " + x, "spin 101: ... the same for 1 more spin"}},
      {"value:x " + spins(150), 101, {"spin 100: " + x, "spin 150: ... the same for 50 more spins"}},
      {"value:x " + spins(120) + "value:y 17", 102,
       {"spin 120: ... the same for 20 more spins", "spin 121: \"y\" is an invalid integer"}},
      // A spin without a message between does not break the repetition.
      {"value:x " + spins(120) + "value:2 17 value:x 17", 101,
       {"spin 100: " + x, "spin 122: ... the same for 21 more spins"}},
      {"value:\x1b]0;t\x07 17", 1, {"spin 1: \"\\x1b]0;t\\x07\" is an invalid integer"}},
  };
  for (const Case& c : cases) {
    for (const bool summary : {false, true}) {
      replay::Options o;
      o.summary = summary;
      std::string out, err;
      ASSERT_EQ(replay::runReplay(c.script, o, out, err), replay::kExitOk);
      const std::vector<std::string> got = lines(err);
      EXPECT_EQ(got.size(), c.lines) << c.last.back();
      ASSERT_GE(got.size(), c.last.size());
      EXPECT_EQ(std::vector<std::string>(got.end() - static_cast<ptrdiff_t>(c.last.size()), got.end()), c.last);
    }
  }
  // The longest "Value" a script holds, shortened in its middle.
  std::string out, err;
  ASSERT_EQ(replay::runReplay("value:" + std::string(script::kMaxValueText, '9') + " 17", {}, out, err),
            replay::kExitOk);
  EXPECT_LE(err.size(), std::string("spin 1: \n").size() + terminal::kLineLimit);
  EXPECT_TRUE(err.starts_with("spin 1: \"9999")) << err;
  EXPECT_TRUE(err.ends_with("9999\" is an invalid integer\n")) << err;
}

// With --summary or --stats the script is read once, played as it is read:
// a bad token far into it leaves the output empty, after the messages of
// the spins before it.
TEST(Replay, OnePassRefusesABadTokenWithNothingOut) {
  for (const bool stats : {false, true}) {
    replay::Options o;
    o.summary = !stats;
    o.stats = stats;
    o.name = "perm.txt";
    std::string out, err;
    EXPECT_EQ(replay::runReplay("value:x 17\n5\n6 rouge 7", o, out, err), replay::kExitScript);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "spin 1: \"x\" is an invalid integer\nspin 2: \"x\" is an invalid integer\n"
                   "spin 3: \"x\" is an invalid integer\nquibelo-replay: perm.txt:3: unknown token \"rouge\"\n");
  }
}

TEST(Replay, RunsAreIndependentAndSeedsRepeat) {
  replay::Options o;
  o.seed = 9;
  std::string a, b, c, err;
  ASSERT_EQ(replay::runReplay("prog:2 rnd:100 reset-cn rnd:100", o, a, err), replay::kExitOk);
  ASSERT_EQ(replay::runReplay("1 2 3 4 5 6 7 8 9", {}, c, err), replay::kExitOk);
  ASSERT_EQ(replay::runReplay("prog:2 rnd:100 reset-cn rnd:100", o, b, err), replay::kExitOk);
  EXPECT_EQ(a, b);
  EXPECT_EQ(lines(a).size(), 201u);
}

// A script read in pieces, its plain numbers a batch at a time, plays as the
// same script parsed whole and played action by action: every option, a
// full sheet begun again or the capacity end, the summary and the
// statistics, and an output that fails part of the way (the run stops at
// the same spin, its messages up to there).
TEST(Replay, ReadInBatchesPlaysAsParsedActionByAction) {
  std::string text = "prog:4 win:3 lose:5\n";
  const char* const commands[] = {"prog:1", "numstep:3", "valstep:2", "value:7", "win:0",
                                  "lose:0", "reset-cn", "prog:2", "rnd:3", "reset-carnet",
                                  "prog:3", "value:x,y", "value:4", "win:2", "lose:9"};
  for (int i = 0; i < 30000; ++i) {
    text += std::to_string(i * 11 % 37);
    text += i % 5 == 0 ? " " : i % 7 == 0 ? "\r\n" : "\n";
    if (i % 997 == 0) text += std::string(commands[i / 997 % 15]) + "\n";
  }
  struct FailsAfter final : replay::Sink {
    explicit FailsAfter(size_t n) : left(n) {}
    bool write(std::string_view data) override {
      if (data.size() > left) return false;
      left -= data.size();
      return true;
    }
    size_t left;
  };
  replay::Script parsed;
  std::string error;
  ASSERT_TRUE(replay::parseScript(text, parsed, error)) << error;
  for (const int mode : {0, 1, 2, 3}) {
    replay::Options o;
    o.seed = 5;
    o.autoReset = mode == 1;
    o.summary = mode == 2;
    o.stats = mode == 3;
    replay::StringSink out1, err1, out2, err2;
    EXPECT_EQ(replay::runReplay(text, o, out1, err1), replay::runScript(parsed, o, out2, err2)) << mode;
    EXPECT_EQ(out1.text, out2.text) << mode;
    EXPECT_EQ(err1.text, err2.text) << mode;
  }
  replay::Options o;
  o.autoReset = true;
  o.seed = 5;
  FailsAfter out1(300000), out2(300000);
  replay::StringSink err1, err2;
  EXPECT_EQ(replay::runReplay(text, o, out1, err1), replay::kExitWrite);
  EXPECT_EQ(replay::runScript(parsed, o, out2, err2), replay::kExitWrite);
  EXPECT_EQ(err1.text, err2.text);
  EXPECT_FALSE(err1.text.empty());
}

TEST(Replay, FailingOutputIsReported) {
  struct FailingSink final : replay::Sink {
    bool write(std::string_view) override { return false; }
  } full;
  replay::StringSink err;
  EXPECT_EQ(replay::runReplay("17", {}, full, err), replay::kExitWrite);
}

}  // namespace
