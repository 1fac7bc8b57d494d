#include "tails.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace wheelstats {

namespace {

double logChoose(double n, double k) { return std::lgamma(n + 1) - std::lgamma(k + 1) - std::lgamma(n - k + 1); }

double logPmf(int64_t n, double p, int64_t k) {
  const double dn = static_cast<double>(n), dk = static_cast<double>(k);
  return logChoose(dn, dk) + dk * std::log(p) + (dn - dk) * std::log1p(-p);
}

// The sum of the binomial terms from k outward, away from the mode (step +1
// above it, -1 below it), where each term is smaller than the one before:
// the sum is scaled by the first term, so a tail below the smallest double
// comes out as 0 rather than as a sum of zeros gone wrong.
double tailFrom(int64_t n, double p, int64_t k, int step) {
  const double odds = p / (1 - p);
  double term = 1, sum = 1;
  for (int64_t j = k;;) {
    const double dj = static_cast<double>(j);
    if (step > 0) {
      if (j >= n) break;
      term *= (static_cast<double>(n) - dj) / (dj + 1) * odds;
    } else {
      if (j <= 0) break;
      term *= dj / (static_cast<double>(n) - dj + 1) / odds;
    }
    j += step;
    sum += term;
    if (term < sum * 1e-17) break;
  }
  return std::exp(logPmf(n, p, k) + std::log(sum));
}

}  // namespace

double binomialUpper(int64_t n, double p, int64_t k) {
  if (k <= 0) return 1;
  if (k > n) return 0;
  if (static_cast<double>(k) > static_cast<double>(n) * p) return std::min(1.0, tailFrom(n, p, k, +1));
  return std::clamp(1 - tailFrom(n, p, k - 1, -1), 0.0, 1.0);
}

double binomialLower(int64_t n, double p, int64_t k) {
  if (k < 0) return 0;
  if (k >= n) return 1;
  if (static_cast<double>(k) < static_cast<double>(n) * p) return std::min(1.0, tailFrom(n, p, k, -1));
  return std::clamp(1 - tailFrom(n, p, k + 1, +1), 0.0, 1.0);
}

double normalUpper(double z) { return 0.5 * std::erfc(z / std::sqrt(2.0)); }

Interval wilson(int64_t hits, int64_t n, double z) {
  if (n <= 0) return {};
  const double dn = static_cast<double>(n), h = static_cast<double>(hits), z2 = z * z;
  const double centre = (h + z2 / 2) / (dn + z2);
  const double half = z * std::sqrt(h * (dn - h) / dn + z2 / 4) / (dn + z2);
  return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

RunsTails runsTails(int64_t n1, int64_t n2, int64_t runs) {
  RunsTails t;
  const int64_t n = n1 + n2;
  if (n1 <= 0 || n2 <= 0) {  // one kind only: one run, whatever the order
    t.expected = n > 0 ? 1 : 0;
    return t;
  }
  const double a = static_cast<double>(n1), b = static_cast<double>(n2), dn = a + b;
  t.expected = 2 * a * b / dn + 1;
  if (n > 4000) {
    const double sd = std::sqrt(2 * a * b * (2 * a * b - dn) / (dn * dn * (dn - 1)));
    const double r = static_cast<double>(runs);
    t.fewer = 1 - normalUpper((r + 0.5 - t.expected) / sd);
    t.more = normalUpper((r - 0.5 - t.expected) / sd);
    return t;
  }
  // P(R = 2k) = 2 C(n1-1, k-1) C(n2-1, k-1) / C(n, n1) and
  // P(R = 2k+1) = (C(n1-1, k) C(n2-1, k-1) + C(n1-1, k-1) C(n2-1, k)) / C(n, n1).
  const double total = logChoose(dn, a);
  const auto c = [](double m, double k) { return k < 0 || k > m ? -INFINITY : logChoose(m, k); };
  const auto pmf = [&](int64_t r) {
    const double k = static_cast<double>(r / 2);
    if (r % 2 == 0) return 2 * std::exp(c(a - 1, k - 1) + c(b - 1, k - 1) - total);
    return std::exp(c(a - 1, k) + c(b - 1, k - 1) - total) + std::exp(c(a - 1, k - 1) + c(b - 1, k) - total);
  };
  const int64_t most = 2 * std::min(n1, n2) + (n1 != n2 ? 1 : 0);
  double fewer = 0, more = 0;
  for (int64_t r = 2; r <= most; ++r) {
    const double f = pmf(r);
    if (r <= runs) fewer += f;
    if (r >= runs) more += f;
  }
  t.fewer = std::min(1.0, fewer);
  t.more = std::min(1.0, more);
  return t;
}

double longestRunAtLeast(int64_t n, double p, int64_t length) {
  if (length <= 0) return 1;
  if (length > n) return 0;
  const double q = 1 - p;
  if (n <= 5000) {
    // The chance of each current run length below `length`, spin by spin;
    // what reaches `length` is set aside, and that is the answer.
    std::vector<double> at(static_cast<size_t>(length), 0.0), next(at.size());
    at[0] = 1;
    double reached = 0;
    for (int64_t i = 0; i < n; ++i) {
      double all = 0;
      for (double v : at) all += v;
      next[0] = q * all;
      for (size_t j = 0; j + 1 < at.size(); ++j) next[j + 1] = p * at[j];
      reached += p * at.back();
      at.swap(next);
    }
    return std::min(1.0, reached);
  }
  // The chance of no such run is (1 - p x) / ((L + 1 - L x) q) / x^(n+1),
  // x the root next to 1 of 1 - x + q p^L x^(L+1) = 0. With x = 1 + d the
  // root is found by Newton's steps from d = 0 (the function is convex), and
  // the answer is formed from d, so that a tiny chance keeps its digits.
  const double L = static_cast<double>(length);
  const double c = q * std::pow(p, L);
  double d = 0;
  for (int i = 0; i < 200; ++i) {
    const double g = c * std::exp((L + 1) * std::log1p(d)) - d;
    const double slope = c * (L + 1) * std::exp(L * std::log1p(d)) - 1;
    if (slope >= 0) return 1;  // no root beside 1: such runs are certain
    const double step = g / slope;
    d -= step;
    if (std::fabs(step) <= 1e-17 * d) break;
  }
  if (1 - L * d <= 0 || q - p * d <= 0) return 1;
  const double logNone = std::log1p(-p * d / q) - std::log1p(-L * d) - static_cast<double>(n + 1) * std::log1p(d);
  return std::clamp(-std::expm1(logNone), 0.0, 1.0);
}

}  // namespace wheelstats
