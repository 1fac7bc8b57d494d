#include "statistics.h"

#include <algorithm>

#include "pipeline.h"
#include "xmodul.h"

namespace table {

namespace {

constexpr std::string_view kGroupLabels[wheelstats::kGroups] = {
    "red",       "black",     "19-36",    "1-18",     "even",     "odd",
    "1st dozen", "2nd dozen", "3rd dozen", "column 1", "column 2", "column 3"};

constexpr std::string_view kPlanNames[4] = {"hollandese", "Martingala", "Imbattibile", "Americana"};

// The rows of the record sheet on show as the chart's points; a full sheet
// begun again starts them again, as it starts the chart.
class CourseRows final : public pipeline::DISPLAY {
 public:
  explicit CourseRows(Points& points) : points_(points) {}
  void writeRow(int row, const pipeline::SHEETLINE& line) override {
    if (row < 1) return;
    const size_t at = static_cast<size_t>(row - 1);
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

double heatOf(double z) { return std::clamp(z / 3, -1.0, 1.0); }

StatsPage StatsCache::page(std::span<const int8_t> numbers, size_t window) {
  StatsPage p;
  p.window = window;
  p.report = wheelstats::lastSpins(numbers, window);
  const wheelstats::Report& r = p.report;
  for (size_t n = 0; n < wheelstats::kNumbers; ++n) {
    const int32_t number = static_cast<int32_t>(n);
    p.numbers[n] = {static_cast<int8_t>(n), colourOf(number), r.hits[n], r.sleepers[n], r.z[n], heatOf(r.z[n])};
  }
  for (size_t g = 0; g < wheelstats::kGroups; ++g)
    p.groups[g] = {wheelstats::groupName(static_cast<wheelstats::Group>(g)), kGroupLabels[g], r.groups[g]};
  if (r.spins > 0) {
    const int64_t most = r.mostHits(), least = r.leastHits();
    for (size_t n = 0; n < wheelstats::kNumbers; ++n) {
      if (r.hits[n] == most) p.hottest.push_back(static_cast<int8_t>(n));
      if (r.hits[n] == least) p.coldest.push_back(static_cast<int8_t>(n));
    }
  }
  if (spins_ != r.spins) {
    fair_ = wheelstats::fairRange(r.spins);
    spins_ = r.spins;
  }
  p.fair = fair_;
  p.detection = wheelstats::detectionSpins();
  p.verdict = wheelstats::verdict(r, p.fair);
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
    CourseRows rows(c.points);
    pipeline::SPINPIPE pipe(rows);
    pipe.FORMCREATE();
    s.play(pipe, plan);
  }
  return courses;
}

}  // namespace table
