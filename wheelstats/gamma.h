#pragma once
// The distribution functions behind the wheel test: the regularized
// incomplete gamma functions, the chi-square tail they give, and the power
// of a chi-square test against a given departure from a fair wheel.
//
// Plain C++ on doubles, so that every build (the desktop's and the web
// page's) computes the same figures.

namespace wheelstats {

// P(a, x) and Q(a, x) = 1 - P(a, x), the regularized lower and upper
// incomplete gamma functions, for a > 0 and x >= 0. Q keeps its relative
// accuracy far into its tail (down to the smallest double), which is where
// the p-value of a biased wheel lies. Outside the domain: NaN.
double regularizedLowerGamma(double a, double x);
double regularizedUpperGamma(double a, double x);

// The chance that a chi-square variable with `df` degrees of freedom is at
// least `x`: the p-value of Pearson's test.
double chiSquareTail(double x, double df);

// The value whose tail is `p` (0 < p < 1): the critical value of the test at
// significance p.
double chiSquareQuantileUpper(double p, double df);

// The chance that a noncentral chi-square variable (df, noncentrality
// lambda) is at least x: the power of the test whose critical value is x.
double noncentralChiSquareTail(double x, double df, double lambda);

// The standard normal quantile: the z below which a share p lies.
double normalQuantile(double p);

}  // namespace wheelstats
