// The statistics of the numbers: the distribution functions against closed
// forms and printed tables, the counts on permanences worked out by hand,
// and the fair-wheel figures against plain simulation.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <map>
#include <random>
#include <vector>

#include "analysis.h"
#include "gamma.h"
#include "tails.h"
#include "wheelstats.h"

namespace {

using namespace wheelstats;

// Q(a, x) for a whole a: e^-x times the first a terms of e^x's series.
long double upperWhole(int a, long double x) {
  long double term = 1, sum = 1;
  for (int k = 1; k < a; ++k) sum += term *= x / k;
  return std::exp(-x) * sum;
}

// Q(a, x) for a = m + 1/2: erfc(sqrt x) plus e^-x sum of x^(k-1/2) / Gamma(k+1/2).
long double upperHalf(int m, long double x) {
  long double sum = 0, term = std::sqrt(x) / std::tgamma(1.5L);  // k = 1
  for (int k = 1; k <= m; ++k) {
    sum += term;
    term *= x / (k + 0.5L);
  }
  return std::erfc(std::sqrt(x)) + std::exp(-x) * sum;
}

void expectRelative(double got, long double want, const char* what) {
  if (want == 0) {
    EXPECT_EQ(got, 0) << what;
    return;
  }
  EXPECT_LE(std::fabs((got - want) / want), 1e-9L) << what << ": got " << got << ", want " << static_cast<double>(want);
}

TEST(Gamma, UpperAndLowerAgainstClosedForms) {
  // Whole and half-whole a (the wheel test's 36 degrees of freedom are
  // a = 18), x from far below a to deep in the tail, where Q is ~1e-300.
  const double xs[] = {1e-8, 0.01, 0.5, 1, 2.5, 7, 17, 18, 19, 25, 40, 80, 150, 300, 600, 690};
  for (int a : {1, 2, 5, 18, 50, 120}) {
    for (double x : xs) {
      const long double q = upperWhole(a, x);
      if (q < 1e-300L) continue;
      const std::string what = "Q(" + std::to_string(a) + ", " + std::to_string(x) + ")";
      expectRelative(regularizedUpperGamma(a, x), q, what.c_str());
      // P where it is not a difference of nearly equal figures.
      if (q < 0.5L) expectRelative(regularizedLowerGamma(a, x), 1 - q, ("1 - " + what).c_str());
    }
  }
  for (int m : {0, 1, 4, 17, 40}) {
    for (double x : xs) {
      const long double q = upperHalf(m, x);
      if (q < 1e-300L) continue;
      const std::string what = "Q(" + std::to_string(m) + ".5, " + std::to_string(x) + ")";
      expectRelative(regularizedUpperGamma(m + 0.5, x), q, what.c_str());
    }
  }
  // Small P keeps its digits: P(1, x) = 1 - e^-x.
  expectRelative(regularizedLowerGamma(1, 1e-10), -std::expm1(-1e-10L), "P(1, 1e-10)");
  expectRelative(regularizedLowerGamma(3, 1e-3), 1 - upperWhole(3, 1e-3L), "P(3, 1e-3)");
  EXPECT_EQ(regularizedUpperGamma(18, 0), 1);
  EXPECT_TRUE(std::isnan(regularizedUpperGamma(0, 1)));
  EXPECT_TRUE(std::isnan(regularizedUpperGamma(2, -1)));
}

TEST(Gamma, ChiSquareAndNormalQuantilesMatchPrintedTables) {
  // Upper critical values as printed in the usual tables (e.g. NIST's
  // Engineering Statistics Handbook, table 1.3.6.7.4), to their digits.
  struct Case {
    double p, df, value, digits;
  };
  const Case cases[] = {
      {0.05, 1, 3.841, 1e-3},   {0.01, 1, 6.635, 1e-3},   {0.05, 10, 18.307, 1e-3},
      {0.05, 36, 50.998, 1e-3}, {0.01, 36, 58.619, 1e-3}, {0.001, 36, 67.985, 1e-3},
      {0.95, 36, 23.269, 1e-3}, {0.10, 100, 118.498, 1e-3},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(chiSquareQuantileUpper(c.p, c.df), c.value, c.digits) << c.p << " " << c.df;
    EXPECT_NEAR(chiSquareTail(c.value, c.df), c.p, c.p * 0.01);
  }
  EXPECT_NEAR(normalQuantile(0.975), 1.959963985, 1e-9);
  EXPECT_NEAR(normalQuantile(0.8), 0.841621234, 1e-9);
  EXPECT_NEAR(normalQuantile(1e-10), -6.361340902, 1e-8);
}

TEST(Gamma, NoncentralTailAgainstOneDegreeOfFreedom) {
  // With one degree of freedom the variable is (Z + sqrt(lambda))^2.
  const auto phi = [](double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); };
  for (double lambda : {0.5, 4.0, 20.0, 80.0}) {
    for (double x : {0.5, 3.84, 10.0, 60.0}) {
      const double want = phi(-std::sqrt(x) - std::sqrt(lambda)) + phi(std::sqrt(lambda) - std::sqrt(x));
      EXPECT_NEAR(noncentralChiSquareTail(x, 1, lambda), want, 1e-10) << lambda << " " << x;
    }
  }
}

