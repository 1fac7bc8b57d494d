// The table: the questions a player is asked and what each answer does, the
// clean mark through the undo history, the options and the journal across a
// restart, the messages of a command of many spins, long files, the
// previous sessions, and the rules every front end draws.
#include "table.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "file_shelf.h"
#include "journal.h"
#include "replay.h"
#include "sheet_csv.h"
#include "xmodul.h"

namespace {

using table::Need;
using table::Question;
using table::Table;

// A shelf in memory: the journal, the kept sessions and the files, with a
// switch to make writes fail.
class MemoryShelf final : public table::Shelf {
 public:
  std::optional<std::string> journal;  // what is stored
  bool open = false;                   // this run has written it
  bool finished = false;
  bool unreadable = false;             // reading it fails outright
  std::vector<table::Kept> kept;       // newest first
  std::vector<std::string> aside;
  std::map<std::string, std::string> files;
  bool failWrites = false;
  bool later = false;  // files are written by the front end after the command (a page)

  // A new run on the same storage.
  void restart() {
    open = false;
    finished = false;
  }

  bool keepsJournal() const override { return true; }
  bool readJournal(std::optional<table::JournalFound>& found, std::string& error) override {
    found.reset();
    if (unreadable) {
      error = "journal: Is a directory";
      return false;
    }
    if (journal) {
      const std::string& t = *journal;
      const bool ended = t.size() >= 18 && t.ends_with(std::string(session::kEndMark) + "\n");
      found = table::JournalFound{t, ended};
    }
    return true;
  }
  bool journalOpen() const override { return open; }
  bool rewriteJournal(std::string_view whole, std::string& error) override {
    if (failWrites) {
      error = "No space left on device";
      return false;
    }
    journal = std::string(whole);
    open = true;
    return true;
  }
  bool appendJournal(std::string_view lines, std::string& error) override {
    if (failWrites) {
      error = "No space left on device";
      return false;
    }
    journal->append(lines);
    return true;
  }
  void finishJournal() override {
    journal->append(std::string(session::kEndMark) + "\n");
    finished = true;
    open = false;
  }
  bool keepJournal(std::string&) override {
    if (journal && session::holdsSession(*journal)) {
      kept.insert(kept.begin(), table::Kept{"kept-" + std::to_string(serial++), 1700000000, *journal});
      if (kept.size() > session::kKeptSessions) kept.pop_back();
    }
    journal.reset();
    return true;
  }
  std::string putJournalAside(std::string&) override {
    aside.push_back(journal.value_or(""));
    journal.reset();
    unreadable = false;
    return "unreadable-1.quibelo";
  }
  std::string journalName() const override { return "journal.quibelo"; }
  std::vector<table::Kept> previous() override { return kept; }
  void dropPrevious(const std::string& id) override {
    std::erase_if(kept, [&](const table::Kept& k) { return k.id == id; });
  }
  bool readFile(const std::string& name, std::string& out, std::string& error,
                const table::Progress&) override {
    const auto it = files.find(name);
    if (it == files.end()) {
      error = name + ": No such file or directory";
      return false;
    }
    out = it->second;
    return true;
  }
  bool writeFile(const std::string& name, std::string_view content, std::string& error) override {
    if (failWrites) {
      error = name + ": Permission denied";
      return false;
    }
    files[name] = std::string(content);
    return true;
  }
  bool writesLater() const override { return later; }
  std::string displayName(const std::string& name) const override { return name; }

