#include "session.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <utility>

#include "script.h"
#include "script_options.h"
#include "types.h"
#include "xmodul.h"

namespace session {

namespace {

bool sameSettings(const Settings& a, const Settings& b) {
  return a.PROGRESSION == b.PROGRESSION && a.NUMSTEP == b.NUMSTEP && a.VALSTEP == b.VALSTEP &&
         a.VALUETEXT == b.VALUETEXT && a.WINLIMIT == b.WINLIMIT && a.LOSELIMIT == b.LOSELIMIT;
}

bool blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// "Value" as a value: token. A text with a blank or a '#' cannot be written
// as it is; such a text is no whole number either way, and with those
// characters made '_' it is still none, so the spins it abandons stay
// abandoned.
void appendValueText(std::string& out, std::string_view text) {
  for (char c : text) out += blank(c) || c == '#' ? '_' : c;
}

void appendToken(std::string& out, std::string_view word, int32_t arg) {
  out += word;
  out += ':';
  out += std::to_string(arg);
  out += ' ';
}

// The number-list lines that continue the player action of the line before
// (1-based line numbers, ascending).
std::vector<uint32_t> continuedLines(std::string_view text) {
  std::vector<uint32_t> lines;
  uint32_t line = 1;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view l = text.substr(start, end - start);
    while (!l.empty() && blank(l.back())) l.remove_suffix(1);
    if (l.size() >= kContinuedMark.size() &&
        l.substr(l.size() - kContinuedMark.size()) == kContinuedMark)
      lines.push_back(line);
    ++line;
    start = end + 1;
  }
  return lines;
}

}  // namespace

void appendOptionTokens(std::string& out, const Settings& from, const Settings& to) {
  if (types::ISPLAN(to.PROGRESSION) && to.PROGRESSION != from.PROGRESSION)
    appendToken(out, "prog", to.PROGRESSION);
  int32_t numstep = from.NUMSTEP, valstep = from.VALSTEP;
  std::string value = from.VALUETEXT;
  if (to.NUMSTEP != numstep) {
    appendToken(out, "numstep", to.NUMSTEP);
    numstep = to.NUMSTEP;
    value = pipeline::VALUEPRODUCT(numstep, valstep);
  }
  if (to.VALSTEP != valstep) {
    appendToken(out, "valstep", to.VALSTEP);
    valstep = to.VALSTEP;
    value = pipeline::VALUEPRODUCT(numstep, valstep);
  }
  if (value != to.VALUETEXT) {
    out += "value:";
    appendValueText(out, to.VALUETEXT);
    out += ' ';
  }
  if (to.WINLIMIT != from.WINLIMIT) appendToken(out, "win", to.WINLIMIT);
  if (to.LOSELIMIT != from.LOSELIMIT) appendToken(out, "lose", to.LOSELIMIT);
}

// -------------------------------------------------------------------- Session

Session::Session() { intern(options_); }

uint32_t Session::intern(const Settings& s) {
  // Options change seldom: the one in force is nearly always the last one.
  for (size_t i = table_.size(); i-- > 0;)
    if (sameSettings(table_[i], s)) return static_cast<uint32_t>(i);
  table_.push_back(s);
  valid_.push_back(pipeline::TOINTEGER(s.VALUETEXT).has_value());
  return static_cast<uint32_t>(table_.size() - 1);
}

bool Session::shown(const Entry& e) const { return e.kind == EntryKind::kSpin && valid_[e.settings]; }

std::vector<int32_t> Session::shownNumbers() const {
  std::vector<int32_t> v;
  v.reserve(entries_.size());
  for (const Entry& e : entries_)
    if (shown(e)) v.push_back(e.number);
  return v;
}

size_t Session::shownCount() const {
  return static_cast<size_t>(
      std::count_if(entries_.begin(), entries_.end(), [this](const Entry& e) { return shown(e); }));
}

void Session::setOptions(const Settings& s) {
  // A moment with no progression selected (between two radio buttons) keeps
  // the one before.
  const int32_t plan = options_.PROGRESSION;
  const Settings before = options_;
  options_ = s;
  if (!types::ISPLAN(options_.PROGRESSION)) options_.PROGRESSION = plan;
  (void)before;
}

