#pragma once
// The table: everything a player meets around the engine, written once for
// every front end. It owns the spin pipeline, the player's session with its
// undo history, the journal and the session files (through a Shelf), and it
// decides every question a player is asked: before play is discarded, when a
// file is longer than a record sheet, when a journal cannot be read back.
//
// A front end hands it the player's input and draws what it reports: the
// displays (view()), the messages waiting to be shown (takeMessages()), the
// title, and, when a command needs the player's word, the question it asks
// (question()) or a file name to save to. It shows the question in a dialog
// of its own and hands the choice back with answer(); the command then goes
// on where it stopped.
//
// Nothing here knows a toolkit, a browser or a file system: the shelf
// stores, the front end draws.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pipeline.h"
#include "rules.h"
#include "session.h"
#include "shelf.h"
#include "statistics.h"

namespace table {

// A question, as every front end shows it: a short title, its text and the
// choices, the first of them the default.
struct Question {
  enum class Kind : uint8_t {
    kUnsavedPlay,        // Save, Discard, Cancel
    kLongerThanSheet,    // Open the first N numbers, Cancel
    kUnreadableJournal,  // Open what can be read, New session
    kResumeLast,         // Resume, New
    kOpenElsewhere,      // Take over here, Leave it there
  };
  Kind kind = Kind::kUnsavedPlay;
  std::string title;
  std::string text;
  std::vector<std::string> choices;
  size_t cancel = 0;  // the choice that Escape or closing the dialog gives
};

// A message box to show: a message (STOP WIN, STOP LOSE, the full sheet) or
// an error, in the order they came.
struct Message {
  bool error = false;
  std::string text;
};

// What a command needs from the front end before it can go on.
enum class Need : uint8_t {
  kNothing,   // it is over; succeeded() says whether it did what was asked
  kAnswer,    // show question(), then answer(choice)
  kSavePath,  // ask for a file to save to (suggestedName()), then savePath(name)
  kReading,   // a long file is being read: readStep() until it is over,
              // showing readProgress(); cancelReading() stops it
  kWriting,   // the session file handed over is being written by the front
              // end (Shelf::writesLater): written() once it is, or is not
};

// A previous session as the player tells it from the others.
struct PreviousSession {
  std::string id;
  std::string description;  // when, how many numbers, the first and last few
};

// No session file is ever this large: a larger one is refused unread.
inline constexpr size_t kLargestFile = size_t{256} << 20;

// The texts of the questions and messages, the same on every front end.
inline constexpr std::string_view kProgramTitle = "QUIBELO";

// One session is played at one table only, which alone writes its journal.
// A front end that finds it open at another (a tab of the same browser)
// asks before it takes it over; the other then stops playing and says so.
Question openElsewhere();
// What a front end shows while another plays the session: before it took
// the session over, and after another took it from it.
inline constexpr std::string_view kPlayedElsewhere = "The session is being played in another tab or window.";
inline constexpr std::string_view kTakenOver =
    "The session was taken over in another tab or window: play here has stopped.";

class Table final : private pipeline::DISPLAY, private pipeline::CONTROLS {
 public:
  explicit Table(Shelf& shelf);
  ~Table() override;
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  // ---- start-up: the last session, then the file named on the command
  // line, if any. May ask whether to resume, or what to do with a journal
  // that cannot be read back.
  Need start(const std::string& file = {});

  // ---- play: each is one step of the undo history
  void play(int32_t number);
  void draw(int32_t count);
  void resetCn();
  void resetCarnet();
  // The options page as it now stands (brought into range). They belong to
  // the session from the first moment and are journalled with it.
  void setOptions(const Settings& wanted);
  const Settings& options() const { return session_.options(); }

  // ---- undo, redo, corrections
  bool canUndo() const;
  bool canRedo() const;
  bool undo();
  bool redo();
  // Line `line` (0-based) of the number list.
  bool changeNumber(size_t line, int32_t number);
  bool deleteNumber(size_t line);
  bool insertNumber(size_t line, int32_t number);
  // Why nothing can be inserted before line `line` (its sheet is full); empty
  // when something can. Asked before the player is asked for the number.
  std::string insertRefusal(size_t line) const;

  // ---- sessions
  Need newSession();
  // Reads the player's file through the shelf; a long one in steps.
  Need open(const std::string& name, const Progress& progress = {});
  // A file's content handed over in pieces (a page reads a file itself),
  // then opened under `name`.
  void feed(std::string_view piece);
  // A file's whole content, gathered by the front end itself, taken as it is
  // rather than copied (a copy of a large file would hold a page), then
  // opened with openFed().
  void handOver(std::string content);
  Need openFed(const std::string& name);
  Need save();    // to the session's own file; asks for one when it has none
  Need saveAs();  // always asks
  bool exportCsv(const std::string& name);
  // The record sheet as CSV, exactly as quibelo-replay prints it for the
  // session's file. The engine in play is left as it was.
  std::string csv() const;
  std::string sessionText() const { return session_.serialize(); }
  // Before the program ends: may ask to save; quitting() says whether it may.
  Need quit();
  bool quitting() const { return quitting_; }
  // The last session's journal, left by another run.
  bool canResumeLast();
  Need resumeLast();
  std::vector<PreviousSession> previous();
  Need resumePrevious(const std::string& id);

  // ---- what a held command waits for
  const Question& question() const { return question_; }
  Need answer(size_t choice);
  std::string suggestedName() const;
  // The file to save to; empty: the player cancelled.
  Need savePath(const std::string& name);
  // The session file handed over for Need::kWriting is written, or is not
  // (`why`, the reason without the file's name): a session not written
  // stays unsaved, and the command that was to follow does not happen.
  Need written(bool ok, const std::string& why = {});
  Need readStep(int milliseconds = 25);
  double readProgress() const;
  // Stops a file being read, or being handed over with feed(): nothing of
  // it is kept for the next one.
  void cancelReading();
  // Whether the last command that is over did what was asked (a question
  // cancelled, a file that could not be read: false).
  bool succeeded() const { return succeeded_; }

