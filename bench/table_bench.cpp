// Figures of the table's questions that the front ends ask on every redraw
// of the chart and the stats page, on a full record sheet (9,990 numbers
// with the plan and the limits changed along the way):
//   the what-if, each of the four plans played over the session's numbers
//   and the player's engine put back (goal: within 50 ms);
//   the stats page for each window the player can choose, the first time
//   for a number of spins and again (the fair wheel's range is then kept).
// Each figure is the median of several runs, in milliseconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "table.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A shelf that keeps nothing: the figures are the table's own.
class NoShelf final : public table::Shelf {
 public:
  bool keepsJournal() const override { return false; }
  bool readJournal(std::optional<table::JournalFound>& found, std::string&) override {
    found.reset();
    return true;
  }
  bool journalOpen() const override { return false; }
  bool rewriteJournal(std::string_view, std::string&) override { return true; }
  bool appendJournal(std::string_view, std::string&) override { return true; }
  void finishJournal() override {}
  bool keepJournal(std::string&) override { return true; }
  std::string putJournalAside(std::string&) override { return {}; }
  std::string journalName() const override { return "journal"; }
  std::vector<table::Kept> previous() override { return {}; }
  void dropPrevious(const std::string&) override {}
  bool readFile(const std::string&, std::string&, std::string& error, const table::Progress&) override {
    error = "no files here";
    return false;
  }
  bool writeFile(const std::string&, std::string_view, std::string&) override { return true; }
  std::string displayName(const std::string& name) const override { return name; }
};

}  // namespace

int main() {
  std::string script = "# QUIBELO session\nprog:3 lose:40 win:60\n";
  for (int i = 0; i < table::kSheetCapacity; ++i) {
    if (i % 2500 == 1250) script += "prog:" + std::to_string(i / 2500 % 4 + 1) + "\n";
    script += std::to_string((i * 7 + i / 37) % 37) + "\n";
  }
  NoShelf shelf;
  table::Table t(shelf);
  t.start();
  t.feed(script);
  table::Need need = t.openFed("full sheet");
  while (need == table::Need::kReading) need = t.readStep(1000);
  if (need != table::Need::kNothing || t.view().rows.size() != static_cast<size_t>(table::kSheetCapacity)) {
    std::fprintf(stderr, "the full sheet did not open (%zu rows)\n", t.view().rows.size());
    return 1;
  }

  std::vector<double> whatIf;
  size_t points = 0;
  for (int run = 0; run < 7; ++run) {
    const auto a = Clock::now();
    const table::WhatIf w = t.whatIf();
    whatIf.push_back(ms(a, Clock::now()));
    points = w[0].points.size();
  }
  std::printf("what-if, four plans over %zu rows: %.1f ms (goal within 50 ms)\n", points, median(whatIf));

  for (size_t window : table::kStatsWindows) {
    auto a = Clock::now();
    const table::StatsPage first = t.stats(window);
    const double cold = ms(a, Clock::now());
    std::vector<double> again;
    for (int run = 0; run < 7; ++run) {
      a = Clock::now();
      (void)t.stats(window);
      again.push_back(ms(a, Clock::now()));
    }
    std::printf("stats page, %s (%lld spins): %.2f ms the first time, %.2f ms again\n",
                table::windowLabel(window).c_str(), static_cast<long long>(first.report.spins), cold,
                median(again));
  }
  return 0;
}