TEST(Counter, PermanenceWorkedByHand) {
  // 1 3 0 36 36 2 5: red odd low; red odd low; zero; red even high twice;
  // black even low; red odd low.
  Counter c;
  for (int n : {1, 3, 0, 36, 36, 2, 5}) c.add(n);
  c.add(37);  // off the wheel: not a spin
  c.add(-1);
  const Report r = c.report();
  ASSERT_EQ(r.spins, 7);
  EXPECT_EQ(r.hits[36], 2);
  EXPECT_EQ(r.hits[0], 1);
  EXPECT_EQ(r.sleepers[5], 0);
  EXPECT_EQ(r.sleepers[2], 1);
  EXPECT_EQ(r.sleepers[0], 4);
  EXPECT_EQ(r.sleepers[7], 7);  // never came

  struct Want {
    Group g;
    int64_t hits, sleeper, current, longest;
  };
  const Want wants[] = {
      {Group::kRed, 5, 0, 1, 2},     {Group::kBlack, 1, 1, 0, 1},  {Group::kHigh, 2, 2, 0, 2},
      {Group::kLow, 4, 0, 2, 2},     {Group::kEven, 3, 1, 0, 3},   {Group::kOdd, 3, 0, 1, 2},
      {Group::kDozen1, 4, 0, 2, 2},  {Group::kDozen2, 0, 7, 0, 0}, {Group::kDozen3, 2, 2, 0, 2},
      {Group::kColumn1, 1, 6, 0, 1}, {Group::kColumn2, 2, 0, 2, 2}, {Group::kColumn3, 3, 2, 0, 2},
  };
  for (const Want& w : wants) {
    const GroupFigures& f = r.group(w.g);
    SCOPED_TRACE(std::string(groupName(w.g)));
    EXPECT_EQ(f.hits, w.hits);
    EXPECT_EQ(f.sleeper, w.sleeper);
    EXPECT_EQ(f.currentRun, w.current);
    EXPECT_EQ(f.longestRun, w.longest);
    const double share = static_cast<int>(w.g) < kChances ? 18.0 / 37 : 12.0 / 37;
    EXPECT_DOUBLE_EQ(f.expected, 7 * share);
    EXPECT_NEAR(f.z, (w.hits - 7 * share) / std::sqrt(7 * share * (1 - share)), 1e-12);
  }
}