 private:
  int serial = 0;
};

std::vector<int32_t> numbers(const Table& t) {
  return {t.view().numbers.begin(), t.view().numbers.end()};
}

void playAll(Table& t, std::initializer_list<int32_t> ns) {
  for (int32_t n : ns) t.play(n);
}

// A question was asked: its kind, and the answer given by its choice's text.
Need answerWith(Table& t, Need need, Question::Kind kind, const std::string& choice) {
  EXPECT_EQ(need, Need::kAnswer);
  EXPECT_EQ(t.question().kind, kind);
  const auto& c = t.question().choices;
  const auto it = std::find_if(c.begin(), c.end(), [&](const std::string& s) { return s.starts_with(choice); });
  EXPECT_NE(it, c.end()) << choice << " is not among the choices of " << t.question().text;
  return t.answer(static_cast<size_t>(it - c.begin()));
}

// The numbers played one by one on a table of their own: every message
// any of them showed.
std::set<std::string> messagesOf(const std::vector<int32_t>& ns, const table::Settings& s) {
  MemoryShelf shelf;
  Table t(shelf);
  t.setOptions(s);
  std::set<std::string> out;
  for (int32_t n : ns) {
    t.play(n);
    for (const table::Message& m : t.takeMessages()) out.insert(m.text);
  }
  return out;
}

std::vector<std::string> texts(const std::vector<table::Message>& ms) {
  std::vector<std::string> out;
  for (const table::Message& m : ms) out.push_back(m.text);
  return out;
}

// ----------------------------------------------------------- play discarded

TEST(Table, UnsavedPlayAsksBeforeEveryCommandThatReplacesIt) {
  struct Case {
    std::string command, choice;
    bool hasFile;
    bool replaced;      // the session was replaced (or, for quit, the program may end)
    bool savedToFile;   // the play is in a file afterwards
  };
  const Case cases[] = {
      {"new", "Save", true, true, true},     {"new", "Save", false, true, true},
      {"new", "Discard", false, true, false}, {"new", "Cancel", false, false, false},
      {"open", "Save", false, true, true},   {"open", "Discard", true, true, false},
      {"open", "Cancel", false, false, false}, {"quit", "Save", false, true, true},
      {"quit", "Discard", false, true, false}, {"quit", "Cancel", true, false, false},
      {"resume", "Discard", false, true, false}, {"resume", "Cancel", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + " / " + c.choice + (c.hasFile ? " with a file" : ""));
    MemoryShelf shelf;
    shelf.files["other.quibelo"] = "# QUIBELO session\n7 8 9\n";
    shelf.kept.push_back({"kept-x", 1700000000, "# QUIBELO session\n1 2\n"});
    Table t(shelf);
    ASSERT_EQ(t.start(), Need::kNothing);
    if (c.hasFile) {
      t.play(5);
      ASSERT_EQ(t.saveAs(), Need::kSavePath);
      ASSERT_EQ(t.savePath("mine.quibelo"), Need::kNothing);
    }
    playAll(t, {12, 0, 33});
    ASSERT_TRUE(t.unsaved());
    Need need = c.command == "new"    ? t.newSession()
                : c.command == "open" ? t.open("other.quibelo")
                : c.command == "quit" ? t.quit()
                                      : t.resumePrevious("kept-x");
    const std::vector<int32_t> before = numbers(t);
    need = answerWith(t, need, Question::Kind::kUnsavedPlay, c.choice);
    if (need == Need::kSavePath) {
      EXPECT_FALSE(c.hasFile) << "a session with a file is saved to it without asking";
      need = t.savePath("saved.quibelo");
    }
    EXPECT_EQ(need, Need::kNothing);
    EXPECT_EQ(t.succeeded(), c.replaced);
    const std::string where = c.hasFile ? "mine.quibelo" : "saved.quibelo";
    if (c.savedToFile)
      EXPECT_EQ(shelf.files[where].find("12\n0\n33\n") != std::string::npos ||
                    shelf.files[where].find("12\n0\n33") != std::string::npos,
                true)
          << shelf.files[where];
    else
      EXPECT_EQ(shelf.files.count("saved.quibelo"), 0u);
    if (c.command == "quit") {
      EXPECT_EQ(t.quitting(), c.replaced);
      EXPECT_EQ(shelf.finished, c.replaced);
    } else if (!c.replaced) {
      EXPECT_EQ(numbers(t), before);
      EXPECT_TRUE(t.unsaved());
    } else {
      const std::vector<int32_t> expected = c.command == "new"    ? std::vector<int32_t>{}
                                            : c.command == "open" ? std::vector<int32_t>{7, 8, 9}
                                                                  : std::vector<int32_t>{1, 2};
      EXPECT_EQ(numbers(t), expected);
    }
  }
}

TEST(Table, NothingToLoseAsksNothing) {
  MemoryShelf shelf;
  shelf.files["a.quibelo"] = "# QUIBELO session\n1 2 3\n";
  Table t(shelf);
  t.start();
  EXPECT_EQ(t.newSession(), Need::kNothing);
  EXPECT_EQ(t.open("a.quibelo"), Need::kNothing);
  EXPECT_FALSE(t.unsaved());
  EXPECT_EQ(t.quit(), Need::kNothing);
  EXPECT_TRUE(t.quitting());
}

// ------------------------------------------------------- files of any shape

TEST(Table, FilesOfEveryShape) {
  std::string tooLong = "# QUIBELO session\n";
  for (int i = 0; i < table::kSheetCapacity + 25; ++i) tooLong += std::to_string(i % 37) + "\n";
  std::string manySheets = tooLong;
  manySheets.insert(manySheets.find("\n", manySheets.size() / 2) + 1, "reset-carnet\n");
  struct Case {
    std::string name, content, choice;
    bool opened;
    size_t count;
    bool named;  // opened under its name, and saved
    std::string error;
  };
  const Case cases[] = {
      {"plain", "# QUIBELO session\n4 5 6\n", "", true, 3, true, ""},
      {"long", tooLong, "Open the first", true, 9990, false, ""},
      {"long", tooLong, "Cancel", false, 0, false, ""},
      {"sheets", manySheets, "", true, size_t(table::kSheetCapacity) + 25, true, ""},
      {"empty", "  \n\n", "", false, 0, false, "Cannot open the session: empty: the file is empty"},
      {"binary", std::string("1 2\n3\0 4", 8), "", false, 0, false,
       "Cannot open the session: binary: line 2: binary data, not a QUIBELO session"},
      {"bad", "1 2 x7\n", "", false, 0, false, "Cannot open the session: bad: line 1: "},
      {"missing", "", "", false, 0, false, "Cannot open the session: missing: No such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + c.choice);
    MemoryShelf shelf;
    if (c.name != "missing") shelf.files[c.name] = c.content;
    Table t(shelf);
    t.start();
    Need need = t.open(c.name);
    if (!c.choice.empty()) {
      need = answerWith(t, need, Question::Kind::kLongerThanSheet, c.choice);
      EXPECT_NE(t.question().text.find("the 25 numbers after the full sheet"), std::string::npos);
    }
    EXPECT_EQ(need, Need::kNothing);
    EXPECT_EQ(t.succeeded(), c.opened);
    EXPECT_EQ(t.view().numbers.size(), c.count);
    EXPECT_EQ(t.file(), c.named ? c.name : "");
    // A session opened in part is in no file: it is unsaved, and Save asks.
    EXPECT_EQ(t.unsaved(), c.opened && !c.named);
    if (c.opened && !c.named) {
      EXPECT_EQ(t.save(), Need::kSavePath);
    }
    const auto messages = t.takeMessages();
    if (c.error.empty()) {
      EXPECT_TRUE(messages.empty());
    } else {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_TRUE(messages[0].error);
      EXPECT_TRUE(messages[0].text.starts_with(c.error)) << messages[0].text;
    }
  }
}

TEST(Table, LongFileIsReadInStepsAndCanBeCancelled) {
  std::string big = "# QUIBELO session\n";
  while (big.size() < (size_t{3} << 20)) big += "17 reset-cn 0 4 reset-carnet\n";
  for (bool cancel : {false, true}) {
    MemoryShelf shelf;
    Table t(shelf);
    t.start();
    t.play(3);
    // Handed over in pieces, as a page reads a file.
    for (size_t at = 0; at < big.size(); at += 1 << 20) t.feed(std::string_view(big).substr(at, 1 << 20));
    Need need = t.openFed("big.quibelo");
    ASSERT_EQ(need, Need::kReading);
    double progress = 0;
    int steps = 0;
    while (need == Need::kReading) {
      EXPECT_GE(t.readProgress(), progress);
      progress = t.readProgress();
      if (cancel && steps == 1) {
        t.cancelReading();
        need = Need::kNothing;
        break;
      }
      need = t.readStep(1);
      ++steps;
    }
    EXPECT_GT(steps, cancel ? 0 : 1);
    if (!cancel) need = answerWith(t, need, Question::Kind::kUnsavedPlay, "Discard");
    EXPECT_EQ(need, Need::kNothing);
    EXPECT_EQ(t.succeeded(), !cancel);
    EXPECT_EQ(t.file(), cancel ? "" : "big.quibelo");
    EXPECT_EQ(t.view().numbers.size() == 1, cancel);
    if (cancel) {
      // Cancelled while it was still being handed over: the next file
      // opened is that file alone.
      t.feed("# QUIBELO session\n1 2 3\n");
      t.cancelReading();
      t.feed("# QUIBELO session\n9\n");
      EXPECT_EQ(answerWith(t, t.openFed("small.quibelo"), Question::Kind::kUnsavedPlay, "Discard"), Need::kNothing);
      EXPECT_EQ(numbers(t), (std::vector<int32_t>{9}));
      // A file gathered whole by the front end is opened the same way.
      t.handOver("# QUIBELO session\n10 11\n");
      EXPECT_EQ(t.openFed("whole.quibelo"), Need::kNothing) << "the opened file's play is saved";
      EXPECT_EQ(numbers(t), (std::vector<int32_t>{10, 11}));
    }
  }
}

// -------------------------------------------------------------- clean mark

TEST(Table, CleanMarkFollowsTheUndoHistory) {
  MemoryShelf shelf;
  shelf.files["f.quibelo"] = "# QUIBELO session\n20 21\n";
  Table t(shelf);
  t.start();
  playAll(t, {1, 2});
  ASSERT_EQ(t.saveAs(), Need::kSavePath);
  t.savePath("mine.quibelo");
  EXPECT_EQ(t.title(), "mine.quibelo \u2014 QUIBELO");
  t.play(3);
  EXPECT_EQ(t.title(), "*mine.quibelo \u2014 QUIBELO");
  ASSERT_TRUE(t.undo());
  EXPECT_FALSE(t.unsaved()) << "back at what was saved";
  ASSERT_TRUE(t.undo());
  EXPECT_TRUE(t.unsaved()) << "before what was saved";
  ASSERT_TRUE(t.redo());
  EXPECT_FALSE(t.unsaved());
  // Save, and the step that was saved is the clean one.
  t.play(3);
  EXPECT_EQ(t.save(), Need::kNothing) << "Save writes to the session's own file";
  EXPECT_FALSE(t.unsaved());

  // Opening a file is one step: undone, the session before it comes back
  // with its own file; redone, the file again, clean.
  EXPECT_EQ(t.open("f.quibelo"), Need::kNothing);
  EXPECT_EQ(t.title(), "f.quibelo \u2014 QUIBELO");
  t.play(22);
  EXPECT_TRUE(t.unsaved());
  ASSERT_TRUE(t.undo());
  EXPECT_EQ(t.title(), "f.quibelo \u2014 QUIBELO");
  EXPECT_EQ(numbers(t), (std::vector<int32_t>{20, 21}));
  ASSERT_TRUE(t.undo());
  EXPECT_EQ(t.title(), "mine.quibelo \u2014 QUIBELO");
  EXPECT_EQ(numbers(t), (std::vector<int32_t>{1, 2, 3}));
  ASSERT_TRUE(t.redo());
  EXPECT_EQ(t.title(), "f.quibelo \u2014 QUIBELO");
  ASSERT_TRUE(t.redo());
  EXPECT_EQ(numbers(t), (std::vector<int32_t>{20, 21, 22}));
  EXPECT_FALSE(t.canRedo());
  // A new action forgets what could be redone, across an opening too.
  ASSERT_TRUE(t.undo());
  ASSERT_TRUE(t.undo());
  t.play(9);
  EXPECT_FALSE(t.canRedo());
  EXPECT_EQ(t.file(), "mine.quibelo");
}

// What a rebuild keeps of the displays before it: all the new ones after an
// undo or a redo at the end, the lines before a correction.
TEST(Table, RebuiltDisplaysSayWhatTheyKeepOfTheLastOnes) {
  MemoryShelf shelf;
  Table t(shelf);
  t.start();
  for (int32_t i = 0; i < 40; ++i) t.play((i * 11 + 5) % 37);
  struct Case {
    const char* what;
    std::function<bool()> edit;
    size_t numbers, rows;  // kept; npos: all of the new displays
  };
  constexpr size_t kAll = std::string::npos;
  const Case cases[] = {
      {"undo", [&] { return t.undo(); }, kAll, kAll},
      {"redo", [&] { return t.redo(); }, 39, 39},
      {"change line 10", [&] { return t.changeNumber(10, 36); }, 10, 10},
      {"delete line 0", [&] { return t.deleteNumber(0); }, 0, 0},
      {"insert at line 38", [&] { return t.insertNumber(38, 0); }, 38, 38},
  };
  for (const Case& c : cases) {
    const session::Rebuilt before = t.view();
    const uint64_t generation = t.generation();
    ASSERT_TRUE(c.edit()) << c.what;
    ASSERT_EQ(t.generation(), generation + 1) << c.what;
    const session::Rebuilt& after = t.view();
    const session::Rebuilt::Common& kept = t.unchanged();
    EXPECT_EQ(kept.numbers, c.numbers == kAll ? after.numbers.size() : c.numbers) << c.what;
    EXPECT_EQ(kept.rows, c.rows == kAll ? after.rows.size() : c.rows) << c.what;
    for (size_t m = 0; m < 3; ++m) {
      // The memos keep every line up to the first whose text changed.
      size_t same = 0;
      while (same < before.outcomes[m].size() && same < after.outcomes[m].size() &&
             before.outcomeTexts[m][before.outcomes[m][same]] == after.outcomeTexts[m][after.outcomes[m][same]])
        ++same;
      EXPECT_EQ(kept.outcomes[m], same) << c.what << ", memo " << m;
      if (c.numbers == kAll) {
        EXPECT_EQ(same, after.outcomes[m].size()) << c.what << ", memo " << m;
      }
    }
  }
}

// What a table shows and where it leaves the engine: every display, the
// pipeline's counters, the engine's spin index and balances, and the
// messages waiting.
struct Shown {
  std::vector<int8_t> numbers;
  std::array<std::vector<std::string>, 3> outcomes;
  std::array<std::string, 3> labels;
  std::vector<std::pair<std::string, bool>> boxes;
  std::vector<pipeline::SHEETLINE> rows;
  std::vector<int32_t> counters, engine;
  std::vector<std::string> messages;
};

Shown shown(const session::Rebuilt& v, const pipeline::SPINPIPE& p) {
  Shown s;
  s.numbers = v.numbers;
  for (size_t m = 0; m < 3; ++m)
    for (uint8_t line : v.outcomes[m]) s.outcomes[m].push_back(v.outcomeTexts[m][line]);
  s.labels = v.labels;
  for (const auto& b : v.boxes) s.boxes.push_back({b.text, b.yellow});
  s.rows = v.rows;
  s.counters = {p.YT, p.CNN, p.CNR, p.CNP, p.CNM, p.CNE, p.CNO, p.PUNTA, p.ENDED()};
  s.engine = {xmodul::GETK(), xmodul::TBFG2.SIT.GETVLINT(), xmodul::TBFG2.SITG.GETVLINT(),
              xmodul::TBRN.SIT.GETCN(), xmodul::TBPM.SIT.GETCN(), xmodul::TBEO.SIT.GETCN()};
  return s;
}

Shown shownBy(Table& t) {
  Shown s = shown(t.view(), t.pipe());
  for (const table::Message& m : t.takeMessages()) s.messages.push_back(m.text);
  return s;
}

// The session played from a cleared engine on displays of its own, as a
// table that knew nothing of the displays before would show it (the
// messages are the table's: none here).
Shown playedAnew(const session::Session& session) {
  xmodul::SETENGINECL();
  session::Rebuilt v;
  pipeline::SPINPIPE p(v, &v);
  session.play(p);
  return shown(v, p);
}

void expectSame(const Shown& got, const Shown& want) {
  EXPECT_EQ(got.numbers, want.numbers);
  for (size_t m = 0; m < 3; ++m) EXPECT_EQ(got.outcomes[m], want.outcomes[m]) << "memo " << m;
  EXPECT_EQ(got.labels, want.labels);
  EXPECT_EQ(got.boxes, want.boxes);
  EXPECT_EQ(got.rows.size(), want.rows.size());
  EXPECT_TRUE(got.rows == want.rows) << "the record sheet's rows differ";
  EXPECT_EQ(got.counters, want.counters);
  EXPECT_EQ(got.engine, want.engine);
  EXPECT_EQ(got.messages, want.messages);
}

void setValue(Table& t, const std::string& value, int32_t plan = 0, int32_t win = -1) {
  table::Settings s = t.options();
  s.VALUETEXT = value;
  if (plan) s.PROGRESSION = plan;
  if (win >= 0) s.WINLIMIT = win;
  t.setOptions(s);
}

// A rebuild after an undo, a redo or a correction plays the entries before
// the change on the engine alone and keeps what they showed: what it then
// shows, says and leaves in the engine is what the same session opened
// anew shows, and so is what the next spins do; and what it shows and
// leaves in the engine is what a play of the session on displays of its
// own leaves. The sessions
// end as play leaves the kept displays least like the new ones: a "reset
// Carnet" taken back or kept, zeros and refused spins after the last spin
// that set the labels, a "reset cn" last, a draw corrected inside, stop
// messages on the spins kept.
TEST(Table, RebuildAfterAnEditShowsWhatAWholePlayShows) {
  auto spins = [](Table& t, int32_t count, int32_t seed) {
    for (int32_t i = 0; i < count; ++i) t.play((i * 11 + seed) % 37);
  };
  auto undos = [](Table& t, int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(t.undo());
  };
  const auto undo = [](Table& t) { return t.undo(); };
  const auto redo = [](Table& t) { return t.redo(); };
  struct Case {
    const char* what;
    std::function<void(Table&)> play;  // up to the edit
    std::function<bool(Table&)> edit;
    std::string journal = {};  // resumed before play
  };
  const auto plain = [&](Table& t) {
    spins(t, 20, 5);
    setValue(t, "2", 2);
    spins(t, 20, 9);
  };
  const auto twoSheets = [&](Table& t) {
    spins(t, 15, 3);
    t.resetCarnet();
    spins(t, 12, 8);
  };
  const Case cases[] = {
      {"undo", plain, undo},
      {"undo, redo",
       [&](Table& t) {
         plain(t);
         undos(t, 3);
       },
       redo},
      {"change line 10", plain, [](Table& t) { return t.changeNumber(10, 36); }},
      {"delete line 0", plain, [](Table& t) { return t.deleteNumber(0); }},
      {"insert at line 38", plain, [](Table& t) { return t.insertNumber(38, 0); }},
      {"undo on the second sheet", twoSheets, undo},
      {"reset Carnet undone",
       [&](Table& t) {
         twoSheets(t);
         undos(t, 12);
       },
       undo},
      {"reset Carnet redone",
       [&](Table& t) {
         twoSheets(t);
         undos(t, 13);
       },
       redo},
      {"change on the first sheet", twoSheets, [](Table& t) { return t.changeNumber(3, 0); }},
      {"delete the last of the first sheet", twoSheets, [](Table& t) { return t.deleteNumber(14); }},
      {"change the last of the first sheet", twoSheets, [](Table& t) { return t.changeNumber(14, 0); }},
      {"a journal's line with a reset Carnet inside taken back", [](Table&) {}, undo,
       "# QUIBELO session\n1 2 3\n4 reset-carnet 5 6 7 8 9\n"},
      {"zeros last",
       [&](Table& t) {
         spins(t, 10, 4);
         playAll(t, {0, 0, 0});
       },
       undo},
      {"refused spins last",
       [&](Table& t) {
         spins(t, 10, 4);
         t.play(0);
         setValue(t, "x");
         playAll(t, {7, 8});
       },
       undo},
      {"reset cn last",
       [&](Table& t) {
         spins(t, 10, 6);
         t.resetCn();
         t.play(0);
       },
       undo},
      {"draw corrected inside",
       [&](Table& t) {
         spins(t, 5, 2);
         t.draw(30);
         spins(t, 3, 1);
       },
       // The drawn numbers are the wheel's own: the correction is made
       // unlike the one drawn, or it changes nothing.
       [](Table& t) { return t.changeNumber(20, (t.view().numbers.at(20) + 1) % 37); }},
      {"stop messages",
       [&](Table& t) {
         setValue(t, "2", 2, 1);
         spins(t, 60, 7);
       },
       undo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryShelf shelf;
    Table t(shelf);
    if (c.journal.empty()) {
      t.start();
    } else {
      shelf.journal = c.journal;
      answerWith(t, t.start(), Question::Kind::kResumeLast, "Resume");
    }
    c.play(t);
    t.takeMessages();
    const session::Rebuilt before = t.view();
    ASSERT_TRUE(c.edit(t));
    // What the front end keeps of its drawing is what the two views have
    // alike, compared whole.
    const session::Rebuilt::Common whole = session::Rebuilt::common(before, t.view());
    EXPECT_EQ(t.unchanged().numbers, whole.numbers);
    EXPECT_EQ(t.unchanged().outcomes, whole.outcomes);
    EXPECT_EQ(t.unchanged().rows, whole.rows);
    const Shown edited = shownBy(t);
    const session::Session atEdit = t.session();
    const std::string text = t.sessionText();
    spins(t, 4, 13);
    const Shown next = shownBy(t);

    MemoryShelf other;
    Table anew(other);
    anew.start();
    anew.handOver(text);
    ASSERT_EQ(anew.openFed("same.quibelo"), Need::kNothing);
    {
      SCOPED_TRACE("after the edit");
      expectSame(edited, shownBy(anew));
    }
    spins(anew, 4, 13);
    {
      SCOPED_TRACE("the spins after it");
      expectSame(next, shownBy(anew));
    }
    SCOPED_TRACE("the session played on displays of its own");
    Shown plain = playedAnew(atEdit);
    plain.messages = edited.messages;
    expectSame(edited, plain);
  }
}

// ---------------------------------------------- the journal across restarts

TEST(Table, StartUpQuestionsAndTheirAnswers) {
  const std::string played = "# QUIBELO session\nprog:2 win:5\n4 5 6\n";
  struct Case {
    std::string name, journal, choice;
    bool unreadable;
    std::vector<int32_t> after;
    int32_t plan;        // the options in force after start-up
    size_t keptAfterPlay;  // previous sessions once the new run plays
    bool errorShown;
  };
  const Case cases[] = {
      {"resume", played, "Resume", false, {4, 5, 6}, 2, 0, false},
      {"new", played, "New", false, {}, 1, 1, false},
      {"ended", played + std::string(session::kEndMark) + "\n", "", false, {}, 1, 1, false},
      {"options only", "# QUIBELO session\nprog:3 win:5 lose:7\n", "", false, {}, 3, 0, false},
      {"unreadable, open", "# QUIBELO session\nprog:4\n1 2\n3 x9\n", "Open", false, {1, 2}, 4, 0, false},
      {"unreadable, new", "# QUIBELO session\n1 2\n3 x9\n", "New session", false, {}, 1, 0, false},
      {"not a file", "", "", true, {}, 1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryShelf shelf;
    if (!c.journal.empty()) shelf.journal = c.journal;
    shelf.unreadable = c.unreadable;
    Table t(shelf);
    Need need = t.start();
    if (!c.choice.empty()) {
      const auto kind = c.name.starts_with("unreadable") ? Question::Kind::kUnreadableJournal
                                                         : Question::Kind::kResumeLast;
      need = answerWith(t, need, kind, c.choice);
    }
    EXPECT_EQ(need, Need::kNothing);
    EXPECT_EQ(numbers(t), c.after);
    EXPECT_EQ(t.options().PROGRESSION, c.plan);
    EXPECT_EQ(!t.takeMessages().empty(), c.errorShown);
    // A journal that cannot be read back is kept aside, never overwritten.
    EXPECT_EQ(shelf.aside.size(), c.name.starts_with("unreadable") || c.unreadable ? 1u : 0u);
    t.play(30);
    EXPECT_EQ(shelf.kept.size(), c.keptAfterPlay) << "the last run's session is kept, not overwritten";
    ASSERT_TRUE(shelf.journal);
    EXPECT_NE(shelf.journal->find("30"), std::string::npos);
  }
}

TEST(Table, OptionsAndPlaySurviveARestart) {
  MemoryShelf shelf;
  {
    Table t(shelf);
    t.start();
    table::Settings s = t.options();
    s.PROGRESSION = 3;
    s.WINLIMIT = 5;
    s.LOSELIMIT = 7;
    s.NUMSTEP = 250;  // out of range: brought into it
    t.setOptions(s);
    EXPECT_EQ(t.options().NUMSTEP, 100);
  }  // a reload or a crash: no normal end
  shelf.restart();
  {
    Table t(shelf);
    EXPECT_EQ(t.start(), Need::kNothing) << "options alone are restored without a question";
    EXPECT_EQ(t.options().PROGRESSION, 3);
    EXPECT_EQ(t.options().WINLIMIT, 5);
    EXPECT_EQ(t.options().LOSELIMIT, 7);
    playAll(t, {1, 2, 3});
  }
  shelf.restart();
  Table t(shelf);
  EXPECT_EQ(answerWith(t, t.start(), Question::Kind::kResumeLast, "Resume"), Need::kNothing);
  EXPECT_EQ(numbers(t), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(t.options().LOSELIMIT, 7);
  // Resumed play is undone action by action, as if never interrupted.
  ASSERT_TRUE(t.undo());
  EXPECT_EQ(numbers(t), (std::vector<int32_t>{1, 2}));
}

TEST(Table, JournalThatCannotBeWrittenIsToldOnceAndNamedInTheTitle) {
  MemoryShelf shelf;
  shelf.failWrites = true;
  Table t(shelf);
  t.start();
  t.play(4);
  t.play(5);
  const auto messages = t.takeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].text.find("No space left on device"), std::string::npos);
  EXPECT_EQ(t.title(), "*QUIBELO (no journal: save the session)");
  EXPECT_NE(answerWith(t, t.quit(), Question::Kind::kUnsavedPlay, "Cancel"), Need::kAnswer);
  EXPECT_NE(t.question().text.find("cannot be written"), std::string::npos);
}

// A page writes the player's file after the table handed it over: the
// session is saved, and the command goes on, only once the file is written.
TEST(Table, SessionWrittenLaterIsSavedOnlyOnceItsFileIs) {
  struct Case {
    std::string command;
    bool written;
  };
  for (const Case& c : {Case{"save", true}, Case{"save", false}, Case{"new", true}, Case{"new", false}}) {
    SCOPED_TRACE(c.command + (c.written ? " written" : " not written"));
    MemoryShelf shelf;
    shelf.later = true;
    Table t(shelf);
    t.start();
    playAll(t, {12, 0, 33});
    t.takeMessages();
    Need need = c.command == "save" ? t.save() : answerWith(t, t.newSession(), Question::Kind::kUnsavedPlay, "Save");
    ASSERT_EQ(need, Need::kSavePath);
    ASSERT_EQ(t.savePath("chosen.quibelo"), Need::kWriting);
    EXPECT_EQ(t.title(), "*QUIBELO") << "not saved before its file is";
    EXPECT_EQ(t.written(c.written, "The disk is full."), Need::kNothing);
    EXPECT_EQ(t.succeeded(), c.written);
    const auto messages = t.takeMessages();
    if (c.written) {
      EXPECT_TRUE(messages.empty());
      EXPECT_EQ(numbers(t), (c.command == "new" ? std::vector<int32_t>{} : std::vector<int32_t>{12, 0, 33}));
      if (c.command == "save") {
        EXPECT_EQ(t.title(), "chosen.quibelo \u2014 QUIBELO");
      }
    } else {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0].text, "Cannot save the session: chosen.quibelo: The disk is full.");
      EXPECT_EQ(t.title(), "*QUIBELO");
      EXPECT_EQ(numbers(t), (std::vector<int32_t>{12, 0, 33})) << "the play a failed save was to keep stays";
    }
    EXPECT_EQ(t.written(true), Need::kNothing) << "nothing waits for a file any more";
  }
  // Taking a session over from another table is never the question's way out.
  const Question q = table::openElsewhere();
  EXPECT_EQ(q.kind, Question::Kind::kOpenElsewhere);
  ASSERT_EQ(q.choices.size(), 2u);
  EXPECT_EQ(q.choices[0], "Take over here");
  EXPECT_EQ(q.cancel, 1u);
}

TEST(Table, PreviousSessionsAreToldApartAndResumed) {
  MemoryShelf shelf;
  shelf.kept = {{"a", 1700000000, "# QUIBELO session\n1 2 3 4 5 6 7 8\n"},
                {"b", 1700000100, "# QUIBELO session\n9 10\n"},
                {"c", 1700000200, "# QUIBELO session\nprog:2\n"}};
  Table t(shelf);
  t.start();
  const auto p = t.previous();
  ASSERT_EQ(p.size(), 3u);
  EXPECT_TRUE(p[0].description.ends_with("8 numbers: 1 2 3 \u2026 6 7 8")) << p[0].description;
  EXPECT_TRUE(p[1].description.ends_with("2 numbers: 9 10")) << p[1].description;
  EXPECT_TRUE(p[2].description.ends_with("0 numbers")) << p[2].description;
  EXPECT_EQ(p[0].description.size(), std::string("Session of 2023-11-14 22:13 \u2014 8 numbers: 1 2 3 \u2026 6 7 8").size());
  EXPECT_EQ(t.resumePrevious("b"), Need::kNothing);
  EXPECT_EQ(numbers(t), (std::vector<int32_t>{9, 10}));
  EXPECT_EQ(t.previous().size(), 2u) << "the resumed session is the journal's now";
  EXPECT_NE(shelf.journal->find("9 10"), std::string::npos);
}

// A journal or a kept session longer than a record sheet is offered as a
// file that long is: up to the full sheet, and the whole of it is kept.
TEST(Table, SessionLongerThanTheSheetIsResumedUpToItAndKeptWhole) {
  std::string whole(session::kHeader);
  for (int i = 0; i < table::kSheetCapacity + 25; ++i) whole += "7\n";
  const std::string ended = whole + std::string(session::kEndMark) + "\n";
  struct Case {
    std::string name;
    std::function<Need(Table&, MemoryShelf&)> command;
    Question::Kind kind;
    std::string kept;  // the whole session, among the previous ones after it
  };
  const Case cases[] = {
      {"at the start",
       [&](Table& t, MemoryShelf& shelf) {
         shelf.journal = whole;
         return t.start();
       },
       Question::Kind::kResumeLast, whole},
      {"from the menu",
       [&](Table& t, MemoryShelf& shelf) {
         shelf.journal = ended;
         EXPECT_EQ(t.start(), Need::kNothing);
         return t.resumeLast();
       },
       Question::Kind::kLongerThanSheet, ended},
      {"the oldest previous session",  // pushed out by the journal kept before it
       [&](Table& t, MemoryShelf& shelf) {
         shelf.journal = "# QUIBELO session\n1\n" + std::string(session::kEndMark) + "\n";
         for (const char* id : {"a", "b", "c", "d"}) shelf.kept.push_back({id, 1700000000, "# QUIBELO session\n2\n"});
         shelf.kept.push_back({"long", 1600000000, whole});
         EXPECT_EQ(t.start(), Need::kNothing);
         return t.resumePrevious("long");
       },
       Question::Kind::kLongerThanSheet, whole},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryShelf shelf;
    Table t(shelf);
    const Need need = c.command(t, shelf);
    ASSERT_EQ(need, Need::kAnswer);
    EXPECT_NE(t.question().text.find("holds more numbers than a record sheet takes (9990): the 25 numbers"),
              std::string::npos)
        << t.question().text;
    EXPECT_EQ(answerWith(t, need, c.kind, "Resume the first 9990 numbers"), Need::kNothing);
    EXPECT_EQ(t.view().numbers.size(), size_t(table::kSheetCapacity));
    ASSERT_FALSE(shelf.kept.empty());
    EXPECT_EQ(shelf.kept[0].text, c.kept);
    EXPECT_EQ(std::count_if(shelf.kept.begin(), shelf.kept.end(), [&](const table::Kept& k) { return k.text == c.kept; }),
              1);
    ASSERT_TRUE(shelf.journal);
    EXPECT_EQ(std::count(shelf.journal->begin(), shelf.journal->end(), '7'), table::kSheetCapacity);
  }
  // At the start, the count told is the journal's, not the sheet's.
  MemoryShelf shelf;
  shelf.journal = whole;
  Table t(shelf);
  ASSERT_EQ(t.start(), Need::kAnswer);
  EXPECT_TRUE(t.question().text.starts_with("The last session did not end normally. It holds 10015 numbers.\n"))
      << t.question().text;
}

// ------------------------------------------------------------- on the disk

// A folder of its own for a test, removed after it.
struct Folder {
  std::string path;
  Folder() {
    char templ[] = "/tmp/quibelo-table-XXXXXX";
    path = mkdtemp(templ);
  }
  ~Folder() { std::filesystem::remove_all(path); }
};

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A lock that cannot be taken (a directory in its place: no one, root
// included, can open it) is never a journal shared: each window takes one of
// its own, and a journal named with that lock is not kept at all, which the
// table says once and the title shows.
TEST(FileShelf, ALockThatCannotBeTakenIsNeverShared) {
  Folder f;
  const std::string state = f.path + "/quibelo";
  ASSERT_EQ(::mkdir(state.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((state + "/last-session.quibelo.lock").c_str(), 0700), 0);
  std::unique_ptr<table::FileShelf> a = table::FileShelf::inFolder(state);
  std::unique_ptr<table::FileShelf> b = table::FileShelf::inFolder(state);
  ASSERT_TRUE(a->keepsJournal() && b->keepsJournal()) << a->journalTrouble() << b->journalTrouble();
  EXPECT_EQ(a->journalPath(), state + "/last-session-2.quibelo");
  EXPECT_EQ(b->journalPath(), state + "/last-session-3.quibelo");
  {
    Table ta(*a), tb(*b);
    ta.start();
    tb.start();
    ta.play(5);
    tb.play(9);
  }
  EXPECT_EQ(slurp(a->journalPath()), "# QUIBELO session\n5\n");
  EXPECT_EQ(slurp(b->journalPath()), "# QUIBELO session\n9\n");
  EXPECT_FALSE(session::exists(state + "/last-session.quibelo"));

  struct Case {
    std::string name;
    std::unique_ptr<table::FileShelf> shelf;
    std::string why;
  };
  std::ofstream(f.path + "/file") << "a file where the state folder should be";
  Case cases[] = {
      {"a lock that cannot be opened", std::make_unique<table::FileShelf>(state + "/last-session.quibelo"),
       state + "/last-session.quibelo.lock: Is a directory"},
      {"a lock another window holds", std::make_unique<table::FileShelf>(a->journalPath()),
       a->journalPath() + ": in use by another window"},
      {"no lock can be made", table::FileShelf::inFolder(f.path + "/file/quibelo"),
       f.path + "/file: not a directory"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(c.shelf->keepsJournal());
    Table t(*c.shelf);
    EXPECT_EQ(t.title(), "QUIBELO (no journal: save the session)");
    t.start();
    t.play(3);
    EXPECT_EQ(texts(t.takeMessages()),
              std::vector<std::string>{"The session journal cannot be written (" + c.why +
                                       "): this session is kept only if you save it."});
    t.play(4);
    EXPECT_TRUE(t.takeMessages().empty());
  }
  EXPECT_FALSE(session::exists(state + "/last-session.quibelo"));
  EXPECT_EQ(slurp(a->journalPath()), "# QUIBELO session\n5\n");
}

// Something other than a file where the journal should be (a named pipe,
// which would hold open(2) forever, a directory) is refused at once, said
// once, and left as it is; the session lives in memory.
TEST(FileShelf, AJournalThatIsNoFileIsRefusedAtOnce) {
  for (const bool pipe : {true, false}) {
    SCOPED_TRACE(pipe ? "named pipe" : "directory");
    Folder f;
    const std::string journal = f.path + "/last-session.quibelo";
    ASSERT_EQ(pipe ? ::mkfifo(journal.c_str(), 0600) : ::mkdir(journal.c_str(), 0700), 0);
    alarm(20);  // a start that hangs on the pipe ends the test
    table::FileShelf shelf(journal);
    Table t(shelf);
    EXPECT_EQ(t.start(), Need::kNothing);
    EXPECT_FALSE(t.canResumeLast());
    EXPECT_TRUE(t.previous().empty());
    t.play(8);
    alarm(0);
    const std::string what = pipe ? "is a named pipe" : "is a directory";
    EXPECT_EQ(texts(t.takeMessages()),
              std::vector<std::string>{"The last session's journal cannot be read (" + journal + ": " + what +
                                       ", not a session file): this session is kept only if you save it."});
    EXPECT_EQ(t.title(), "*QUIBELO (no journal: save the session)");
    struct stat st {};
    ASSERT_EQ(::lstat(journal.c_str(), &st), 0);
    EXPECT_EQ(S_ISFIFO(st.st_mode), pipe);
  }
}

// ------------------------------------------------------------------ messages

TEST(Table, StopMessagesShowOncePerCommand) {
  MemoryShelf shelf;
  Table t(shelf);
  t.start();
  table::Settings s = t.options();
  s.PROGRESSION = 2;
  s.WINLIMIT = 1;
  t.setOptions(s);
  // Play until the banked total reaches the limit: each number alone shows
  // the message once, in the pipeline's own words.
  int guard = 0;
  std::vector<table::Message> m;
  while (m.empty() && guard++ < 500) {
    t.play(guard % 36 + 1);
    m = t.takeMessages();
  }
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].text, "STOP WIN  !!!!");
  // A draw of a hundred past the limit: one box, with the spins it fired on.
  t.draw(100);
  m = t.takeMessages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].text.substr(0, 14), "STOP WIN  !!!!");
  EXPECT_NE(m[0].text.find("\nReached on "), std::string::npos);
}

