#include "table.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <utility>

#include "journal.h"
#include "satmath.h"
#include "sheet_csv.h"
#include "xmodul.h"

namespace table {

namespace {

// Files larger than this are read in steps, with their progress shown.
constexpr size_t kReadInSteps = size_t{1} << 20;
// Sessions an opened file replaced that undo can bring back.
constexpr size_t kDocsKept = 10;

std::string count(size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// A command that plays many numbers shows a message once, saying how many
// of its spins fired it; after a single number it stands in the pipeline's
// own words.
std::string reachedOn(bool manySpins, size_t spins) {
  return manySpins ? "\nReached on " + count(spins, "spin.", "spins.") : std::string();
}

// What a session longer than a record sheet is told with, a file's or a
// journal's alike.
std::string longerThanSheet(const std::string& name, size_t leftOut) {
  return name + " holds more numbers than a record sheet takes (" + std::to_string(kSheetCapacity) +
         "): the " + std::to_string(leftOut) + " numbers after the full sheet cannot be played.";
}

// A journal longer than a sheet is resumed up to the full sheet only; the
// whole of it is kept first.
constexpr std::string_view kKeptWhole = " The whole session is kept among the previous sessions.";

// The engine as it was, put back when an export has played the session on
// it: the export's own pipeline wipes the engine the table plays on.
class EngineRestore {
 public:
  explicit EngineRestore(const session::Session& s) : s_(s) {}
  ~EngineRestore() { session::restoreEngine(s_); }
  EngineRestore(const EngineRestore&) = delete;
  EngineRestore& operator=(const EngineRestore&) = delete;

 private:
  const session::Session& s_;
};

}  // namespace

// A session put aside by an opened file, with what made it what it was.
struct Table::Doc {
  session::Session session;
  std::string file;
};

Table::Table(Shelf& shelf) : shelf_(shelf), pipe_(*this, this) {
  xmodul::SETENGINECL();
  pipe_.FORMCREATE();
  session_.setOptions(Settings{});
  // A journal was wanted and cannot be kept: the session lives in memory,
  // as the title says from the first moment; the start, or the first
  // action, tells why.
  if (const std::string why = shelf_.journalTrouble(); !why.empty()) {
    broken_ = true;
    brokenWhy_ = why;
  }
}

Table::~Table() = default;

// ------------------------------------------------------------ the displays

void Table::writeCell(int col, int row, std::string_view text) { view_.writeCell(col, row, text); }

void Table::writeRow(int row, const pipeline::SHEETLINE& line) {
  if (quiet_)
    quietLast_ = &line;
  else
    view_.writeRow(row, line);
}

void Table::clearSheet() {
  if (!quiet_) view_.clearSheet();
}

void Table::appendNumber(int32_t num) {
  if (recording_) session_.addSpin(num);
  view_.appendNumber(num);
}

void Table::appendOutcome(pipeline::PAIR pair, std::string_view line) { view_.appendOutcome(pair, line); }

void Table::setCountLabel(pipeline::PAIR pair, std::string_view text) { view_.setCountLabel(pair, text); }

void Table::setStakeBox(pipeline::STAKEBOX box, std::string_view text, bool yellow) {
  view_.setStakeBox(box, text, yellow);
}

// A message the pipeline shows is held until the command is over: a
// command of many spins shows each message once, with how many spins it
// fired on, instead of a box per spin. Where it fired is kept, so that a
// rebuild can tell what the player has not seen.
void Table::showMessage(std::string_view text) {
  const size_t at = rebuilding_ ? playing_ : session_.entries().size() - !session_.entries().empty();
  auto f = std::find_if(fired_.begin(), fired_.end(), [&](const auto& e) { return e.first == text; });
  if (f == fired_.end()) f = fired_.insert(fired_.end(), {std::string(text), {}});
  if (f->second.empty() || f->second.back() < at) f->second.push_back(at);
  if (rebuilding_) return;
  for (auto& [m, n] : shown_)
    if (!m.error && m.text == text) {
      ++n;
      return;
    }
  shown_.push_back({{false, std::string(text)}, 1});
}

void Table::showError(std::string_view text) {
  if (rebuilding_) return;
  for (auto& [m, n] : shown_)
    if (m.error && m.text == text) {
      ++n;
      return;
    }
  shown_.push_back({{true, std::string(text)}, 1});
}

void Table::beginCommand(bool manySpins) {
  manySpins_ = manySpins;
  shown_.clear();
}

// The journal is written before anything of the command is shown.
void Table::endCommand() {
  flushJournal();
  for (auto& [m, n] : shown_) {
    if (!m.error) m.text += reachedOn(manySpins_, n);
    messages_.push_back(std::move(m));
  }
  shown_.clear();
}

void Table::error(std::string text) { messages_.push_back({true, std::move(text)}); }

std::vector<Message> Table::takeMessages() { return std::exchange(messages_, {}); }

std::string Table::title() const {
  std::string t = file_.empty() ? std::string(kProgramTitle)
                                : shelf_.displayName(file_) + " \u2014 " + std::string(kProgramTitle);
  if (unsaved()) t.insert(0, "*");
  if (broken_) t += " (no journal: save the session)";
  return t;
}

// -------------------------------------------------------------------- play

void Table::stepBegin() {
  session_.beginStep();
  recording_ = true;
}

void Table::stepEnd() {
  recording_ = false;
  session_.endStep();
  ahead_.clear();
}

void Table::play(int32_t number) {
  if (!isWheelNumber(number) || ended()) return;
  beginCommand(false);
  stepBegin();
  session_.playNumber(pipe_, number);
  stepEnd();
  endCommand();
}

void Table::draw(int32_t count) {
  if (ended()) return;
  beginCommand(clampTo(Field::kDrawCount, count) > 1);
  stepBegin();
  session_.playDraw(pipe_, clampTo(Field::kDrawCount, count), pipeline::TICKCOUNT());
  stepEnd();
  endCommand();
}

void Table::resetCn() {
  beginCommand(false);
  stepBegin();
  pipe_.RESETCN();
  session_.addReset(session::EntryKind::kResetCn);
  stepEnd();
  endCommand();
}

void Table::resetCarnet() {
  beginCommand(false);
  stepBegin();
  pipe_.RESETCARNET();
  session_.addReset(session::EntryKind::kResetCarnet);
  stepEnd();
  endCommand();
}

void Table::setOptions(const Settings& wanted) {
  const Settings s = clampOptions(wanted, session_.options());
  const Settings& now = session_.options();
  if (s.PROGRESSION == now.PROGRESSION && s.NUMSTEP == now.NUMSTEP && s.VALSTEP == now.VALSTEP &&
      s.VALUETEXT == now.VALUETEXT && s.WINLIMIT == now.WINLIMIT && s.LOSELIMIT == now.LOSELIMIT)
    return;
  session_.setOptions(s);
  flushJournal();
}

// --------------------------------------------------------- undo, corrections

bool Table::canUndo() const { return session_.canUndo() || !behind_.empty(); }

bool Table::canRedo() const { return session_.canRedo() || !ahead_.empty(); }

// Opening a file is one step of the history: undone, the session it
// replaced comes back as it was, with its file.
bool Table::undo() {
  if (session_.undo()) {
    afterEdit(&session_.lastChange());
    return true;
  }
  if (behind_.empty()) return false;
  auto here = std::make_unique<Doc>(Doc{std::move(session_), std::move(file_)});
  session_ = std::move(behind_.back()->session);
  file_ = std::move(behind_.back()->file);
  behind_.pop_back();
  ahead_.push_back(std::move(here));
  afterEdit(nullptr);
  return true;
}

bool Table::redo() {
  if (session_.redo()) {
    afterEdit(&session_.lastChange());
    return true;
  }
  if (ahead_.empty()) return false;
  auto here = std::make_unique<Doc>(Doc{std::move(session_), std::move(file_)});
  session_ = std::move(ahead_.back()->session);
  file_ = std::move(ahead_.back()->file);
  ahead_.pop_back();
  behind_.push_back(std::move(here));
  afterEdit(nullptr);
  return true;
}

bool Table::changeNumber(size_t line, int32_t number) {
  if (!isWheelNumber(number) || !session_.changeNumber(line, number)) return false;
  ahead_.clear();
  afterEdit(&session_.lastChange(), true);
  return true;
}

bool Table::deleteNumber(size_t line) {
  if (!session_.deleteNumber(line)) return false;
  ahead_.clear();
  afterEdit(&session_.lastChange(), true);
  return true;
}

std::string Table::insertRefusal(size_t line) const {
  // The session words the refusal; asked on a copy, which it leaves as it was.
  session::Session trial = session_;
  std::string why;
  trial.insertNumber(line, 0, why);
  return why;
}

bool Table::insertNumber(size_t line, int32_t number) {
  std::string why;
  if (!isWheelNumber(number) || !session_.insertNumber(line, number, why)) {
    if (!why.empty()) error(why);
    return false;
  }
  ahead_.clear();
  afterEdit(&session_.lastChange(), true);
  return true;
}

// The session played again from a cleared engine. Its messages and
// refusals are those of past spins, which the player has seen: none is
// shown again. Only a correction may make a limit reached where it was not
// (`correction`): that is news, and told once.
//
// After an undo, a redo or a correction (`change`), the displays of the
// entries before the change are those on show already: the engine alone
// plays those entries, as every later spin depends on them, and the number
// list, the memos and the record sheet's rows they showed are taken over
// from the displays before. Only the rest is shown again.
void Table::rebuild(const session::Session::Change* change, bool correction) {
  session::Rebuilt before = std::exchange(view_, session::Rebuilt{});
  const Fired firedBefore = std::exchange(fired_, {});
  session::Rebuilt::Common known;
  if (!replay(change ? quietUntil(*change) : 0, before, known)) {
    view_ = session::Rebuilt{};
    known = {};
    replay(0, before, known);
  }
  unchanged_ = session::Rebuilt::common(before, view_, known);
  ++generation_;
  shown_.clear();
  if (correction && change) tellNewlyReached(firedBefore, *change);
}

// A message fires after the correction where it did not before it: at an
// entry after the change that fired nothing of the kind at its place
// before. The entries after the change stand where they stood, shifted by
// what it took out and put in; a number put in stands where the one it
// came before stood, and a number changed where it was.
void Table::tellNewlyReached(const Fired& before, const session::Session::Change& c) {
  for (const auto& fired : fired_) {
    const std::string& text = fired.first;
    const auto old = std::find_if(before.begin(), before.end(), [&](const auto& e) { return e.first == text; });
    const bool newly = std::any_of(fired.second.begin(), fired.second.end(), [&](size_t i) {
      if (old == before.end()) return true;
      if (i < c.at) return false;  // the same entries, the same messages
      const size_t off = i - c.at + c.removed;
      const size_t was = c.at + (off >= c.inserted ? off - c.inserted : 0);
      return !std::binary_search(old->second.begin(), old->second.end(), was);
    });
    if (newly) messages_.push_back({false, text});
  }
}

void Table::playEntries(size_t from, size_t to) {
  to = std::min(to, session_.entries().size());
  for (playing_ = from; playing_ < to; ++playing_) session_.play(pipe_, playing_, playing_ + 1);
}

// The entries a rebuild after `change` may play without showing them.
size_t Table::quietUntil(const session::Session::Change& change) const {
  // The count labels and the stake boxes show what the entry that last set
  // them left, which is then played with them.
  size_t quiet = session_.controlsFrom(change.at);
  // The rows on show are those of the sheet of entry `quiet`, unless the
  // change took out a "reset Carnet" after it: then that sheet is shown
  // from its first row, unless a later "reset Carnet" clears it anyway.
  if (change.carnetOut && session_.sheetStart(session_.entries().size()) <= quiet)
    quiet = session_.sheetStart(quiet);
  return quiet;
}

// Plays the whole session from a cleared engine, the entries before `quiet`
// without their displays, which are taken from `before`, the displays of
// the same entries. `known` says how much of the new displays is theirs.
// False when they cannot be taken: the first `quiet` entries did not leave
// what they left before (the sheet ended, a count beyond the largest), and
// the whole session is to be shown again.
bool Table::replay(size_t quiet, const session::Rebuilt& before, session::Rebuilt::Common& known) {
  beginCommand(true);
  fired_.clear();
  xmodul::SETENGINECL();
  pipe_.SETPIPECL();
  rebuilding_ = true;
  if (quiet > 0) {
    quietLast_ = nullptr;
    quiet_ = true;
    pipe_.SETCONTROLS(nullptr);
    playEntries(0, quiet);
    pipe_.SETCONTROLS(this);
    quiet_ = false;
    // Each spin of a number adds a line to the number list, and each memo
    // gains a line when its count does.
    const size_t numbers = session_.shownBefore(quiet);
    const int32_t counts[3][2] = {{pipe_.CNN, pipe_.CNR}, {pipe_.CNP, pipe_.CNM}, {pipe_.CNE, pipe_.CNO}};
    bool kept = !pipe_.ENDED() && numbers <= before.numbers.size();
    std::array<size_t, 3> lines{};
    for (size_t m = 0; m < 3; ++m) {
      kept = kept && counts[m][0] != satmath::MAXI && counts[m][1] != satmath::MAXI;
      lines[m] = static_cast<size_t>(counts[m][0]) + static_cast<size_t>(counts[m][1]);
      kept = kept && lines[m] <= before.outcomes[m].size();
    }
    // The rows on show before are this sheet's, unless a "reset Carnet"
    // still to come clears them (quietUntil saw to the rest): the last one
    // the quiet entries wrote stands there.
    const size_t rows = static_cast<size_t>(pipe_.YT);
    const bool cleared = session_.sheetStart(session_.entries().size()) > quiet;
    kept = kept && (cleared || rows == 0 ||
                    (rows <= before.rows.size() && quietLast_ && before.rows[rows - 1] == *quietLast_));
    if (!kept) {
      rebuilding_ = false;
      return false;
    }
    view_.numbers.assign(before.numbers.begin(), before.numbers.begin() + static_cast<ptrdiff_t>(numbers));
    known.numbers = numbers;
    for (size_t m = 0; m < 3; ++m) {
      view_.outcomes[m].assign(before.outcomes[m].begin(),
                               before.outcomes[m].begin() + static_cast<ptrdiff_t>(lines[m]));
      view_.outcomeTexts[m] = before.outcomeTexts[m];
      known.outcomes[m] = lines[m];
    }
    const size_t taken = std::min(rows, before.rows.size());
    view_.rows.assign(before.rows.begin(), before.rows.begin() + static_cast<ptrdiff_t>(taken));
    known.rows = cleared ? 0 : taken;
  }
  // The count labels and the stake boxes end as the entries from the last
  // spin that sets them leave them: those before it pass them by.
  const size_t controls = std::max(quiet, session_.controlsFrom(session_.entries().size()));
  pipe_.SETPASSING(true);
  playEntries(quiet, controls);
  pipe_.SETPASSING(false);
  playEntries(controls, session_.entries().size());
  rebuilding_ = false;
  return true;
}

void Table::afterEdit(const session::Session::Change* change, bool correction) {
  rebuild(change, correction);
  rewriteJournal();
}

// ----------------------------------------------------------------- journal

// Whether the journal is to be written; a journal that cannot be is told
// here once, at the first write it misses.
bool Table::journalWritable() {
  if (broken_ && !brokenTold_) journalFailed(brokenWhy_);
  return shelf_.keepsJournal() && !broken_ && !finished_;
}

void Table::flushJournal() {
  if (!journalWritable()) return;
  if (!shelf_.journalOpen()) return rewriteJournal();
  const std::string lines = session_.unjournalled();
  std::string why;
  if (!lines.empty() && !shelf_.appendJournal(lines, why)) journalFailed(why);
}

void Table::rewriteJournal() {
  if (!journalWritable()) return;
  std::string why;
  // The first write of this run: the last run's session becomes a previous
  // one instead of being overwritten. One that cannot be kept is not
  // written over.
  if (!shelf_.journalOpen() && keepPending_ && !shelf_.keepJournal(why)) return journalFailed(why);
  keepPending_ = false;
  why.clear();
  if (shelf_.rewriteJournal(session_.serialize(), why))
    session_.markJournalled();
  else
    journalFailed(why);
}

void Table::journalFailed(const std::string& why) {
  broken_ = true;  // said once; the session goes on in memory
  brokenTold_ = true;
  brokenWhy_ = why;
  error("The session journal cannot be written (" + why + "): this session is kept only if you save it.");
}

// The journal's session, before another replaces it, joins the previous
// sessions. One that cannot be kept is never written over: the journal
// stops there, and the player is told.
bool Table::keepJournal() {
  if (!journalWritable()) return false;
  if (shelf_.journalOpen()) flushJournal();
  std::string why;
  if (!shelf_.keepJournal(why)) {
    journalFailed(why);
    return false;
  }
  keepPending_ = false;
  return true;
}

// -------------------------------------------------------- held commands

Need Table::ask(Question q, std::function<Need(size_t)> then) {
  question_ = std::move(q);
  onAnswer_ = std::move(then);
  return Need::kAnswer;
}

Need Table::answer(size_t choice) {
  if (!onAnswer_) return Need::kNothing;
  auto then = std::exchange(onAnswer_, nullptr);
  if (choice >= question_.choices.size()) choice = question_.cancel;
  return then(choice);
}

Need Table::done(bool ok) {
  succeeded_ = ok;
  onAnswer_ = nullptr;
  onPath_ = nullptr;
  onWritten_ = nullptr;
  return Need::kNothing;
}

// Before the session is replaced or the program ends. A session of unsaved
// play is saved, discarded or kept as it is, as the player says.
Need Table::mayReplace(const std::string& doing, Then then) {
  if (!session_.unsaved()) return then();
  Question q;
  q.kind = Question::Kind::kUnsavedPlay;
  q.title = "Unsaved play";
  if (broken_)
    q.text = "The session journal cannot be written (" + brokenWhy_ +
             "): this session is kept only if you save it.\n";
  q.text += "The session has actions that are in no saved file.\nSave it before " + doing + "?";
  q.choices = {"Save", "Discard", "Cancel"};
  q.cancel = 2;
  return ask(std::move(q), [this, then](size_t c) {
    if (c == 1) return then();
    if (c == 0) return saveThen(then);
    return done(false);
  });
}

Need Table::saveThen(Then then) {
  auto next = [this, then](bool ok) { return ok ? then() : done(false); };
  if (!file_.empty()) return writeSession(file_, next);
  onPath_ = [this, next](const std::string& name) { return name.empty() ? done(false) : writeSession(name, next); };
  return Need::kSavePath;
}

Need Table::savePath(const std::string& name) {
  if (!onPath_) return Need::kNothing;
  auto then = std::exchange(onPath_, nullptr);
  return then(name);
}

std::string Table::suggestedName() const {
  if (!file_.empty()) return shelf_.displayName(file_);
  return "session.quibelo";
}

// The session goes to `name`, then `then` learns whether it went. A shelf
// that writes later holds the command until the front end has written it:
// the session is not saved before its file is.
Need Table::writeSession(const std::string& name, std::function<Need(bool)> then) {
  std::string why;
  if (!shelf_.writeFile(name, session_.serialize(), why)) {
    error("Cannot save the session: " + why);
    return then(false);
  }
  if (!shelf_.writesLater()) return sessionWritten(name, true, {}, then);
  onWritten_ = [this, name, then](bool ok, const std::string& reason) {
    return sessionWritten(name, ok, reason, then);
  };
  return Need::kWriting;
}

Need Table::sessionWritten(const std::string& name, bool ok, const std::string& why,
                           const std::function<Need(bool)>& then) {
  if (!ok) {
    error("Cannot save the session: " + shelf_.displayName(name) + ": " + why);
    return then(false);
  }
  session_.markSaved();
  file_ = name;
  return then(true);
}

Need Table::written(bool ok, const std::string& why) {
  if (!onWritten_) return Need::kNothing;
  auto then = std::exchange(onWritten_, nullptr);
  return then(ok, why);
}

Need Table::save() {
  if (!file_.empty()) return writeSession(file_, [this](bool ok) { return done(ok); });
  return saveAs();
}

Need Table::saveAs() {
  onPath_ = [this](const std::string& name) {
    return name.empty() ? done(false) : writeSession(name, [this](bool ok) { return done(ok); });
  };
  return Need::kSavePath;
}

std::string Table::csv() const {
  const EngineRestore restore(session_);
  return session::sheetCsv(session_);
}

StatsPage Table::stats(size_t window) const { return stats_.page(view_.numbers, window); }

WhatIf Table::whatIf() const {
  const EngineRestore restore(session_);
  return whatIfCourses(session_);
}

bool Table::exportCsv(const std::string& name) {
  std::string why;
  if (shelf_.writeFile(name, csv(), why)) return true;
  error("Cannot export the record sheet: " + why);
  return false;
}

// ----------------------------------------------------------------- sessions

void Table::forgetHistory() {
  behind_.clear();
  ahead_.clear();
}

// A session read from a file or a journal becomes the one in play.
void Table::adopt(session::Session&& s, std::string file) {
  session_ = std::move(s);
  file_ = std::move(file);
  rebuild(nullptr);
}

Need Table::newSession() {
  return mayReplace("starting a new session", [this] {
    keepJournal();
    session::Session fresh;
    fresh.setOptions(session_.options());  // the player's options stay as they are
    forgetHistory();
    adopt(std::move(fresh), {});
    if (shelf_.journalOpen()) rewriteJournal();
    return done(true);
  });
}

Need Table::open(const std::string& name, const Progress& progress) {
  std::string text, why;
  if (!shelf_.readFile(name, text, why, progress)) {
    if (!why.empty()) error("Cannot open the session: " + why);
    return done(false);
  }
  incoming_ = std::move(text);
  return openFed(name);
}

void Table::feed(std::string_view piece) {
  if (incoming_.size() + piece.size() <= kLargestFile + 1) incoming_.append(piece);
}

void Table::handOver(std::string content) {
  if (incoming_.empty())
    incoming_ = std::move(content);
  else
    feed(content);
}

Need Table::openFed(const std::string& name) {
  reading_ = std::exchange(incoming_, {});
  readingName_ = name;
  // A refusal names the file as the player chose it, path and all.
  if (reading_.size() > kLargestFile) {
    reading_.clear();
    error("Cannot open the session: " + name + ": the file is too large");
    return done(false);
  }
  if (const std::string why = session::notASession(reading_); !why.empty()) {
    reading_.clear();
    error("Cannot open the session: " + name + ": " + why);
    return done(false);
  }
  loader_ = std::make_unique<session::Session::Loader>(reading_, session::Session::Source::kFile);
  if (reading_.size() > kReadInSteps) return Need::kReading;
  while (loader_->step(size_t{1} << 16) == session::Session::Loader::Step::kMore) {
  }
  return finishOpen(name);
}

Need Table::readStep(int milliseconds) {
  if (!loader_) return Need::kNothing;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  session::Session::Loader::Step step;
  do {
    step = loader_->step(4096);
  } while (step == session::Session::Loader::Step::kMore && std::chrono::steady_clock::now() < until);
  if (step == session::Session::Loader::Step::kMore) return Need::kReading;
  return finishOpen(readingName_);
}

double Table::readProgress() const { return loader_ ? loader_->progress() : 1.0; }

void Table::cancelReading() {
  // A file cancelled while it was still being handed over leaves nothing
  // behind for the next one.
  incoming_.clear();
  loader_.reset();
  reading_.clear();
  done(false);
}

Need Table::finishOpen(const std::string& name) {
  if (loader_->step(0) == session::Session::Loader::Step::kFailed) {
    error("Cannot open the session: " + name + ": " + session::oneLine(loader_->error()));
    loader_.reset();
    reading_.clear();
    return done(false);
  }
  const size_t leftOut = loader_->leftOut();
  auto opened = std::make_shared<session::Session>(loader_->take());
  loader_.reset();
  reading_.clear();
  // What was left out is not in the session as it is now: it has no file,
  // and it is in none.
  auto replace = [this, opened, name, leftOut] {
    return mayReplace("opening another session", [this, opened, name, leftOut] {
      keepJournal();
      if (leftOut > 0) opened->markUnsaved();
      session_.dropRedo();
      behind_.push_back(std::make_unique<Doc>(Doc{std::move(session_), std::move(file_)}));
      if (behind_.size() > kDocsKept) behind_.erase(behind_.begin());
      ahead_.clear();
      adopt(std::move(*opened), leftOut == 0 ? name : std::string());
      // Nothing is lost by leaving the journal alone until the player acts:
      // the session is in its file. A journal already this run's takes it.
      if (shelf_.journalOpen()) rewriteJournal();
      return done(true);
    });
  };
  if (leftOut == 0) return replace();
  Question q;
  q.kind = Question::Kind::kLongerThanSheet;
  q.title = "File too long";
  q.text = longerThanSheet(name, leftOut) + "\nOpen the session up to the full sheet?";
  q.choices = {"Open the first " + std::to_string(opened->shownCount()) + " numbers", "Cancel"};
  q.cancel = 1;
  return ask(std::move(q), [replace, this](size_t c) { return c == 0 ? replace() : done(false); });
}

Need Table::quit() {
  quitting_ = false;
  auto end = [this] {
    quitting_ = true;
    // A normal end: the next start offers no resume. A run that did nothing
    // leaves the last run's journal as it is.
    if (shelf_.keepsJournal() && !broken_ && !finished_ && (shelf_.journalOpen() || !session_.empty())) {
      flushJournal();
      shelf_.finishJournal();
      finished_ = true;
    }
    return done(true);
  };
  // The program ending on a full sheet cannot wait for an answer; its
  // session stays in the journal.
  if (ended()) return end();
  return mayReplace("quitting", end);
}

bool Table::canResumeLast() {
  if (!shelf_.keepsJournal() || shelf_.journalOpen()) return false;
  std::optional<JournalFound> found;
  std::string why;
  return shelf_.readJournal(found, why) && found && session::holdsSession(found->text);
}

Need Table::resumeLast() {
  std::optional<JournalFound> found;
  std::string why;
  if (!shelf_.keepsJournal() || !shelf_.readJournal(found, why) || !found) {
    error("There is no last session to resume.");
    return done(false);
  }
  auto s = std::make_shared<session::Session>();
  size_t leftOut = 0;
  if (!s->load(found->text, session::Session::Source::kJournal, why, &leftOut)) {
    error("Cannot resume the last session: " + shelf_.journalName() + ": " + session::oneLine(why));
    return done(false);
  }
  auto resume = [this, s, leftOut] {
    return mayReplace("resuming the last session", [this, s, leftOut] {
      // The journal holds the session resumed: rewritten, not kept twice,
      // unless it holds more than is resumed.
      resumeWhole(leftOut);
      keepPending_ = false;
      forgetHistory();
      adopt(std::move(*s), {});
      // From here on the journal is this run's: rewritten whole, without a
      // line a crash may have cut.
      rewriteJournal();
      return done(true);
    });
  };
  if (leftOut == 0) return resume();
  Question q;
  q.kind = Question::Kind::kLongerThanSheet;
  q.title = "Journal too long";
  q.text = longerThanSheet(shelf_.journalName(), leftOut) + std::string(kKeptWhole) +
           "\nResume the session up to the full sheet?";
  q.choices = {"Resume the first " + std::to_string(s->shownCount()) + " numbers", "Cancel"};
  q.cancel = 1;
  return ask(std::move(q), [resume, this](size_t c) { return c == 0 ? resume() : done(false); });
}

// Before a session is resumed from the journal, the journal's session is
// kept among the previous ones, when it is this run's or holds more than a
// sheet (`leftOut` numbers more): what is resumed never takes the place of
// more than it.
void Table::resumeWhole(size_t leftOut) {
  if (shelf_.journalOpen() || leftOut > 0) keepJournal();
}

// `text` joins the previous sessions as the newest, through the journal,
// which is free: its own session was kept just before.
void Table::keepAsPrevious(const std::string& text) {
  std::string why;
  if (!journalWritable()) return;
  if (!shelf_.rewriteJournal(text, why) || !shelf_.keepJournal(why)) journalFailed(why);
}

namespace {

std::string describe(const Kept& k) {
  std::string out = "Session";
  if (k.when > 0) {
    const std::time_t t = static_cast<std::time_t>(k.when);
    std::tm tm{};
    localtime_r(&t, &tm);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", &tm);
    out += " of " + std::string(when);
  }
  session::Session s;
  std::string why;
  if (!s.load(k.text, session::Session::Source::kJournal, why)) return out + " \u2014 cannot be read";
  const std::vector<int32_t> numbers = s.shownNumbers();
  out += " \u2014 " + count(numbers.size(), "number", "numbers");
  if (numbers.empty()) return out;
  auto list = [&](size_t from, size_t to) {
    std::string l;
    for (size_t i = from; i < to; ++i) l += (l.empty() ? "" : " ") + std::to_string(numbers[i]);
    return l;
  };
  constexpr size_t kShown = 3;
  if (numbers.size() <= 2 * kShown)
    out += ": " + list(0, numbers.size());
  else
    out += ": " + list(0, kShown) + " \u2026 " + list(numbers.size() - kShown, numbers.size());
  return out;
}

}  // namespace

std::vector<PreviousSession> Table::previous() {
  std::vector<PreviousSession> out;
  if (!shelf_.keepsJournal()) return out;
  for (const Kept& k : shelf_.previous()) out.push_back({k.id, describe(k)});
  return out;
}

Need Table::resumePrevious(const std::string& id) {
  std::vector<Kept> kept = shelf_.previous();
  const auto it = std::find_if(kept.begin(), kept.end(), [&](const Kept& k) { return k.id == id; });
  auto s = std::make_shared<session::Session>();
  std::string why;
  size_t leftOut = 0;
  if (it == kept.end() || !s->load(it->text, session::Session::Source::kJournal, why, &leftOut)) {
    error("Cannot resume the session: " + shelf_.displayName(id) +
          (it == kept.end() ? std::string() : ": " + session::oneLine(why)));
    return done(false);
  }
  auto resume = [this, s, id, leftOut, whole = leftOut > 0 ? it->text : std::string()] {
    return mayReplace("resuming another session", [this, s, id, leftOut, whole] {
      keepJournal();
      // A session longer than the sheet stays a previous session, whole,
      // and the newest: the journal's kept just now may have pushed it out
      // as the oldest.
      if (leftOut > 0 && !broken_) {
        shelf_.dropPrevious(id);
        keepAsPrevious(whole);
      }
      forgetHistory();
      adopt(std::move(*s), {});
      rewriteJournal();
      // The journal holds it now: it is no longer a previous session.
      if (!broken_ && leftOut == 0) shelf_.dropPrevious(id);
      return done(true);
    });
  };
  if (leftOut == 0) return resume();
  Question q;
  q.kind = Question::Kind::kLongerThanSheet;
  q.title = "Session too long";
  q.text = longerThanSheet(shelf_.displayName(id), leftOut) +
           " The whole session stays among the previous sessions.\nResume the session up to the full sheet?";
  q.choices = {"Resume the first " + std::to_string(s->shownCount()) + " numbers", "Cancel"};
  q.cancel = 1;
  return ask(std::move(q), [resume, this](size_t c) { return c == 0 ? resume() : done(false); });
}

// ---------------------------------------------------------------- start-up

Question openElsewhere() {
  Question q;
  q.kind = Question::Kind::kOpenElsewhere;
  q.title = "Open elsewhere";
  q.text = std::string(kPlayedElsewhere) +
           " Only one of them can play it and keep its journal.\nTake it over here? Play there then stops.";
  q.choices = {"Take over here", "Leave it there"};
  q.cancel = 1;
  return q;
}

Need Table::start(const std::string& file) {
  auto then = [this, file] { return file.empty() ? done(true) : open(file); };
  // A journal wanted and not kept is told before anything else.
  journalWritable();
  if (!shelf_.keepsJournal()) return then();
  std::optional<JournalFound> found;
  std::string why;
  if (!shelf_.readJournal(found, why)) {
    // There, but not a file that can be read at all (too large, a folder,
    // a pipe): put aside when it is a file. Anything else stays where it
    // is, and nothing is written in its place: the session lives in memory.
    std::string ignored;
    const std::string aside = shelf_.putJournalAside(ignored);
    if (aside.empty()) {
      broken_ = brokenTold_ = true;
      brokenWhy_ = why;
      error("The last session's journal cannot be read (" + why +
            "): this session is kept only if you save it.");
    } else {
      error("The last session's journal cannot be read (" + why + "). It is kept as " + aside + ".");
    }
    return then();
  }
  if (!found) return then();
  auto s = std::make_shared<session::Session>();
  size_t leftOut = 0;
  if (!s->load(found->text, session::Session::Source::kJournal, why, &leftOut)) {
    // A journal that cannot be read back is never overwritten: it is put
    // aside, and what can be read of it is offered.
    std::string ignored;
    const std::string aside = shelf_.putJournalAside(ignored);
    auto part = std::make_shared<session::Session>();
    part->load(session::readablePart(found->text), session::Session::Source::kJournal, ignored);
    std::string text = "The last session's journal cannot be read back: " + shelf_.journalName() + ": " +
                       session::oneLine(why) + ".";
    if (!aside.empty()) text += "\nIt is kept as " + aside + ".";
    if (!file.empty() || part->empty()) {
      error(text);
      return then();
    }
    Question q;
    q.kind = Question::Kind::kUnreadableJournal;
    q.title = "Journal unreadable";
    q.text = text + "\nOpen what can be read of it (" + count(part->shownCount(), "number", "numbers") + ")?";
    q.choices = {"Open", "New session"};
    q.cancel = 1;
    return ask(std::move(q), [this, part, then](size_t c) {
      if (c == 0) {
        keepPending_ = false;
        adopt(std::move(*part), {});
        rewriteJournal();
      }
      return then();
    });
  }
  if (found->endedNormally) return then();
  if (s->empty()) {
    // Only options were set: they belong to the session, and come back
    // without a question, as there is no play to lose.
    if (file.empty()) {
      keepPending_ = false;
      adopt(std::move(*s), {});
    }
    return then();
  }
  // With a file named, an unfinished journal stays as it is: "Resume last
  // session" offers it until this run writes its own, which keeps it among
  // the previous sessions.
  if (!file.empty()) return then();
  Question q;
  q.kind = Question::Kind::kResumeLast;
  q.title = "Resume session";
  q.text = "The last session did not end normally. It holds " +
           count(s->shownCount() + leftOut, "number", "numbers") + ".\n";
  q.choices = {"Resume", "New"};
  if (leftOut == 0) {
    q.text += "Resume it?";
  } else {
    // Offered as a file that long is: up to the full sheet, the whole kept.
    q.text += longerThanSheet(shelf_.journalName(), leftOut) + std::string(kKeptWhole) +
              "\nResume it up to the full sheet?";
    q.choices[0] = "Resume the first " + std::to_string(s->shownCount()) + " numbers";
  }
  q.cancel = 1;
  return ask(std::move(q), [this, s, then, leftOut](size_t c) {
    if (c == 0) {
      keepPending_ = false;
      resumeWhole(leftOut);  // kept, or the journal stops here, told
      adopt(std::move(*s), {});
      rewriteJournal();
    }
    return then();
  });
}

}  // namespace table