bool Session::unsaved() const {
  // The options are written with the session: a change is one to save.
  return !entries_.empty() && (stateId_ != savedId_ || !sameSettings(options_, savedOptions_));
}

void Session::markSaved() {
  savedId_ = stateId_;
  savedOptions_ = options_;
}

void Session::markUnsaved() { savedId_ = nextId_++; }

void Session::dropRedo() { redo_.clear(); }

void Session::beginStep() {
  inStep_ = true;
  stepBegin_ = entries_.size();
}

void Session::addSpin(int32_t number) {
  changedFrom(entries_.size());
  entries_.push_back(
      {EntryKind::kSpin, entries_.size() == stepBegin_, static_cast<int8_t>(number), intern(options_)});
}

void Session::addReset(EntryKind kind) {
  changedFrom(entries_.size());
  entries_.push_back({kind, entries_.size() == stepBegin_, 0, 0});
}

void Session::endStep() {
  inStep_ = false;
  if (entries_.size() == stepBegin_) return;
  Edit e;
  e.pos = stepBegin_;
  e.inserted.assign(entries_.begin() + static_cast<ptrdiff_t>(stepBegin_), entries_.end());
  e.before = stateId_;
  e.after = stateId_ = nextId_++;
  undo_.push_back(std::move(e));
  redo_.clear();
  peel_ = false;
}

void Session::apply(const Edit& e, bool forward) {
  const std::vector<Entry>& out = forward ? e.removed : e.inserted;
  const std::vector<Entry>& in = forward ? e.inserted : e.removed;
  changedFrom(e.pos);
  const auto at = entries_.begin() + static_cast<ptrdiff_t>(e.pos);
  entries_.erase(at, at + static_cast<ptrdiff_t>(out.size()));
  entries_.insert(entries_.begin() + static_cast<ptrdiff_t>(e.pos), in.begin(), in.end());
  stateId_ = forward ? e.after : e.before;
  change_.at = e.pos;
  change_.removed = out.size();
  change_.inserted = in.size();
  change_.carnetOut = std::any_of(out.begin(), out.end(),
                                  [](const Entry& x) { return x.kind == EntryKind::kResetCarnet; });
}

void Session::record(Edit e) {
  e.before = stateId_;
  e.after = nextId_++;
  peel_ = false;
  apply(e, true);
  undo_.push_back(std::move(e));
  redo_.clear();
}

bool Session::undo() {
  if (inStep_) return false;
  if (!undo_.empty()) {
    Edit e = std::move(undo_.back());
    undo_.pop_back();
    apply(e, false);
    redo_.push_back(std::move(e));
    return true;
  }
  // A session resumed from its journal has no undo records: its last action
  // is taken back all the same, as if play had never been interrupted.
  if (!peel_ || entries_.empty()) return false;
  size_t p = entries_.size() - 1;
  while (p > 0 && !entries_[p].stepStart) --p;
  Edit e;
  e.pos = p;
  e.inserted.assign(entries_.begin() + static_cast<ptrdiff_t>(p), entries_.end());
  e.after = stateId_;
  e.before = nextId_++;
  apply(e, false);
  redo_.push_back(std::move(e));
  return true;
}

bool Session::redo() {
  if (inStep_ || redo_.empty()) return false;
  Edit e = std::move(redo_.back());
  redo_.pop_back();
  apply(e, true);
  undo_.push_back(std::move(e));
  return true;
}

size_t Session::entryOfLine(size_t line) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (shown(entries_[i]) && line-- == 0) return i;
  return entries_.size();
}

int32_t Session::rowsOnSheetOf(size_t at) const {
  size_t from = at, to = at;
  while (from > 0 && entries_[from - 1].kind != EntryKind::kResetCarnet) --from;
  while (to < entries_.size() && entries_[to].kind != EntryKind::kResetCarnet) ++to;
  int32_t rows = 0;
  for (size_t i = from; i < to; ++i) rows += shown(entries_[i]) ? 1 : 0;
  return rows;
}

bool Session::changeNumber(size_t line, int32_t number) {
  const size_t i = entryOfLine(line);
  if (inStep_ || i == entries_.size() || entries_[i].number == number) return false;
  Entry changed = entries_[i];
  changed.number = static_cast<int8_t>(number);
  record({i, {entries_[i]}, {changed}});
  return true;
}

