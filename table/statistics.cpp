/*
 * Builds the statistics page for a run of numbers, and the course the same session takes under
 * each plan. StatsCache::page() draws a report from the numbers, compares it with simulated fair
 * wheels of equal length and copies the findings into one StatsPage. whatIfCourses() replays the
 * session through a fresh pipeline per plan, with CourseRows as the display that catches the rows.
 */
#include "statistics.h"

#include <algorithm>
#include <cmath>

#include "pipeline.h"
#include "xmodul.h"

namespace table {

namespace {

// Indexed by plan less HOLLANDESE, so the order must follow the plan numbers.
constexpr std::string_view kPlanNames[4] = {"hollandese", "Martingala", "Imbattibile", "Americana"};

// The rows of the record sheet on show as the chart's points; a full sheet
// begun again starts them again, as it starts the chart.
class CourseRows final : public pipeline::DISPLAY {
 public:
  explicit CourseRows(Points& points) : points_(points) {}
  void writeRow(int row, const pipeline::SHEETLINE& line) override {
    if (row < 1) return;
    const size_t at = static_cast<size_t>(row - 1);
    // Row 1 goes to index 0. A row written again replaces its point, and rows skipped over are
    // filled with zeros until written.
    if (points_.size() <= at) points_.resize(at + 1);
    points_[at] = {static_cast<double>(row), static_cast<double>(chartRow(line).total)};
  }
  void clearSheet() override { points_.clear(); }
  void writeCell(int, int, std::string_view) override {}
  void showMessage(std::string_view) override {}
  void showError(std::string_view) override {}
  void endProgram() override {}

 private:
  Points& points_;
};

}  // namespace

std::string windowLabel(size_t window) {
  return window == 0 ? std::string("all") : "last " + std::to_string(window);
}

double heatOf(double p, double z) {
  // Written as a negation so that a NaN also gives no colour.
  if (!(p < wheelstats::kLevel)) return 0;
  // From a faint colour at 5% to the deepest at one in a million and
  // beyond, on the scale of the chance's logarithm.
  const double depth = std::min(1.0, 0.3 + 0.7 * std::log10(wheelstats::kLevel / std::max(p, 1e-300)) /
                                               std::log10(wheelstats::kLevel / 1e-6));
  return z >= 0 ? depth : -depth;
}

const wheelstats::FairWheels& StatsCache::fairWheels(int64_t spins) {
  constexpr size_t kKept = 8;
  const auto found = std::find_if(kept_.begin(), kept_.end(), [&](const auto& f) { return f.spins == spins; });
  if (found != kept_.end()) {
    // Moves the entry found to the back, so the front is the one unused longest and goes first
    // when eight are kept. The reference returned holds only until the next call, which may move
    // or erase entries.
    std::rotate(found, found + 1, kept_.end());
    return kept_.back();
  }
  if (kept_.size() == kKept) kept_.erase(kept_.begin());
  kept_.push_back(wheelstats::simulateFairWheels(spins));
  return kept_.back();
}

StatsPage StatsCache::page(std::span<const int8_t> numbers, size_t window) {
  StatsPage p;
  p.window = window;
  p.report = wheelstats::lastSpins(numbers, window);
  const wheelstats::Report& r = p.report;
  // Keyed by the spins the report counted, not by window, where 0 stands for all.
  const wheelstats::FairWheels& fair = fairWheels(r.spins);
  p.analysis = wheelstats::analyse(r, fair);
  const wheelstats::Analysis& a = p.analysis;
  for (size_t n = 0; n < wheelstats::kNumbers; ++n) {
    const int32_t number = static_cast<int32_t>(n);
    p.numbers[n] = {static_cast<int8_t>(n), colourOf(number), r.hits[n], r.sleepers[n], r.z[n], a.numberP[n],
                    heatOf(a.numberP[n], r.z[n]), a.numberIntervals[n]};
  }
  for (size_t g = 0; g < wheelstats::kGroups; ++g) {
    const auto group = static_cast<wheelstats::Group>(g);
    p.groups[g] = {wheelstats::groupName(group), wheelstats::groupLabel(group), r.groups[g], a.groupIntervals[g],
                   wheelstats::breakEven(group)};
  }
  // Without spins no number is hot or cold, so both lists stay empty. Otherwise ties are all
  // listed, and with equal hits throughout every number is in both.
  if (r.spins > 0) {
    const int64_t most = r.mostHits(), least = r.leastHits();
    for (size_t n = 0; n < wheelstats::kNumbers; ++n) {
      if (r.hits[n] == most) p.hottest.push_back(static_cast<int8_t>(n));
      if (r.hits[n] == least) p.coldest.push_back(static_cast<int8_t>(n));
    }
  }
  p.fair = fair.range;
  p.detection = wheelstats::detectionSpins();
  p.finding = wheelstats::findingName(a.finding);
  p.verdict = a.verdict;
  p.tests = a.tests;
  p.notes = a.notes;
  return p;
}

WhatIf whatIfCourses(const session::Session& s) {
  WhatIf courses;
  for (int32_t plan = types::HOLLANDESE; plan <= types::AMERICANA; ++plan) {
    Course& c = courses[static_cast<size_t>(plan - types::HOLLANDESE)];
    c.plan = plan;
    c.name = kPlanNames[plan - types::HOLLANDESE];
    c.points.reserve(s.entries().size());
    xmodul::SETENGINECL();
    // rows writes straight into c.points by reference, so the course is complete when play()
    // returns.
    CourseRows rows(c.points);
    pipeline::SPINPIPE pipe(rows);
    pipe.FORMCREATE();
    s.play(pipe, plan);
  }
  return courses;
}

}  // namespace table
