/*
 * Judges the counts of a spin report against a fair wheel and puts the result into words:
 * intervals, p-values, one verdict, a line for each test, and notes. analyse works out all the
 * tests first, with each p-value allowing for the choices made inside its own test. Eight of them
 * then enter a table, from which one is picked and multiplied by eight for the verdict. Exact
 * tails and laws answer where they serve well, sorted figures of simulated fair wheels elsewhere,
 * so those wheels must have been spun as often as the report's.
 */
#include "analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "gamma.h"

namespace wheelstats {

namespace {

constexpr double kNumberShare = 1.0 / kNumbers;
// An even chance covers 18 of the 37 numbers, as zero belongs to none: about 0.486, not a half.
constexpr double kChanceShare = 18.0 / kNumbers;

// printf into a string as long as the text needs: no sentence is ever cut.
[[gnu::format(printf, 1, 2)]] std::string format(const char* pattern, ...) {
  // Measuring uses up the first argument list, so the writing pass needs its own copy, taken
  // before the first is read.
  va_list args, again;
  va_start(args, pattern);
  va_copy(again, args);
  const int size = std::vsnprintf(nullptr, 0, pattern, args);
  va_end(args);
  // A format error gives a negative size, which becomes an empty string here.
  std::string out(static_cast<size_t>(std::max(size, 0)), '\0');
  // The extra byte is for the closing zero, which lands on the string's own terminator.
  std::vsnprintf(out.data(), out.size() + 1, pattern, again);
  va_end(again);
  return out;
}

// int64_t is plain long on some platforms, while %lld asks for long long.
long long ll(int64_t v) { return static_cast<long long>(v); }

// A figure of thousands, rounded to tens and grouped: "10,470".
std::string about(int64_t v) {
  // Halves go up: 10,465 becomes 10,470. The commas go in from the right, so the places still to
  // come do not shift.
  std::string digits = std::to_string((v + 5) / 10 * 10);
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

// "1 spin", "37 spins".
std::string spins(int64_t n) { return std::to_string(n) + (n == 1 ? " spin" : " spins"); }

// A p-value from the simulated fair wheels: the share of them at least as
// extreme, counting the permanence itself among them, so that it is never
// 0 and holds for its test at any level.
PValue simulated(size_t asExtreme, size_t wheels) {
  // With 4,000 wheels and none as extreme this gives 1/4001, about 0.00025. The flag marks that as
  // a bound, so that pText writes "p <" instead of "p =".
  return {static_cast<double>(asExtreme + 1) / static_cast<double>(wheels + 1), asExtreme == 0};
}
template <class T>
PValue atLeast(const std::vector<T>& sorted, T value, T slack = T{}) {
  // The figures must be sorted upwards. Ties count as extreme, and the slack lets in doubles that
  // differ from the value only by rounding; whole counts need none.
  const auto from = std::lower_bound(sorted.begin(), sorted.end(), value - slack);
  return simulated(static_cast<size_t>(sorted.end() - from), sorted.size());
}
template <class T>
PValue atMost(const std::vector<T>& sorted, T value, T slack = T{}) {
  // The mirror of atLeast: upper_bound steps past the ties, so they count here too.
  const auto to = std::upper_bound(sorted.begin(), sorted.end(), value + slack);
  return simulated(static_cast<size_t>(to - sorted.begin()), sorted.size());
}

// The chance of a count this far from its share or further, both ways.
double twoSided(int64_t n, double share, int64_t hits) {
  // Both tails include the count itself and may add up to more than 1, so twice the smaller can
  // pass 1 near the middle: tails of 0.55 and 0.53 would give 1.06.
  return std::min(1.0, 2 * std::min(binomialUpper(n, share, hits), binomialLower(n, share, hits)));
}

std::string sectorNumbers(const Sector& s) {
  std::string out;
  for (int i = 0; i < s.length; ++i) {
    if (i > 0) out += ' ';
    // The arc runs round the wheel, not up the numbers: from place 35, five neighbours take places
    // 35, 36, 0, 1 and 2.
    out += std::to_string(kWheelOrder[static_cast<size_t>((s.start + i) % kNumbers)]);
  }
  return out;
}

// "the 1st dozen", "red", "column 2": as a sentence names a group.
std::string named(Group g) {
  const std::string_view label = groupLabel(g);
  return (g >= Group::kDozen1 && g <= Group::kDozen3 ? "the " : "") + std::string(label);
}

std::string pairName(size_t pair) {
  // This rests on the order of Group: the even chances come first, with partners side by side, so
  // pair 1 is groups 2 and 3.
  return std::string(groupLabel(static_cast<Group>(2 * pair))) + " and " +
         std::string(groupLabel(static_cast<Group>(2 * pair + 1)));
}

}  // namespace

std::string_view findingName(Finding f) {
  // Looked up by the enum's value, so the names must stay in the order of Finding.
  static constexpr std::string_view kNames[] = {"none",  "hot_number",  "cold_number", "hot_sector",
                                                "group", "too_regular", "runs",        "uneven"};
  return kNames[static_cast<size_t>(f)];
}

std::string pText(double p) { return pText(PValue{p, false}); }

std::string pText(const PValue& v) {
  const double p = v.p;
  // The bound is tested first, as it must not be written as an exact value. The next line catches
  // tails that underflow to 0, which would otherwise read "p = 0".
  if (v.belowSimulation) return format("p < %.2g", p);
  if (p < 1e-300) return "p < 1e-300";
  if (p >= 0.1) return format("p = %.2f", p);
  if (p >= 0.001) return format("p = %.3g", p);
  return format("p = %.2g", p);
}

// An even chance pays 1 to 1 and must come half the time; a dozen or column pays 2 to 1 and needs
// a third.
double breakEven(Group g) { return static_cast<int>(g) < kChances ? 0.5 : 1.0 / 3; }

Analysis analyse(const Report& r, const FairWheels& fair) {
  Analysis a;
  const int64_t n = r.spins;
  const double dn = static_cast<double>(n);
  // The 5% is shared among 37 intervals and their two ends, so that all hold at once: 0.05/74 at
  // each end, a z of about 3.2 instead of 1.96. The groups share it among the 6 even chances,
  // about 2.64.
  const double zNumbers = normalQuantile(1 - 0.05 / (2 * kNumbers));
  const double zGroups = normalQuantile(1 - 0.05 / (2 * 6));
  for (size_t i = 0; i < kNumbers; ++i) {
    a.numberIntervals[i] = wilson(r.hits[i], n, zNumbers);
    // The smallest of 37 p-values is small by luck more often than a single one, hence the factor:
    // 0.001 becomes 0.037.
    a.numberP[i] = n > 0 ? std::min(1.0, kNumbers * twoSided(n, kNumberShare, r.hits[i])) : 1.0;
  }
  for (size_t g = 0; g < kGroups; ++g) a.groupIntervals[g] = wilson(r.groups[g].hits, n, zGroups);
  const Detection& detection = detectionSpins();
  const std::string pastLine =
      "On a fair wheel the past does not steer the next spin: a sleeper is not due, and a hot number is not "
      "more likely to come again.";
  // What follows divides by the number of spins, so an empty report leaves here, with a verdict
  // and one note but no test lines.
  if (n == 0) {
    a.verdict = "No numbers yet: the figures start with the first spin.";
    a.notes.push_back(pastLine);
    return a;
  }

  // The wheel test, both tails. Below 5 hits expected a number Pearson's law
  // is far off (one spin gives chi-square 36, which the law calls ordinary,
  // where it is certain): the simulated wheels answer instead. Above, the
  // lower tail is taken one step of the statistic's lattice higher, so that
  // counts exactly even get the chance of their lattice point rather than 0.
  a.wheelSimulated = dn * kNumberShare < 5;
  // Chi-square is a sum of doubles, so equal counts may differ in the last digits; the slack grows
  // with the value and still makes them ties.
  const double slack = 1e-9 * std::max(1.0, r.chiSquare);
  if (a.wheelSimulated) {
    a.wheel = atLeast(fair.chiSquare, r.chiSquare, slack);
    a.tooEven = atMost(fair.chiSquare, r.chiSquare, slack);
  } else {
    a.wheel = {r.pValue, false};
    // Moving one hit between two numbers changes the sum of squared counts by an even amount, so
    // the statistic moves in steps of 2 * 37 / n. At 370 spins that is 0.2, and a chi-square of 0
    // is read at 0.2. The gamma function takes half the degrees of freedom and half the statistic.
    a.tooEven = {regularizedLowerGamma(kDegreesOfFreedom / 2.0, (r.chiSquare + 2 * kNumbers / dn) / 2), false};
  }

  // The hottest and the coldest number. Where the allowance for the 37
  // numbers (37 times the one number's exact tail, never less than the
  // truth) comes under the level, it is all but exact and reaches far
  // beyond what any simulation can; above it, the simulated wheels say how
  // often a fair wheel's hottest number comes as often.
  const int64_t most = r.mostHits(), least = r.leastHits();
  // The place in hits is the number itself; of several equal counts the lowest number is taken.
  a.hottest = static_cast<int>(std::find(r.hits.begin(), r.hits.end(), most) - r.hits.begin());
  a.coldest = static_cast<int>(std::find(r.hits.begin(), r.hits.end(), least) - r.hits.begin());
  const double hotBound = kNumbers * binomialUpper(n, kNumberShare, most);
  // The bound can exceed 1, which does no harm as it is used only at or under the level.
  a.hottestP = hotBound <= kLevel ? PValue{hotBound, false} : atLeast(fair.most, most);
  const double coldBound = kNumbers * binomialLower(n, kNumberShare, least);
  a.coldestP = coldBound <= kLevel ? PValue{coldBound, false} : atMost(fair.least, least);

  // The sector scan: the arc that stands highest, and the same two ways of
  // allowing for every arc looked at (148 of them).
  a.sector = hottestSector(r.hits, n);
  const double arcs = static_cast<double>(kNumbers * kSectorLengths.size());
  const double sectorBound =
      arcs * binomialUpper(n, static_cast<double>(a.sector.length) / kNumbers, a.sector.hits);
  // The sector's z is a double and needs a little slack for ties, unlike the hit counts above.
  a.sectorP = sectorBound <= kLevel ? PValue{sectorBound, false} : atLeast(fair.sectorZ, a.sector.z, 1e-9);

  // The twelve groups, both ways.
  for (size_t g = 0; g < kGroups; ++g) {
    const double p = std::min(1.0, kGroups * twoSided(n, groupShare(static_cast<Group>(g)), r.groups[g].hits));
    // The first group is always taken, so group is set even when all twelve stand at 1; on a tie
    // the earlier one stays.
    if (g == 0 || p < a.groupP) a.groupP = p, a.group = static_cast<int>(g);
  }

  // Runs: each pair's runs both ways, each chance's longest run.
  double fewest = 1, most_ = 1;
  // Few runs mean streaks and many mean alternation, so the two tails are kept apart and feed
  // different tests.
  for (size_t pair = 0; pair < kPairs; ++pair) {
    const PairRuns& pr = r.pairs[pair];
    a.runs[pair] = {pr.runs, runsTails(pr.first, pr.second, pr.runs)};
    fewest = std::min(fewest, a.runs[pair].tails.fewer);
    most_ = std::min(most_, a.runs[pair].tails.more);
  }
  double longestP = 1;
  for (size_t c = 0; c < kChances; ++c) {
    a.longest[c] = {r.groups[c].longestRun, longestRunAtLeast(n, kChanceShare, r.groups[c].longestRun)};
    longestP = std::min(longestP, a.longest[c].p);
  }
  // Each smallest p-value is multiplied by the number it was picked from: 3 pairs for alternation,
  // 3 pairs and 6 longest runs for streaks. A smallest of 0.004 gives 0.012 or 0.036.
  a.alternationP = std::min(1.0, kPairs * most_);
  a.streakP = std::min(1.0, (kPairs + kChances) * std::min(fewest, longestP));
  // On a fair wheel the factor ever reaches 20 with a chance of at most 1 in 20, so the inverse of
  // its peak is a p-value. It stays out of the eight tests below.
  a.sequentialP = std::min(1.0, 1 / r.highestBayesFactor);

  // The strongest finding: the smallest p-value of the eight tests, then
  // multiplied by eight. A particular finding (a number, a sector, a group,
  // the order) is named before the wheel test's bare unevenness whenever it
  // holds on its own, and on equal terms (two that underflow) the more
  // particular one is named.
  struct Candidate {
    Finding finding;
    double p;
  };
  // The order carries meaning: earlier rows win ties, place 4 must be the too-even test, the wheel
  // test must be last, and kTestNames below follows the same places.
  const Candidate candidates[kFamilies] = {
      {Finding::kHotNumber, a.hottestP.p},  {Finding::kHotSector, a.sectorP.p},
      {Finding::kGroup, a.groupP},          {Finding::kColdNumber, a.coldestP.p},
      {Finding::kTooRegular, a.tooEven.p},  {Finding::kTooRegular, a.alternationP},
      {Finding::kRuns, a.streakP},          {Finding::kUneven, a.wheel.p},
  };
  size_t best = 0;
  // The last row, the wheel test, is left out here and weighed separately below.
  for (size_t i = 1; i + 1 < std::size(candidates); ++i)
    if (candidates[i].p < candidates[best].p) best = i;
  const double particular = std::min(1.0, kFamilies * candidates[best].p);
  const double uneven = std::min(1.0, kFamilies * a.wheel.p);
  // With p-values of 0.001 for the hottest number and 0.0001 for the wheel, eight times each is
  // 0.008 and 0.0008. The hot number is still named if 0.008 is under the level; otherwise the
  // wheel test takes over.
  if (particular >= kLevel && uneven < particular) best = std::size(candidates) - 1;
  a.findingP = std::min(1.0, kFamilies * candidates[best].p);
  // best stays set even when nothing is found, as the verdict then names the closest test.
  a.finding = a.findingP < kLevel ? candidates[best].finding : Finding::kNone;

  // ------------------------------------------------------------ the words
  const std::string evidence = a.findingP < 1e-6 ? "Strong evidence" : "Evidence";
  // The p-value here already carries the factor of eight, unlike those in the test lines further
  // down.
  const std::string allowing = format("%s, allowing for the %d tests", pText(a.findingP).c_str(), kFamilies);
  static constexpr const char* kTestNames[kFamilies] = {
      "the hottest-number test", "the sector scan",  "the chances, dozens and columns", "the coldest-number test",
      "the too-even test",       "the runs test",    "the runs test",                   "the wheel test"};
  // The pair whose runs are furthest out one way (more: alternation), in a
  // sentence.
  const auto pairSentence = [&](bool more, const std::string& what, const char* how, const char* also) {
    // Picks the pair with the smallest tail, the same one that set the p-value behind the finding;
    // on a tie the first is named.
    size_t pair = 0;
    const auto tail = [&](size_t i) { return more ? a.runs[i].tails.more : a.runs[i].tails.fewer; };
    for (size_t i = 1; i < kPairs; ++i)
      if (tail(i) < tail(pair)) pair = i;
    return format("%s: %s %s on a fair wheel (%lld runs against %.1f expected); %s and %s.", what.c_str(),
                  pairName(pair).c_str(), how, ll(a.runs[pair].runs), a.runs[pair].tails.expected,
                  allowing.c_str(), also);
  };
  switch (a.finding) {
    case Finding::kNone:
      a.verdict = format(
          "Nothing stands out: none of the %d tests finds more than chance gives in %s (the closest, %s, "
          "has %s). That does not show the wheel is fair: a bias too small to notice in this many spins looks "
          "just like this.",
          kFamilies, spins(n).c_str(), kTestNames[best], allowing.c_str());
      break;
    case Finding::kHotNumber:
    case Finding::kColdNumber: {
      const bool hot = a.finding == Finding::kHotNumber;
      // x is both the place in the arrays and the number printed.
      const size_t x = static_cast<size_t>(hot ? a.hottest : a.coldest);
      a.verdict = format(
          "%s of a %s number: %zu came %lld times in %s against %.1f expected (Z = %+.1f); %s and for "
          "picking the %s of 37 numbers.",
          evidence.c_str(), hot ? "hot" : "cold", x, ll(r.hits[x]), spins(n).c_str(), dn * kNumberShare, r.z[x],
          allowing.c_str(), hot ? "hottest" : "coldest");
      break;
    }
    case Finding::kHotSector:
      a.verdict = format(
          "%s of a hot sector: the %d neighbours %s came %lld times in %s against %.1f expected "
          "(Z = %+.1f); %s and for every arc of 3, 5, 9 and 12 neighbours.",
          evidence.c_str(), a.sector.length, sectorNumbers(a.sector).c_str(), ll(a.sector.hits), spins(n).c_str(),
          dn * a.sector.length / kNumbers, a.sector.z, allowing.c_str());
      break;
    case Finding::kGroup: {
      const Group g = static_cast<Group>(a.group);
      const GroupFigures& f = r.group(g);
      // The group test looks both ways, so the sign of z chooses the word.
      a.verdict = format(
          "%s that %s comes %s often than a fair wheel gives: %lld times in %s against %.1f expected "
          "(Z = %+.1f); %s and for the 12 chances, dozens and columns.",
          evidence.c_str(), named(g).c_str(), f.z > 0 ? "more" : "less", ll(f.hits), spins(n).c_str(), f.expected, f.z,
          allowing.c_str());
      break;
    }
    case Finding::kTooRegular:
      // Two rows of the table share this finding, so only the place tells them apart: 4 is the
      // too-even test, the other is alternation.
      if (best == 4) {
        a.verdict = format(
            "%s of a sequence more regular than chance: the 37 numbers came more evenly than a fair wheel "
            "spreads them (chi-square %.1f against 36 expected); %s. Real spins are not this even.",
            evidence.c_str(), r.chiSquare, allowing.c_str());
      } else {
        a.verdict = pairSentence(true, evidence + " of a sequence more regular than chance", "alternate more than",
                                 "for the 3 pairs");
      }
      break;
    case Finding::kRuns:
      // The same two figures whose minimum made streakP: the smaller one is what the sentence must
      // explain, and on a tie the pair is.
      if (fewest <= longestP) {
        a.verdict = pairSentence(false, evidence + " of streaks", "come in longer runs than",
                                 "for the 3 pairs and 6 longest runs");
      } else {
        size_t c = 0;
        for (size_t i = 1; i < kChances; ++i)
          if (a.longest[i].p < a.longest[c].p) c = i;
        a.verdict = format(
            "%s of streaks: %s came %lld times in a row, where a fair wheel spun %lld times has a longest run of "
            "%lld to %lld nine times in ten; %s and for the 3 pairs and 6 longest runs.",
            evidence.c_str(), std::string(groupLabel(static_cast<Group>(c))).c_str(), ll(a.longest[c].longest),
            ll(n), ll(fair.longestLow), ll(fair.longestHigh), allowing.c_str());
      }
      break;
    case Finding::kUneven:
      a.verdict = format(
          "%s of an uneven wheel: the 37 counts are less even than a fair wheel gives (chi-square %.1f against "
          "36 expected); %s. No single number, sector or group stands out enough to name.",
          evidence.c_str(), r.chiSquare, allowing.c_str());
      break;
  }

  // ------------------------------------------------------- test by test
  a.tests.push_back(format(
      "Wheel test: chi-square %.2f with 36 degrees of freedom, %s (%s). Too even: %s for counts this even or more.",
      r.chiSquare, pText(a.wheel).c_str(),
      a.wheelSimulated ? "from 4,000 simulated fair wheels, as fewer than 5 hits a number are expected"
                       : "chi-square law",
      pText(a.tooEven).c_str()));
  // The p-values in these lines allow only for the choice within their own test. A hottest number
  // at 0.02 here would count as 0.16 in the verdict.
  a.tests.push_back(format(
      "Hottest number: %d, %lld hits (Z = %+.2f), %s allowing for the 37 numbers. Coldest: %d, %lld hits "
      "(Z = %+.2f), %s.",
      a.hottest, ll(most), r.z[static_cast<size_t>(a.hottest)], pText(a.hottestP).c_str(), a.coldest, ll(least),
      r.z[static_cast<size_t>(a.coldest)], pText(a.coldestP).c_str()));
  a.tests.push_back(format("Hottest sector: the %d neighbours %s, %lld hits against %.1f expected (Z = %+.2f), %s "
                           "allowing for every arc of 3, 5, 9 and 12.",
                           a.sector.length, sectorNumbers(a.sector).c_str(), ll(a.sector.hits),
                           dn * a.sector.length / kNumbers, a.sector.z, pText(a.sectorP).c_str()));
  {
    // The group with the smallest p-value is shown whether or not it became the finding.
    const Group g = static_cast<Group>(a.group);
    a.tests.push_back(format("Chances, dozens and columns: the furthest from its share is %s, %lld hits against "
                             "%.1f expected (Z = %+.2f), %s allowing for the 12.",
                             std::string(groupLabel(g)).c_str(), ll(r.group(g).hits), r.group(g).expected,
                             r.group(g).z, pText(a.groupP).c_str()));
  }
  {
    std::string runs = "Runs:";
    for (size_t pair = 0; pair < kPairs; ++pair)
      runs += format(" %s, %lld runs against %.1f expected;", pairName(pair).c_str(), ll(a.runs[pair].runs),
                     a.runs[pair].tails.expected);
    runs += " longest runs";
    for (size_t c = 0; c < kChances; ++c)
      runs += format(" %s %lld%s", std::string(groupLabel(static_cast<Group>(c))).c_str(), ll(a.longest[c].longest),
                     c + 1 < kChances ? "," : "");
    runs += format(" (a fair wheel: %lld to %lld, nine times in ten). Streaks: %s; alternation: %s, allowing "
                   "for the pairs and chances.",
                   ll(fair.longestLow), ll(fair.longestHigh), pText(a.streakP).c_str(),
                   pText(a.alternationP).c_str());
    a.tests.push_back(runs);
  }
  a.tests.push_back(format(
      "Watched after every spin: the Bayes factor against a fair wheel is %.3g now and was at most %.3g; %s, "
      "which holds however often you look.",
      r.bayesFactor, r.highestBayesFactor, pText(a.sequentialP).c_str()));
  {
    size_t top = 0;
    // The low end decides, since only an interval wholly above 1 in 36 shows that a bet pays: 2.9%
    // to 4.1% does, 2.5% to 5% does not.
    for (size_t i = 1; i < kNumbers; ++i)
      if (a.numberIntervals[i].low > a.numberIntervals[top].low) top = i;
    const Interval& best_ = a.numberIntervals[top];
    std::string line = format(
        "Intervals (95%%, for all 37 numbers at once): the best number, %zu, comes %.2f%% to %.2f%% of the time; "
        "a single number pays only above 1 in 36 (2.78%%), so %s",
        top, 100 * best_.low, 100 * best_.high,
        best_.low > kNumberBreakEven ? "a bet on it pays on this evidence." : "no number is shown to pay.");
    line += " Even chances (for all 6 at once):";
    for (size_t c = 0; c < kChances; ++c)
      line += format(" %s %.1f%% to %.1f%%%s", std::string(groupLabel(static_cast<Group>(c))).c_str(),
                     100 * a.groupIntervals[c].low, 100 * a.groupIntervals[c].high, c + 1 < kChances ? "," : "");
    // Again by the low end, now measured against a half.
    size_t chance = 0;
    for (size_t c = 1; c < kChances; ++c)
      if (a.groupIntervals[c].low > a.groupIntervals[chance].low) chance = c;
    // Only the first text passes through format and doubles its percent signs; the second is used
    // as it stands.
    line += a.groupIntervals[chance].low > 0.5
                ? format("; %s is above the 50%% an even chance needs to pay.",
                         std::string(groupLabel(static_cast<Group>(chance))).c_str())
                : std::string("; an even chance pays only above 50%, and none is shown there.");
    a.tests.push_back(line);
  }

  // ---------------------------------------------------------- what it means
  a.notes.push_back(format(
      "The most frequent number came %lld times and the least frequent %lld; a fair wheel spun this often gives "
      "its most frequent number %lld to %lld hits and its least frequent %lld to %lld, both within these ranges "
      "%.0f times in 100. Among 37 numbers one always looks hot and one cold by chance alone.",
      ll(most), ll(least), ll(fair.range.mostLow), ll(fair.range.mostHigh), ll(fair.range.leastLow),
      ll(fair.range.leastHigh), 100 * fair.range.coverage));
  // Plain text with fixed figures: nothing here is worked out from the report.
  a.notes.emplace_back(
      "Each p-value above is for one look. Looked at after every spin, a fair wheel shows p < 0.05 somewhere "
      "along the way far more often than 5 times in 100: in about 1 session in 5 by spin 100 and in about half "
      "by spin 5,000. Only the watched-spin figure stays valid however often you look.");
  std::string power = format(
      "To notice one number that comes 1 in 30 instead of 1 in 37 (80%% of the time, at 5%% significance), the "
      "hottest-number test needs about %s spins, the wheel test about %s, and the count of one number named "
      "before play about %s.",
      about(detection.hottestNumber).c_str(), about(detection.anyNumber).c_str(),
      about(detection.namedNumber).c_str());
  // The remark measures the spins against the hottest-number test alone, and is left out once they
  // reach its figure.
  if (n < detection.hottestNumber) power += format(" %s %s too few for that.", spins(n).c_str(), n == 1 ? "is" : "are");
  a.notes.push_back(power);
  a.notes.push_back(pastLine);
  return a;
}

}  // namespace wheelstats