bool Session::deleteNumber(size_t line) {
  const size_t i = entryOfLine(line);
  if (inStep_ || i == entries_.size()) return false;
  if (entries_[i].stepStart && i + 1 < entries_.size() && !entries_[i + 1].stepStart) {
    // The first number of a draw: the rest of the draw stays one action.
    Entry next = entries_[i + 1];
    next.stepStart = true;
    record({i, {entries_[i], entries_[i + 1]}, {next}});
  } else {
    record({i, {entries_[i]}, {}});
  }
  return true;
}

bool Session::insertNumber(size_t line, int32_t number, std::string& error) {
  const size_t i = entryOfLine(line);
  if (inStep_ || i == entries_.size()) return false;
  if (rowsOnSheetOf(i) >= kSheetCapacity) {
    error = "The record sheet of that number is full (" + std::to_string(kSheetCapacity) +
            " numbers): no number can be inserted into it.";
    return false;
  }
  // The missing number was played under the options of the one it comes
  // before.
  const Entry ins{EntryKind::kSpin, true, static_cast<int8_t>(number), entries_[i].settings};
  if (entries_[i].stepStart) {
    record({i, {}, {ins}});
  } else {  // inside a draw: the draw's rest becomes an action of its own
    Entry rest = entries_[i];
    rest.stepStart = true;
    record({i, {entries_[i]}, {ins, rest}});
  }
  return true;
}

// ------------------------------------------------------------- written form

// A session's text as it is written: the words gathered in a buffer and
// handed to the string a piece at a time. A whole session is written after
// every undo and every correction, and a spin is two or three characters.
struct Session::Words {
  explicit Words(std::string& text) : out(text) {}
  Words(const Words&) = delete;
  Words& operator=(const Words&) = delete;
  ~Words() { flush(); }

  void flush() {
    out.append(buf, n);
    n = 0;
  }
  void put(std::string_view text) {
    if (n + text.size() > sizeof buf) flush();
    if (text.size() > sizeof buf) return (void)out.append(text);
    std::memcpy(buf + n, text.data(), text.size());
    n += text.size();
  }
  // The last character, when it is a blank, taken back.
  void dropBlank() {
    if (n > 0) {
      n -= buf[n - 1] == ' ' ? 1 : 0;
    } else if (!out.empty() && out.back() == ' ') {
      out.pop_back();
    }
  }

  std::string& out;
  char buf[4096];
  size_t n = 0;
};

void Session::appendLine(Words& out, size_t from, size_t to, Settings& cur,
                         const Settings*& written) const {
  // Spins in a row mostly share their options: those are compared with
  // `cur` only when they are other options than the last spin written's
  // (`written`, null at first).
  for (size_t i = from; i < to; ++i) {
    const Entry& e = entries_[i];
    if (out.n > sizeof out.buf - 16) out.flush();
    char* at = out.buf + out.n;
    switch (e.kind) {
      case EntryKind::kSpin: {
        const Settings& s = table_[e.settings];
        if (&s != written) {
          out.flush();
          appendOptionTokens(out.out, cur, s);
          cur = s;
          written = &s;
          at = out.buf;
        }
        *at = static_cast<char>('0' + e.number / 10);
        at += e.number >= 10 ? 1 : 0;
        *at++ = static_cast<char>('0' + e.number % 10);
        *at++ = ' ';
        break;
      }
      case EntryKind::kResetCn:
        std::memcpy(at, "reset-cn ", 9);
        at += 9;
        break;
      case EntryKind::kResetCarnet:
        std::memcpy(at, "reset-carnet ", 13);
        at += 13;
        break;
    }
    out.n = static_cast<size_t>(at - out.buf);
  }
  out.dropBlank();
}