TEST(Counter, ExtremePermanences) {
  // Nothing yet: no figure is undefined.
  Report r = Counter().report();
  EXPECT_EQ(r.chiSquare, 0);
  EXPECT_EQ(r.pValue, 1);
  EXPECT_EQ(r.z[5], 0);
  EXPECT_EQ(r.group(Group::kRed).z, 0);

  // Each number once: perfectly even.
  Counter even;
  for (int n : kWheelOrder) even.add(n);
  r = even.report();
  EXPECT_NEAR(r.chiSquare, 0, 1e-12);
  EXPECT_NEAR(r.pValue, 1, 1e-12);
  EXPECT_EQ(r.group(Group::kRed).hits, 18);
  EXPECT_EQ(r.group(Group::kDozen2).hits, 12);

  // One number n times: chi-square 36 n, its Z 6 sqrt(n), the others'
  // -sqrt(n / 36); p = Q(18, 18 n) in closed form.
  for (int64_t n : {10, 37, 1000}) {
    Counter one;
    for (int64_t i = 0; i < n; ++i) one.add(7);
    r = one.report();
    const double dn = static_cast<double>(n);
    EXPECT_NEAR(r.chiSquare, 36 * dn, 1e-9 * dn);
    EXPECT_NEAR(r.z[7], 6 * std::sqrt(dn), 1e-9);
    EXPECT_NEAR(r.z[8], -std::sqrt(dn / 36), 1e-9);
    expectRelative(r.pValue, upperWhole(18, 18.0L * n), "p of one number");
    EXPECT_EQ(r.group(Group::kRed).longestRun, n);
    EXPECT_EQ(r.group(Group::kBlack).sleeper, n);
  }
  // A zero breaks every run.
  Counter z;
  for (int n : {1, 1, 0, 1}) z.add(n);
  EXPECT_EQ(z.report().group(Group::kOdd).currentRun, 1);
  EXPECT_EQ(z.report().group(Group::kOdd).longestRun, 2);
}

TEST(Counter, WindowsAreTheLastNumbers) {
  std::vector<int32_t> numbers;
  for (int i = 0; i < 250; ++i) numbers.push_back((i * 11 + i / 5) % 37);
  for (size_t window : {size_t{37}, size_t{100}, size_t{0}, size_t{300}}) {
    Counter c;
    const size_t from = window == 0 || window > numbers.size() ? 0 : numbers.size() - window;
    for (size_t i = from; i < numbers.size(); ++i) c.add(numbers[i]);
    const Report want = c.report(), got = lastSpins(numbers, window);
    EXPECT_EQ(got.spins, want.spins);
    EXPECT_EQ(got.hits, want.hits);
    EXPECT_EQ(got.sleepers, want.sleepers);
    EXPECT_EQ(got.group(Group::kColumn2).longestRun, want.group(Group::kColumn2).longestRun);
  }
  const std::vector<int8_t> small = {3, 3, 4};
  EXPECT_EQ(lastSpins(small, 2).hits[3], 1);
}

// The percentiles of the most and least frequent number's hits over plain
// spins of a fair wheel, as a check on the sampler behind fairRange.
FairRange plainSimulation(int spins, int wheels) {
  std::mt19937_64 rng(12345);
  std::uniform_int_distribution<int> number(0, 36);
  std::vector<int64_t> most, least;
  for (int w = 0; w < wheels; ++w) {
    std::array<int64_t, 37> hits{};
    for (int i = 0; i < spins; ++i) ++hits[static_cast<size_t>(number(rng))];
    most.push_back(*std::max_element(hits.begin(), hits.end()));
    least.push_back(*std::min_element(hits.begin(), hits.end()));
  }
  std::sort(most.begin(), most.end());
  std::sort(least.begin(), least.end());
  auto at = [&](const std::vector<int64_t>& v, double p) {
    return v[static_cast<size_t>(std::ceil(p * static_cast<double>(v.size()))) - 1];
  };
  return {at(most, 0.05), at(most, 0.95), at(least, 0.05), at(least, 0.95)};
}

