// The session without a window: its written form against quibelo-replay,
// undo and corrections against a fresh replay of the corrected actions, the
// journal's increments and its file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "journal.h"
#include "recording_display.h"
#include "replay.h"
#include "session.h"
#include "types.h"
#include "xmodul.h"

namespace {

using session::EntryKind;
using session::Session;
using session::Settings;

// One player action as a test writes it down: a number under some options,
// or a reset.
struct Act {
  EntryKind kind = EntryKind::kSpin;
  int32_t number = 0;
  Settings options;
};

// A session recorded action by action, as the window records it.
Session record(const std::vector<Act>& acts) {
  Session s;
  for (const Act& a : acts) {
    s.setOptions(a.options);
    s.beginStep();
    if (a.kind == EntryKind::kSpin)
      s.addSpin(a.number);
    else
      s.addReset(a.kind);
    s.endStep();
  }
  return s;
}

// Everything a replay of the session leaves on show, from a cleared engine.
struct Shown {
  testsupport::RecordingDisplay d;
  std::string csv;
};

void play(const Session& s, Shown& out) {
  xmodul::SETENGINECL();
  pipeline::SPINPIPE pipe(out.d, &out.d);
  pipe.FORMCREATE();
  s.play(pipe);
}

void expectSameShown(const Session& a, const Session& b) {
  Shown x, y;
  play(a, x);
  play(b, y);
  EXPECT_EQ(x.d.numbers, y.d.numbers);
  EXPECT_EQ(x.d.memos, y.d.memos);
  EXPECT_EQ(x.d.labels, y.d.labels);
  EXPECT_EQ(x.d.grid, y.d.grid);
  for (int b = 7; b <= 12; ++b) {
    EXPECT_EQ(x.d.box(b).text, y.d.box(b).text) << "box " << b;
    EXPECT_EQ(x.d.box(b).yellow, y.d.box(b).yellow) << "box " << b;
  }
  EXPECT_EQ(a.serialize(), b.serialize());
}

// The CSV of the current record sheet as the pipeline showed it.
std::string sheetCsv(const testsupport::RecordingDisplay& d, size_t firstRow) {
  std::string csv(replay::kCsvHeader);
  csv += '\n';
  for (size_t r = firstRow; r < d.rowsWritten.size(); ++r) {
    for (int c = 0; c < pipeline::SHEETCOLS; ++c) {
      if (c) csv += ',';
      csv += d.rowsWritten[r][c].view();
    }
    csv += '\n';
  }
  return csv;
}

// A long mixed session under the given plan: zeros, plan switches, option
// changes, both resets; seeded so that a failure can be replayed.
std::vector<Act> mixedActs(int32_t plan, uint64_t seed, int count) {
  std::mt19937_64 rng(seed);
  std::vector<Act> acts;
  Settings o;
  o.PROGRESSION = plan;
  for (int i = 0; i < count; ++i) {
    const uint64_t r = rng() % 100;
    Act a;
    if (r < 2) {
      a.kind = EntryKind::kResetCarnet;
    } else if (r < 4) {
      a.kind = EntryKind::kResetCn;
    } else {
      a.number = static_cast<int32_t>(rng() % 37);
      if (r < 10) a.number = 0;
      if (r == 10) o.PROGRESSION = static_cast<int32_t>(rng() % 4) + 1;  // a plan switch
      if (r == 11) {
        o.NUMSTEP = static_cast<int32_t>(rng() % 5) + 2;
        o.VALUETEXT = pipeline::VALUEPRODUCT(o.NUMSTEP, o.VALSTEP);
      }
      if (r == 12) o.VALUETEXT = std::to_string(rng() % 20 + 1);
      if (r == 13) o.LOSELIMIT = static_cast<int32_t>(rng() % 10);
    }
    a.options = o;
    acts.push_back(a);
  }
  // Back to the plan under test for the last part.
  for (Act& a : acts) {
    if (&a - acts.data() > count * 3 / 4) a.options.PROGRESSION = plan;
  }
  return acts;
}

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override { xmodul::SETENGINECL(); }
};

// ---------------------------------------------------------------- written form

