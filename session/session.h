#pragma once
// A player's session: every action that changed the engine, in order, with
// the options in force at each spin. Its written form is a quibelo-replay
// script, one player action a line, so that the replay tool prints for a
// session file exactly the record sheet the window showed; reading one back
// goes through the same script reader as the replay tool.
//
// The session knows no toolkit and no file system. It keeps the player's
// actions, undoes and redoes them, corrects an earlier number, writes itself
// out and reads itself back, and plays itself through a spin pipeline; the
// window shows the result and the journal keeps it on disk.
#include <algorithm>
#include <array>
#include <memory>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pipeline.h"

namespace session {

using Settings = pipeline::SPINSETTINGS;

enum class EntryKind : uint8_t { kSpin, kResetCn, kResetCarnet };

// One thing the engine was told: a number, "reset cn" or "reset Carnet".
struct Entry {
  EntryKind kind = EntryKind::kSpin;
  bool stepStart = true;   // first entry of a player action (a draw has several)
  int8_t number = 0;       // a spin's number, 0..36
  uint32_t settings = 0;   // a spin's options: an index into the session's table
};

// The comment that ends a line continuing the player action of the line
// before it: a draw is one line, unless a message box interrupted it while
// the journal was being written.
inline constexpr std::string_view kContinuedMark = "# +draw";

// The comment a journal ends with when its session ended normally.
inline constexpr std::string_view kEndMark = "# session closed";

// The first line of every session written.
inline constexpr std::string_view kHeader = "# QUIBELO session\n";

// Appends the script tokens that take the options from `from` to `to`, each
// followed by a blank, in the order the replay tool applies them: a new
// "Num.Step" or "Val.Step" rewrites "Value", so "Value" comes after them and
// only when the text they leave differs from the wanted one.
void appendOptionTokens(std::string& out, const Settings& from, const Settings& to);

// What the rows of a record sheet hold at most.
inline constexpr int32_t kSheetCapacity = pipeline::XTLIM;

// Why `text`, a file's whole content, cannot be a session, before it is
// read: "the file is empty" (nothing but blanks) or "line L: binary data, not
// a QUIBELO session" (a NUL byte on line L). Empty when it may be one.
std::string notASession(std::string_view text);

// A message about a file's content on one readable line: control
// characters of a binary file shown as '?'.
std::string oneLine(std::string text);

class Session {
 public:
  Session();

  // --- what is in it
  const std::vector<Entry>& entries() const { return entries_; }
  const Settings& settingsOf(const Entry& e) const { return table_[e.settings]; }
  // Whether a spin went through: a spin whose "Value" is no whole number is
  // abandoned by the pipeline and shows nothing, but it stays in the
  // session, as it set the engine's options all the same.
  bool shown(const Entry& e) const;
  // The numbers of the number list, oldest first.
  std::vector<int32_t> shownNumbers() const;
  size_t shownCount() const;
  bool empty() const { return entries_.empty(); }

  // The options on the page now; the next spin takes them.
  const Settings& options() const { return options_; }
  void setOptions(const Settings& s);

  // --- recording, as the player acts: a step is one player action
  void beginStep();
  void addSpin(int32_t number);  // with options()
  void addReset(EntryKind kind);
  // Closes the step: it becomes one undo step (an empty step is none).
  void endStep();

  // --- the player's numbers through `pipe`, with options(), inside a step.
  // The front end adds what the pipeline shows as it shows it; these add
  // what the pipeline abandons for a "Value" that is no whole number, which
  // set the engine's options all the same and so belongs to the session.
  // A number clicked or typed:
  void playNumber(pipeline::SPINPIPE& pipe, int32_t number);
  // A draw of `count` numbers from a generator seeded with `seed` ("RND");
  // returns the numbers played.
  int32_t playDraw(pipeline::SPINPIPE& pipe, int32_t count, uint64_t seed);

  // --- undo, redo, corrections. Each returns false when it did nothing.
  bool canUndo() const { return !undo_.empty() || (peel_ && !entries_.empty()); }
  bool canRedo() const { return !redo_.empty(); }
  bool undo();
  bool redo();
  // Line `line` (0-based) of the number list: changed to `number`, deleted,
  // or a number inserted before it. Everything after it follows from the
  // changed session. An insertion into a full record sheet is refused with
  // `error` set.
  bool changeNumber(size_t line, int32_t number);
  bool deleteNumber(size_t line);
  bool insertNumber(size_t line, int32_t number, std::string& error);

