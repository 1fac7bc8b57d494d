#pragma once
// What the figures of a permanence say about the wheel, test by test, each
// with a p-value that holds for the question it answers: small samples are
// measured against simulated fair wheels, the one number, sector or chance
// picked out of many is allowed for, and the verdict allows for the several
// tests it looks at. Then the same in a player's words.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tails.h"
#include "wheelstats.h"

namespace wheelstats {

// What a verdict names, as scripts read it.
enum class Finding : uint8_t {
  kNone,
  kHotNumber,   // one number comes too often
  kColdNumber,  // one number comes too seldom
  kHotSector,   // an arc of neighbours on the wheel comes too often
  kGroup,       // a chance, dozen or column comes too often or too seldom
  kTooRegular,  // counts more even, or chances alternating more, than chance gives
  kRuns,        // a chance comes in streaks longer than chance gives
  kUneven,      // the counts are uneven, no single number, sector or group to blame
};
// "none", "hot_number", "cold_number", "hot_sector", "group", "too_regular",
// "runs", "uneven".
std::string_view findingName(Finding f);

// The tests the verdict looks at; its p-values are multiplied by this.
inline constexpr int kFamilies = 8;
// The significance the page names a finding at, after that allowance.
inline constexpr double kLevel = 0.05;

// A p-value and whether it is the bound of a simulation that found no fair
// wheel as extreme (the true value is below it).
struct PValue {
  double p = 1;
  bool belowSimulation = false;
};

struct RunsFigures {
  int64_t runs = 0;
  RunsTails tails;  // fewer: streaks; more: alternation
};

struct LongestFigures {
  int64_t longest = 0;
  double p = 1;  // a fair wheel's chance of a run this long or longer
};

struct Analysis {
  // The wheel test: simulated below 5 expected hits a number, Pearson's
  // chi-square law above.
  PValue wheel;
  bool wheelSimulated = false;
  // The same statistic's lower tail: counts more even than chance gives.
  PValue tooEven;
  // The hottest and the coldest number, allowing for the 37 (several tied:
  // the lowest number).
  int hottest = 0, coldest = 0;
  PValue hottestP, coldestP;
  Sector sector;
  PValue sectorP;
  // The chance, dozen or column furthest from its share (exact binomial,
  // both ways, allowing for the 12).
  int group = 0;
  double groupP = 1;
  std::array<RunsFigures, kPairs> runs{};
  std::array<LongestFigures, kChances> longest{};
  double alternationP = 1;  // the pair that alternates most, allowing for 3
  double streakP = 1;       // the streakiest pair or chance, allowing for 9
  // The figure that holds however often the player looks: the chance that
  // a fair wheel's Bayes factor ever rises as high (1 / its highest, at most 1).
  double sequentialP = 1;
  // Each number's chance and each group's, as intervals that hold for all
  // 37 (all 12) at once at 95%.
  std::array<Interval, kNumbers> numberIntervals{};
  std::array<Interval, kGroups> groupIntervals{};
  // Each number's count both ways, exact binomial, allowing for the 37
  // numbers and the two directions; below kLevel it is worth colouring.
  std::array<double, kNumbers> numberP{};
  // The strongest finding and its p-value after allowing for kFamilies
  // tests.
  Finding finding = Finding::kNone;
  double findingP = 1;
  std::string verdict;                 // one sentence or two, never cut
  std::vector<std::string> tests;      // each test's figures, one line each
  std::vector<std::string> notes;      // what they do and do not mean
};

Analysis analyse(const Report& r, const FairWheels& fair);

// A p-value as the page prints it: "p = 0.31", "p = 0.054", "p = 3.2e-20",
// "p < 1e-300" when it underflows, "p < 0.00025" at a simulation's bound.
std::string pText(const PValue& p);
std::string pText(double p);

// The break-even chance of a bet on a group (1/2 for an even chance, 1/3
// for a dozen or a column) and on one number (1/36 at 35 to 1).
double breakEven(Group g);
inline constexpr double kNumberBreakEven = 1.0 / 36;

// The figures as one JSON object on one line (with its line end): the
// counts, the tests with their p-values, the fair range, the intervals, the
// detection figures and the verdict.
std::string statsJson(const Report& r);
std::string statsJson(const Report& r, const FairWheels& fair, const Analysis& a);

}  // namespace wheelstats
