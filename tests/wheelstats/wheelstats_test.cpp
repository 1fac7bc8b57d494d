// The statistics of the numbers: the distribution functions against closed
// forms and printed tables, the counts on permanences worked out by hand,
// and the fair-wheel figures against plain simulation.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "gamma.h"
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

TEST(FairWheel, DetectionSpinsGiveTheirPower) {
  const Detection& d = detectionSpins();
  // The named number: the normal-approximation sample size, worked by hand
  // with z = 1.6449 and 0.8416: ((0.26674 + 0.15108) / 0.0063063)^2 = 4389.6.
  EXPECT_EQ(d.namedNumber, 4390);
  // The wheel test: spin a wheel biased that way anyNumber times, many
  // times over, and count how often the test at 5% sees it: about 80%.
  std::mt19937_64 rng(777);
  std::uniform_real_distribution<double> u(0, 1);
  const double critical = chiSquareQuantileUpper(0.05, 36);
  const int runs = 600;
  int seen = 0;
  const double pOther = (1 - 1.0 / 30) / 36;
  for (int run = 0; run < runs; ++run) {
    Counter c;
    for (int64_t i = 0; i < d.anyNumber; ++i) {
      const double x = u(rng);
      c.add(x < 1.0 / 30 ? 0 : 1 + std::min(35, static_cast<int>((x - 1.0 / 30) / pOther)));
    }
    seen += c.report().chiSquare > critical;
  }
  EXPECT_NEAR(static_cast<double>(seen) / runs, 0.80, 0.05) << d.anyNumber << " spins";
}

TEST(Verdict, SaysWhatTheFiguresShowAndDoNot) {
  Counter fair;
  for (int i = 0; i < 370; ++i) fair.add(i % 37);
  const auto calm = verdict(fair.report(), fairRange(370));
  ASSERT_FALSE(calm.empty());
  EXPECT_NE(calm[0].find("No evidence of bias"), std::string::npos);
  EXPECT_NE(calm[0].find("does not show the wheel is fair"), std::string::npos);

  Counter biased;
  for (int i = 0; i < 370; ++i) biased.add(i % 3 == 0 ? 17 : i % 37);
  const auto loud = verdict(biased.report(), fairRange(370));
  EXPECT_NE(loud[0].find("sign of bias or a rare run of chance"), std::string::npos);
  const std::string all = loud[0] + loud[1] + loud[2];
  EXPECT_NE(all.find("one always looks hot"), std::string::npos);
  EXPECT_NE(all.find("370 spins are too few"), std::string::npos);
  EXPECT_EQ(verdict(Counter().report(), {}).size(), 1u);
}

}  // namespace
