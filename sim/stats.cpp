/*
 * Accumulates session results into per-plan totals and exact value distributions, combines the
 * totals of several runs, and formats them as a text table. New values gather in counts_ and are
 * folded into the ascending list sorted_ on the first read, so merging, percentiles, minima and
 * maxima work on ordered value and count pairs. Sums stay integers until tableRows divides them,
 * and its rows are then padded into columns by renderTable.
 */
#include "stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "types.h"

namespace sim {

// Although const, this rewrites counts_ and sorted_ whenever counts are pending. A first read must
// therefore not happen on two threads at once; once settled, further calls return without writing.
void Distribution::settle() const {
  if (counts_.empty()) return;
  Pairs added(counts_.begin(), counts_.end());
  counts_ = {};
  std::sort(added.begin(), added.end());
  if (sorted_.empty()) {
    sorted_ = std::move(added);
    return;
  }
  // Counts added to a list already sorted: only a hand-built test does that.
  Pairs both;
  both.reserve(sorted_.size() + added.size());
  std::merge(sorted_.begin(), sorted_.end(), added.begin(), added.end(), std::back_inserter(both));
  sorted_.clear();
  // The merged list puts equal values side by side, so comparing with the last kept entry is
  // enough to join them: (5, 2) and (5, 3) become (5, 5).
  for (const auto& [value, count] : both) {
    if (!sorted_.empty() && sorted_.back().first == value)
      sorted_.back().second += count;
    else
      sorted_.emplace_back(value, count);
  }
}

// Walks both sorted lists in step, copying the smaller value and adding the counts where values
// match. The result is built apart, so a count that overflows returns false with this
// distribution's figures intact.
bool Distribution::merge(const Distribution& other) {
  const Pairs& a = sorted();
  const Pairs& b = other.sorted();
  Pairs sum;
  sum.reserve(std::max(a.size(), b.size()));
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    if (j == b.size() || (i < a.size() && a[i].first < b[j].first)) {
      sum.push_back(a[i++]);
    } else if (i == a.size() || b[j].first < a[i].first) {
      sum.push_back(b[j++]);
    } else {
      uint64_t count = a[i].second;
      if (!addChecked(count, b[j].second)) return false;
      sum.emplace_back(a[i].first, count);
      ++i;
      ++j;
    }
  }
  sorted_ = std::move(sum);
  return true;
}

// Takes the pairs as they are and drops pending counts. The caller must supply them ascending by
// value with no value repeated, as merge and percentile rely on that order.
void Distribution::assignSorted(Pairs pairs) {
  counts_ = {};
  sorted_ = std::move(pairs);
}

const Distribution::Pairs& Distribution::sorted() const {
  settle();
  return sorted_;
}

void PlanStats::add(const SessionResult& s) {
  ++sessions;
  // The numeric value of the end is the index, and tableRows reads the same index in kEndNames, so
  // the two orders must agree.
  ++ends[static_cast<int>(s.end)];
  spins += static_cast<uint64_t>(s.spins);
  bets += static_cast<uint64_t>(s.bets);
  net += s.net;
  staked += s.staked;
  drawdown += s.drawdown;
  squaredStakes += s.squaredStakes;
  largestStake = std::max(largestStake, s.largestStake);
  longestLosingRun = std::max(longestLosingRun, s.longestLosingRun);
  netValues.add(s.net);
  drawdownValues.add(s.drawdown);
}

// All or nothing: the sums are made in a copy, which replaces this object only when every checked
// addition has succeeded. The plans are not compared, so the caller must pair statistics of the
// same plan.
bool PlanStats::merge(const PlanStats& o) {
  PlanStats sum = *this;
  bool ok = addChecked(sum.sessions, o.sessions);
  for (int e = 0; e < kEndCount; ++e) ok = ok && addChecked(sum.ends[e], o.ends[e]);
  ok = ok && addChecked(sum.spins, o.spins) && addChecked(sum.bets, o.bets) &&
       addChecked(sum.net, o.net) && addChecked(sum.staked, o.staked) &&
       addChecked(sum.drawdown, o.drawdown) && addChecked(sum.squaredStakes, o.squaredStakes) &&
       sum.netValues.merge(o.netValues) && sum.drawdownValues.merge(o.drawdownValues);
  // The JSON writes the squares as a signed 128-bit number.
  ok = ok && sum.squaredStakes <= (~static_cast<UInt128>(0) >> 1);
  if (!ok) return false;
  sum.largestStake = std::max(sum.largestStake, o.largestStake);
  sum.longestLosingRun = std::max(sum.longestLosingRun, o.longestLosingRun);
  *this = std::move(sum);
  return true;
}