TEST_F(SessionTest, WrittenFormIsTheReplayScriptOfWhatWasShown) {
  for (int32_t plan = types::HOLLANDESE; plan <= types::AMERICANA; ++plan) {
    SCOPED_TRACE(plan);
    const Session s = record(mixedActs(plan, 11 + plan, 600));
    Shown shown;
    play(s, shown);
    // quibelo-replay prints every row in the order written, the rows of
    // each new sheet from r = 1 again, and a line per message box.
    const std::string script = s.serialize();
    std::string out, err;
    ASSERT_EQ(replay::runReplay(script, replay::Options{}, out, err), replay::kExitOk) << err;
    EXPECT_EQ(out, sheetCsv(shown.d, 0));
    // A line "... the same for N more spins" stands for N message boxes.
    size_t boxes = 0;
    for (size_t at = 0, end; (end = err.find('\n', at)) != std::string::npos; at = end + 1) {
      const std::string line = err.substr(at, end - at);
      const size_t same = line.find(": ... the same for ");
      boxes += same == std::string::npos ? 1 : std::stoul(line.substr(same + 19));
    }
    EXPECT_EQ(boxes, shown.d.messages.size() + shown.d.errors.size());

    // Read back, it is the same session.
    Session back;
    std::string error;
    ASSERT_TRUE(back.load(script, Session::Source::kFile, error)) << error;
    EXPECT_EQ(back.serialize(), script);
    expectSameShown(s, back);
  }
}

TEST_F(SessionTest, OptionsAreWrittenOnlyWhereTheyChangeAndDrawsStayOneLine) {
  Session s;
  Settings o;
  s.beginStep();
  s.addSpin(5);
  s.addSpin(17);  // a draw of two
  s.endStep();
  o.PROGRESSION = types::AMERICANA;
  o.NUMSTEP = 5;
  o.VALUETEXT = "5";  // what the page shows after Num.Step: no value token needed
  s.setOptions(o);
  s.beginStep();
  s.addSpin(0);
  s.endStep();
  s.beginStep();
  s.addReset(EntryKind::kResetCarnet);
  s.endStep();
  o.VALUETEXT = "1 2#";  // typed by hand: not a number, written so that it stays none
  o.WINLIMIT = 3;
  s.setOptions(o);
  s.beginStep();
  s.addSpin(9);
  s.endStep();
  o.LOSELIMIT = 7;
  s.setOptions(o);
  EXPECT_EQ(s.serialize(),
            "# QUIBELO session\n"
            "5 17\n"
            "prog:4 numstep:5 0\n"
            "reset-carnet\n"
            "value:1_2_ win:3 9\n"
            "lose:7\n");
  EXPECT_EQ(s.shownNumbers(), (std::vector<int32_t>{5, 17, 0}));
  // A session read from a file is one state: its actions are no undo steps.
  std::string error;
  Session file;
  ASSERT_TRUE(file.load(s.serialize(), Session::Source::kFile, error));
  EXPECT_FALSE(file.undo());
  // Resumed from its journal, undo takes back the whole draw as one action.
  Session back;
  ASSERT_TRUE(back.load(s.serialize(), Session::Source::kJournal, error));
  ASSERT_TRUE(back.undo() && back.undo() && back.undo());
  EXPECT_EQ(back.shownNumbers(), (std::vector<int32_t>{5, 17}));
  ASSERT_TRUE(back.undo());
  EXPECT_TRUE(back.shownNumbers().empty());
  EXPECT_FALSE(back.undo());
  EXPECT_EQ(back.options().LOSELIMIT, 7);
}