TEST(FairWheel, RangeAgreesWithPlainSpins) {
  for (int spins : {37, 300, 3700}) {
    SCOPED_TRACE(spins);
    const FairRange got = fairRange(spins), want = plainSimulation(spins, 4000);
    EXPECT_NEAR(got.mostLow, want.mostLow, 1 + spins / 1000);
    EXPECT_NEAR(got.mostHigh, want.mostHigh, 1 + spins / 1000);
    EXPECT_NEAR(got.leastLow, want.leastLow, 1 + spins / 1000);
    EXPECT_NEAR(got.leastHigh, want.leastHigh, 1 + spins / 1000);
    const FairRange again = fairRange(spins);
    EXPECT_EQ(again.mostHigh, got.mostHigh);  // a fixed seed
  }
  const FairRange one = fairRange(1);
  EXPECT_EQ(one.mostLow, 1);
  EXPECT_EQ(one.mostHigh, 1);
  EXPECT_EQ(one.leastHigh, 0);
  // Far beyond a window, the range still brackets the mean.
  const FairRange big = fairRange(700000);
  EXPECT_LT(big.leastHigh, 700000 / 37);
  EXPECT_GT(big.mostLow, 700000 / 37);
}

// A wheel whose numbers come with the given shares, spun `spins` times.
std::vector<int> spun(uint64_t seed, int spins, const std::array<double, 37>& shares) {
  std::mt19937_64 rng(seed);
  std::discrete_distribution<int> number(shares.begin(), shares.end());
  std::vector<int> out;
  for (int i = 0; i < spins; ++i) out.push_back(number(rng));
  return out;
}
std::array<double, 37> fairShares() {
  std::array<double, 37> s{};
  s.fill(1);
  return s;
}

// P(X >= k), X binomial (n, p), summed term by term in long double.
long double upperSum(int n, long double p, int k) {
  long double sum = 0;
  for (int j = std::max(k, 0); j <= n; ++j)
    sum += std::exp(std::lgamma(n + 1.0L) - std::lgamma(j + 1.0L) - std::lgamma(n - j + 1.0L) + j * std::log(p) +
                    (n - j) * std::log1p(-p));
  return sum;
}

TEST(FairWheel, DetectionSpinsGiveTheirPower) {
  const Detection& d = detectionSpins();
  // The named number: at namedNumber spins the exact one-sided test at 5%
  // (its critical count found here by summing terms) reaches 80% against
  // 1 in 30, and the normal approximation's 4,390 spins fall short.
  const auto exactPower = [](int n) {
    int c = n / 37;
    while (upperSum(n, 1.0L / 37, c) > 0.05L) ++c;
    return upperSum(n, 1.0L / 30, c);
  };
  EXPECT_GE(exactPower(static_cast<int>(d.namedNumber)), 0.80L);
  EXPECT_LT(exactPower(4390), 0.80L);
  EXPECT_NEAR(static_cast<double>(d.namedNumber), 4500, 150);
  // The hottest-number and the wheel tests: spin a wheel biased that way
  // as often as each figure says, many times over, and count how often the
  // test at 5% sees it: about 80%.
  std::array<double, 37> biased{};
  biased.fill((1 - 1.0 / 30) / 36);
  biased[0] = 1.0 / 30;
  const double critical = chiSquareQuantileUpper(0.05, 36);
  const auto power = [&](int64_t spins, bool hottest) {
    int c = static_cast<int>(spins / 37);  // the largest count's critical value: 37 times its tail at most 5%
    while (37 * upperSum(static_cast<int>(spins), 1.0L / 37, c) > 0.05L) ++c;
    const int runs = 400;
    int seen = 0;
    for (int run = 0; run < runs; ++run) {
      Counter counter;
      for (int n : spun(static_cast<uint64_t>(run), static_cast<int>(spins), biased)) counter.add(n);
      const Report r = counter.report();
      seen += hottest ? r.mostHits() >= c : r.chiSquare > critical;
    }
    return static_cast<double>(seen) / runs;
  };
  EXPECT_NEAR(power(d.anyNumber, false), 0.80, 0.05) << d.anyNumber << " spins";
  EXPECT_NEAR(power(d.hottestNumber, true), 0.80, 0.05) << d.hottestNumber << " spins";
  EXPECT_LT(d.hottestNumber, d.anyNumber);  // the test on the largest count is the stronger
}