  // ---- what to draw
  const session::Rebuilt& view() const { return view_; }
  // Changes when the displays were made anew (an undo, a correction, another
  // session): a front end then draws them whole, not only what was added.
  uint64_t generation() const { return generation_; }
  // What the displays of this generation have alike from their start with
  // those of the one before, as they were when it ended: a front end that
  // drew the one before keeps that much and draws the rest.
  const session::Rebuilt::Common& unchanged() const { return unchanged_; }
  std::vector<Message> takeMessages();
  bool hasMessages() const { return !messages_.empty(); }
  std::string title() const;
  const std::string& file() const { return file_; }
  bool unsaved() const { return session_.unsaved(); }
  // The record sheet is full: the program ends.
  bool ended() const { return pipe_.ENDED(); }
  const session::Session& session() const { return session_; }
  const pipeline::SPINPIPE& pipe() const { return pipe_; }
  // For tests that bring the sheet's counters near its end without playing
  // every spin; what they do is theirs to keep consistent.
  pipeline::SPINPIPE& pipe() { return pipe_; }
  // The journal cannot be written (the title says so).
  bool journalBroken() const { return broken_; }

  // ---- the stats page and the chart's what-if
  // The figures of the last `window` numbers of the number list (0: all of
  // them; zeros count as hits of 0).
  StatsPage stats(size_t window) const;
  // The course each plan would have had over the session's numbers with the
  // same options, played on the engine apart from the player's game: the
  // engine in play is left as it was.
  WhatIf whatIf() const;

 private:
  // DISPLAY and CONTROLS: what the pipeline shows goes to the view.
  void writeCell(int col, int row, std::string_view text) override;
  void writeRow(int row, const pipeline::SHEETLINE& line) override;
  void clearSheet() override;
  void showMessage(std::string_view text) override;
  void showError(std::string_view text) override;
  void endProgram() override {}
  void appendNumber(int32_t num) override;
  void appendOutcome(pipeline::PAIR pair, std::string_view line) override;
  void setCountLabel(pipeline::PAIR pair, std::string_view text) override;
  void setStakeBox(pipeline::STAKEBOX box, std::string_view text, bool yellow) override;

  struct Doc;
  using Then = std::function<Need()>;

  void beginCommand(bool manySpins);
  void endCommand();
  void stepBegin();
  void stepEnd();
  // Where each message of the pipeline fired in the session on show: the
  // entries, in order, by message text, in the order the texts first came.
  using Fired = std::vector<std::pair<std::string, std::vector<size_t>>>;

  void rebuild(const session::Session::Change* change, bool correction = false);
  size_t quietUntil(const session::Session::Change& change) const;
  bool replay(size_t quiet, const session::Rebuilt& before, session::Rebuilt::Common& known);
  void playEntries(size_t from, size_t to);
  void tellNewlyReached(const Fired& before, const session::Session::Change& change);
  void afterEdit(const session::Session::Change* change, bool correction = false);
  void adopt(session::Session&& s, std::string file);
  void forgetHistory();
  void flushJournal();
  void rewriteJournal();
  void journalFailed(const std::string& error);
  bool journalWritable();
  bool keepJournal();
  void resumeWhole(size_t leftOut);
  void keepAsPrevious(const std::string& text);
  Need ask(Question q, std::function<Need(size_t)> then);
  Need done(bool ok);
  Need mayReplace(const std::string& doing, Then then);
  Need saveThen(Then then);
  Need writeSession(const std::string& name, std::function<Need(bool)> then);
  Need sessionWritten(const std::string& name, bool ok, const std::string& why,
                      const std::function<Need(bool)>& then);
  Need finishOpen(const std::string& name);
  void error(std::string text);

  Shelf& shelf_;
  pipeline::SPINPIPE pipe_;
  session::Session session_;
  session::Rebuilt view_;
  std::string file_;
  uint64_t generation_ = 0;
  session::Rebuilt::Common unchanged_;
  // Sessions that an opened file replaced, for undo and redo across the
  // opening.
  std::vector<std::unique_ptr<Doc>> behind_, ahead_;

  // A command in progress: the messages the pipeline showed, each with how
  // many spins showed it.
  bool manySpins_ = false, rebuilding_ = false, recording_ = false;
  bool quiet_ = false;  // a rebuild plays entries whose rows are on show already
  const pipeline::SHEETLINE* quietLast_ = nullptr;  // the last row they wrote
  std::vector<std::pair<Message, size_t>> shown_;
  std::vector<Message> messages_;
  Fired fired_;
  size_t playing_ = 0;  // the entry a rebuild is playing

  // The journal.
  bool broken_ = false;       // it cannot be written: the session lives in memory
  bool brokenTold_ = false;
  bool keepPending_ = true;   // its session is another run's: kept when replaced
  bool finished_ = false;
  std::string brokenWhy_;

  // A held command.
  Question question_;
  std::function<Need(size_t)> onAnswer_;
  std::function<Need(const std::string&)> onPath_;
  std::function<Need(bool, const std::string&)> onWritten_;
  bool succeeded_ = true;
  bool quitting_ = false;

  // A file being read.
  std::string incoming_;
  std::string reading_;
  std::string readingName_;
  std::unique_ptr<session::Session::Loader> loader_;

  mutable StatsCache stats_;
};

}  // namespace table
