#include "gamma.h"

#include <cmath>
#include <limits>

namespace wheelstats {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kEpsilon = 1e-16;
constexpr int kMaxTerms = 1000000;

// log(x^a e^-x / Gamma(a)), the factor both expansions share.
double logPrefactor(double a, double x) { return a * std::log(x) - x - std::lgamma(a); }

// P(a, x) by its power series: quick and exact to rounding when x < a + 1,
// where every term is positive and they fall off geometrically.
double lowerSeries(double a, double x) {
  double term = 1.0 / a, sum = term;
  for (int n = 1; n < kMaxTerms; ++n) {
    term *= x / (a + n);
    sum += term;
    if (term < sum * kEpsilon) break;
  }
  return sum * std::exp(logPrefactor(a, x));
}

// Q(a, x) by its continued fraction (Legendre's), evaluated with the
// modified Lentz method; it converges quickly when x > a + 1 and computes Q
// itself rather than 1 - P, so a tail of 1e-300 keeps all its digits.
double upperFraction(double a, double x) {
  constexpr double kTiny = 1e-300;
  double b = x + 1.0 - a;
  double c = 1.0 / kTiny;
  double d = 1.0 / b;
  double h = d;
  for (int i = 1; i < kMaxTerms; ++i) {
    const double an = -i * (i - a);
    b += 2.0;
    d = an * d + b;
    if (std::fabs(d) < kTiny) d = kTiny;
    c = b + an / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    d = 1.0 / d;
    const double delta = d * c;
    h *= delta;
    if (std::fabs(delta - 1.0) < kEpsilon) break;
  }
  return std::exp(logPrefactor(a, x)) * h;
}

bool outside(double a, double x) { return !(a > 0) || !(x >= 0) || std::isinf(a); }

}  // namespace

double regularizedLowerGamma(double a, double x) {
  if (outside(a, x)) return kNaN;
  if (x == 0) return 0;
  if (std::isinf(x)) return 1;
  return x < a + 1 ? lowerSeries(a, x) : 1.0 - upperFraction(a, x);
}

double regularizedUpperGamma(double a, double x) {
  if (outside(a, x)) return kNaN;
  if (x == 0) return 1;
  if (std::isinf(x)) return 0;
  return x < a + 1 ? 1.0 - lowerSeries(a, x) : upperFraction(a, x);
}

double chiSquareTail(double x, double df) {
  if (x <= 0) return df > 0 ? 1.0 : kNaN;
  return regularizedUpperGamma(df / 2, x / 2);
}

double chiSquareQuantileUpper(double p, double df) {
  if (!(p > 0 && p < 1) || !(df > 0)) return kNaN;
  double low = 0, high = df + 10;
  while (chiSquareTail(high, df) > p) high *= 2;
  // The tail falls strictly: halving the bracket to the last bit.
  for (int i = 0; i < 200 && high - low > 1e-13 * high; ++i) {
    const double mid = (low + high) / 2;
    (chiSquareTail(mid, df) > p ? low : high) = mid;
  }
  return (low + high) / 2;
}

double noncentralChiSquareTail(double x, double df, double lambda) {
  if (!(lambda >= 0)) return kNaN;
  if (lambda == 0) return chiSquareTail(x, df);
  // A Poisson(lambda / 2) mixture of central chi-squares with df + 2j
  // degrees of freedom, summed out from the Poisson's mode both ways until
  // the weights left cannot change the result.
  const double half = lambda / 2;
  const int mode = static_cast<int>(half);
  auto weight = [&](int j) { return std::exp(j * std::log(half) - half - std::lgamma(j + 1.0)); };
  double sum = 0;
  for (int j = mode; j >= 0; --j) {
    const double w = weight(j);
    sum += w * chiSquareTail(x, df + 2.0 * j);
    if (w < 1e-18 && j < mode) break;
  }
  for (int j = mode + 1; j < kMaxTerms; ++j) {
    const double w = weight(j);
    sum += w * chiSquareTail(x, df + 2.0 * j);
    if (w < 1e-18) break;
  }
  return sum;
}

double normalQuantile(double p) {
  if (!(p > 0 && p < 1)) return kNaN;
  // The normal distribution function through erfc, which keeps its accuracy
  // in both tails; its inverse by halving a bracket wide enough for any p.
  auto below = [](double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); };
  double low = -40, high = 40;
  for (int i = 0; i < 200 && high - low > 1e-15; ++i) {
    const double mid = (low + high) / 2;
    (below(mid) < p ? low : high) = mid;
  }
  return (low + high) / 2;
}

}  // namespace wheelstats
