#include "wheelstats.h"

#include <algorithm>
#include <cmath>

#include "gamma.h"
#include "tails.h"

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

// The Bayes factor of the numbers against the fair wheel, for a wheel whose
// 37 chances are drawn from a symmetric Dirichlet law of weight a: the
// smaller a, the more lopsided the wheels it weighs. Four weights blended
// in equal parts cover a wheel wildly off and one slightly off. Under a fair
// wheel the factor is a fair game (its expectation stays 1 spin after spin),
// so it rises to 1/alpha with a chance of at most alpha however long it is
// watched.
constexpr std::array<double, 4> kBlendWeights = {1, 10, 100, 1000};

double blendedLog(const std::array<double, 4>& logs) {
  const double top = *std::max_element(logs.begin(), logs.end());
  double sum = 0;
  for (double l : logs) sum += std::exp(l - top);
  return top + std::log(sum / static_cast<double>(logs.size()));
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

std::string_view groupLabel(Group g) {
  static constexpr std::string_view kLabels[kGroups] = {
      "red",       "black",     "19-36",     "1-18",     "even",     "odd",
      "1st dozen", "2nd dozen", "3rd dozen", "column 1", "column 2", "column 3"};
  return kLabels[static_cast<size_t>(g)];
}

bool inGroup(Group g, int number) { return member(g, number); }

double groupShare(Group g) { return static_cast<int>(g) < kChances ? 18.0 / 37 : 12.0 / 37; }

int64_t Report::mostHits() const { return *std::max_element(hits.begin(), hits.end()); }
int64_t Report::leastHits() const { return *std::min_element(hits.begin(), hits.end()); }

void Counter::add(int number) {
  if (number < 0 || number >= kNumbers) return;
  const size_t n = static_cast<size_t>(number);
  // Each blend's predictive chance of this number against 1/37, before
  // the number is counted.
  const double t = static_cast<double>(spins_), h = static_cast<double>(hits_[n]);
  double top = -INFINITY;
  for (size_t j = 0; j < kBlendWeights.size(); ++j) {
    logFactors_[j] += std::log((kBlendWeights[j] + h) * kNumbers / (kNumbers * kBlendWeights[j] + t));
    top = std::max(top, logFactors_[j]);
  }
  // The blend is never above its largest part: most spins need no more.
  if (top > highestLog_) highestLog_ = std::max(highestLog_, blendedLog(logFactors_));
  if (number != 0)
    for (size_t pair = 0; pair < kPairs; ++pair) {
      const int8_t side = member(static_cast<Group>(2 * pair), number) ? 1 : 2;
      if (side != pairLast_[pair]) ++pairRuns_[pair];
      pairLast_[pair] = side;
    }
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
  for (size_t pair = 0; pair < kPairs; ++pair)
    r.pairs[pair] = {pairRuns_[pair], groupHits_[2 * pair], groupHits_[2 * pair + 1]};
  r.bayesFactor = std::exp(blendedLog(logFactors_));
  r.highestBayesFactor = std::exp(highestLog_);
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


// The counts of a wheel spun `spins` times whose numbers come with the
// given shares: a multinomial draw made as a chain of binomials (each
// number's count out of the spins the numbers before it left), whose cost
// does not grow with the spins.
void drawCounts(Generator& g, int64_t spins, const std::array<double, kNumbers>& shares,
                std::array<int64_t, kNumbers>& hits) {
  int64_t left = spins;
  double rest = 1;
  for (size_t i = 0; i + 1 < kNumbers; ++i) {
    hits[i] = binomial(g, left, std::min(1.0, shares[i] / rest));
    left -= hits[i];
    rest -= shares[i];
  }
  hits[kNumbers - 1] = left;
}

// A fair wheel's counts: a short run is spun number by number, a longer one
// drawn as above.
void drawFair(Generator& g, int64_t spins, std::array<int64_t, kNumbers>& hits) {
  static constexpr std::array<double, kNumbers> kFair = [] {
    std::array<double, kNumbers> a{};
    a.fill(kNumberShare);
    return a;
  }();
  if (spins > 2000) return drawCounts(g, spins, kFair, hits);
  hits.fill(0);
  for (int64_t i = 0; i < spins; ++i) ++hits[static_cast<size_t>(((g.next() >> 32) * kNumbers) >> 32)];
}

double pearson(const std::array<int64_t, kNumbers>& hits, int64_t spins) {
  if (spins <= 0) return 0;
  const double expected = static_cast<double>(spins) * kNumberShare;
  double chi = 0;
  for (int64_t h : hits) chi += (static_cast<double>(h) - expected) * (static_cast<double>(h) - expected) / expected;
  return chi;
}

// The smallest count c whose tail, allowing for the 37 numbers, is at most
// alpha: the hottest-number test's critical count.
int64_t hottestCritical(int64_t spins, double alpha) {
  int64_t c = static_cast<int64_t>(static_cast<double>(spins) * kNumberShare);
  while (kNumbers * binomialUpper(spins, kNumberShare, c) > alpha) ++c;
  return c;
}

}  // namespace

Sector hottestSector(const std::array<int64_t, kNumbers>& hits, int64_t spins) {
  Sector best;
  best.z = -INFINITY;
  const double n = static_cast<double>(spins);
  for (int length : kSectorLengths) {
    const double share = static_cast<double>(length) / kNumbers;
    const double sd = std::sqrt(n * share * (1 - share));
    int64_t sum = 0;
    for (int i = 0; i < length; ++i) sum += hits[static_cast<size_t>(kWheelOrder[static_cast<size_t>(i)])];
    for (int start = 0; start < kNumbers; ++start) {
      const double z = sd > 0 ? (static_cast<double>(sum) - n * share) / sd : 0;
      if (z > best.z) best = {length, start, sum, z};
      sum += hits[static_cast<size_t>(kWheelOrder[static_cast<size_t>((start + length) % kNumbers)])] -
             hits[static_cast<size_t>(kWheelOrder[static_cast<size_t>(start)])];
    }
  }
  return best;
}

FairWheels simulateFairWheels(int64_t spins) {
  FairWheels f;
  f.spins = spins;
  if (spins <= 0) return f;
  f.wheels = kFairWheels;
  // The seed is fixed: the same n gives the same figures on every run.
  Generator g(0x51ab1e37c0ffeeULL);
  const size_t wheels = static_cast<size_t>(f.wheels);
  f.chiSquare.resize(wheels);
  f.most.resize(wheels);
  f.least.resize(wheels);
  f.sectorZ.resize(wheels);
  std::array<int64_t, kNumbers> hits{};
  for (size_t w = 0; w < wheels; ++w) {
    drawFair(g, spins, hits);
    f.chiSquare[w] = pearson(hits, spins);
    f.most[w] = *std::max_element(hits.begin(), hits.end());
    f.least[w] = *std::min_element(hits.begin(), hits.end());
    f.sectorZ[w] = hottestSector(hits, spins).z;
  }
  FairRange& r = f.range;
  {
    std::vector<int64_t> most = f.most, least = f.least;
    std::sort(most.begin(), most.end());
    std::sort(least.begin(), least.end());
    r.mostLow = percentile(most, 0.05);
    r.mostHigh = percentile(most, 0.95);
    r.leastLow = percentile(least, 0.05);
    r.leastHigh = percentile(least, 0.95);
  }
  size_t inside = 0;
  for (size_t w = 0; w < wheels; ++w)
    inside += f.most[w] >= r.mostLow && f.most[w] <= r.mostHigh && f.least[w] >= r.leastLow && f.least[w] <= r.leastHigh;
  r.coverage = static_cast<double>(inside) / static_cast<double>(wheels);
  std::sort(f.chiSquare.begin(), f.chiSquare.end());
  std::sort(f.most.begin(), f.most.end());
  std::sort(f.least.begin(), f.least.end());
  std::sort(f.sectorZ.begin(), f.sectorZ.end());
  // The longest run of an even chance: P(longest <= L) = 1 - P(longest >= L + 1).
  const double share = 18.0 / kNumbers;
  int64_t length = 1;
  while (1 - longestRunAtLeast(spins, share, length + 1) < 0.05) ++length;
  f.longestLow = length;
  while (1 - longestRunAtLeast(spins, share, length + 1) < 0.95) ++length;
  f.longestHigh = length;
  return f;
}

FairRange fairRange(int64_t spins) { return simulateFairWheels(spins).range; }

const Detection& detectionSpins() {
  static const Detection d = [] {
    constexpr double p0 = kNumberShare, p1 = 1.0 / 30;
    constexpr double alpha = 0.05, power = 0.80;
    Detection r;
    // Where to start looking: the large-sample approximation of each test's
    // spins (a one-sided normal test of one count at level a, and Pearson's
    // statistic as noncentral chi-square), which is within a few per cent.
    const double zb = normalQuantile(power);
    const auto oneCount = [&](double a) {
      const double root = (normalQuantile(1 - a) * std::sqrt(p0 * (1 - p0)) + zb * std::sqrt(p1 * (1 - p1))) / (p1 - p0);
      return static_cast<int64_t>(root * root);
    };
    const double pOther = (1 - p1) / 36;
    const double perSpin = ((p1 - p0) * (p1 - p0) + 36 * (pOther - p0) * (pOther - p0)) / p0;
    const double critical = chiSquareQuantileUpper(alpha, kDegreesOfFreedom);
    const auto pearsonPower = [&](int64_t n) {
      return noncentralChiSquareTail(critical, kDegreesOfFreedom, static_cast<double>(n) * perSpin) >= power;
    };
    int64_t low = 1, pearsonGuess = 2;
    while (!pearsonPower(pearsonGuess)) low = pearsonGuess, pearsonGuess *= 2;
    while (pearsonGuess - low > 1) {
      const int64_t mid = (low + pearsonGuess) / 2;
      (pearsonPower(mid) ? pearsonGuess : low) = mid;
    }
    // The smallest n at which `enough` holds, to within half a per cent,
    // between a bracket around the guess that is widened until it holds the
    // answer.
    const auto smallest = [](int64_t guess, auto enough) {
      int64_t low = guess * 9 / 10, high = guess * 23 / 20;
      while (low > 1 && enough(low)) low /= 2;
      while (!enough(high)) high *= 2;
      while (high - low > high / 200) {
        const int64_t mid = (low + high) / 2;
        (enough(mid) ? high : low) = mid;
      }
      return high;
    };
    // One named number: the critical count of the one-sided exact test,
    // then the chance the biased number reaches it. The power saws up and
    // down with the whole counts, so the spins are tried one by one from
    // well below the approximation.
    const int64_t from = oneCount(alpha) * 3 / 4;
    int64_t c = static_cast<int64_t>(static_cast<double>(from) * p0);
    for (int64_t n = from;; ++n) {
      while (binomialUpper(n, p0, c) > alpha) ++c;
      while (c > 1 && binomialUpper(n, p0, c - 1) <= alpha) --c;
      if (binomialUpper(n, p1, c) >= power) {
        r.namedNumber = n;
        break;
      }
    }
    // The hottest number and the wheel test: the share of 1,000 biased
    // wheels (one number at 1/30, the other 36 sharing the rest) on which
    // the test names a bias. The same seed for every n keeps the search
    // steady.
    std::array<double, kNumbers> shares{};
    shares.fill(pOther);
    shares[0] = p1;
    const auto enough = [&](bool hottest) {
      return [&, hottest](int64_t n) {
        constexpr int kWheels = 1000;
        Generator g(0xb1a5edc0ffeeULL);
        std::array<int64_t, kNumbers> hits{};
        const int64_t c = hottest ? hottestCritical(n, alpha) : 0;
        int named = 0;
        for (int w = 0; w < kWheels; ++w) {
          drawCounts(g, n, shares, hits);
          named += hottest ? *std::max_element(hits.begin(), hits.end()) >= c : pearson(hits, n) >= critical;
        }
        return static_cast<double>(named) / kWheels >= power;
      };
    };
    r.hottestNumber = smallest(oneCount(alpha / kNumbers), enough(true));
    r.anyNumber = smallest(pearsonGuess, enough(false));
    return r;
  }();
  return d;
}

}  // namespace wheelstats