TEST(Tails, AgainstSumsAndEnumeration) {
  // Binomial tails, both ways, near the mean and far out.
  struct Case {
    int n;
    double p;
    int k;
  };
  for (const Case c : {Case{37, 1.0 / 37, 6}, Case{37, 1.0 / 37, 0}, Case{1000, 5.0 / 37, 180},
                       Case{1000, 12.0 / 37, 300}, Case{400, 1.0 / 37, 205}, Case{3700, 18.0 / 37, 1801}}) {
    SCOPED_TRACE(c.n * 1000 + c.k);
    expectRelative(binomialUpper(c.n, c.p, c.k), upperSum(c.n, c.p, c.k), "upper");
    expectRelative(binomialLower(c.n, c.p, c.k), 1 - upperSum(c.n, c.p, c.k + 1), "lower");
  }
  EXPECT_EQ(binomialUpper(10, 0.5, 0), 1);
  EXPECT_EQ(binomialUpper(10, 0.5, 11), 0);

  // Runs and the longest run of every arrangement of a short row, counted.
  for (const auto& [n1, n2] : {std::pair{5, 7}, std::pair{6, 6}, std::pair{1, 9}}) {
    const int n = n1 + n2;
    std::map<int, long double> runsCount;
    long double all = 0;
    for (unsigned mask = 0; mask < (1u << n); ++mask) {
      if (std::popcount(mask) != n1) continue;
      int runs = 1;
      for (int i = 1; i < n; ++i) runs += ((mask >> i) & 1) != ((mask >> (i - 1)) & 1);
      runsCount[runs] += 1;
      all += 1;
    }
    for (const auto& [runs, count] : runsCount) {
      long double fewer = 0, more = 0;
      for (const auto& [r, c] : runsCount) {
        if (r <= runs) fewer += c;
        if (r >= runs) more += c;
      }
      const RunsTails t = runsTails(n1, n2, runs);
      expectRelative(t.fewer, fewer / all, "fewer runs");
      expectRelative(t.more, more / all, "more runs");
    }
  }
  // Past 4,000 letters the normal law takes over where the exact sum ends.
  const RunsTails exact = runsTails(2000, 2000, 1950), normal = runsTails(2001, 2001, 1951);
  EXPECT_NEAR(normal.fewer, exact.fewer, 0.01 * exact.fewer);

  // The longest run of successes (p = 18/37) in 14 trials, over all 2^14 rows.
  const double p = 18.0 / 37;
  for (int length = 1; length <= 15; ++length) {
    long double want = 0;
    for (unsigned mask = 0; mask < (1u << 14); ++mask) {
      int run = 0, longest = 0;
      for (int i = 0; i < 14; ++i) longest = std::max(longest, run = (mask >> i) & 1 ? run + 1 : 0);
      if (longest >= length) want += std::pow(p, std::popcount(mask)) * std::pow(1 - p, 14 - std::popcount(mask));
    }
    expectRelative(longestRunAtLeast(14, p, length), want, "longest run");
  }
  // Past 5,000 trials the limit law takes over: one trial more changes the
  // chance by little, in the tail as in the bulk.
  for (int length : {10, 14, 30}) {
    const double before = longestRunAtLeast(5000, p, length), after = longestRunAtLeast(5001, p, length);
    EXPECT_NEAR(after, before, 2e-3 * before) << length;
    EXPECT_GE(after, before) << length;
  }

  // Wilson's interval, worked by hand for 10 in 100 at z = 2:
  // (12 -+ 2 sqrt(9 + 1)) / 104.
  const Interval w = wilson(10, 100, 2);
  EXPECT_NEAR(w.low, (12 - 2 * std::sqrt(10.0)) / 104, 1e-15);
  EXPECT_NEAR(w.high, (12 + 2 * std::sqrt(10.0)) / 104, 1e-15);
}