// A session written again after each change keeps the lines before it from
// the text written last: after every step of play, undo, redo and
// correction, its text is the one the same session written afresh has.
TEST_F(SessionTest, TextWrittenAgainAfterEachChangeIsTheWholeText) {
  Settings dutch, american;
  american.PROGRESSION = types::AMERICANA;
  american.NUMSTEP = 5;
  american.VALUETEXT = "7";
  std::string why;
  const std::vector<std::function<void(Session&)>> steps = {
      [](Session& s) { s.beginStep(), s.addSpin(5), s.endStep(); },
      [](Session& s) { s.beginStep(), s.addSpin(17), s.addSpin(0), s.addSpin(3), s.endStep(); },  // a draw
      [&](Session& s) { s.setOptions(american); },
      [](Session& s) { s.beginStep(), s.addSpin(9), s.endStep(); },
      [](Session& s) { s.beginStep(), s.addReset(EntryKind::kResetCarnet), s.endStep(); },
      [](Session& s) { s.beginStep(), s.addSpin(36), s.endStep(); },
      [&](Session& s) { s.setOptions(dutch); },
      [](Session& s) { s.beginStep(), s.addReset(EntryKind::kResetCn), s.addSpin(1), s.endStep(); },
      [](Session& s) { EXPECT_TRUE(s.undo()); },
      [](Session& s) { EXPECT_TRUE(s.undo()); },
      [](Session& s) { EXPECT_TRUE(s.redo()); },
      [](Session& s) { EXPECT_TRUE(s.changeNumber(2, 22)); },  // inside the draw
      [](Session& s) { EXPECT_TRUE(s.deleteNumber(1)); },      // the draw's first
      [&](Session& s) { EXPECT_TRUE(s.insertNumber(4, 8, why)); },  // before the spin after the reset
      [](Session& s) { EXPECT_TRUE(s.changeNumber(0, 0)); },
      [](Session& s) { EXPECT_TRUE(s.undo()); },
      [](Session& s) { EXPECT_TRUE(s.undo()); },
      [](Session& s) { EXPECT_TRUE(s.undo()); },
      [](Session& s) { s.beginStep(), s.addSpin(14), s.endStep(); },
      [](Session& s) { s.beginStep(), s.addSpin(10), s.addSpin(11), s.addSpin(12), s.endStep(); },
      [&](Session& s) { EXPECT_TRUE(s.insertNumber(s.shownCount() - 2, 30, why)); },  // inside that draw
      [](Session& s) { EXPECT_TRUE(s.undo()); },  // the draw whole again
  };
  Session written;
  for (size_t k = 0; k < steps.size(); ++k) {
    steps[k](written);
    Session afresh;
    for (size_t i = 0; i <= k; ++i) steps[i](afresh);
    EXPECT_EQ(written.serialize(), afresh.serialize()) << "after step " << k;
  }
}

TEST_F(SessionTest, BadScriptsAreRefusedNamingLineAndTokenAndChangeNothing) {
  Session s = record({{EntryKind::kSpin, 4, {}}});
  const std::string before = s.serialize();
  struct Case {
    std::string text, message;
  } cases[] = {
      {"1 2\n3 37\n", "line 2: \"37\": a number must be 0..36 in decimal digits"},
      {"# c\nprog:9", "line 2: \"prog:9\": the progression must be 1..4"},
      {"\x01\x02\xff", "line 1: unknown token \"\\x01\\x02\\xff\""},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(s.load(c.text, Session::Source::kFile, error));
    EXPECT_EQ(error, c.message);
    EXPECT_EQ(s.serialize(), before);
  }
}

TEST_F(SessionTest, ReadingLeavesOutWhatThePipelineWouldNotDo) {
  // Past a full sheet the run ends, as in the window and the replay tool.
  std::string text;
  for (int i = 0; i < session::kSheetCapacity + 5; ++i) text += "7\n";
  text += "prog:2\n";
  Session s;
  std::string error;
  ASSERT_TRUE(s.load(text, Session::Source::kFile, error)) << error;
  EXPECT_EQ(s.shownCount(), size_t(session::kSheetCapacity));
  EXPECT_EQ(s.options().PROGRESSION, 1);
  // A draw is made when read, number by number, and stops at an abandoned spin.
  ASSERT_TRUE(s.load("rnd:30\nvalue:x rnd:10\n", Session::Source::kFile, error));
  EXPECT_EQ(s.shownCount(), 30u);
  EXPECT_EQ(s.entries().size(), 31u);
  EXPECT_FALSE(s.shown(s.entries().back()));
}

// A front end as the window and the web edition are: it adds each number
// the pipeline shows to the session while a player action is under way.
struct FrontEnd : testsupport::RecordingDisplay {
  Session session;
  pipeline::SPINPIPE pipe{*this, this};
  FrontEnd() { pipe.FORMCREATE(); }
  void appendNumber(int32_t num) override {
    session.addSpin(num);
    RecordingDisplay::appendNumber(num);
  }
  template <class Action>
  void act(const Settings& options, Action action) {
    session.setOptions(options);
    session.beginStep();
    action();
    session.endStep();
  }
};