  // --- written form
  // The whole session: a header comment, one line per player action with
  // the options that changed since the spin before written in front of the
  // spin they apply to, and a last line with the options changed since the
  // last spin, if any.
  std::string serialize() const;
  // What the journal has not been given yet, as whole lines: the entries
  // since the last call (a step interrupted by a message box continues on a
  // line marked kContinuedMark) or the options changed since then.
  std::string unjournalled();
  // The journal now holds the whole session (it was just rewritten).
  void markJournalled();

  // Reads a session. A journal's last line without its line end was cut
  // short by a crash and is left out; a file's last line counts as it is.
  // On a bad token returns false with `error` as the replay tool words it
  // ("line L: ...") and leaves the session as it was. Draws (rnd:C) are made
  // here, as the window makes them; what the pipeline would not do (spins
  // past a full record sheet) is left out.
  // `leftOut`, when given, counts the numbers left out past a full sheet.
  // A session read from a file is saved, and its actions are no undo steps
  // of their own; one read from a journal is unsaved, and its actions are
  // taken back one by one, as if play had never been interrupted.
  enum class Source { kFile, kJournal };
  bool load(std::string_view text, Source source, std::string& error, size_t* leftOut = nullptr);

  // The same reading in steps, for a text too long to read between two
  // paints: step() reads at most `actions` actions of it. The text must
  // outlive the loader.
  class Loader {
   public:
    Loader(std::string_view text, Source source);
    ~Loader();
    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;
    enum class Step { kMore, kDone, kFailed };
    Step step(size_t actions);
    // The share of the text read so far, 0..1.
    double progress() const;
    const std::string& error() const { return error_; }  // after kFailed
    size_t leftOut() const;                              // after kDone
    Session take();                                      // after kDone, once

   private:
    struct State;
    std::unique_ptr<State> state_;
    bool done_ = false, failed_ = false;
    std::string error_;
  };

  // --- saved or not: a session is unsaved when it differs from what was
  // last saved or opened (an empty session has nothing to lose). Undo and
  // redo move through the states of the session, so undoing back to the
  // saved state makes it saved again.
  bool unsaved() const;
  // The session as it is now is in a file.
  void markSaved();
  // The session as it is now is in no file (a file opened only in part).
  void markUnsaved();
  // Forgets what could be redone: the session is left for another.
  void dropRedo();

  // Plays the whole session through `pipe`, which the caller has put back to
  // its start (engine cleared, pipeline counters at zero); message boxes go
  // to the pipeline's display like any others.
  void play(pipeline::SPINPIPE& pipe) const;
  // Entries [from, to) only, on a pipe that has played those before them.
  void play(pipeline::SPINPIPE& pipe, size_t from, size_t to) const;

  // What the last undo, redo or correction changed, for a front end that
  // remakes its displays after it: the entries before `at` are those the
  // session had before it, `removed` of them were taken out there and
  // `inserted` put in their place (the rest follow, shifted), and
  // `carnetOut` says whether the entries taken out held a "reset Carnet".
  struct Change {
    size_t at = 0;
    size_t removed = 0, inserted = 0;
    bool carnetOut = false;
  };
  const Change& lastChange() const { return change_; }
  // The spins before entry `at` that show a number.
  size_t shownBefore(size_t at) const;
  // Where a play must begin to show the controls so that they end as a
  // play of the whole session leaves them, when the number list and the
  // memos of the entries before `from` need not be shown: `from`, or the
  // last spin of a number other than zero if that comes before it.
  size_t controlsFrom(size_t from) const;
  // The entry after the last "reset Carnet" before `at`, or 0: where the
  // record sheet of entry `at` begins.
  size_t sheetStart(size_t at) const;
  // The same with every spin's plan replaced by `plan` (a types::PLAN), the
  // other options as they were: what another plan would have done with the
  // same numbers.
  void play(pipeline::SPINPIPE& pipe, int32_t plan) const;

