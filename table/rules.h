#pragma once
// The rules of the table that every front end shows the same way: the
// colours of the numbers, the ranges of the options and the "Value" they
// rewrite, the keypad's decision on typed numbers, the record sheet's
// headings and the chart's model. The window and the web page draw these;
// neither keeps a copy of its own.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pipeline.h"

namespace table {

using Settings = pipeline::SPINSETTINGS;

// What one record sheet takes: the numbers of a session past it are not
// played.
inline constexpr int32_t kSheetCapacity = pipeline::XTLIM;

// The numbers of the wheel, 0..36.
inline constexpr int32_t kHighestNumber = 36;
constexpr bool isWheelNumber(int32_t n) { return n >= 0 && n <= kHighestNumber; }

// A number's colour on the table layout.
enum class Colour : uint8_t { kGreen, kRed, kBlack };
Colour colourOf(int32_t number);

// The options a player sets, with the ranges their fields take.
enum class Field : uint8_t { kDrawCount, kLoseLimit, kWinLimit, kNumStep, kValStep };
struct Range {
  int32_t min = 0, max = 0, initial = 0;
};
Range rangeOf(Field field);
// A typed or stepped value brought into the field's range.
int32_t clampTo(Field field, int32_t value);
// Options as a front end reads them off its page, brought into range: a plan
// that is none keeps the one before.
Settings clampOptions(Settings wanted, const Settings& before);
// What "Value" shows after "Num.Step" or "Val.Step" changes.
std::string valueAfterSteps(int32_t numStep, int32_t valStep);
// Why "Value" cannot be played as it stands, in the page's words naming the
// field; empty when it is a whole number.
std::string valueProblem(std::string_view valueText);

// Numbers typed on the table page: digits, then Enter. No number of the
// wheel has three digits, so a third digit is a slip of the finger and is
// refused rather than taken as the first two.
class Keypad {
 public:
  enum class Key : uint8_t { kDigit, kEnter, kBackspace, kEscape };
  // What a key did.
  enum class Result : uint8_t {
    kNone,     // nothing to do (Enter with nothing typed)
    kTyped,    // typed() changed
    kPlay,     // play number()
    kRefused,  // refusal() says why
  };
  Result press(Key key, char digit = 0);
  const std::string& typed() const { return typed_; }
  int32_t number() const { return number_; }
  // The refusal line: shown until the next key or action.
  const std::string& refusal() const { return refusal_; }
  void clearRefusal() { refusal_.clear(); }

 private:
  Result apply(Key key, char digit);
  Result refuse(const std::string& typed);
  std::string typed_, refusal_;
  int32_t number_ = 0;
};
// The refusal of a number off the wheel, as both front ends word it.
std::string offWheel(std::string_view typed);

// The record sheet's headings, columns 0..11, as the pipeline writes them.
const std::array<std::string, pipeline::SHEETCOLS>& sheetHeadings();

// The record sheet on a screen too narrow for all its columns: the row
// number and "perm" at its left and MS and MG at its right are always shown,
// and the player chooses which of the columns between them show too. A
// hidden column can always be shown again, and a screen wide enough shows
// every column whatever was chosen.
bool sheetColumnPinned(int column);
using SheetColumns = std::array<bool, pipeline::SHEETCOLS>;
// The columns shown for a choice kept as the headings of the hidden
// columns, separated by commas; a pinned column or a heading that names no
// column is ignored, so that no kept choice can lose a column for good.
SheetColumns sheetColumnsShown(std::string_view hiddenHeadings);
// The choice to keep for the columns shown: the headings of the hidden ones.
std::string sheetColumnsHidden(const SheetColumns& shown);

// ------------------------------------------------------------------ chart
// The chart plots, per row of the record sheet: the banked total MG, the
// course MG+MS and the stake on the row's bet, with the stop limits.
// "STOP WIN" is decided on the banked total MG, so its line stands at the
// limit and the MG line reaches it on the rows the message fired. "STOP
// LOSE" is decided on the open cycle's balance MS alone, which no line
// shows by itself: its line follows MG at the limit below it, so that the
// MG+MS line falls to it exactly on the rows the message fired.
enum class Line : uint8_t { kTotal, kBanked, kStake, kStopWin, kStopLose };
inline constexpr int kLineCount = 5;
struct LineStyle {
  std::string_view name;
  uint8_t red, green, blue;
  double width;
  bool dashed;
};
// In drawing order: the stake comes after the balances, so that it is drawn
// over them and a stake equal to a balance is never hidden.
const std::array<LineStyle, kLineCount>& lineStyles();

// The figures of one row that the chart plots.
struct ChartRow {
  int32_t total = 0, banked = 0, stake = 0;
};
ChartRow chartRow(const pipeline::SHEETLINE& line);

// What the axes must hold: the lowest and highest figure plotted and the
// lowest banked total, kept as rows come.
struct Extremes {
  int32_t low = 0, high = 1, bankedLow = 0;
  void add(const ChartRow& r);
};

struct Tick {
  double at;
  std::string label;
};
struct Axes {
  double bottom = 0, top = 1, yStep = 1;  // the value axis
  double right = 20, xStep = 5;           // the row axis, from 0 (row 1 at x = 1)
  std::vector<Tick> xTicks, yTicks;
};
// Axes that hold the rows, the limits and the stop lines, in round steps.
// The row axis ends on a round number of rows and its ticks are labelled so
// that the last one always stands inside the axis.
Axes chartAxes(const Extremes& e, int32_t rows, int32_t winLimit, int32_t loseLimit);
// The "STOP WIN" line (empty when the limit is off).
std::vector<std::array<double, 2>> stopWinLine(const Axes& a, int32_t winLimit);
// The "STOP LOSE" line: MG less the limit at every point of the MG line
// given (row, MG), then on to the right edge at the last point's figure,
// where the next spin's MG+MS would stop (empty when the limit is off).
using Points = std::vector<std::array<double, 2>>;
Points stopLoseLine(const Points& banked, const Axes& a, int32_t loseLimit);

}  // namespace table
