// Engine spins per second for each staking plan, on a long random sequence of
// numbers 0..36 fed through the engine entry, settings copied before each, as
// the spin pipeline feeds them. The record sheet
// is emptied every 9990 nonzero numbers, as "reset Carnet" does, so that the
// engine spin index stays within its series.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "mysysxx.h"
#include "rout.h"
#include "xmodul.h"

namespace {

const std::vector<int32_t>& sequence() {
  static const std::vector<int32_t> numbers = [] {
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int32_t> wheel(0, 36);
    std::vector<int32_t> v(1 << 20);
    for (auto& n : v) n = wheel(rng);
    return v;
  }();
  return numbers;
}

void engineSpins(benchmark::State& state) {
  using namespace xmodul;
  const int32_t plan = static_cast<int32_t>(state.range(0));
  const std::vector<int32_t>& numbers = sequence();
  SETENGINECL();
  const ENGINESETTINGS settings{plan, 2, 1, 2};
  size_t i = 0;
  int64_t spins = 0;
  for (auto _ : state) {
    for (int batch = 0; batch < 1024; ++batch) {
      const int32_t n = numbers[i];
      i = (i + 1) & (numbers.size() - 1);
      SETSETTINGS(settings);
      if (GETK() >= 9990) mysysxx::SETNEWSHEET();
      benchmark::DoNotOptimize(mysysxx::SETSPIN(n));
    }
    spins += 1024;
  }
  benchmark::DoNotOptimize(TBFG2.SITG.GETVLINT());
  state.SetItemsProcessed(spins);
  state.counters["banked"] = TBFG2.SITG.GETVLINT();
}

}  // namespace

BENCHMARK(engineSpins)->ArgName("plan")->DenseRange(1, 4)->MinTime(1.0);

BENCHMARK_MAIN();
