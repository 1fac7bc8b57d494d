// The figures as JSON, for scripts: every number with every digit a double
// holds, so that a reader gets back the very value computed.
#include <cmath>
#include <cstdio>
#include <type_traits>

#include "analysis.h"

namespace wheelstats {

namespace {

// Writes a report and its analysis as one JSON object by appending to a single string, in the
// order the members are to appear. Json keeps no stack of open objects: it decides on commas from
// the last character written, so each key must be followed by exactly one value and each open by
// its own close. The group and pvalue helpers write the parts that recur, and the shorter
// statsJson works out the analysis before handing over to the longer one, which lays out the whole
// object.
class Json {
 public:
  std::string out;

  Json& raw(std::string_view s) {
    out += s;
    return *this;
  }
  Json& key(std::string_view k) {
    // A comma is due unless this is the first member of an object: after `{` none is written,
    // after a finished value such as `12` or `}` one is. Only keys get this, so bare array
    // elements need their commas written by the caller.
    if (!out.empty() && out.back() != '{' && out.back() != '[') out += ',';
    string(k);
    out += ':';
    return *this;
  }
  Json& number(double v) {
    // JSON has no NaN or infinity, and printing one would make the whole object unreadable.
    if (!std::isfinite(v)) return raw("null");
    char buf[32];
    // 17 significant digits bring back the same double, so 0.05 appears as 0.050000000000000003.
    // The longest such text, sign and exponent included, fits the 32 bytes.
    const int n = std::snprintf(buf, sizeof buf, "%.17g", v);
    out.append(buf, static_cast<size_t>(n));
    return *this;
  }
  Json& number(int64_t v) { return raw(std::to_string(v)); }
  // Without this overload an int argument would be ambiguous between the double and the int64_t
  // versions.
  Json& number(int v) { return raw(std::to_string(v)); }
  Json& boolean(bool v) { return raw(v ? "true" : "false"); }
  Json& string(std::string_view s) {
    out += '"';
    for (const char c : s) {
      if (c == '"' || c == '\\') {
        out += '\\';
        out += c;
      } else if (static_cast<unsigned char>(c) < 0x20) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
        out += buf;
      } else {
        out += c;
      }
    }
    out += '"';
    return *this;
  }
  template <class Array>
  Json& array(const Array& values) {
    out += '[';
    for (size_t i = 0; i < values.size(); ++i) {
      if (i > 0) out += ',';
      if constexpr (std::is_floating_point_v<typename Array::value_type>) {
        number(static_cast<double>(values[i]));
      } else {
        number(static_cast<int64_t>(values[i]));
      }
    }
    out += ']';
    return *this;
  }
  Json& interval(const Interval& i) {
    out += '[';
    number(i.low);
    out += ',';
    number(i.high);
    out += ']';
    return *this;
  }
  Json& open() { return raw("{"); }
  Json& close() { return raw("}"); }
};

// The index g must mean the same group in r.groups, in a.groupIntervals and in the Group
// enumeration.
void group(Json& j, const Report& r, const Analysis& a, size_t g) {
  const GroupFigures& f = r.groups[g];
  j.open();
  j.key("hits").number(f.hits).key("expected").number(f.expected).key("z").number(f.z);
  j.key("longest_run").number(f.longestRun).key("current_run").number(f.currentRun);
  j.key("sleeper").number(f.sleeper).key("interval").interval(a.groupIntervals[g]);
  j.key("break_even").number(breakEven(static_cast<Group>(g)));
  j.close();
}

// Adds two members to an object the caller has already opened, and leaves it open.
void pvalue(Json& j, const PValue& p) { j.key("p_value").number(p.p).key("below_simulation").boolean(p.belowSimulation); }

}  // namespace

std::string statsJson(const Report& r) {
  const FairWheels fair = simulateFairWheels(r.spins);
  return statsJson(r, fair, analyse(r, fair));
}