TEST_F(SessionTest, PlayedNumbersAndDrawsKeepWhatThePipelineAbandons) {
  Settings valid, invalid;
  invalid.VALUETEXT = "x";
  FrontEnd f;
  f.act(valid, [&] { f.session.playNumber(f.pipe, 17); });
  f.act(valid, [&] { EXPECT_EQ(f.session.playDraw(f.pipe, 6, 42), 6); });
  // A "Value" that is no whole number abandons a clicked number and the
  // first number of a draw, which stops there; both stay in the session.
  f.act(invalid, [&] { f.session.playNumber(f.pipe, 5); });
  f.act(invalid, [&] { EXPECT_EQ(f.session.playDraw(f.pipe, 4, 7), 0); });
  f.act(valid, [&] { f.session.playNumber(f.pipe, 0); });

  std::mt19937_64 first(7);
  const int32_t abandonedDraw = pipeline::DRAWNUMBER(first);
  std::vector<int32_t> recorded;
  for (const session::Entry& e : f.session.entries()) recorded.push_back(e.number);
  ASSERT_EQ(recorded.size(), 10u);
  EXPECT_EQ(recorded[7], 5);
  EXPECT_EQ(recorded[8], abandonedDraw);
  EXPECT_FALSE(f.session.shown(f.session.entries()[7]));
  EXPECT_FALSE(f.session.shown(f.session.entries()[8]));
  EXPECT_EQ(f.session.shownNumbers(), f.numbers);
  EXPECT_TRUE(f.session.canUndo());

  // The session, written and read back, replays to what the player saw.
  Session back;
  std::string error;
  ASSERT_TRUE(back.load(f.session.serialize(), Session::Source::kFile, error)) << error;
  Shown replayed;
  play(back, replayed);
  EXPECT_EQ(replayed.d.numbers, f.numbers);
  EXPECT_EQ(replayed.d.memos, f.memos);
  EXPECT_EQ(replayed.d.grid, f.grid);
}

// ------------------------------------------------------- undo and corrections

TEST_F(SessionTest, UndoAndCorrectionsEqualAFreshReplayUnderEachPlan) {
  for (int32_t plan = types::HOLLANDESE; plan <= types::AMERICANA; ++plan) {
    SCOPED_TRACE(plan);
    const std::vector<Act> original = mixedActs(plan, 100 + plan, 400);
    std::vector<Act> acts = original;
    Session s = record(acts);
    // The spin index of number-list line n in `acts`.
    auto actOfLine = [&](size_t line) {
      for (size_t i = 0; i < acts.size(); ++i)
        if (acts[i].kind == EntryKind::kSpin && line-- == 0) return i;
      return acts.size();
    };
    std::mt19937_64 rng(plan);
    std::vector<std::string> states{s.serialize()};
    for (int round = 0; round < 12; ++round) {
      const size_t shown = s.shownCount();
      const size_t line = rng() % shown;
      const int32_t number = static_cast<int32_t>(rng() % 37);
      const size_t at = actOfLine(line);
      switch (round % 3) {
        case 0:
          if (acts[at].number == number) continue;
          ASSERT_TRUE(s.changeNumber(line, number));
          acts[at].number = number;
          break;
        case 1:
          ASSERT_TRUE(s.deleteNumber(line));
          acts.erase(acts.begin() + static_cast<ptrdiff_t>(at));
          break;
        case 2: {
          std::string error;
          ASSERT_TRUE(s.insertNumber(line, number, error)) << error;
          Act a = acts[at];
          a.number = number;
          acts.insert(acts.begin() + static_cast<ptrdiff_t>(at), a);
          break;
        }
      }
      expectSameShown(s, record(acts));
      states.push_back(s.serialize());
    }
    // Every undo goes back exactly one correction; redo forward again.
    for (size_t i = states.size() - 1; i > 0; --i) {
      ASSERT_TRUE(s.undo());
      EXPECT_EQ(s.serialize(), states[i - 1]);
    }
    for (size_t i = 1; i < states.size(); ++i) {
      ASSERT_TRUE(s.redo());
      EXPECT_EQ(s.serialize(), states[i]);
    }
    EXPECT_FALSE(s.redo());
    // Past the corrections, undo takes back the actions themselves, one at a
    // time: the same as the shorter session.
    for (size_t i = 1; i < states.size() + 40; ++i) ASSERT_TRUE(s.undo());
    // The options on the page are no action: undo leaves them as they are.
    acts.assign(original.begin(), original.end() - 40);
    Session shorter = record(acts);
    EXPECT_EQ(s.options().LOSELIMIT, original.back().options.LOSELIMIT);
    shorter.setOptions(s.options());
    expectSameShown(s, shorter);
  }
}

