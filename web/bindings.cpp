// The module's JavaScript interface (described in module.h), with embind.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>

#include "module.h"

namespace {

using emscripten::val;
using table::Need;
using web::App;

// The readers below take a const App, while table() is called on a non-const one, so the const is
// cast away here. JavaScript creates the App through the bound constructor, so the object itself
// is not const. The result is a reference into the table's own display, and the functions below
// copy what they need out of it before returning.
const session::Rebuilt& view(const App& a) { return const_cast<App&>(a).table().view(); }
table::Table& tab(App& a) { return a.table(); }

// ---- start-up
void restoreJournal(App& a, const std::string& text) { a.shelf().restoreJournal(text); }
// The time comes in as a double because that is what a JavaScript number is; the cast drops any
// fraction. Whole values up to 2^53 pass exactly, and takeOperations() sends the time out in the
// same form, so it survives the trip through the page's storage.
void restoreKept(App& a, const std::string& id, double when, const std::string& text) {
  a.shelf().restoreKept(id, static_cast<int64_t>(when), text);
}
void restoreAside(App& a, const std::string& id) { a.shelf().restoreAside(id); }
void storageFailed(App& a, const std::string& why) { a.shelf().storageFailed(why); }
Need start(App& a) { return tab(a).start(); }

// ---- actions
void play(App& a, int32_t n) { tab(a).play(n); }
// The count goes to the table as it came; no range is applied here. The page can get the limits
// from range() and clampTo() with Field.kDrawCount.
void draw(App& a, int32_t count) { tab(a).draw(count); }
void resetCn(App& a) { tab(a).resetCn(); }
void resetCarnet(App& a) { tab(a).resetCarnet(); }
// All six options travel together, in the order options() lists them, so the page can read the
// list, alter one entry and send the whole back. Five of them are plain integers, the win limit
// before the lose limit, so a swapped pair would still compile.
void setOptions(App& a, int32_t prog, int32_t numStep, int32_t valStep, const std::string& valueText,
                int32_t winLimit, int32_t loseLimit) {
  table::Settings s;
  s.PROGRESSION = prog;
  s.NUMSTEP = numStep;
  s.VALSTEP = valStep;
  // The value stays text on its way to the table, so an entry that is not a whole number, such as
  // "-" or an empty box, is passed on rather than forced into a number here.
  s.VALUETEXT = valueText;
  s.WINLIMIT = winLimit;
  s.LOSELIMIT = loseLimit;
  tab(a).setOptions(s);
}
bool undo(App& a) { return tab(a).undo(); }
bool redo(App& a) { return tab(a).redo(); }
// The sign is tested before the cast because size_t(-1) would be the largest possible index
// instead of a refusal. Only the lower bound is checked here; a line past the end and the number n
// are passed on to the table, whose answer is returned.
bool changeNumber(App& a, int32_t line, int32_t n) { return line >= 0 && tab(a).changeNumber(size_t(line), n); }
bool deleteNumber(App& a, int32_t line) { return line >= 0 && tab(a).deleteNumber(size_t(line)); }
bool insertNumber(App& a, int32_t line, int32_t n) { return line >= 0 && tab(a).insertNumber(size_t(line), n); }
std::string insertRefusal(const App& a, int32_t line) {
  // A negative line gets an empty text without asking the table. insertNumber() returns false for
  // the same line, so the page must not take an empty text alone as proof that an insertion went
  // through.
  return line >= 0 ? const_cast<App&>(a).table().insertRefusal(size_t(line)) : std::string();
}
// A key of the number entry: kind 0 a digit, 1 Enter, 2 Backspace, 3 Escape.
// Returns what it did: "none", "typed", "play" (then keyNumber()), "refused"
// (then keyRefusal()).
std::string key(App& a, int32_t kind, const std::string& digit) {
  using K = table::Keypad::Key;
  using R = table::Keypad::Result;
  // Any kind other than 1, 2 or 3 counts as a digit key, including values outside the documented 0
  // to 3.
  const K k = kind == 1 ? K::kEnter : kind == 2 ? K::kBackspace : kind == 3 ? K::kEscape : K::kDigit;
  // Only the first byte of the text is used: "17" presses '1' alone, so a two-digit number takes
  // two calls. An empty text, as may come with Enter or Escape, becomes '\0' instead of being
  // indexed.
  switch (a.keypad().press(k, digit.empty() ? '\0' : digit[0])) {
    case R::kTyped:
      return "typed";
    case R::kPlay:
      return "play";
    case R::kRefused:
      return "refused";
    // This case leaves the switch for the return below, so the function has a result on every
    // path. With no default label, a compiler can still warn when a new Result has no case.
    case R::kNone:
      break;
  }
  return "none";
}
std::string keyTyped(App& a) { return a.keypad().typed(); }
int32_t keyNumber(App& a) { return a.keypad().number(); }
std::string keyRefusal(App& a) { return a.keypad().refusal(); }
void keyClear(App& a) { a.keypad().clearRefusal(); }

// ---- sessions
Need newSession(App& a) { return tab(a).newSession(); }
// A piece of the file as the bytes read (a Uint8Array), and the file's size.
void feed(App& a, const std::string& piece, double total) { a.feed(piece, static_cast<size_t>(total)); }
// The call carries only a name; the contents are what feed() has passed before it, so the pieces
// have to come first. They travel as bytes because a piece may end in the middle of a multi-byte
// character, which a JavaScript string could not carry over unchanged.
Need openFed(App& a, const std::string& name) { return a.openFed(name); }
Need save(App& a) { return tab(a).save(); }
Need saveAs(App& a) { return tab(a).saveAs(); }
bool exportCsv(App& a, const std::string& name) { return tab(a).exportCsv(name); }
std::string csv(const App& a) { return const_cast<App&>(a).table().csv(); }
std::string sessionText(const App& a) { return const_cast<App&>(a).table().sessionText(); }
val previous(App& a) {
  val out = val::array();
  for (const table::PreviousSession& p : tab(a).previous()) {
    val one = val::array();
    // One push with two arguments adds both, giving the pair [id, description]. The id is what
    // resumePrevious() expects back; the description is for display.
    one.call<void>("push", p.id, p.description);
    out.call<void>("push", one);
  }
  return out;
}
Need resumePrevious(App& a, const std::string& id) { return tab(a).resumePrevious(id); }

// ---- a held command
val questionObject(const table::Question& q) {
  // The names are picked by the numeric value of the question's kind, so they must stay in the
  // order of that enumeration. A kind added there needs its name at the same place here, or the
  // index would run past the array or give the wrong name.
  static const char* const kinds[] = {"unsavedPlay", "longerThanSheet", "unreadableJournal", "resumeLast",
                                      "openElsewhere"};
  val out = val::object();
  out.set("kind", std::string(kinds[static_cast<size_t>(q.kind)]));
  out.set("title", q.title);
  out.set("text", q.text);
  val choices = val::array();
  for (const std::string& c : q.choices) choices.call<void>("push", c);
  out.set("choices", choices);
  out.set("cancel", static_cast<int32_t>(q.cancel));
  return out;
}
val question(App& a) { return questionObject(tab(a).question()); }
// Every negative choice becomes size_t(-1), the largest index, so -1 and -7 mean the same to the
// table. Choices from 0 upwards keep their value and are not compared here with the number of
// choices in the question.
Need answer(App& a, int32_t choice) { return tab(a).answer(choice < 0 ? size_t(-1) : size_t(choice)); }
std::string suggestedName(const App& a) { return const_cast<App&>(a).table().suggestedName(); }
Need savePath(App& a, const std::string& name) { return tab(a).savePath(name); }
Need written(App& a, bool ok, const std::string& why) { return tab(a).written(ok, why); }
Need readStep(App& a, int32_t ms) { return tab(a).readStep(ms); }
double readProgress(App& a) { return tab(a).readProgress(); }
void cancelReading(App& a) { a.cancelReading(); }
bool succeeded(App& a) { return tab(a).succeeded(); }

// ---- what to draw
int32_t numberCount(const App& a) { return static_cast<int32_t>(view(a).numbers.size()); }
int32_t number(const App& a, int32_t i) {
  const auto& n = view(a).numbers;
  // The sign is checked first, since a negative index cast to size_t would turn huge. Out of range
  // gives -1 and not 0, because 0 is itself a number of the wheel.
  return i >= 0 && static_cast<size_t>(i) < n.size() ? n[static_cast<size_t>(i)] : -1;
}
int32_t outcomeCount(const App& a, int32_t m) {
  // A pair outside 0 to PAIRCOUNT - 1 counts as having no lines, so a page looping up to this
  // count does nothing for it.
  if (m < 0 || m >= pipeline::PAIRCOUNT) return 0;
  return static_cast<int32_t>(view(a).outcomes[static_cast<size_t>(m)].size());
}
std::string outcome(const App& a, int32_t m, int32_t i) {
  if (m < 0 || m >= pipeline::PAIRCOUNT || i < 0) return {};
  const auto& lines = view(a).outcomes[static_cast<size_t>(m)];
  if (static_cast<size_t>(i) >= lines.size()) return {};
  return view(a).outcomeTexts[static_cast<size_t>(m)][lines[static_cast<size_t>(i)]];
}
// Lines [from, to) of the pair's outcome memo, each ended by a line end but
// the last: what the memo shows of them, in one call.
std::string outcomeLines(const App& a, int32_t m, int32_t from, int32_t to) {
  std::string out;
  if (m < 0 || m >= pipeline::PAIRCOUNT) return out;
  const auto& lines = view(a).outcomes[static_cast<size_t>(m)];
  const auto& texts = view(a).outcomeTexts[static_cast<size_t>(m)];
  const size_t start = static_cast<size_t>(std::max(from, 0));
  const size_t end = std::min(static_cast<size_t>(std::max(to, 0)), lines.size());
  for (size_t i = start; i < end; ++i) {
    if (i > start) out += '\n';
    out += texts[lines[i]];
  }
  return out;
}
std::string countLabel(const App& a, int32_t m) {
  return m >= 0 && m < pipeline::PAIRCOUNT ? view(a).labels[static_cast<size_t>(m)] : std::string();
}
std::string boxText(const App& a, int32_t b) {
  return b >= 0 && b < pipeline::STAKEBOXCOUNT ? view(a).boxes[static_cast<size_t>(b)].text : std::string();
}
bool boxYellow(const App& a, int32_t b) {
  return b >= 0 && b < pipeline::STAKEBOXCOUNT && view(a).boxes[static_cast<size_t>(b)].yellow;
}
int32_t rowCount(const App& a) { return static_cast<int32_t>(view(a).rows.size()); }
std::string row(const App& a, int32_t i) {
  const auto& rows = view(a).rows;
  if (i < 0 || static_cast<size_t>(i) >= rows.size()) return {};
  // The cell texts are made only for the row asked for, so the page can fetch just the rows in
  // sight. The cells are local to this call, and their views are copied into out before they go.
  const pipeline::SHEETROW cells = pipeline::SHEETTEXTS(rows[static_cast<size_t>(i)]);
  std::string out;
  for (int c = 0; c < pipeline::SHEETCOLS; ++c) {
    // Tabs stand between cells, so a row always has SHEETCOLS - 1 of them. An empty cell still
    // keeps its place as two neighbouring tabs, and the page can split on tabs and match each
    // piece to heading() by position.
    if (c) out += '\t';
    out += cells[static_cast<size_t>(c)].view();
  }
  return out;
}
std::string heading(int32_t c) {
  return c >= 0 && c < pipeline::SHEETCOLS ? table::sheetHeadings()[static_cast<size_t>(c)] : std::string();
}
// The record sheet's columns for a choice kept as the hidden ones' headings:
// [{heading, pinned, shown}] in the sheet's order.
val sheetColumns(const std::string& hidden) {
  // The table turns the kept text into one flag per column. sheetHidden() goes the other way, and
  // its result is what this function takes as hidden.
  const table::SheetColumns shown = table::sheetColumnsShown(hidden);
  val out = val::array();
  for (int c = 0; c < pipeline::SHEETCOLS; ++c) {
    val one = val::object();
    one.set("heading", table::sheetHeadings()[static_cast<size_t>(c)]);
    one.set("pinned", table::sheetColumnPinned(c));
    one.set("shown", static_cast<bool>(shown[static_cast<size_t>(c)]));
    out.call<void>("push", one);
  }
  return out;
}
// The choice to keep for the columns shown (an array of booleans).
std::string sheetHidden(const val& shownList) {
  table::SheetColumns shown;
  // The array is read by position, so it needs one entry per column in the sheet's order, the
  // order sheetColumns() reports; entries beyond SHEETCOLS are ignored.
  for (int c = 0; c < pipeline::SHEETCOLS; ++c) shown[static_cast<size_t>(c)] = shownList[c].as<bool>();
  return table::sheetColumnsHidden(shown);
}
val ticks(const std::vector<table::Tick>& ts) {
  val out = val::array();
  for (const table::Tick& t : ts) {
    val one = val::array();
    // Each tick becomes [position, label], the label already worded by the table, so the page does
    // no number formatting of its own.
    one.call<void>("push", t.at, t.label);
    out.call<void>("push", one);
  }
  return out;
}
// The chart's model; each line's points (x, y, x, y, ...) are copied out of
// the module's memory.
val chart(App& a, bool whatIf) {
  const App::Chart& c = a.chart(whatIf);
  val out = val::object();
  out.set("bottom", c.axes.bottom);
  out.set("top", c.axes.top);
  out.set("right", c.axes.right);
  out.set("xTicks", ticks(c.axes.xTicks));
  out.set("yTicks", ticks(c.axes.yTicks));
  val lines = val::array();
  for (const App::ChartLine& l : c.lines) {
    val one = val::object();
    one.set("name", l.name);
    // The colour is written in CSS form, with each component in decimal: red 200, green 30 and
    // blue 0 give "rgb(200,30,0)".
    one.set("colour", "rgb(" + std::to_string(l.style->red) + "," + std::to_string(l.style->green) + "," +
                          std::to_string(l.style->blue) + ")");
    one.set("width", l.style->width);
    one.set("dashed", l.style->dashed);
    // typed_memory_view only wraps the module's memory, so slice() is called to give JavaScript an
    // array of its own. A bare view would change when that memory is reused and would become
    // detached if the memory grew. The size counts coordinates, not points: three points make six
    // entries.
    one.set("points", val(emscripten::typed_memory_view(l.points.size(), l.points.data())).call<val>("slice"));
    lines.call<void>("push", one);
  }
  out.set("lines", lines);
  return out;
}
// Declared ahead because stats() needs it for each number, while the definition stands further
// down with the table's rules.
std::string colourOf(int32_t n);

// The stats page as the table reports it: every figure the page shows, the
// page only lays them out.
val group(const table::GroupLine& line) {
  const wheelstats::GroupFigures& f = line.figures;
  val out = val::object();
  out.set("code", std::string(line.code));
  out.set("label", std::string(line.label));
  // Counts are converted to double, the page's own number type, so they arrive as ordinary numbers
  // whatever the width of the integer they are kept in.
  out.set("hits", static_cast<double>(f.hits));
  out.set("expected", f.expected);
  out.set("z", f.z);
  out.set("sleeper", static_cast<double>(f.sleeper));
  out.set("currentRun", static_cast<double>(f.currentRun));
  out.set("longestRun", static_cast<double>(f.longestRun));
  out.set("low", line.interval.low);
  out.set("high", line.interval.high);
  out.set("breakEven", line.breakEven);
  return out;
}
template <typename List>
val numberArray(const List& list) {
  val out = val::array();
  // The cast brings every element type to int32_t, so one template serves both the wheel order and
  // the hottest and coldest lists, and the page receives plain numbers.
  for (const auto n : list) out.call<void>("push", static_cast<int32_t>(n));
  return out;
}
val stats(App& a, int32_t window) {
  // Zero and negative windows both ask the table for window 0, which also keeps a negative value
  // from wrapping in the cast.
  const table::StatsPage p = tab(a).stats(window > 0 ? static_cast<size_t>(window) : 0);
  const wheelstats::Report& r = p.report;
  val out = val::object();
  val windows = val::array();
  for (const size_t w : table::kStatsWindows) {
    val one = val::array();
    // Each window is offered as [size, label]. The size is the value the page passes back to
    // stats() when that entry is chosen.
    one.call<void>("push", static_cast<int32_t>(w), table::windowLabel(w));
    windows.call<void>("push", one);
  }
  out.set("windows", windows);
  // This is read from the page the table returned, not echoed from the argument, so the selection
  // shown matches the window the figures belong to.
  out.set("window", static_cast<int32_t>(p.window));
  out.set("spins", static_cast<double>(r.spins));
  val numbers = val::array();
  for (const table::NumberFigures& n : p.numbers) {
    val one = val::object();
    one.set("number", static_cast<int32_t>(n.number));
    one.set("colour", colourOf(n.number));
    one.set("hits", static_cast<double>(n.hits));
    one.set("sleeper", static_cast<double>(n.sleeper));
    one.set("z", n.z);
    one.set("heat", n.heat);
    one.set("p", n.p);
    one.set("low", n.interval.low);
    one.set("high", n.interval.high);
    numbers.call<void>("push", one);
  }
  out.set("numbers", numbers);
  out.set("wheelOrder", numberArray(p.wheelOrder));
  val groups = val::array();
  for (const table::GroupLine& line : p.groups) groups.call<void>("push", group(line));
  out.set("groups", groups);
  out.set("chiSquare", r.chiSquare);
  // The degrees of freedom, like the break-even figure further down, are constants of the
  // statistics code. They are sent along so that the page need not hold a second copy that could
  // drift from them.
  out.set("degreesOfFreedom", wheelstats::kDegreesOfFreedom);
  out.set("pValue", r.pValue);
  out.set("hottest", numberArray(p.hottest));
  out.set("coldest", numberArray(p.coldest));
  out.set("mostHits", static_cast<double>(r.mostHits()));
  out.set("leastHits", static_cast<double>(r.leastHits()));
  val fair = val::object();
  fair.set("mostLow", static_cast<double>(p.fair.mostLow));
  fair.set("mostHigh", static_cast<double>(p.fair.mostHigh));
  fair.set("leastLow", static_cast<double>(p.fair.leastLow));
  fair.set("leastHigh", static_cast<double>(p.fair.leastHigh));
  out.set("fair", fair);
  out.set("detectNamed", static_cast<double>(p.detection.namedNumber));
  out.set("detectHottest", static_cast<double>(p.detection.hottestNumber));
  out.set("detectAny", static_cast<double>(p.detection.anyNumber));
  out.set("numberBreakEven", wheelstats::kNumberBreakEven);
  out.set("finding", std::string(p.finding));
  out.set("verdict", p.verdict);
  // The out inside the lambda is its own array. The lambda captures nothing, so it cannot touch
  // the page object of the same name outside.
  const auto lines = [](const std::vector<std::string>& list) {
    val out = val::array();
    for (const std::string& line : list) out.call<void>("push", line);
    return out;
  };
  out.set("tests", lines(p.tests));
  out.set("notes", lines(p.notes));
  return out;
}
val options(const App& a) {
  const table::Settings& s = const_cast<App&>(a).table().options();
  val out = val::array();
  // The order must match the parameters of setOptions(): progression, number step, value step,
  // value text, win limit, lose limit. The page tells the entries apart by position alone.
  out.call<void>("push", s.PROGRESSION, s.NUMSTEP, s.VALSTEP, s.VALUETEXT.TEXT(), s.WINLIMIT, s.LOSELIMIT);
  return out;
}
std::string title(const App& a) { return const_cast<App&>(a).table().title(); }
bool unsaved(const App& a) { return const_cast<App&>(a).table().unsaved(); }
std::string file(const App& a) { return const_cast<App&>(a).table().file(); }
bool canUndo(const App& a) { return const_cast<App&>(a).table().canUndo(); }
bool canRedo(const App& a) { return const_cast<App&>(a).table().canRedo(); }
bool ended(const App& a) { return const_cast<App&>(a).table().ended(); }
double generation(const App& a) { return static_cast<double>(const_cast<App&>(a).table().generation()); }
// The lines of the number list that this generation's displays have alike
// from their start with the last one's, as they were drawn.
double unchangedNumbers(const App& a) {
  return static_cast<double>(const_cast<App&>(a).table().unchanged().numbers);
}
val takeMessages(App& a) {
  val out = val::array();
  for (const table::Message& m : tab(a).takeMessages()) {
    val one = val::array();
    // A message becomes [kind, text], where kind is "error" or "message", so the page can style
    // the two differently without reading the text.
    one.call<void>("push", std::string(m.error ? "error" : "message"), m.text);
    out.call<void>("push", one);
  }
  return out;
}
val takeOperations(App& a) {
  // As with the question kinds, the names are indexed by the operation's numeric kind and must
  // follow the order of that enumeration. The page acts on these words, so a name out of place
  // would make it carry out a different storage operation.
  static const char* const kinds[] = {"rewrite", "append", "keep", "drop", "aside", "file"};
  val out = val::array();
  for (web::StorageOp& op : a.shelf().takeOperations()) {
    val one = val::object();
    // Every operation is sent with the same four fields whatever its kind, and in the order the
    // shelf returned them. The page should carry them out in that order, since a later one may
    // build on an earlier one, as an append does on a rewrite.
    one.set("op", std::string(kinds[static_cast<size_t>(op.kind)]));
    one.set("id", op.id);
    one.set("when", static_cast<double>(op.when));
    one.set("text", op.text);
    out.call<void>("push", one);
  }
  return out;
}

// ---- the table's rules
std::string colourOf(int32_t n) {
  // Green needs no return of its own: it leaves the switch and shares the final return, which also
  // covers a value outside the three named colours.
  switch (table::colourOf(n)) {
    case table::Colour::kRed:
      return "red";
    case table::Colour::kBlack:
      return "black";
    case table::Colour::kGreen:
      break;
  }
  return "green";
}
val range(table::Field f) {
  const table::Range r = table::rangeOf(f);
  val out = val::object();
  out.set("min", r.min);
  out.set("max", r.max);
  out.set("initial", r.initial);
  return out;
}
int32_t clampTo(table::Field f, int32_t v) { return table::clampTo(f, v); }
// The table:: prefix is needed in these wrappers. Without it the name would resolve to the wrapper
// itself, which would then call itself without end.
std::string valueAfterSteps(int32_t numStep, int32_t valStep) { return table::valueAfterSteps(numStep, valStep); }
std::string valueProblem(const std::string& text) { return table::valueProblem(text); }
bool isWheelNumber(int32_t n) { return table::isWheelNumber(n); }
std::string offWheel(const std::string& typed) { return table::offWheel(typed); }
// Another tab plays the session: the question before taking it over, and
// what a tab shows while another plays it ("elsewhere") or once another took
// it over ("takenOver").
val openElsewhere() { return questionObject(table::openElsewhere()); }
std::string elsewhereText(const std::string& which) {
  // Only the exact word "takenOver" selects the taken-over text; anything else, an empty string
  // included, gives the played-elsewhere one.
  return std::string(which == "takenOver" ? table::kTakenOver : table::kPlayedElsewhere);
}

}  // namespace