std::string Session::serialize() const {
  // The lines of the text made last that end before the first entry
  // changed since, where a line still ends, are kept as they are.
  const size_t same = std::min(textSame_, entries_.size());
  size_t keep = static_cast<size_t>(
      std::upper_bound(lineEnds_.begin(), lineEnds_.end(), same,
                       [](size_t at, const std::pair<size_t, size_t>& line) { return at < line.first; }) -
      lineEnds_.begin());
  while (keep > 0 && lineEnds_[keep - 1].first < entries_.size() && !entries_[lineEnds_[keep - 1].first].stepStart)
    --keep;
  lineEnds_.resize(keep);
  if (keep == 0)
    text_.assign(kHeader);
  else
    text_.resize(lineEnds_.back().second);
  text_.reserve(entries_.size() * 3 + 64);
  // A line's options are written against those of the last spin before it.
  const size_t from = keep == 0 ? 0 : lineEnds_.back().first;
  Settings cur;
  for (size_t i = from; i-- > 0;)
    if (entries_[i].kind == EntryKind::kSpin) {
      cur = table_[entries_[i].settings];
      break;
    }
  const Settings* written = nullptr;
  {
    Words words(text_);
    for (size_t i = from; i < entries_.size();) {
      size_t j = i + 1;
      while (j < entries_.size() && !entries_[j].stepStart) ++j;
      appendLine(words, i, j, cur, written);
      words.put("\n");
      lineEnds_.emplace_back(j, text_.size() + words.n);
      i = j;
    }
  }
  textSame_ = entries_.size();
  std::string out = text_;
  std::string trailing;
  appendOptionTokens(trailing, cur, options_);
  if (!trailing.empty()) {
    trailing.back() = '\n';
    out += trailing;
  }
  return out;
}

std::string Session::unjournalled() {
  std::string out;
  journalled_ = std::min(journalled_, entries_.size());
  const Settings* written = nullptr;
  {
    Words words(out);
    for (size_t i = journalled_; i < entries_.size();) {
      size_t j = i + 1;
      while (j < entries_.size() && !entries_[j].stepStart) ++j;
      appendLine(words, i, j, journalledOptions_, written);
      if (!entries_[i].stepStart) {
        words.put(" ");
        words.put(kContinuedMark);
      }
      words.put("\n");
      i = j;
    }
  }
  journalled_ = entries_.size();
  std::string options;
  appendOptionTokens(options, journalledOptions_, options_);
  if (!options.empty()) {
    options.back() = '\n';
    out += options;
    journalledOptions_ = options_;
  }
  return out;
}

void Session::markJournalled() {
  journalled_ = entries_.size();
  journalledOptions_ = options_;
}

std::string notASession(std::string_view text) {
  if (std::all_of(text.begin(), text.end(),
                  [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }))
    return "the file is empty";
  if (const size_t nul = text.find('\0'); nul != std::string_view::npos) {
    const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<ptrdiff_t>(nul), '\n');
    return "line " + std::to_string(line) + ": binary data, not a QUIBELO session";
  }
  return {};
}

std::string oneLine(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return text;
}

void Session::playNumber(pipeline::SPINPIPE& pipe, int32_t number) {
  if (pipe.SETTEXT(number, options_) == pipeline::SPINPIPE::SPIN::ABANDONED) addSpin(number);
}

int32_t Session::playDraw(pipeline::SPINPIPE& pipe, int32_t count, uint64_t seed) {
  std::mt19937_64 rng(seed);
  const int32_t done = pipe.DRAW(count, rng, options_);
  if (done < count && !pipe.ENDED()) {
    // Draw number done + 1 was abandoned: the same generator again names it.
    std::mt19937_64 again(seed);
    int32_t abandoned = 0;
    for (int32_t i = 0; i <= done; ++i) abandoned = pipeline::DRAWNUMBER(again);
    addSpin(abandoned);
  }
  return done;
}

// ------------------------------------------------------------------ loading

struct Session::Loader::State {
  std::string_view text;
  Source source;
  script::TextSource input;
  script::Reader reader;
  std::vector<uint32_t> continued;
  Session s;
  bool valid = true;  // the options' "Value" is a whole number
  int32_t rows = 0;   // on the current record sheet
  uint32_t stepLine = 0;
  bool start = true;
  bool ended = false;  // the record sheet is full: the rest is counted, not kept
  size_t beyond = 0;   // numbers past the full sheet
  std::mt19937_64 rng;

  State(std::string_view t, Source src)
      : text(t), source(src), input(t), reader(input), continued(continuedLines(t)) {}

  // Adds one spin; false once the record sheet is full, which ends the run.
  bool spin(int32_t number) {
    if (rows >= kSheetCapacity) return false;
    s.entries_.push_back({EntryKind::kSpin, start, static_cast<int8_t>(number), s.intern(s.options_)});
    start = false;
    rows += valid ? 1 : 0;
    return true;
  }