TEST_F(SessionTest, CorrectionsInsideADrawKeepTheRestOfTheDrawOneAction) {
  Session s;
  s.beginStep();
  for (int n : {1, 2, 3, 4}) s.addSpin(n);
  s.endStep();
  ASSERT_TRUE(s.deleteNumber(0));  // the first of the draw
  std::string error;
  ASSERT_TRUE(s.insertNumber(1, 30, error));  // before the 3
  EXPECT_EQ(s.serialize(), "# QUIBELO session\n2\n30\n3 4\n");
  EXPECT_FALSE(s.changeNumber(7, 1));  // no such line
  EXPECT_FALSE(s.changeNumber(0, 2));  // the same number: nothing to do
}

TEST_F(SessionTest, InsertionIntoAFullSheetIsRefused) {
  Session s;
  for (int i = 0; i < session::kSheetCapacity; ++i) {
    s.beginStep();
    s.addSpin(i % 37);
    s.endStep();
  }
  const std::string before = s.serialize();
  std::string error;
  EXPECT_FALSE(s.insertNumber(5, 1, error));
  EXPECT_EQ(error,
            "The record sheet of that number is full (9990 numbers): no number can be inserted "
            "into it.");
  EXPECT_EQ(s.serialize(), before);
  // On a new sheet after "reset Carnet" there is room again.
  s.beginStep();
  s.addReset(EntryKind::kResetCarnet);
  s.endStep();
  s.beginStep();
  s.addSpin(3);
  s.endStep();
  EXPECT_TRUE(s.insertNumber(session::kSheetCapacity, 1, error));
  EXPECT_TRUE(s.changeNumber(5, 36));
  EXPECT_TRUE(s.deleteNumber(5));
}

// -------------------------------------------------------------------- journal

TEST_F(SessionTest, JournalIncrementsReadBackToTheSession) {
  const std::vector<Act> acts = mixedActs(types::MARTINGALA, 7, 300);
  Session s;
  std::string journal(session::kHeader);
  for (size_t i = 0; i < acts.size(); ++i) {
    s.setOptions(acts[i].options);
    journal += s.unjournalled();  // an option change is journaled as it happens
    s.beginStep();
    if (acts[i].kind == EntryKind::kSpin) {
      s.addSpin(acts[i].number);
      if (i % 7 == 0) {  // a draw of three, interrupted by a message box
        journal += s.unjournalled();
        s.addSpin((acts[i].number + 1) % 37);
        s.addSpin((acts[i].number + 2) % 37);
      }
    } else {
      s.addReset(acts[i].kind);
    }
    s.endStep();
    journal += s.unjournalled();
  }
  EXPECT_NE(journal.find(session::kContinuedMark), std::string::npos);
  Session back;
  std::string error;
  ASSERT_TRUE(back.load(journal, Session::Source::kJournal, error)) << error;
  EXPECT_EQ(back.serialize(), s.serialize());
  expectSameShown(s, back);

  // Cut in the middle of its last line, it reads as its complete lines.
  Session cut;
  const size_t lastLine = journal.rfind('\n', journal.size() - 2) + 1;
  ASSERT_TRUE(cut.load(std::string_view(journal).substr(0, lastLine + 1),
                       Session::Source::kJournal, error))
      << error;
  Session complete;
  ASSERT_TRUE(complete.load(std::string_view(journal).substr(0, lastLine),
                            Session::Source::kJournal, error));
  EXPECT_EQ(cut.serialize(), complete.serialize());
}

class JournalFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/quibelo-journal-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir = templ;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string dir;
};

TEST_F(JournalFileTest, WrittenAppendedFinishedAndRead) {
  const std::string path = dir + "/state/quibelo/last-session.quibelo";
  {
    session::Journal j(path);
    EXPECT_FALSE(j.isOpen());
    std::string error;
    ASSERT_TRUE(j.replace("# QUIBELO session\n1 2\n", error)) << error;
    ASSERT_TRUE(j.append("3\n", error)) << error;
    auto found = session::Journal::read(path);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->text, "# QUIBELO session\n1 2\n3\n");
    EXPECT_FALSE(found->endedNormally);
    ASSERT_TRUE(j.replace("# QUIBELO session\n1\n", error));
    ASSERT_TRUE(j.append("4\n", error));
    j.finish();
    EXPECT_FALSE(j.isOpen());
  }
  auto found = session::Journal::read(path);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->text, "# QUIBELO session\n1\n4\n# session closed\n");
  EXPECT_TRUE(found->endedNormally);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // No temporary file is left beside it.
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir + "/state/quibelo"))
    ++files;
  EXPECT_EQ(files, 1);
}