std::string_view planName(int32_t plan) {
  switch (plan) {
    case types::HOLLANDESE:
      return "hollandese";
    case types::MARTINGALA:
      return "Martingala";
    case types::IMBATTIBILE:
      return "Imbattibile";
    case types::AMERICANA:
      return "Americana";
    default:
      return "?";
  }
}

std::string toDecimal(UInt128 v) {
  // The largest 128-bit value has 39 digits, so they fit, written from the end backwards. The loop
  // body runs once even for zero, which gives "0".
  char buf[48];
  char* p = buf + sizeof buf;
  do {
    *--p = static_cast<char>('0' + static_cast<int>(v % 10));
    v /= 10;
  } while (v != 0);
  return std::string(p, buf + sizeof buf);
}

std::string toDecimal(Int128 v) {
  if (v >= 0) return toDecimal(static_cast<UInt128>(v));
  // Negating in unsigned arithmetic also gives the right magnitude for the smallest Int128, whose
  // negation does not fit the signed type.
  return "-" + toDecimal(static_cast<UInt128>(0) - static_cast<UInt128>(v));
}

namespace {

std::string fixed(long double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*Lf", decimals, v);
  std::string s = buf;
  // No "-0.00": a figure that rounds to zero shows without a sign.
  if (s.find_first_not_of("-0.") == std::string::npos && s[0] == '-') s.erase(0, 1);
  return s;
}

}  // namespace

// The smallest value whose cumulative count reaches the rank. With pairs (-5, 3), (0, 4), (8, 3),
// n = 10 and p = 50, the rank is 599 / 100 = 5; the running count goes 3, 7, so the answer is 0.
// The list must not be empty.
int64_t percentile(const Distribution::Pairs& sorted, uint64_t n, int p) {
  // ceil(p x n / 100) in integers: exact for any n.
  const UInt128 rank128 = (static_cast<UInt128>(n) * static_cast<unsigned>(p) + 99) / 100;
  const uint64_t rank = std::max<uint64_t>(1, static_cast<uint64_t>(rank128));
  uint64_t seen = 0;
  for (const auto& [value, count] : sorted) {
    seen += count;
    if (seen >= rank) return value;
  }
  return sorted.back().first;
}

namespace {

long double ratio(Int128 a, UInt128 b) {
  return static_cast<long double>(a) / static_cast<long double>(b);
}

}  // namespace

