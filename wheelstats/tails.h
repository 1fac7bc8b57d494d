#pragma once
// Exact tails of the counts a fair wheel gives: the binomial count of a
// number, sector or chance; the runs of a pair of chances in a row; the
// longest run of one chance. Each keeps its relative accuracy far into the
// tail (a result below the smallest double is 0), which is where the
// evidence of a biased wheel lies.
#include <cstdint>

namespace wheelstats {

// P(X >= k) and P(X <= k) for X binomial (n, p), 0 < p < 1.
double binomialUpper(int64_t n, double p, int64_t k);
double binomialLower(int64_t n, double p, int64_t k);

// The chance that a standard normal variable exceeds z.
double normalUpper(double z);

// Wilson's interval for a share from `hits` in `n` trials at the normal
// quantile z ([0, 1] when n is 0).
struct Interval {
  double low = 0, high = 1;
};
Interval wilson(int64_t hits, int64_t n, double z);

// The runs of a row of n1 letters of one kind and n2 of the other, in an
// order drawn at random: the chance of `runs` or fewer (streaks) and of
// `runs` or more (alternation). Exact up to 4,000 letters, the normal
// approximation with a continuity correction beyond.
struct RunsTails {
  double fewer = 1, more = 1;
  double expected = 0;
};
RunsTails runsTails(int64_t n1, int64_t n2, int64_t runs);

// The chance that n trials, each a success with chance p, hold a run of
// `length` successes or more. Exact up to 5,000 trials; beyond, the limit
// law of the run's waiting time, whose error shrinks geometrically with n.
double longestRunAtLeast(int64_t n, double p, int64_t length);

}  // namespace wheelstats