TEST_F(JournalFileTest, PathFollowsXdgStateHome) {
  const char* old = std::getenv("XDG_STATE_HOME");
  const std::string keep = old ? old : "";
  setenv("XDG_STATE_HOME", dir.c_str(), 1);
  EXPECT_EQ(session::journalPath(), dir + "/quibelo/last-session.quibelo");
  setenv("XDG_STATE_HOME", "relative/dir", 1);  // not absolute: ignored
  const char* home = std::getenv("HOME");
  EXPECT_EQ(session::journalPath(),
            std::string(home ? home : ".") + "/.local/state/quibelo/last-session.quibelo");
  if (old)
    setenv("XDG_STATE_HOME", keep.c_str(), 1);
  else
    unsetenv("XDG_STATE_HOME");
}

TEST_F(JournalFileTest, FilesThatCannotBeReadOrWrittenSayWhy) {
  std::string text = "kept", error;
  EXPECT_FALSE(session::readFile(dir + "/missing.quibelo", text, error));
  EXPECT_EQ(error, dir + "/missing.quibelo: No such file or directory");
  EXPECT_FALSE(session::readFile(dir, text, error));
  EXPECT_EQ(error, dir + ": is a directory, not a session file");
  EXPECT_EQ(text, "kept");
  {
    std::ofstream(dir + "/big") << std::string(100, '1');
  }
  EXPECT_FALSE(session::readFile(dir + "/big", text, error, 10));
  EXPECT_EQ(error, dir + "/big: too large for a session file");

  // Saving over a file replaces it whole, and into a directory that is a
  // file fails with the reason.
  const std::string path = dir + "/s.quibelo";
  ASSERT_TRUE(session::writeFileAtomically(path, "old\n", error)) << error;
  ASSERT_TRUE(session::writeFileAtomically(path, "new\n", error)) << error;
  ASSERT_TRUE(session::readFile(path, text, error));
  EXPECT_EQ(text, "new\n");
  EXPECT_FALSE(session::writeFileAtomically(path + "/x.quibelo", "x", error));
  EXPECT_EQ(error, path + ": not a directory");
}

// What is not a regular file is refused by what it is, at once: a named
// pipe with no writer would hold open(2) forever, a device would never end.
// Nothing of the kind is put aside or kept as a session.
TEST_F(JournalFileTest, WhatIsNoFileIsRefusedWithoutWaiting) {
  const std::string fifo = dir + "/pipe.quibelo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string path, error;
  } cases[] = {
      {fifo, fifo + ": is a named pipe, not a session file"},
      {"/dev/zero", "/dev/zero: is a device, not a session file"},
      {dir, dir + ": is a directory, not a session file"},
  };
  alarm(20);  // a read that waits for a writer ends the test
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string text = "kept", error;
    EXPECT_FALSE(session::readFile(c.path, text, error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(session::Journal::read(c.path));
  }
  std::string error;
  EXPECT_EQ(session::keepPrevious(fifo, error), "");
  EXPECT_EQ(error, fifo + ": is a named pipe, not a session file");
  error.clear();
  EXPECT_EQ(session::putAside(fifo, error), "");
  EXPECT_EQ(error, fifo + ": is a named pipe");
  alarm(0);
  EXPECT_TRUE(session::exists(fifo));
  EXPECT_TRUE(session::previousSessions(dir).empty());
}


std::string slurp(const std::string& path) {
  std::string text, error;
  session::readFile(path, text, error);
  return text;
}