 private:
  struct Edit {
    size_t pos = 0;
    std::vector<Entry> removed, inserted;
    uint64_t before = 0, after = 0;  // the session's state before and after it
  };
  uint32_t intern(const Settings& s);
  void apply(const Edit& e, bool forward);
  void record(Edit e);  // applies a new edit and makes it the last undo step
  // The entry of number-list line `line`, or entries_.size().
  size_t entryOfLine(size_t line) const;
  // Number-list lines on the record sheet that holds entry `at`.
  int32_t rowsOnSheetOf(size_t at) const;
  struct Words;  // a session's text as it is being written
  void appendLine(Words& out, size_t from, size_t to, Settings& cur, const Settings*& written) const;

  std::vector<Entry> entries_;
  std::vector<Settings> table_;
  std::vector<uint8_t> valid_;  // per table entry: its "Value" is a whole number
  Settings options_;
  std::vector<Edit> undo_, redo_;
  // Every state the session passes through has an id of its own; the saved
  // state is the one last written to or read from a file.
  uint64_t stateId_ = 0, savedId_ = 0, nextId_ = 1;
  Settings savedOptions_;
  bool peel_ = false;  // undo takes back the actions read from a journal
  Change change_;
  size_t stepBegin_ = 0;
  bool inStep_ = false;
  // The journal's view: entries written so far and the options as it last had them.
  size_t journalled_ = 0;
  Settings journalledOptions_;
  // The text serialize() last made, without its last line of options, and
  // where each of its lines ends (the entry after it, the byte after its
  // line end): after an undo or a correction only the lines from the first
  // entry changed are written again. The entries before `textSame_` are
  // those it was made from.
  mutable std::string text_;
  mutable std::vector<std::pair<size_t, size_t>> lineEnds_;
  mutable size_t textSame_ = 0;
  void changedFrom(size_t at) { textSame_ = std::min(textSame_, at); }
};

// A display that keeps, without a toolkit, what a replay of a session leaves
// on show: the window then takes it over in one piece. Message boxes are
// dropped: a rebuild shows none for past spins.
class Rebuilt final : public pipeline::DISPLAY, public pipeline::CONTROLS {
 public:
  struct Box {
    std::string text = "0";
    bool yellow = false;
  };
  std::vector<int8_t> numbers;                           // the number list
  // The outcome memos, by pair: each line as an index into the memo's distinct texts
  // (there are two), so a long session makes no text per line.
  std::array<std::vector<uint8_t>, 3> outcomes;
  std::array<std::vector<std::string>, 3> outcomeTexts;
  std::array<std::string, 3> labels{"0", "0", "0"};      // the count labels, by pair
  std::array<Box, 6> boxes;                              // the stake boxes, by STAKEBOX
  std::vector<pipeline::SHEETLINE> rows;                    // the record sheet's rows

  Rebuilt() { rows.reserve(1024); }

  // What two views have alike from their start: the numbers, the lines of
  // each outcome memo and the sheet's rows. A drawing of `before` keeps that
  // much when `after` takes its place (an undo or a correction near the end
  // of a long session changes only the last lines).
  struct Common {
    size_t numbers = 0;
    std::array<size_t, 3> outcomes{};
    size_t rows = 0;
  };
  // `known`: as much as is known to be alike already, which is not compared
  // again.
  static Common common(const Rebuilt& before, const Rebuilt& after, const Common& known);
  static Common common(const Rebuilt& before, const Rebuilt& after) { return common(before, after, Common{}); }

  void appendNumber(int32_t num) override;
  void appendOutcome(pipeline::PAIR pair, std::string_view line) override;
  void setCountLabel(pipeline::PAIR pair, std::string_view text) override;
  void setStakeBox(pipeline::STAKEBOX box, std::string_view text, bool yellow) override;
  void writeCell(int, int, std::string_view) override {}
  void writeRow(int row, const pipeline::SHEETLINE& line) override;
  void clearSheet() override { rows.clear(); }
  void showMessage(std::string_view) override {}
  void showError(std::string_view) override {}
  void endProgram() override {}
};

// Puts the engine in the state the session leaves it in, without any
// display: after something else (the replay tool's runner) used the engine.
void restoreEngine(const Session& s);

}  // namespace session