  void take(const script::Action& a) {
    if (ended) {
      if (a.what == script::Kind::kNumber) ++beyond;
      if (a.what == script::Kind::kRnd) beyond += static_cast<size_t>(a.arg);
      return;
    }
    if (script::applyOption(a, reader.text(), s.options_)) {
      valid = pipeline::TOINTEGER(s.options_.VALUETEXT).has_value();
      return;
    }
    if (a.line != stepLine) {
      stepLine = a.line;
      start = s.entries_.empty() || !std::binary_search(continued.begin(), continued.end(), a.line);
    }
    switch (a.what) {
      case script::Kind::kNumber:
        ended = !spin(a.arg);
        beyond += ended ? 1 : 0;
        break;
      case script::Kind::kRnd:
        rng.seed(pipeline::TICKCOUNT());
        for (int32_t i = 0; i < a.arg && !ended; ++i) {
          ended = !spin(pipeline::DRAWNUMBER(rng));
          if (ended) beyond += static_cast<size_t>(a.arg - i);
          if (!valid) break;  // the first draw was abandoned: the draw stops
        }
        break;
      case script::Kind::kResetCn:
        s.entries_.push_back({EntryKind::kResetCn, start, 0, 0});
        start = false;
        break;
      case script::Kind::kResetCarnet:
        s.entries_.push_back({EntryKind::kResetCarnet, start, 0, 0});
        start = false;
        rows = 0;
        break;
      default:
        break;
    }
  }
};

Session::Loader::Loader(std::string_view text, Source source) {
  if (source == Source::kJournal) {
    const size_t end = text.rfind('\n');
    text = end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
  }
  state_ = std::make_unique<State>(text, source);
}

Session::Loader::~Loader() = default;

Session::Loader::Step Session::Loader::step(size_t actions) {
  if (done_) return failed_ ? Step::kFailed : Step::kDone;
  State& st = *state_;
  for (size_t n = 0; n < actions; ++n) {
    switch (st.reader.next()) {
      case script::Reader::Next::kAction:
        st.take(st.reader.action());
        continue;
      case script::Reader::Next::kEnd:
        done_ = true;
        // What the session held in its file; a journal's session is in none.
        st.s.stateId_ = st.s.savedId_ = 1;
        if (st.source == Source::kJournal) {
          st.s.savedId_ = 0;
          st.s.peel_ = true;
        } else {
          st.s.savedOptions_ = st.s.options_;
        }
        st.s.nextId_ = 2;
        return Step::kDone;
      case script::Reader::Next::kBad:
      case script::Reader::Next::kUnreadable:
        done_ = failed_ = true;
        error_ = st.reader.error();
        return Step::kFailed;
    }
  }
  return Step::kMore;
}

double Session::Loader::progress() const {
  const size_t size = state_->text.size();
  return size == 0 ? 1.0 : static_cast<double>(state_->input.offset()) / static_cast<double>(size);
}

size_t Session::Loader::leftOut() const { return state_->beyond; }

Session Session::Loader::take() { return std::move(state_->s); }

bool Session::load(std::string_view text, Source source, std::string& error, size_t* leftOut) {
  Loader loader(text, source);
  Loader::Step step;
  while ((step = loader.step(size_t{1} << 20)) == Loader::Step::kMore) {
  }
  if (step == Loader::Step::kFailed) {
    error = loader.error();
    return false;
  }
  if (leftOut) *leftOut = loader.leftOut();
  *this = loader.take();
  return true;
}

namespace {

void playEntries(pipeline::SPINPIPE& pipe, const Entry* first, const Entry* last,
                 const std::vector<Settings>& settings) {
  for (; first != last; ++first) {
    const Entry& e = *first;
    switch (e.kind) {
      case EntryKind::kSpin:
        pipe.SETTEXT(e.number, settings[e.settings]);
        break;
      case EntryKind::kResetCn:
        pipe.RESETCN();
        break;
      case EntryKind::kResetCarnet:
        pipe.RESETCARNET();
        break;
    }
  }
}

}  // namespace

void Session::play(pipeline::SPINPIPE& pipe) const { play(pipe, 0, entries_.size()); }

void Session::play(pipeline::SPINPIPE& pipe, size_t from, size_t to) const {
  to = std::min(to, entries_.size());
  if (from < to) playEntries(pipe, entries_.data() + from, entries_.data() + to, table_);
}