// A window's journal is its own while it runs: a second claim on the same
// folder takes the next journal; a process killed with SIGKILL frees its
// lock; the journals of windows that are gone join the previous sessions.
TEST_F(JournalFileTest, OneWindowPerJournalAndAKilledWindowFreesIt) {
  const std::string state = dir + "/quibelo";
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {  // a window that claims the first journal and plays
    std::string error;
    auto j = session::claimJournal(state, error);
    const bool ok = j->claimed() && j->path() == state + "/last-session.quibelo" &&
                    j->replace("# QUIBELO session\n17\n4\n", error);
    const char c = ok ? '1' : '0';
    if (write(ready[1], &c, 1) != 1) _exit(2);
    for (;;) pause();
  }
  close(ready[1]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  EXPECT_EQ(c, '1');

  std::string error;
  auto second = session::claimJournal(state, error);
  ASSERT_TRUE(second->claimed()) << error;
  EXPECT_EQ(second->path(), state + "/last-session-2.quibelo");
  ASSERT_TRUE(second->replace("# QUIBELO session\n5\n", error));

  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));

  {
    auto first = session::claimJournal(state, error);  // freed by the kill
    EXPECT_TRUE(first->claimed());
    EXPECT_EQ(first->path(), state + "/last-session.quibelo");
    EXPECT_EQ(slurp(first->path()), "# QUIBELO session\n17\n4\n");  // not taken over, not lost
    EXPECT_TRUE(session::previousSessions(state).empty());  // the second window still runs
  }
  second.reset();  // the second window ends
  auto again = session::claimJournal(state, error);
  EXPECT_EQ(again->path(), state + "/last-session.quibelo");
  const std::vector<std::string> kept = session::previousSessions(state);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(slurp(kept[0]), "# QUIBELO session\n# previous session 1\n5\n");
  EXPECT_FALSE(session::exists(state + "/last-session-2.quibelo"));
}

TEST_F(JournalFileTest, PreviousSessionsKeepTheNewestAndOnlySessions) {
  const std::string journal = dir + "/last-session.quibelo";
  std::string error;
  ASSERT_TRUE(session::writeFileAtomically(journal, "# QUIBELO session\n# nothing played\n", error));
  EXPECT_EQ(session::keepPrevious(journal, error), "");  // no session in it: not kept
  for (int i = 1; i <= int(session::kKeptSessions) + 2; ++i) {
    ASSERT_TRUE(session::writeFileAtomically(journal, "# QUIBELO session\n" + std::to_string(i) + "\n", error));
    const std::string kept = session::keepPrevious(journal, error);
    ASSERT_FALSE(kept.empty()) << error;
    EXPECT_FALSE(session::exists(journal));
  }
  const std::vector<std::string> kept = session::previousSessions(dir);
  ASSERT_EQ(kept.size(), session::kKeptSessions);
  for (size_t i = 0; i < kept.size(); ++i) {
    const std::string n = std::to_string(session::kKeptSessions + 2 - i);
    EXPECT_EQ(slurp(kept[i]), "# QUIBELO session\n# previous session " + n + "\n" + n + "\n");
  }

  // A journal put aside is moved whole under a name of its own.
  ASSERT_TRUE(session::writeFileAtomically(journal, "1\n\x01\n", error));
  const std::string aside = session::putAside(journal, error);
  ASSERT_NE(aside.find("/unreadable-"), std::string::npos) << error;
  EXPECT_EQ(slurp(aside), "1\n\x01\n");
  EXPECT_FALSE(session::exists(journal));
  EXPECT_EQ(session::previousSessions(dir).size(), session::kKeptSessions);
}

// The previous sessions are ordered by the order each records, not by the
// time in its name: kept while the clock ran ahead (or by a version that
// recorded no order), they never push out the session kept now.
TEST_F(JournalFileTest, PreviousSessionsNamedByAClockAheadDoNotPushOutTheNewest) {
  const std::string journal = dir + "/last-session.quibelo";
  for (const bool recorded : {false, true}) {
    SCOPED_TRACE(recorded ? "orders recorded" : "no order recorded");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directory(dir);
    std::vector<std::string> ahead;
    for (int i = 1; i <= int(session::kKeptSessions); ++i) {
      ahead.push_back(dir + "/previous-2099010" + std::to_string(i) + "T000000.000000000Z.quibelo");
      std::ofstream(ahead.back()) << "# QUIBELO session\n"
                                  << (recorded ? "# previous session " + std::to_string(i) + "\n" : "") << i
                                  << "\n";
    }
    std::string error;
    ASSERT_TRUE(session::writeFileAtomically(journal, "# QUIBELO session\n36\n", error));
    const std::string kept = session::keepPrevious(journal, error);
    ASSERT_FALSE(kept.empty()) << error;
    const std::vector<std::string> all = session::previousSessions(dir);
    ASSERT_EQ(all.size(), session::kKeptSessions);
    EXPECT_EQ(all.front(), kept);
    EXPECT_EQ(slurp(kept), "# QUIBELO session\n# previous session " + std::to_string(recorded ? 6 : 1) + "\n36\n");
    // The oldest of the others went: the one with the lowest order, or
    // with none, the earliest name.
    EXPECT_FALSE(session::exists(ahead.front()));
    EXPECT_EQ(std::vector<std::string>(all.begin() + 1, all.end()),
              (std::vector<std::string>{ahead[4], ahead[3], ahead[2], ahead[1]}));
  }
}

