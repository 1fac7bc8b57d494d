#include "wheelstats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gamma.h"

namespace wheelstats {

namespace {

constexpr double kNumberShare = 1.0 / kNumbers;

constexpr bool redNumber(int n) {
  constexpr int kRed[] = {1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36};
  for (int r : kRed)
    if (r == n) return true;
  return false;
}

constexpr bool member(Group g, int n) {
  if (n < 1 || n > 36) return false;
  switch (g) {
    case Group::kRed: return redNumber(n);
    case Group::kBlack: return !redNumber(n);
    case Group::kHigh: return n >= 19;
    case Group::kLow: return n <= 18;
    case Group::kEven: return n % 2 == 0;
    case Group::kOdd: return n % 2 == 1;
    case Group::kDozen1: return n <= 12;
    case Group::kDozen2: return n >= 13 && n <= 24;
    case Group::kDozen3: return n >= 25;
    case Group::kColumn1: return n % 3 == 1;
    case Group::kColumn2: return n % 3 == 2;
    case Group::kColumn3: return n % 3 == 0;
  }
  return false;
}

// Per number, the groups it belongs to as bits: one look-up per spin.
constexpr std::array<uint16_t, kNumbers> kMembership = [] {
  std::array<uint16_t, kNumbers> m{};
  for (int n = 0; n < kNumbers; ++n)
    for (int g = 0; g < kGroups; ++g)
      if (member(static_cast<Group>(g), n)) m[static_cast<size_t>(n)] |= static_cast<uint16_t>(1u << g);
  return m;
}();

double zScore(double hits, double n, double p) {
  return n > 0 ? (hits - n * p) / std::sqrt(n * p * (1 - p)) : 0.0;
}

std::string format(const char* pattern, double a, double b = 0, double c = 0) {
  char buf[256];
  std::snprintf(buf, sizeof buf, pattern, a, b, c);
  return buf;
}

template <class Int>
Report lastOf(std::span<const Int> numbers, size_t window) {
  const size_t from = window == 0 || window >= numbers.size() ? 0 : numbers.size() - window;
  Counter c;
  for (size_t i = from; i < numbers.size(); ++i) c.add(numbers[i]);
  return c.report();
}

}  // namespace

bool isRed(int number) { return redNumber(number); }

std::string_view groupName(Group g) {
  static constexpr std::string_view kNames[kGroups] = {"R",  "N",  "P",  "M",  "E",  "O",
                                                       "D1", "D2", "D3", "C1", "C2", "C3"};
  return kNames[static_cast<size_t>(g)];
}

bool inGroup(Group g, int number) { return member(g, number); }

double groupShare(Group g) { return static_cast<int>(g) < kChances ? 18.0 / 37 : 12.0 / 37; }

int64_t Report::mostHits() const { return *std::max_element(hits.begin(), hits.end()); }
int64_t Report::leastHits() const { return *std::min_element(hits.begin(), hits.end()); }

void Counter::add(int number) {
  if (number < 0 || number >= kNumbers) return;
  const size_t n = static_cast<size_t>(number);
  ++spins_;
  ++hits_[n];
  lastSeen_[n] = spins_;
  const uint16_t mask = kMembership[n];
  for (size_t g = 0; g < kGroups; ++g) {
    if (mask & (1u << g)) {
      ++groupHits_[g];
      groupLast_[g] = spins_;
      longest_[g] = std::max(longest_[g], ++run_[g]);
    } else {
      run_[g] = 0;
    }
  }
}

Report Counter::report() const {
  Report r;
  const double n = static_cast<double>(spins_);
  r.spins = spins_;
  r.hits = hits_;
  const double expected = n * kNumberShare;
  for (size_t i = 0; i < kNumbers; ++i) {
    r.sleepers[i] = spins_ - lastSeen_[i];  // lastSeen_ 0: every spin
    r.z[i] = zScore(static_cast<double>(hits_[i]), n, kNumberShare);
    if (spins_ > 0) {
      const double d = static_cast<double>(hits_[i]) - expected;
      r.chiSquare += d * d / expected;
    }
  }
  r.pValue = spins_ > 0 ? chiSquareTail(r.chiSquare, kDegreesOfFreedom) : 1.0;
  for (size_t g = 0; g < kGroups; ++g) {
    const double share = groupShare(static_cast<Group>(g));
    GroupFigures& f = r.groups[g];
    f.hits = groupHits_[g];
    f.expected = n * share;
    f.z = zScore(static_cast<double>(f.hits), n, share);
    f.sleeper = spins_ - groupLast_[g];
    f.currentRun = run_[g];
    f.longestRun = longest_[g];
  }
  return r;
}

Report lastSpins(std::span<const int8_t> numbers, size_t window) { return lastOf(numbers, window); }
Report lastSpins(std::span<const int32_t> numbers, size_t window) { return lastOf(numbers, window); }

// ------------------------------------------------------------ fair wheels

namespace {

// SplitMix64: a small generator whose output is fixed by its definition,
// unlike the standard library's distributions, which differ from one
// library to the next; the desktop and the web page must agree.
class Generator {
 public:
  explicit Generator(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

 private:
  uint64_t state_;
};

// A binomial draw (trials, p) by inversion, searching outward from the
// mode: the work grows with the spread of the count, not with the number of
// trials, so a fair wheel of a million spins costs no more than a few
// hundred steps per number.
int64_t binomial(Generator& g, int64_t trials, double p) {
  if (trials <= 0 || p <= 0) return 0;
  if (p >= 1) return trials;
  const double q = 1 - p, t = static_cast<double>(trials);
  const int64_t mode = std::min<int64_t>(trials, static_cast<int64_t>((t + 1) * p));
  const double m = static_cast<double>(mode);
  const double f0 = std::exp(std::lgamma(t + 1) - std::lgamma(m + 1) - std::lgamma(t - m + 1) +
                             m * std::log(p) + (t - m) * std::log(q));
  double u = g.uniform() - f0;
  if (u <= 0) return mode;
  double fUp = f0, fDown = f0;
  int64_t up = mode, down = mode;
  const double odds = p / q;
  while (up < trials || down > 0) {
    if (up < trials) {
      fUp *= static_cast<double>(trials - up) / static_cast<double>(up + 1) * odds;
      ++up;
      if ((u -= fUp) <= 0) return up;
    }
    if (down > 0) {
      fDown *= static_cast<double>(down) / static_cast<double>(trials - down + 1) / odds;
      --down;
      if ((u -= fDown) <= 0) return down;
    }
    // What is left of u is rounding: the tails beyond hold nothing.
    if (fUp < 1e-300 && fDown < 1e-300) break;
  }
  return mode;
}

// The smallest value with at least a share `at` of the sorted draws at or
// below it.
int64_t percentile(const std::vector<int64_t>& sorted, double at) {
  const size_t k = static_cast<size_t>(std::ceil(at * static_cast<double>(sorted.size())));
  return sorted[std::clamp<size_t>(k, 1, sorted.size()) - 1];
}

}  // namespace

FairRange fairRange(int64_t spins) {
  FairRange f;
  if (spins <= 0) return f;
  // 2,000 fair wheels. A short run is spun number by number; a longer one
  // is a multinomial draw made as a chain of binomials (each number's count
  // out of the spins the numbers before it left), whose cost does not grow
  // with the spins. The seed is fixed: the same n gives the same range on
  // every run.
  constexpr int kWheels = 2000;
  constexpr int64_t kSpunOneByOne = 2000;
  Generator g(0x51ab1e37c0ffeeULL);
  std::vector<int64_t> most(kWheels), least(kWheels);
  std::array<int64_t, kNumbers> hits{};
  for (int w = 0; w < kWheels; ++w) {
    if (spins <= kSpunOneByOne) {
      hits.fill(0);
      for (int64_t i = 0; i < spins; ++i) ++hits[static_cast<size_t>(((g.next() >> 32) * kNumbers) >> 32)];
    } else {
      int64_t left = spins;
      for (int i = 0; i < kNumbers - 1; ++i) left -= hits[static_cast<size_t>(i)] = binomial(g, left, 1.0 / (kNumbers - i));
      hits[kNumbers - 1] = left;
    }
    most[static_cast<size_t>(w)] = *std::max_element(hits.begin(), hits.end());
    least[static_cast<size_t>(w)] = *std::min_element(hits.begin(), hits.end());
  }
  std::sort(most.begin(), most.end());
  std::sort(least.begin(), least.end());
  f.mostLow = percentile(most, 0.05);
  f.mostHigh = percentile(most, 0.95);
  f.leastLow = percentile(least, 0.05);
  f.leastHigh = percentile(least, 0.95);
  return f;
}

const Detection& detectionSpins() {
  static const Detection d = [] {
    constexpr double p0 = 1.0 / 37, p1 = 1.0 / 30;
    constexpr double alpha = 0.05, power = 0.80;
    Detection r;
    // One named number: the one-sided test of its count, with the normal
    // approximation to the binomial under both the fair and the biased wheel:
    //   n = ((z(1-alpha) sqrt(p0 q0) + z(power) sqrt(p1 q1)) / (p1 - p0))^2.
    const double za = normalQuantile(1 - alpha), zb = normalQuantile(power);
    const double root = (za * std::sqrt(p0 * (1 - p0)) + zb * std::sqrt(p1 * (1 - p1))) / (p1 - p0);
    r.namedNumber = static_cast<int64_t>(std::ceil(root * root));
    // Any number: Pearson's statistic on a wheel with one number at 1/30 and
    // the other 36 sharing the rest is, to the usual large-sample
    // approximation, noncentral chi-square with 36 degrees of freedom and
    // noncentrality n * sum((p_i - 1/37)^2 / (1/37)). The smallest n whose
    // power at the 5% critical value reaches 80%, found by halving.
    const double pOther = (1 - p1) / 36;
    const double perSpin = ((p1 - p0) * (p1 - p0) + 36 * (pOther - p0) * (pOther - p0)) / p0;
    const double critical = chiSquareQuantileUpper(alpha, kDegreesOfFreedom);
    auto enough = [&](int64_t n) {
      return noncentralChiSquareTail(critical, kDegreesOfFreedom, static_cast<double>(n) * perSpin) >= power;
    };
    int64_t low = 1, high = 2;
    while (!enough(high)) high *= 2;
    while (high - low > 1) {
      const int64_t mid = (low + high) / 2;
      (enough(mid) ? high : low) = mid;
    }
    r.anyNumber = high;
    return r;
  }();
  return d;
}

// ------------------------------------------------------------------ words

std::vector<std::string> verdict(const Report& r, const FairRange& fair) {
  std::vector<std::string> lines;
  const double n = static_cast<double>(r.spins);
  if (r.spins == 0) {
    lines.emplace_back("No numbers yet: the figures start with the first spin.");
    return lines;
  }
  if (r.pValue < 0.05) {
    const std::string rarity =
        r.pValue >= 1e-6 ? format("about once in %.0f runs of this length", std::round(1 / r.pValue))
                         : std::string("less than once in a million runs of this length");
    lines.push_back(format("The wheel test finds the counts less even than a fair wheel usually gives: "
                           "chi-square %.1f with 36 degrees of freedom, p = %.2g. ",
                           r.chiSquare, r.pValue) +
                    "A fair wheel gives this or worse " + rarity +
                    ", so it is a sign of bias or a rare run of chance; only more spins tell which.");
  } else {
    lines.push_back(format(
        "No evidence of bias: chi-square %.1f with 36 degrees of freedom, p = %.2f. "
        "A fair wheel spreads its numbers at least this unevenly in %.0f%% of runs this long. "
        "That does not show the wheel is fair: a bias too small for the test to notice in this many "
        "spins looks just like this.",
        r.chiSquare, r.pValue, 100 * r.pValue));
  }
  const int64_t most = r.mostHits(), least = r.leastHits();
  lines.push_back(format("The most frequent number came %.0f times and the least frequent %.0f times; ",
                         static_cast<double>(most), static_cast<double>(least)) +
                  format("a fair wheel spun this often gives its most frequent number %.0f to %.0f hits ",
                         static_cast<double>(fair.mostLow), static_cast<double>(fair.mostHigh)) +
                  format("and its least frequent %.0f to %.0f, 9 times in 10. Among 37 numbers one always "
                         "looks hot and one cold by chance alone.",
                         static_cast<double>(fair.leastLow), static_cast<double>(fair.leastHigh)));
  const Detection& d = detectionSpins();
  std::string power = format(
      "To notice one number that comes 1 in 30 instead of 1 in 37 (80%% of the time, at 5%% "
      "significance), the wheel test needs about %.0f spins, or %.0f if the number is named before play.",
      static_cast<double>(d.anyNumber), static_cast<double>(d.namedNumber));
  if (n < static_cast<double>(d.anyNumber)) power += format(" %.0f spins are too few for that.", n);
  lines.push_back(power);
  lines.emplace_back(
      "On a fair wheel the past does not steer the next spin: a sleeper is not due, and a hot "
      "number is not more likely to come again.");
  return lines;
}

}  // namespace wheelstats