size_t Session::shownBefore(size_t at) const {
  at = std::min(at, entries_.size());
  size_t n = 0;
  for (size_t i = 0; i < at; ++i) n += shown(entries_[i]) ? 1 : 0;
  return n;
}

size_t Session::controlsFrom(size_t from) const {
  // The count labels show what the last spin of a number other than zero
  // set. The stake boxes, all six set at once by every spin and reset, show
  // what that spin or one after it set; with no such spin they are as they
  // start, as only a bet colours one and a bet follows such a spin. It is
  // sought from the end, where it nearly always stands.
  for (size_t i = entries_.size(); i-- > 0;)
    if (shown(entries_[i]) && entries_[i].number != 0) return std::min(from, i);
  return std::min(from, entries_.size());
}

size_t Session::sheetStart(size_t at) const {
  for (size_t i = std::min(at, entries_.size()); i-- > 0;)
    if (entries_[i].kind == EntryKind::kResetCarnet) return i + 1;
  return 0;
}

void Session::play(pipeline::SPINPIPE& pipe, int32_t plan) const {
  std::vector<Settings> other = table_;
  for (Settings& s : other) s.PROGRESSION = plan;
  playEntries(pipe, entries_.data(), entries_.data() + entries_.size(), other);
}

// -------------------------------------------------------------------- Rebuilt

void Rebuilt::appendNumber(int32_t num) { numbers.push_back(static_cast<int8_t>(num)); }

void Rebuilt::appendOutcome(pipeline::PAIR pair, std::string_view line) {
  std::vector<std::string>& texts = outcomeTexts[static_cast<size_t>(pair)];
  size_t i = 0;
  while (i < texts.size() && texts[i] != line) ++i;
  if (i == texts.size()) texts.emplace_back(line);
  outcomes[static_cast<size_t>(pair)].push_back(static_cast<uint8_t>(i));
}

void Rebuilt::setCountLabel(pipeline::PAIR pair, std::string_view text) {
  labels[static_cast<size_t>(pair)].assign(text);
}

void Rebuilt::setStakeBox(pipeline::STAKEBOX box, std::string_view text, bool yellow) {
  // Every spin first puts "0" in all six boxes: mostly what they hold.
  Box& b = boxes[static_cast<size_t>(box)];
  if (b.text != text) b.text.assign(text);
  b.yellow = yellow;
}

void Rebuilt::writeRow(int row, const pipeline::SHEETLINE& line) {
  if (row < 1) return;
  if (rows.size() < static_cast<size_t>(row)) rows.resize(static_cast<size_t>(row));
  rows[static_cast<size_t>(row - 1)] = line;
}

namespace {

template <class T, class Same>
size_t sameFromStart(const std::vector<T>& a, const std::vector<T>& b, Same same, size_t from) {
  const size_t n = std::min(a.size(), b.size());
  size_t i = std::min(from, n);
  while (i < n && same(a[i], b[i])) ++i;
  return i;
}

}  // namespace

Rebuilt::Common Rebuilt::common(const Rebuilt& before, const Rebuilt& after, const Common& known) {
  Common c;
  c.numbers = sameFromStart(before.numbers, after.numbers, std::equal_to<>{}, known.numbers);
  for (size_t m = 0; m < 3; ++m) {
    // A memo's lines are indexes into its own texts, in the order each text
    // first came: the texts are compared, not the indexes.
    const std::vector<std::string>& a = before.outcomeTexts[m];
    const std::vector<std::string>& b = after.outcomeTexts[m];
    if (a == b)  // as is usual: the indexes say it
      c.outcomes[m] =
          sameFromStart(before.outcomes[m], after.outcomes[m], std::equal_to<>{}, known.outcomes[m]);
    else
      c.outcomes[m] = sameFromStart(before.outcomes[m], after.outcomes[m],
                                    [&](uint8_t x, uint8_t y) { return a[x] == b[y]; }, known.outcomes[m]);
  }
  c.rows = sameFromStart(before.rows, after.rows, std::equal_to<>{}, known.rows);
  return c;
}

void restoreEngine(const Session& s) {
  xmodul::SETENGINECL();
  pipeline::NULLDISPLAY none;  // the engine alone is wanted
  pipeline::SPINPIPE pipe(none);
  s.play(pipe);
}

}  // namespace session
