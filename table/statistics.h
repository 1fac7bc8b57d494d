#pragma once
// What the stats page and the chart's what-if show, as data every front end
// draws the same way: the figures of the numbers played over the window the
// player chose, with the wheel's order, each number's heat and the words
// that say what the figures mean; and the course each staking plan would
// have had over the same numbers.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rules.h"
#include "session.h"
#include "analysis.h"
#include "wheelstats.h"

namespace table {

// The windows the page offers, in its order: the last 37, 100, 300 or 500
// numbers, or all of them (0).
inline constexpr std::array<size_t, 5> kStatsWindows = wheelstats::kWindows;
// "last 37" .. "all", as the choice reads.
std::string windowLabel(size_t window);

// One number as the page draws it, on the layout and around the wheel.
struct NumberFigures {
  int8_t number = 0;
  Colour colour = Colour::kGreen;
  int64_t hits = 0;
  int64_t sleeper = 0;  // spins since it came (the window's spins if it did not)
  double z = 0;         // with p = 1/37
  // The chance of a count this far from 1/37 either way, allowing for the
  // 37 numbers looked at, and the heat picture's figure made from it: 0 (no
  // colour) unless that chance is below 5%, then deeper the smaller it is,
  // up to +1 (hot) or -1 (cold) at one in a million. A fair wheel lights a
  // number in fewer than one window in 20.
  double p = 1;
  double heat = 0;
  // Its chance of coming, at 95% for the 37 at once, against the 1 in 36 a
  // bet on it needs to pay.
  wheelstats::Interval interval;
};

// A chance, dozen or column as one line of the page.
struct GroupLine {
  std::string_view code;   // R N P M E O, D1..D3, C1..C3
  std::string_view label;  // "red", "19-36", "1st dozen", "column 1", ...
  wheelstats::GroupFigures figures;
  wheelstats::Interval interval;  // its chance, at 95% for the 6 of its kind at once
  double breakEven = 0.5;         // what a bet on it needs to pay: 1/2, or 1/3 for a dozen or column
};

struct StatsPage {
  size_t window = 0;        // as asked (0: all)
  wheelstats::Report report;  // report.spins: the numbers in the window
  std::array<NumberFigures, wheelstats::kNumbers> numbers;  // index = number
  // The numbers around the wheel, clockwise from 0: indexes into numbers.
  std::array<int8_t, wheelstats::kNumbers> wheelOrder = wheelstats::kWheelOrder;
  std::array<GroupLine, wheelstats::kGroups> groups;
  // The numbers that came most and least often (several when tied; none
  // before the first spin).
  std::vector<int8_t> hottest, coldest;
  wheelstats::FairRange fair;
  wheelstats::Detection detection;
  wheelstats::Analysis analysis;
  // The words, as every front end shows them: the verdict (one finding
  // named, or none, in whole sentences), then each test's figures, then
  // what they do and do not mean, one paragraph a line.
  std::string_view finding;  // "none", "hot_number", ... as scripts read it
  std::string verdict;
  std::vector<std::string> tests;
  std::vector<std::string> notes;
};

// The figures of the last `window` numbers (0: all). The simulated fair
// wheels of the last few spin counts asked are kept, so that drawing the
// same page again, or going back to a window, costs little.
class StatsCache {
 public:
  StatsPage page(std::span<const int8_t> numbers, size_t window);

 private:
  const wheelstats::FairWheels& fairWheels(int64_t spins);
  std::vector<wheelstats::FairWheels> kept_;  // the newest last
};

// The heat of a number from its chance p (allowing for the 37) and the
// sign of its Z-score.
double heatOf(double p, double z);

// ------------------------------------------------------------------ what-if
// The course MG+MS that each of the four plans would have had over the
// session's numbers, every other option as the player had it, on the record
// sheet now on show: (row, MG+MS) points as the chart plots the player's own.
struct Course {
  int32_t plan = 0;        // types::PLAN, 1..4
  std::string_view name;   // "hollandese", "Martingala", "Imbattibile", "Americana"
  Points points;
};
using WhatIf = std::array<Course, 4>;
// Plays the session four times on the engine: the caller puts the engine
// back afterwards (Table::whatIf does).
WhatIf whatIfCourses(const session::Session& s);

}  // namespace table
