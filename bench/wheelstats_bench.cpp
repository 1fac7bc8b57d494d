// Benchmark and measurement of the statistics of the numbers: how long the
// simulated fair wheels, the detection figures and the analysis take for
// the spin counts a player meets (a window, a full sheet, a million spins
// read by quibelo-replay --stats), and how often fair wheels raise an alarm
// on the page: the verdict, the heat picture, and a player who looks at the
// wheel test after every spin against the figure meant for that.
//   wheelstats_bench [SESSIONS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "analysis.h"
#include "gamma.h"

namespace {

using namespace wheelstats;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

}  // namespace

int main(int argc, char** argv) {
  const int sessions = argc > 1 ? std::atoi(argv[1]) : 1000;

  auto t = Clock::now();
  const Detection& d = detectionSpins();
  std::printf("detection figures (first call): %.1f ms: hottest number %lld, wheel test %lld, named number %lld spins\n",
              msSince(t), static_cast<long long>(d.hottestNumber), static_cast<long long>(d.anyNumber),
              static_cast<long long>(d.namedNumber));

  std::mt19937_64 rng(2026);
  std::uniform_int_distribution<int> number(0, 36);
  for (int64_t spins : {37, 500, 9990, 1000000}) {
    Counter c;
    t = Clock::now();
    for (int64_t i = 0; i < spins; ++i) c.add(number(rng));
    const double counting = msSince(t);
    t = Clock::now();
    const FairWheels fair = simulateFairWheels(spins);
    const double simulating = msSince(t);
    t = Clock::now();
    const Analysis a = analyse(c.report(), fair);
    const double analysing = msSince(t);
    std::printf("%7lld spins: counting %.1f ms, fair wheels %.1f ms, analysis %.1f ms (%s)\n",
                static_cast<long long>(spins), counting, simulating, analysing, std::string(findingName(a.finding)).c_str());
  }

  // Fair wheels, many sessions: the share in which the page names a
  // finding, colours a number, or the watched figure falls below 5%.
  std::printf("fair wheels, %d sessions each:\n", sessions);
  for (int spins : {37, 100, 500, 2000, 10000}) {
    const FairWheels fair = simulateFairWheels(spins);
    int named = 0, lit = 0, watched = 0;
    for (int s = 0; s < sessions; ++s) {
      Counter c;
      for (int i = 0; i < spins; ++i) c.add(number(rng));
      const Analysis a = analyse(c.report(), fair);
      named += a.finding != Finding::kNone;
      lit += *std::min_element(a.numberP.begin(), a.numberP.end()) < kLevel;
      watched += a.sequentialP < kLevel;
    }
    std::printf("  %5d spins: verdict names a finding %.1f%%, heat lights a number %.1f%%, watched figure below 5%% "
                "%.1f%%\n",
                spins, 100.0 * named / sessions, 100.0 * lit / sessions, 100.0 * watched / sessions);
  }

  // The wheel test looked at after every spin from spin 37: how many fair
  // sessions show p < 0.05 at some point by spin 100, 1,000 and 5,000.
  const int marks[] = {100, 1000, 5000};
  int alarmed[3] = {}, watchedAlarm = 0;
  for (int s = 0; s < sessions; ++s) {
    std::array<int64_t, 37> hits{};
    double squares = 0;
    int first = 0;
    Counter c;
    for (int n = 1; n <= 5000; ++n) {
      const int x = number(rng);
      c.add(x);
      squares += 2.0 * static_cast<double>(hits[static_cast<size_t>(x)]++) + 1;
      if (n >= 37 && first == 0 && chiSquareTail(37.0 * squares / n - n, 36) < 0.05) first = n;
    }
    for (int m = 0; m < 3; ++m) alarmed[m] += first != 0 && first <= marks[m];
    watchedAlarm += c.report().highestBayesFactor >= 20;
  }
  std::printf("wheel test watched after every spin from spin 37, p < 0.05 at some point: by spin 100 %.1f%%, by "
              "1,000 %.1f%%, by 5,000 %.1f%%; the watched figure below 5%% by spin 5,000: %.1f%%\n",
              100.0 * alarmed[0] / sessions, 100.0 * alarmed[1] / sessions, 100.0 * alarmed[2] / sessions,
              100.0 * watchedAlarm / sessions);
  return 0;
}