// The block runs while the module starts up, and the name in brackets only labels it; JavaScript
// does not see it. The strings below are the names the page calls, so renaming one breaks the page
// without any compile error here.
EMSCRIPTEN_BINDINGS(quibelo) {
  // Commands answer with a Need, and so do answer(), savePath(), written() and readStep(), so the
  // page can go on from each result to the next step until it gets kNothing. Embind must know the
  // type: without this registration, a call returning a Need would throw.
  emscripten::enum_<Need>("Need")
      .value("kNothing", Need::kNothing)
      .value("kAnswer", Need::kAnswer)
      .value("kSavePath", Need::kSavePath)
      .value("kReading", Need::kReading)
      .value("kWriting", Need::kWriting);
  // The page passes these to range() and clampTo(), as in Module.clampTo(Module.Field.kNumStep,
  // 500).
  emscripten::enum_<table::Field>("Field")
      .value("kDrawCount", table::Field::kDrawCount)
      .value("kLoseLimit", table::Field::kLoseLimit)
      .value("kWinLimit", table::Field::kWinLimit)
      .value("kNumStep", table::Field::kNumStep)
      .value("kValStep", table::Field::kValStep);
  // Embind accepts free functions as methods when their first parameter is the object, so
  // play(App&, int32_t) is called as app.play(17). An App made with new lives in the module's
  // memory and stays there until the page calls delete() on it.
  emscripten::class_<App>("App")
      .constructor<>()
      .function("restoreJournal", &restoreJournal)
      .function("restoreKept", &restoreKept)
      .function("restoreAside", &restoreAside)
      .function("storageFailed", &storageFailed)
      .function("start", &start)
      .function("play", &play)
      .function("draw", &draw)
      .function("resetCn", &resetCn)
      .function("resetCarnet", &resetCarnet)
      .function("setOptions", &setOptions)
      .function("undo", &undo)
      .function("redo", &redo)
      .function("changeNumber", &changeNumber)
      .function("deleteNumber", &deleteNumber)
      .function("insertNumber", &insertNumber)
      .function("insertRefusal", &insertRefusal)
      .function("key", &key)
      .function("keyTyped", &keyTyped)
      .function("keyNumber", &keyNumber)
      .function("keyRefusal", &keyRefusal)
      .function("keyClear", &keyClear)
      .function("newSession", &newSession)
      .function("feed", &feed)
      .function("openFed", &openFed)
      .function("save", &save)
      .function("saveAs", &saveAs)
      .function("exportCsv", &exportCsv)
      .function("csv", &csv)
      .function("sessionText", &sessionText)
      .function("previous", &previous)
      .function("resumePrevious", &resumePrevious)
      .function("question", &question)
      .function("answer", &answer)
      .function("suggestedName", &suggestedName)
      .function("savePath", &savePath)
      .function("written", &written)
      .function("readStep", &readStep)
      .function("readProgress", &readProgress)
      .function("cancelReading", &cancelReading)
      .function("succeeded", &succeeded)
      .function("numberCount", &numberCount)
      .function("number", &number)
      .function("outcomeCount", &outcomeCount)
      .function("outcome", &outcome)
      .function("outcomeLines", &outcomeLines)
      .function("countLabel", &countLabel)
      .function("boxText", &boxText)
      .function("boxYellow", &boxYellow)
      .function("rowCount", &rowCount)
      .function("row", &row)
      .function("chart", &chart)
      .function("stats", &stats)
      .function("options", &options)
      .function("title", &title)
      .function("unsaved", &unsaved)
      .function("file", &file)
      .function("canUndo", &canUndo)
      .function("canRedo", &canRedo)
      .function("ended", &ended)
      .function("generation", &generation)
      .function("unchangedNumbers", &unchangedNumbers)
      .function("takeMessages", &takeMessages)
      .function("takeOperations", &takeOperations);
  // These need no App and hang on the module itself, so the page can call them, for example to
  // build headings or input limits, before it creates one.
  emscripten::function("heading", &heading);
  emscripten::function("sheetColumns", &sheetColumns);
  emscripten::function("sheetHidden", &sheetHidden);
  emscripten::function("colourOf", &colourOf);
  emscripten::function("range", &range);
  emscripten::function("clampTo", &clampTo);
  emscripten::function("valueAfterSteps", &valueAfterSteps);
  emscripten::function("valueProblem", &valueProblem);
  emscripten::function("isWheelNumber", &isWheelNumber);
  emscripten::function("offWheel", &offWheel);
  emscripten::function("openElsewhere", &openElsewhere);
  emscripten::function("elsewhereText", &elsewhereText);
}