std::vector<TableRow> tableRows(const std::vector<PlanStats>& plans) {
  std::vector<TableRow> rows;
  auto row = [&](std::string label, auto cell) {
    TableRow r{std::move(label), {}};
    // A plan without sessions gets "-" and its cell function is not called, which keeps the
    // functions below from dividing by zero or reading the ends of an empty distribution.
    for (const PlanStats& p : plans) r.cells.push_back(p.sessions == 0 ? "-" : cell(p));
    rows.push_back(std::move(r));
  };
  auto integer = [](auto v) { return toDecimal(static_cast<Int128>(v)); };
  // Per-session means and shares in long double: the counts and sums are
  // exact integers, only their quotient is rounded, and the same integers
  // always give the same text.
  auto mean = [](Int128 sum, uint64_t n) { return fixed(ratio(sum, n), 2); };

  row("sessions", [&](const PlanStats& p) { return integer(p.sessions); });
  for (int e = 0; e < kEndCount; ++e) {
    row(std::string(kEndNames[e]) + " %", [&, e](const PlanStats& p) {
      return fixed(ratio(static_cast<Int128>(p.ends[e]) * 100, p.sessions), 2);
    });
  }
  // The net figures need the sorted distribution; it is built once per plan.
  std::vector<const Distribution::Pairs*> net, drawdown;
  for (const PlanStats& p : plans) {
    net.push_back(&p.netValues.sorted());
    drawdown.push_back(&p.drawdownValues.sorted());
  }
  // Finds a plan's column from its address, so cell functions must receive references to the
  // elements of plans, never copies.
  auto index = [&](const PlanStats& p) { return static_cast<size_t>(&p - plans.data()); };
  row("net mean", [&](const PlanStats& p) { return mean(p.net, p.sessions); });
  row("net sd", [&](const PlanStats& p) {
    // Over the n sessions, from the exact distribution: sqrt(sum of
    // count x (value - mean)^2 / n).
    const long double m = ratio(p.net, p.sessions);
    // For pairs (-2, 1) and (4, 2) the mean is 2, the sum 16 + 8 = 24, and sqrt(24 / 3) prints as
    // 2.83.
    long double sum = 0;
    for (const auto& [value, count] : (*net[index(p)])) {
      const long double d = static_cast<long double>(value) - m;
      sum += d * d * static_cast<long double>(count);
    }
    return fixed(std::sqrt(sum / static_cast<long double>(p.sessions)), 2);
  });
  for (int pc : {1, 5, 50, 95, 99}) {
    row("net p" + std::to_string(pc), [&, pc](const PlanStats& p) {
      return integer(percentile((*net[index(p)]), p.sessions, pc));
    });
  }
  row("net min", [&](const PlanStats& p) { return integer((*net[index(p)]).front().first); });
  row("net max", [&](const PlanStats& p) { return integer((*net[index(p)]).back().first); });
  row("staked mean", [&](const PlanStats& p) { return mean(p.staked, p.sessions); });
  // Net as a percentage of the amount staked, with a 95% normal margin that takes the sum of
  // squared stakes as the variance of the net. Net -27, staked 1000 and squares 10000 give "-2.700
  // +- 19.600".
  row("edge %", [&](const PlanStats& p) {
    if (p.staked <= 0) return std::string("-");
    const long double staked = static_cast<long double>(p.staked);
    const long double edge = static_cast<long double>(p.net) * 100 / staked;
    const long double half =
        1.96L * std::sqrt(static_cast<long double>(p.squaredStakes)) * 100 / staked;
    return fixed(edge, 3) + " +- " + fixed(half, 3);
  });
  // A constant, -2.703, that does not depend on the plan or its results.
  row("edge expected %", [&](const PlanStats&) { return fixed(-100.0L / 37, 3); });
  row("drawdown mean", [&](const PlanStats& p) { return mean(p.drawdown, p.sessions); });
  row("drawdown p95", [&](const PlanStats& p) {
    return integer(percentile((*drawdown[index(p)]), p.sessions, 95));
  });
  row("drawdown max", [&](const PlanStats& p) { return integer((*drawdown[index(p)]).back().first); });
  row("largest stake", [&](const PlanStats& p) { return integer(p.largestStake); });
  row("longest losing run", [&](const PlanStats& p) { return integer(p.longestLosingRun); });
  row("spins mean", [&](const PlanStats& p) { return mean(p.spins, p.sessions); });
  row("bets mean", [&](const PlanStats& p) { return mean(p.bets, p.sessions); });
  return rows;
}

std::string renderTable(const std::vector<PlanStats>& plans) {
  const std::vector<TableRow> rows = tableRows(plans);
  // Columns as wide as their widest cell, numbers right-aligned.
  size_t labelWidth = 0;
  for (const TableRow& r : rows) labelWidth = std::max(labelWidth, r.label.size());
  std::vector<size_t> widths;
  for (const PlanStats& p : plans) widths.push_back(planName(p.plan).size());
  for (const TableRow& r : rows)
    for (size_t c = 0; c < r.cells.size(); ++c) widths[c] = std::max(widths[c], r.cells[c].size());

  std::string out;
  auto line = [&](std::string_view label, auto cellAt) {
    out.append(label);
    out.append(labelWidth - label.size(), ' ');
    for (size_t c = 0; c < widths.size(); ++c) {
      const std::string_view cell = cellAt(c);
      // The widths are maxima over the names and cells, so this unsigned subtraction cannot wrap;
      // the 2 is the gap between columns.
      out.append(2 + widths[c] - cell.size(), ' ');
      out.append(cell);
    }
    out += '\n';
  };
  line("", [&](size_t c) { return planName(plans[c].plan); });
  // The explicit return type matters: without it the lambda would return a copied string, and the
  // view taken in line would outlive it.
  for (const TableRow& r : rows) line(r.label, [&](size_t c) -> std::string_view { return r.cells[c]; });
  return out;
}

}  // namespace sim