// Comments are passed over wherever they fall, also across the reader's
// steps through a long file.
TEST(ScriptComments, LongCommentsAcrossTheReadersSteps) {
  for (size_t width : {77, 4000, 70000}) {
    std::string text = "1 2\n";
    const std::string comment = "# " + std::string(width, 'x') + "\n";
    while (text.size() < (size_t{3} << 18)) text += comment;
    text += "3 # and " + std::string(width, 'y') + "\n4\n";
    Session s;
    std::string error;
    ASSERT_TRUE(s.load(text, Session::Source::kFile, error)) << width << ": " << error;
    EXPECT_EQ(s.shownNumbers(), (std::vector<int32_t>{1, 2, 3, 4})) << width;
  }
}

TEST(NotASession, EmptyAndBinaryFilesAreNamedBeforeReading) {
  using namespace std::string_literals;
  const struct {
    std::string text, why;
  } cases[] = {
      {"", "the file is empty"},
      {" \n\t\r\n\v\f", "the file is empty"},
      {"17\n", ""},
      {"# QUIBELO session\n17 4\n\0\x01"s, "line 3: binary data, not a QUIBELO session"},
      {"\0"s, "line 1: binary data, not a QUIBELO session"},
      {"\n\n\n\0"s, "line 4: binary data, not a QUIBELO session"},
  };
  for (const auto& c : cases) EXPECT_EQ(session::notASession(c.text), c.why) << testing::PrintToString(c.text);
  EXPECT_EQ(session::oneLine("a\x1b[2Jb\nc\x7f\xc3\xa9"), "a?[2Jb?c?\xc3\xa9");
}

TEST(JournalReadablePart, LinesBeforeTheFirstBadOne) {
  struct Case {
    std::string text, readable;
  } cases[] = {
      {"# QUIBELO session\n7\n20 4\n3 rouge\n5\n", "# QUIBELO session\n7\n20 4\n"},
      {std::string("1\n2\n3\0\n4\n", 9), "1\n2\n"},
      {"1\nrnd:99999999999\n", "1\n"},
      {"\xEF\xBB\xBF# QUIBELO session\n1\n2\n", "# QUIBELO session\n1\n2\n"},
      {"bad\n1\n", ""},
      {"1\n2\n", "1\n2\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(session::readablePart(c.text), c.readable) << c.text;
}

TEST_F(SessionTest, SavedUntilItChangesAndLongFilesSayWhatIsLeftOut) {
  Session s;
  std::string error;
  size_t leftOut = 99;
  ASSERT_TRUE(s.load("1 2\n", Session::Source::kFile, error, &leftOut));
  EXPECT_EQ(leftOut, 0u);
  EXPECT_FALSE(s.unsaved());  // as it is in its file
  s.beginStep();
  s.addSpin(3);
  s.endStep();
  EXPECT_TRUE(s.unsaved());
  s.markSaved();
  EXPECT_FALSE(s.unsaved());
  EXPECT_TRUE(s.undo());
  EXPECT_TRUE(s.unsaved());
  s.markSaved();
  Settings o = s.options();
  o.WINLIMIT = 5;
  s.setOptions(o);
  EXPECT_TRUE(s.unsaved());
  ASSERT_TRUE(s.load("1 2\n", Session::Source::kJournal, error));
  EXPECT_TRUE(s.unsaved());  // a journal is no file the player saved
  EXPECT_FALSE(Session().unsaved());

  std::string text;
  for (int i = 0; i < session::kSheetCapacity - 1; ++i) text += "7\n";
  text += "1 2 3\nrnd:10 prog:2 5\n";
  ASSERT_TRUE(s.load(text, Session::Source::kFile, error, &leftOut));
  EXPECT_EQ(s.shownCount(), size_t(session::kSheetCapacity));
  EXPECT_EQ(leftOut, 2u + 10u + 1u);
}

}  // namespace