// Both fair and a must come from this same r, since figures of all three are mixed within one
// object.
std::string statsJson(const Report& r, const FairWheels& fair, const Analysis& a) {
  Json j;
  j.open();
  j.key("spins").number(r.spins).key("hits").array(r.hits);
  j.key("chi_square").number(r.chiSquare).key("degrees_of_freedom").number(kDegreesOfFreedom);
  j.key("p_value").number(r.pValue).key("z").array(r.z).key("sleepers").array(r.sleepers);
  j.key("chances").open();
  for (size_t g = 0; g < kChances; ++g) {
    j.key(groupName(static_cast<Group>(g)));
    group(j, r, a, g);
  }
  j.close();
  // Relies on the three dozens, and the three columns, being consecutive in Group.
  for (const auto& [name, first] : {std::pair{"dozens", Group::kDozen1}, std::pair{"columns", Group::kColumn1}}) {
    j.key(name).raw("[");
    for (size_t i = 0; i < 3; ++i) {
      if (i > 0) j.raw(",");
      group(j, r, a, static_cast<size_t>(first) + i);
    }
    j.raw("]");
  }

  j.key("tests").open();
  j.key("wheel").open().key("statistic").number(r.chiSquare);
  pvalue(j, a.wheel);
  j.key("simulated").boolean(a.wheelSimulated).close();
  j.key("too_even").open().key("statistic").number(r.chiSquare);
  pvalue(j, a.tooEven);
  j.key("simulated").boolean(a.wheelSimulated).close();
  j.key("hottest_number").open().key("number").number(a.hottest);
  j.key("hits").number(r.hits[static_cast<size_t>(a.hottest)]);
  pvalue(j, a.hottestP);
  j.close();
  j.key("coldest_number").open().key("number").number(a.coldest);
  j.key("hits").number(r.hits[static_cast<size_t>(a.coldest)]);
  pvalue(j, a.coldestP);
  j.close();
  {
    std::vector<int> numbers;
    // The sector may run past the end of the wheel order: with 37 pockets, start 35 and length 4
    // give positions 35, 36, 0 and 1.
    for (int i = 0; i < a.sector.length; ++i) numbers.push_back(kWheelOrder[static_cast<size_t>((a.sector.start + i) % kNumbers)]);
    j.key("hot_sector").open().key("numbers").array(numbers).key("hits").number(a.sector.hits);
    // Converting the spins first keeps the division fractional: 100 spins and 5 neighbours give
    // about 13.51, not 13.
    j.key("expected").number(static_cast<double>(r.spins) * a.sector.length / kNumbers);
    j.key("z").number(r.spins > 0 ? a.sector.z : 0.0);
    pvalue(j, a.sectorP);
    j.close();
  }
  j.key("group").open().key("group").string(groupName(static_cast<Group>(a.group)));
  j.key("p_value").number(a.groupP).close();
  j.key("runs").open();
  // The order must match that of the pairs in a.runs.
  static constexpr std::string_view kPairNames[kPairs] = {"RN", "PM", "EO"};
  for (size_t pair = 0; pair < kPairs; ++pair) {
    j.key(kPairNames[pair]).open().key("runs").number(a.runs[pair].runs);
    j.key("expected").number(a.runs[pair].tails.expected);
    j.key("p_fewer").number(a.runs[pair].tails.fewer).key("p_more").number(a.runs[pair].tails.more).close();
  }
  j.close();
  j.key("longest_runs").open();
  for (size_t c = 0; c < kChances; ++c)
    j.key(groupName(static_cast<Group>(c))).open().key("longest").number(a.longest[c].longest)
        .key("p_value").number(a.longest[c].p).close();
  j.close();
  j.key("streaks").open().key("p_value").number(a.streakP).close();
  j.key("alternation").open().key("p_value").number(a.alternationP).close();
  j.key("sequential").open().key("bayes_factor").number(r.bayesFactor);
  j.key("highest_bayes_factor").number(r.highestBayesFactor).key("p_value").number(a.sequentialP).close();
  j.close();

  j.key("fair_range").open();
  j.key("most").array(std::array<int64_t, 2>{fair.range.mostLow, fair.range.mostHigh});
  j.key("least").array(std::array<int64_t, 2>{fair.range.leastLow, fair.range.leastHigh});
  j.key("coverage").number(fair.range.coverage);
  j.key("longest_run").array(std::array<int64_t, 2>{fair.longestLow, fair.longestHigh});
  j.key("wheels").number(fair.wheels).close();

  j.key("intervals").open().key("level").number(0.95).key("break_even").number(kNumberBreakEven);
  // Position is the number itself, from 0 up, not its place on the wheel.
  j.key("numbers").raw("[");
  for (size_t i = 0; i < kNumbers; ++i) {
    if (i > 0) j.raw(",");
    j.interval(a.numberIntervals[i]);
  }
  j.raw("]").close();

  const Detection& d = detectionSpins();
  j.key("detection").open().key("hottest_number").number(d.hottestNumber);
  j.key("wheel").number(d.anyNumber).key("named_number").number(d.namedNumber).close();

  j.key("verdict").open().key("finding").string(findingName(a.finding));
  j.key("p_value").number(a.findingP).key("text").string(a.verdict).close();
  j.close();
  j.out += '\n';
  return j.out;
}

}  // namespace wheelstats