// A command that plays the session again (undo, redo, a correction, open,
// resume) shows no message of a spin the player has seen; a correction
// shows a limit it makes reached where it was not, once.
TEST(Table, RebuildsShowOnlyTheMessagesThePlayerHasNotSeen) {
  // Numbers that never reach STOP LOSE, and one change that makes them.
  table::Settings lose;
  lose.PROGRESSION = 2;
  std::vector<int32_t> calm;
  size_t line = 0;
  int32_t changed = -1;
  for (unsigned seed = 1; seed < 50 && changed < 0; ++seed) {
    std::mt19937 rng(seed);
    calm.assign(30, 0);
    for (int32_t& n : calm) n = static_cast<int32_t>(rng() % 37);
    lose.LOSELIMIT = 1;
    while (lose.LOSELIMIT < 100 && !messagesOf(calm, lose).empty()) ++lose.LOSELIMIT;
    for (line = 0; line < calm.size() && changed < 0; ++line)
      for (int32_t n = 0; n <= 36; ++n) {
        std::vector<int32_t> other = calm;
        other[line] = n;
        if (messagesOf(other, lose).count("STOP LOSE  !!!!")) {
          changed = n;
          break;
        }
      }
  }
  ASSERT_GE(changed, 0) << "no session of the kind sought";
  --line;

  // A session past STOP WIN, then a draw of 20 past it: the limit stands
  // reached at every spin from there on.
  table::Settings win;
  win.PROGRESSION = 2;
  win.WINLIMIT = 1;
  auto pastWin = [&](Table& t) {
    t.setOptions(win);
    for (int i = 1; i < 500 && t.takeMessages().empty(); ++i) t.play(i % 36 + 1);
    t.draw(20);
    EXPECT_FALSE(t.takeMessages().empty());
  };
  auto last = [](const Table& t) { return t.view().numbers.size() - 1; };
  using Messages = std::vector<table::Message>;
  struct Case {
    std::string name;
    std::function<void(Table&)> before;
    // The command, and the messages it leaves to show.
    std::function<Messages(Table&, MemoryShelf&)> command;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"undo", pastWin,
       [](Table& t, MemoryShelf&) {
         EXPECT_TRUE(t.undo());
         return t.takeMessages();
       },
       {}},
      {"redo", pastWin,
       [](Table& t, MemoryShelf&) {
         EXPECT_TRUE(t.undo());
         t.takeMessages();
         EXPECT_TRUE(t.redo());
         return t.takeMessages();
       },
       {}},
      {"change of the last number", pastWin,
       [&](Table& t, MemoryShelf&) {
         const size_t l = last(t);
         EXPECT_TRUE(t.changeNumber(l, t.view().numbers[l] == 5 ? 6 : 5));
         return t.takeMessages();
       },
       {}},
      {"deletion", pastWin,
       [&](Table& t, MemoryShelf&) {
         EXPECT_TRUE(t.deleteNumber(last(t)));
         return t.takeMessages();
       },
       {}},
      {"insertion", pastWin,
       [&](Table& t, MemoryShelf&) {
         EXPECT_TRUE(t.insertNumber(last(t), 14));
         return t.takeMessages();
       },
       {}},
      {"open", pastWin,
       [](Table& t, MemoryShelf& shelf) {
         shelf.files["won.quibelo"] = t.sessionText();
         answerWith(t, t.open("won.quibelo"), Question::Kind::kUnsavedPlay, "Discard");
         EXPECT_TRUE(t.succeeded());
         return t.takeMessages();
       },
       {}},
      {"resume", pastWin,
       [](Table& t, MemoryShelf& shelf) {
         shelf.restart();  // killed: a new run finds the journal
         Table again(shelf);
         answerWith(again, again.start(), Question::Kind::kResumeLast, "Resume");
         EXPECT_EQ(again.view().numbers, t.view().numbers);
         return again.takeMessages();
       },
       {}},
      {"a correction that makes the limit reached",
       [&](Table& t) {
         t.setOptions(lose);
         for (int32_t n : calm) t.play(n);
       },
       [&](Table& t, MemoryShelf&) {
         EXPECT_TRUE(t.changeNumber(line, changed));
         return t.takeMessages();
       },
       {"STOP LOSE  !!!!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryShelf shelf;
    Table t(shelf);
    t.start();
    c.before(t);
    t.takeMessages();
    EXPECT_EQ(texts(c.command(t, shelf)), c.shown);
  }
}

TEST(Table, ExportLeavesThePlayAsItWas) {
  MemoryShelf shelf;
  Table t(shelf);
  t.start();
  playAll(t, {1, 5, 9, 0, 14, 22, 17, 3, 30, 2, 19});
  const std::string csv = t.csv();
  EXPECT_EQ(csv, session::sheetCsv(t.session()));
  playAll(t, {8, 11, 36});
  // The rows played after the export are what a fresh table plays.
  MemoryShelf other;
  Table fresh(other);
  fresh.start();
  playAll(fresh, {1, 5, 9, 0, 14, 22, 17, 3, 30, 2, 19, 8, 11, 36});
  ASSERT_EQ(t.view().rows.size(), fresh.view().rows.size());
  for (size_t i = 0; i < t.view().rows.size(); ++i)
    EXPECT_EQ(pipeline::SHEETTEXTS(t.view().rows[i]), pipeline::SHEETTEXTS(fresh.view().rows[i])) << i;
}

TEST(Table, StatsPageCoversTheWindowAsked) {
  MemoryShelf shelf;
  Table t(shelf);
  t.start();
  // 17 on every third spin of 60, zeros among the rest.
  std::vector<int8_t> played;
  for (int i = 0; i < 60; ++i) {
    const int32_t n = i % 3 == 0 ? 17 : (i * 5) % 37;
    t.play(n);
    played.push_back(static_cast<int8_t>(n));
  }
  struct Case {
    size_t window;
    int64_t spins;
  };
  for (const Case c : {Case{37, 37}, Case{100, 60}, Case{0, 60}}) {
    SCOPED_TRACE(table::windowLabel(c.window));
    const table::StatsPage p = t.stats(c.window);
    const wheelstats::Report want =
        wheelstats::lastSpins(std::span<const int8_t>(played), static_cast<size_t>(c.spins));
    EXPECT_EQ(p.report.spins, c.spins);
    EXPECT_EQ(p.report.hits, want.hits);
    EXPECT_EQ(p.report.sleepers, want.sleepers);
    EXPECT_EQ(p.hottest, std::vector<int8_t>{17});
    EXPECT_EQ(p.numbers[17].colour, table::Colour::kBlack);
    EXPECT_EQ(p.numbers[17].heat, 1.0);  // far above a fair wheel: the hottest colour
    EXPECT_GT(p.numbers[17].interval.low, 1.0 / 36);
    ASSERT_FALSE(p.coldest.empty());
    // A number that has not come in 60 spins is no evidence on its own: pale.
    EXPECT_EQ(p.numbers[static_cast<size_t>(p.coldest[0])].heat, 0);
    EXPECT_EQ(p.numbers[0].hits, want.hits[0]);
    EXPECT_EQ(p.wheelOrder[1], 32);
    EXPECT_EQ(p.groups[0].label, "red");
    EXPECT_EQ(p.groups[11].code, "C3");
    EXPECT_LE(p.fair.mostLow, p.fair.mostHigh);
    EXPECT_EQ(p.finding, "hot_number");
    EXPECT_NE(p.verdict.find("hot number: 17 came"), std::string::npos) << p.verdict;
    EXPECT_FALSE(p.tests.empty());
    EXPECT_FALSE(p.notes.empty());
    EXPECT_EQ(p.groups[0].breakEven, 0.5);
    EXPECT_EQ(p.groups[6].breakEven, 1.0 / 3);
  }
  // The heat: nothing above 5% (allowing for the 37), then deeper to one in
  // a million, hot and cold alike.
  EXPECT_EQ(table::heatOf(0.06, 2.5), 0);
  EXPECT_GT(table::heatOf(0.049, 2.5), 0);
  EXPECT_LT(table::heatOf(0.049, -2.5), 0);
  EXPECT_LT(table::heatOf(1e-3, 3), table::heatOf(1e-5, 3));
  EXPECT_EQ(table::heatOf(1e-7, -6), -1);
  EXPECT_EQ(table::windowLabel(300), "last 300");
  EXPECT_EQ(table::windowLabel(0), "all");
  // Before any number: nothing hot, nothing cold, no undefined figure.
  MemoryShelf other;
  Table empty(other);
  empty.start();
  const table::StatsPage none = empty.stats(0);
  EXPECT_EQ(none.report.spins, 0);
  EXPECT_TRUE(none.hottest.empty());
  EXPECT_EQ(none.numbers[5].heat, 0);
}

// The course the replay tool's record sheet gives for `script` with every
// plan choice made `plan`: (row, MG+MS) of the last sheet.
table::Points replayedCourse(std::string script, int32_t plan) {
  for (size_t at = script.find("prog:"); at != std::string::npos; at = script.find("prog:", at + 1))
    script[at + 5] = static_cast<char>('0' + plan);
  script = "prog:" + std::to_string(plan) + "\n" + script;
  std::string out, err;
  EXPECT_EQ(replay::runReplay(script, replay::Options{}, out, err), replay::kExitOk) << err;
  table::Points points;
  size_t line = out.find('\n') + 1;  // past the heading
  while (line < out.size()) {
    const size_t end = out.find('\n', line);
    std::vector<std::string> cells(1);
    for (char ch : out.substr(line, end - line)) {
      if (ch == ',') {
        cells.emplace_back();
      } else {
        cells.back().push_back(ch);
      }
    }
    const int row = std::stoi(cells[0]);
    if (row == 1) points.clear();
    points.push_back({double(row), double(std::stoll(cells[11]) + std::stoll(cells[10]))});
    line = end + 1;
  }
  return points;
}

TEST(Table, WhatIfIsEachPlanOverTheSameNumbersAndLeavesThePlayAsItWas) {
  MemoryShelf shelf;
  Table t(shelf);
  t.start();
  // Plans, steps and stop limits changed as a player changes them, a reset
  // of the counts and one of the sheet: every plan keeps every other option.
  table::Settings s = t.options();
  for (int i = 0; i < 400; ++i) {
    if (i == 60) s.PROGRESSION = 3, s.LOSELIMIT = 30;
    if (i == 150) s.PROGRESSION = 4, s.NUMSTEP = 3;
    if (i == 230) t.resetCarnet();
    if (i == 300) s.PROGRESSION = 2, s.WINLIMIT = 12;
    if (i == 330) t.resetCn();
    if (s.PROGRESSION != t.options().PROGRESSION || s.NUMSTEP != t.options().NUMSTEP) t.setOptions(s);
    t.play((i * 13 + i / 7) % 37);
  }
  t.takeMessages();
  const std::string script = t.sessionText();
  const std::vector<pipeline::SHEETLINE> rows = t.view().rows;

  // The replay tool runs on the engine too: its courses first, then the
  // player's engine put back as the table keeps it.
  std::array<table::Points, 4> replayed;
  for (int32_t plan = 1; plan <= 4; ++plan) replayed[static_cast<size_t>(plan - 1)] = replayedCourse(script, plan);
  session::restoreEngine(t.session());

  const table::WhatIf w = t.whatIf();
  for (const table::Course& c : w) {
    SCOPED_TRACE(std::string(c.name));
    EXPECT_EQ(c.points, replayed[static_cast<size_t>(c.plan - 1)]);
    EXPECT_EQ(c.points.size(), rows.size());
  }
  EXPECT_EQ(w[1].name, "Martingala");

  // The player's game goes on from where it was: the same rows as a table
  // that never asked.
  for (int32_t n : {4, 0, 21, 9, 33}) t.play(n);
  MemoryShelf other;
  Table fresh(other);
  fresh.start();
  fresh.feed(script);
  Need need = fresh.openFed("copy");
  while (need == Need::kReading) need = fresh.readStep();
  ASSERT_EQ(need, Need::kNothing);
  for (int32_t n : {4, 0, 21, 9, 33}) fresh.play(n);
  ASSERT_EQ(t.view().rows.size(), fresh.view().rows.size());
  for (size_t i = 0; i < t.view().rows.size(); ++i)
    EXPECT_EQ(pipeline::SHEETTEXTS(t.view().rows[i]), pipeline::SHEETTEXTS(fresh.view().rows[i])) << i;
}

TEST(Table, InsertionIntoAFullSheetIsRefusedBeforeTheNumberIsAsked) {
  MemoryShelf shelf;
  std::string full = "# QUIBELO session\n";
  for (int i = 0; i < table::kSheetCapacity; ++i) full += "5\n";
  shelf.files["full"] = full;
  Table t(shelf);
  t.start();
  EXPECT_EQ(t.insertRefusal(0), "");
  t.open("full");
  EXPECT_NE(t.insertRefusal(10).find("is full"), std::string::npos);
  EXPECT_FALSE(t.insertNumber(10, 3));
}

// -------------------------------------------------------------------- rules

TEST(Rules, ColoursRangesAndTheValueRewrite) {
  EXPECT_EQ(table::colourOf(0), table::Colour::kGreen);
  int reds = 0;
  for (int n = 1; n <= 36; ++n) reds += table::colourOf(n) == table::Colour::kRed;
  EXPECT_EQ(reds, 18);
  EXPECT_EQ(table::colourOf(1), table::Colour::kRed);
  EXPECT_EQ(table::colourOf(10), table::Colour::kBlack);
  EXPECT_EQ(table::colourOf(19), table::Colour::kRed);
  EXPECT_EQ(table::clampTo(table::Field::kNumStep, 1), 2);
  EXPECT_EQ(table::clampTo(table::Field::kDrawCount, 250), 100);
  EXPECT_EQ(table::valueAfterSteps(7, 9), "63");
  EXPECT_EQ(table::valueAfterSteps(0, 500), "200") << "steps out of range are brought into it";
  EXPECT_EQ(table::valueProblem("12"), "");
  EXPECT_NE(table::valueProblem("1 2").find("\"Value\""), std::string::npos);
  EXPECT_EQ(table::sheetHeadings()[1], "perm");
  EXPECT_EQ(table::sheetHeadings()[11], "MG");
}

TEST(Rules, SheetColumnsChosenNeverLoseAColumn) {
  // The headings between the pinned ones: perm | RN PM EO SNR SPM SEO MP MT | MS MG.
  const auto shownOf = [](std::string_view hidden) {
    std::string out;
    const table::SheetColumns shown = table::sheetColumnsShown(hidden);
    for (bool s : shown) out += s ? '1' : '.';
    return out;
  };
  struct Case {
    std::string_view hidden, shown, keptAs;
  };
  const Case cases[] = {
      {"", "111111111111", ""},
      {"RN,SNR", "11.11.111111", "RN,SNR"},
      {"SNR,RN", "11.11.111111", "RN,SNR"},                      // kept in the sheet's order
      {"perm,MS,MG,,RN", "11.111111111", "RN"},                  // pinned columns stay
      {"nonsense,RN,RN,rn", "11.111111111", "RN"},               // an unknown heading is ignored
      {"RN,PM,EO,SNR,SPM,SEO,MP,MT", "11........11", "RN,PM,EO,SNR,SPM,SEO,MP,MT"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shownOf(c.hidden), c.shown) << c.hidden;
    EXPECT_EQ(table::sheetColumnsHidden(table::sheetColumnsShown(c.hidden)), c.keptAs) << c.hidden;
  }
  for (int c : {0, 1, 10, 11}) EXPECT_TRUE(table::sheetColumnPinned(c)) << c;
  for (int c = 2; c < 10; ++c) EXPECT_FALSE(table::sheetColumnPinned(c)) << c;
  table::SheetColumns none{};
  EXPECT_EQ(table::sheetColumnsHidden(none), "RN,PM,EO,SNR,SPM,SEO,MP,MT") << "a pinned column is never kept hidden";
}

TEST(Rules, KeypadTakesTwoDigitsThenEnter) {
  using K = table::Keypad::Key;
  using R = table::Keypad::Result;
  struct Case {
    std::string keys;  // digits, E for Enter, B for Backspace, X for Escape
    R last;
    int32_t number;
    std::string refusal;
  };
  const Case cases[] = {
      {"7E", R::kPlay, 7, ""},       {"36E", R::kPlay, 36, ""},
      {"37E", R::kRefused, 0, "37 is not on the wheel (0 to 36)"},
      {"123", R::kRefused, 0, "123 is not on the wheel (0 to 36)"},
      {"1B2E", R::kPlay, 2, ""},     {"E", R::kNone, 0, ""},
      {"00E", R::kPlay, 0, ""},      {"4X", R::kTyped, 0, ""},
      // A refusal stays in view through a key that does nothing, until the
      // next digit or Escape.
      {"123E", R::kNone, 0, "123 is not on the wheel (0 to 36)"},
      {"1235", R::kTyped, 0, ""},    {"123X", R::kNone, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    table::Keypad k;
    R r = R::kNone;
    for (char ch : c.keys)
      r = ch == 'E'   ? k.press(K::kEnter)
          : ch == 'B' ? k.press(K::kBackspace)
          : ch == 'X' ? k.press(K::kEscape)
                      : k.press(K::kDigit, ch);
    EXPECT_EQ(r, c.last);
    if (r == R::kPlay) {
      EXPECT_EQ(k.number(), c.number);
    }
    EXPECT_EQ(k.refusal(), c.refusal);
  }
}

TEST(Rules, ChartAxesHoldEveryRowLimitAndTick) {
  for (int32_t rows : {0, 7, 83, 100, 101, 999, 9990}) {
    for (auto [win, lose] : {std::pair{0, 0}, {40, 0}, {0, 25}, {100, 100}}) {
      SCOPED_TRACE(std::to_string(rows) + " rows, win " + std::to_string(win) + " lose " + std::to_string(lose));
      table::Extremes e;
      table::Points banked;
      for (int32_t r = 0; r < rows; ++r) {
        table::ChartRow row{(r % 50) - 30, r / 20 - 10, r % 7};
        e.add(row);
        banked.push_back({double(r + 1), double(row.banked)});
      }
      const table::Axes a = table::chartAxes(e, rows, win, lose);
      EXPECT_GE(a.right, std::max(rows, 20));
      EXPECT_LE(a.bottom, e.low);
      EXPECT_GE(a.top, std::max(e.high, win));
      ASSERT_FALSE(a.xTicks.empty());
      EXPECT_EQ(a.xTicks.back().at, a.right) << "the last tick is the axis' end";
      EXPECT_EQ(a.xTicks.back().label, std::to_string(static_cast<int>(a.right)));
      EXPECT_LE(a.xTicks.size(), 6u);
      for (const auto& p : table::stopLoseLine(banked, a, lose)) EXPECT_GE(p[1], a.bottom);
      EXPECT_EQ(table::stopWinLine(a, win).empty(), win == 0);
    }
  }
}

}  // namespace
