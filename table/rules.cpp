/*
 * Decides what the front ends show: number colours, option ranges, typed numbers, sheet columns
 * and the chart's geometry. Option values pass through rangeOf() and clampTo(), so the limits
 * stand in one place. Typed keys go through Keypad::press(), which leaves the decision to apply()
 * and then settles the refusal line. For the chart, rows become ChartRow figures, Extremes gathers
 * their bounds, chartAxes() turns those into round axes, and the stop lines are then cut to the
 * axes' right edge.
 */
#include "rules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "rout.h"

namespace table {

// Zero and numbers off the wheel are green; they are sorted out first, so ISREDNUMBER() is asked
// only about 1 to 36.
Colour colourOf(int32_t number) {
  if (number == 0 || !isWheelNumber(number)) return Colour::kGreen;
  return rout::ISREDNUMBER(number) ? Colour::kRed : Colour::kBlack;
}

Range rangeOf(Field field) {
  // The options page's spin edits, and the draw count beside "RND".
  switch (field) {
    case Field::kDrawCount:
      return {0, 100, 1};
    case Field::kLoseLimit:
    case Field::kWinLimit:
      return {0, 100, 0};
    case Field::kNumStep:
      return {2, 100, 2};
    case Field::kValStep:
      return {1, 100, 1};
  }
  // Reached only by a value outside the enum; clampTo() then gives 0.
  return {};
}

int32_t clampTo(Field field, int32_t value) {
  const Range r = rangeOf(field);
  return std::clamp(value, r.min, r.max);
}

// A plan has no nearest valid value, so a bad one is replaced by the earlier plan, while the four
// numbers are clamped: a NUMSTEP of 1 becomes 2, one of 150 becomes 100.
Settings clampOptions(Settings wanted, const Settings& before) {
  if (!types::ISPLAN(wanted.PROGRESSION)) wanted.PROGRESSION = before.PROGRESSION;
  wanted.NUMSTEP = clampTo(Field::kNumStep, wanted.NUMSTEP);
  wanted.VALSTEP = clampTo(Field::kValStep, wanted.VALSTEP);
  wanted.WINLIMIT = clampTo(Field::kWinLimit, wanted.WINLIMIT);
  wanted.LOSELIMIT = clampTo(Field::kLoseLimit, wanted.LOSELIMIT);
  return wanted;
}

std::string valueAfterSteps(int32_t numStep, int32_t valStep) {
  return pipeline::VALUEPRODUCT(clampTo(Field::kNumStep, numStep), clampTo(Field::kValStep, valStep));
}

std::string valueProblem(std::string_view valueText) {
  if (pipeline::TOINTEGER(valueText)) return {};
  return "\"Value\" must be a whole number: no number can be played until it is one.";
}

std::string offWheel(std::string_view typed) {
  return std::string(typed) + " is not on the wheel (0 to 36)";
}

// The argument must not be typed_ itself: that is cleared before the message is built, and the
// refusal would name nothing. apply() therefore hands over a temporary or a copy.
Keypad::Result Keypad::refuse(const std::string& typed) {
  typed_.clear();
  refusal_ = offWheel(typed);
  return Result::kRefused;
}

// A key that does nothing leaves a refusal in view, but for Escape, which
// dismisses it; any other key replaces it.
Keypad::Result Keypad::press(Key key, char digit) {
  const Result r = apply(key, digit);
  // A refusal just made must survive its own key press, hence the test for kRefused. Escape clears
  // the line even with nothing typed, when apply() returns kNone.
  if ((r != Result::kNone && r != Result::kRefused) || key == Key::kEscape) refusal_.clear();
  return r;
}

Keypad::Result Keypad::apply(Key key, char digit) {
  switch (key) {
    case Key::kDigit:
      if (digit < '0' || digit > '9') return Result::kNone;
      // With "12" typed, a further 3 refuses "123" and leaves nothing typed.
      if (typed_.size() >= 2) return refuse(typed_ + digit);
      typed_ += digit;
      return Result::kTyped;
    case Key::kEnter: {
      if (typed_.empty()) return Result::kNone;
      // Cannot throw: apply() lets in only digits, two at most, so the value is 0 to 99. "07"
      // plays 7, and "45" is refused.
      const int32_t n = std::stoi(typed_);
      const std::string typed = typed_;
      typed_.clear();
      if (!isWheelNumber(n)) return refuse(typed);
      number_ = n;
      return Result::kPlay;
    }
    case Key::kBackspace:
      if (typed_.empty()) return Result::kNone;
      typed_.pop_back();
      return Result::kTyped;
    case Key::kEscape:
      if (typed_.empty()) return Result::kNone;
      typed_.clear();
      return Result::kTyped;
  }
  return Result::kNone;
}

const std::array<std::string, pipeline::SHEETCOLS>& sheetHeadings() {
  // Taken from the pipeline's own heading step, so that they are written once.
  static const std::array<std::string, pipeline::SHEETCOLS> headings = [] {
    // A display that keeps only the cells of row 0; SETHEAD() writes the headings into it, and the
    // static array makes this happen once.
    struct Keep final : public pipeline::DISPLAY {
      std::array<std::string, pipeline::SHEETCOLS> cells;
      void writeCell(int col, int row, std::string_view text) override {
        if (row == 0 && col >= 0 && col < pipeline::SHEETCOLS) cells[static_cast<size_t>(col)] = text;
      }
      void writeRow(int, const pipeline::SHEETLINE&) override {}
      void clearSheet() override {}
      void showMessage(std::string_view) override {}
      void showError(std::string_view) override {}
      void endProgram() override {}
    } keep;
    pipeline::SPINPIPE pipe(keep);
    pipe.SETHEAD();
    return keep.cells;
  }();
  return headings;
}

bool sheetColumnPinned(int column) {
  return column == 0 || column == 1 || column == pipeline::SHEETCOLS - 2 || column == pipeline::SHEETCOLS - 1;
}

SheetColumns sheetColumnsShown(std::string_view hiddenHeadings) {
  SheetColumns shown;
  shown.fill(true);
  const auto& headings = sheetHeadings();
  while (!hiddenHeadings.empty()) {
    const size_t comma = hiddenHeadings.find(',');
    // Without a comma the count is npos and the name is all that remains. It must be taken before
    // the next line moves the list on.
    const std::string_view name = hiddenHeadings.substr(0, comma);
    hiddenHeadings = comma == std::string_view::npos ? std::string_view() : hiddenHeadings.substr(comma + 1);
    for (int c = 0; c < pipeline::SHEETCOLS; ++c)
      if (!sheetColumnPinned(c) && !name.empty() && headings[static_cast<size_t>(c)] == name)
        shown[static_cast<size_t>(c)] = false;
  }
  return shown;
}

// The inverse of sheetColumnsShown(). Pinned columns are left out even when marked hidden, since
// reading the choice back would ignore them.
std::string sheetColumnsHidden(const SheetColumns& shown) {
  std::string out;
  for (int c = 0; c < pipeline::SHEETCOLS; ++c) {
    if (shown[static_cast<size_t>(c)] || sheetColumnPinned(c)) continue;
    if (!out.empty()) out += ',';
    out += sheetHeadings()[static_cast<size_t>(c)];
  }
  return out;
}

// ------------------------------------------------------------------ chart

const std::array<LineStyle, kLineCount>& lineStyles() {
  // The entries stand in the order of the enum Line; keep both in step.
  static constexpr std::array<LineStyle, kLineCount> styles{{
      {"MG+MS", 230, 120, 0, 1.5, false},
      {"MG", 0, 90, 200, 2, false},
      {"stake", 150, 150, 150, 1, false},
      {"STOP WIN", 0, 150, 0, 1, true},
      {"STOP LOSE", 220, 0, 0, 1, true},
  }};
  return styles;
}

ChartRow chartRow(const pipeline::SHEETLINE& line) {
  // Summed in 64 bits, since two 32-bit figures can overflow: 2,000,000,000 and 1,000,000,000 are
  // plotted as 2,147,483,647.
  const int64_t total = int64_t{line.MG} + line.MS;
  return {static_cast<int32_t>(std::clamp<int64_t>(total, std::numeric_limits<int32_t>::min(),
                                                   std::numeric_limits<int32_t>::max())),
          line.MG, line.MP.empty() ? 0 : line.MT};
}

// Starting from 0, 1 and 0, low and bankedLow never rise above 0 and high never falls below 1, so
// the value axis has a height and contains zero.
void Extremes::add(const ChartRow& r) {
  low = std::min({low, r.banked, r.total, r.stake});
  high = std::max({high, r.banked, r.total, r.stake});
  bankedLow = std::min(bankedLow, r.banked);
}

namespace {

// The smallest of 1, 2, 5, 10, 20, 50, ... that is at least v (v >= 1).
double niceCeil(double v) {
  // For 30 the step becomes 10; 10 and 20 are too small, so the result is 50.
  double step = 1;
  while (step * 10 <= v) step *= 10;
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (step * m >= v) return step * m;
  return step * 10;
}

std::string label(double v) {
  const auto n = static_cast<long long>(std::llround(v));
  return std::to_string(n);
}

}  // namespace

Axes chartAxes(const Extremes& e, int32_t rows, int32_t winLimit, int32_t loseLimit) {
  Axes a;
  double low = std::min(e.low, 0), high = std::max(e.high, 1);
  if (winLimit > 0) high = std::max(high, double(winLimit));
  // The lowest point of the "STOP LOSE" line is the lowest banked total less the limit, so the
  // axis must reach down to it.
  if (loseLimit > 0) low = std::min(low, double(std::min(e.bankedLow, 0)) - loseLimit);
  // Figures from -30 to 50 span 80, a quarter is 20, so the step is 20 and the axis runs from -40
  // to 60.
  a.yStep = niceCeil((high - low) / 4.0);
  a.bottom = std::floor(low / a.yStep) * a.yStep;
  a.top = std::ceil(high / a.yStep) * a.yStep;
  if (a.top - a.bottom < a.yStep) a.top = a.bottom + a.yStep;
  // The half step of slack keeps the last tick when repeated addition drifts slightly.
  for (double y = a.bottom; y <= a.top + a.yStep / 2; y += a.yStep) a.yTicks.push_back({y, label(y)});
  // Four or five ticks on the rows: 20 by 5, 50 by 10, 100 by 20, 200 by 50...
  a.right = niceCeil(std::max(rows, 20));
  // The leading figure of the round end is 1, 2 or 5: 200 has lead 2 and takes four steps of 50,
  // while 50 takes five of 10.
  const double lead = a.right / std::pow(10.0, std::floor(std::log10(a.right)));
  a.xStep = a.right / (lead == 2 ? 4 : 5);
  for (double x = 0; x <= a.right + a.xStep / 2; x += a.xStep) a.xTicks.push_back({x, label(x)});
  return a;
}

std::vector<std::array<double, 2>> stopWinLine(const Axes& a, int32_t winLimit) {
  if (winLimit <= 0) return {};
  return {{1, double(winLimit)}, {a.right, double(winLimit)}};
}

// With points (1, 0) and (2, 10), a limit of 50 and a right edge of 20, the line is (1, -50), (2,
// -40), (20, -40). Without points it runs level at minus the limit from row 1.
Points stopLoseLine(const Points& banked, const Axes& a, int32_t loseLimit) {
  if (loseLimit <= 0) return {};
  Points line;
  line.reserve(banked.size() + 2);
  for (const auto& p : banked) line.push_back({p[0], p[1] - loseLimit});
  if (line.empty()) line.push_back({1, -double(loseLimit)});
  const double last = banked.empty() ? 0 : banked.back()[1];
  if (line.back()[0] < a.right) line.push_back({a.right, last - loseLimit});
  return line;
}

}  // namespace table