TEST(Counter, PairRunsAndBayesFactor) {
  // 1 3 0 36 2 5 17 17, zero left out: red/black R R R | N | R | N N.
  Counter c;
  const std::vector<int> numbers = {1, 3, 0, 36, 2, 5, 17, 17};
  for (int n : numbers) c.add(n);
  const Report r = c.report();
  EXPECT_EQ(r.pairs[0].runs, 4);  // R R R | N | R | N N
  EXPECT_EQ(r.pairs[0].first, 4);
  EXPECT_EQ(r.pairs[0].second, 3);
  EXPECT_EQ(r.pairs[2].runs, 3);  // E O: O O | E E | O O O

  // The Bayes factor from its closed form on each prefix's counts: the mean
  // over the weights a of Gamma(37a) / Gamma(37a + n) prod Gamma(a + h) /
  // Gamma(a), times 37^n.
  const auto closed = [](const std::array<int, 37>& hits, int n) {
    long double sum = 0;
    for (long double a : {1.0L, 10.0L, 100.0L, 1000.0L}) {
      long double l = std::lgamma(37 * a) - std::lgamma(37 * a + n) + n * std::log(37.0L);
      for (int h : hits) l += std::lgamma(a + h) - std::lgamma(a);
      sum += std::exp(l);
    }
    return sum / 4;
  };
  std::array<int, 37> hits{};
  long double highest = 1;
  for (size_t i = 0; i < numbers.size(); ++i) {
    ++hits[static_cast<size_t>(numbers[i])];
    highest = std::max(highest, closed(hits, static_cast<int>(i + 1)));
  }
  EXPECT_NEAR(r.bayesFactor, static_cast<double>(closed(hits, 8)), 1e-9 * r.bayesFactor);
  EXPECT_NEAR(r.highestBayesFactor, static_cast<double>(highest), 1e-9 * r.highestBayesFactor);
}

// The verdict on each kind of permanence, from the words a player reads
// to the name a script reads.
TEST(Verdict, NamesWhatEachPermanenceIs) {
  std::array<double, 37> hot = fairShares(), sector = fairShares(), dozen = fairShares();
  hot[17] = 3;                                                       // 17 at about 3 in 39
  for (int i = 5; i < 10; ++i) sector[static_cast<size_t>(kWheelOrder[static_cast<size_t>(i)])] = 1.6;
  for (int n = 1; n <= 12; ++n) dozen[static_cast<size_t>(n)] = 1.25;
  std::array<double, 37> strong = fairShares();
  strong[17] = 37;  // half the spins
  std::vector<int> cycles, blocks, alternation;
  for (int i = 0; i < 370; ++i) cycles.push_back(i % 37);
  for (int n = 0; n < 37; ++n)
    for (int i = 0; i < 100; ++i) blocks.push_back(n);
  std::vector<int> reds, blacks;
  for (int n = 1; n <= 36; ++n) (isRed(n) ? reds : blacks).push_back(n);
  for (int i = 0; i < 360; ++i) alternation.push_back(i % 2 ? blacks[static_cast<size_t>(i / 2 % 18)] : reds[static_cast<size_t>(i / 2 % 18)]);
  struct Case {
    const char* name;
    std::vector<int> numbers;
    const char* finding;
    const char* words;
  };
  const Case cases[] = {
      {"fair 37", spun(1, 37, fairShares()), "none", "Nothing stands out"},
      {"fair 500", spun(2, 500, fairShares()), "none", "does not show the wheel is fair"},
      {"fair 5000", spun(3, 5000, fairShares()), "none", "Nothing stands out"},
      {"one spin", {17}, "none", "in 1 spin ("},
      {"17 boosted", spun(4, 1500, hot), "hot_number", "hot number: 17 came"},
      {"17 at half the spins", spun(5, 400, strong), "hot_number", "Strong evidence of a hot number: 17"},
      {"a sector boosted", spun(6, 2000, sector), "hot_sector", "hot sector"},
      {"a dozen boosted", spun(7, 2000, dozen), "group", "the 1st dozen comes more often"},
      {"0-36 repeated", cycles, "too_regular", "more regular than chance"},
      {"red and black alternating", alternation, "too_regular", "red and black alternate"},
      {"blocks of 100", blocks, "runs", "Strong evidence of streaks"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Counter counter;
    for (int n : c.numbers) counter.add(n);
    const Report r = counter.report();
    const Analysis a = analyse(r, simulateFairWheels(r.spins));
    EXPECT_EQ(findingName(a.finding), c.finding) << a.verdict;
    EXPECT_NE(a.verdict.find(c.words), std::string::npos) << a.verdict;
    // Whole sentences: the verdict, each test and each note ends with its full stop.
    for (const std::string& s : std::vector<std::string>{a.verdict}) EXPECT_EQ(s.back(), '.') << s;
    for (const std::string& s : a.tests) EXPECT_EQ(s.back(), '.') << s;
    for (const std::string& s : a.notes) EXPECT_EQ(s.back(), '.') << s;
  }
  const Analysis none = analyse(Counter().report(), simulateFairWheels(0));
  EXPECT_EQ(none.verdict, "No numbers yet: the figures start with the first spin.");
}

// Small samples: the wheel test answers from simulated fair wheels where
// Pearson's law is far off, and a p-value prints as it should.
TEST(Verdict, SmallSamplesAndPrintedPValues) {
  // One spin: the law says p = 0.469; a fair wheel always gives this.
  Counter one;
  one.add(5);
  EXPECT_NEAR(one.report().pValue, 0.469, 0.001);
  EXPECT_EQ(analyse(one.report(), simulateFairWheels(1)).wheel.p, 1);
  // 37 spins with chi-square 68 (hits 6, 5, 3, six 2s and eleven 1s: the
  // sum of squares 105, less 37): the law says 0.001, plain fair wheels
  // about 0.0024.
  std::vector<int> numbers;
  const int counts[] = {6, 5, 3, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  for (int n = 0; n < 20; ++n)
    for (int i = 0; i < counts[n]; ++i) numbers.push_back(n);
  Counter c;
  for (int n : numbers) c.add(n);
  const Report r = c.report();
  ASSERT_NEAR(r.chiSquare, 68, 0.01);
  const double simulated = analyse(r, simulateFairWheels(37)).wheel.p;
  std::mt19937_64 rng(99);
  std::uniform_int_distribution<int> number(0, 36);
  int asLarge = 0;
  const int wheels = 40000;
  for (int w = 0; w < wheels; ++w) {
    std::array<int, 37> hits{};
    for (int i = 0; i < 37; ++i) ++hits[static_cast<size_t>(number(rng))];
    double chi = 0;
    for (int h : hits) chi += (h - 1.0) * (h - 1.0);
    asLarge += chi >= 68 - 1e-9;
  }
  EXPECT_NEAR(simulated, static_cast<double>(asLarge) / wheels, 0.0015);
  EXPECT_GT(simulated, 2 * r.pValue);

  struct Print {
    double p;
    const char* text;
  };
  for (const Print& p : {Print{0.054, "p = 0.054"}, Print{0.31, "p = 0.31"}, Print{0, "p < 1e-300"},
                         Print{3.2e-20, "p = 3.2e-20"}, Print{1, "p = 1.00"}})
    EXPECT_EQ(pText(p.p), p.text);
  EXPECT_EQ(pText(PValue{1.0 / 4001, true}), "p < 0.00025");
}

// Fair wheels over many seeds: the verdict names something, and the heat
// picture lights a number, at no more than the nominal 5%; the figure for a
// player who watches every spin stays under it too.
TEST(Verdict, FairWheelsRarelyRaiseAnAlarm) {
  const int sessions = 300;
  for (int spins : {37, 100, 500, 2000}) {
    SCOPED_TRACE(spins);
    const FairWheels fair = simulateFairWheels(spins);
    int named = 0, lit = 0, watched = 0;
    for (int s = 0; s < sessions; ++s) {
      Counter c;
      for (int n : spun(static_cast<uint64_t>(1000 * spins + s), spins, fairShares())) c.add(n);
      const Analysis a = analyse(c.report(), fair);
      named += a.finding != Finding::kNone;
      lit += *std::min_element(a.numberP.begin(), a.numberP.end()) < kLevel;
      watched += a.sequentialP < kLevel;
    }
    // 5% of 300 is 15; 27 is three standard deviations above.
    EXPECT_LE(named, 27);
    EXPECT_LE(lit, 27);
    EXPECT_LE(watched, 27);
  }
}

}  // namespace
