#pragma once
// What a run keeps per plan: exact integer counts and sums, and the exact
// distribution of net and drawdown (a count per distinct value), so that the
// results of any split of the sessions (threads, shards) add up to exactly
// the results of the whole run.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "session.h"

namespace sim {

using Int128 = __int128;
using UInt128 = unsigned __int128;

// How many sessions had each value. Sessions are counted in a hash map
// while a run plays them; what is merged or read back is kept as a sorted
// list of (value, count), some 16 bytes a value, which the table and the
// JSON need in that order anyway.
class Distribution {
 public:
  using Pairs = std::vector<std::pair<int64_t, uint64_t>>;

  void add(int64_t value, uint64_t count = 1) { counts_[value] += count; }
  // Adds the counts of `other`; false, with nothing changed, when a count
  // would pass 64 bits.
  [[nodiscard]] bool merge(const Distribution& other);
  // Takes over pairs in ascending order of value, each value once (the
  // caller has checked that), as the whole distribution.
  void assignSorted(Pairs pairs);
  // (value, count) in ascending order of value.
  const Pairs& sorted() const;
  size_t distinct() const { return sorted().size(); }

 private:
  // Folds the hash map into the sorted list.
  void settle() const;
  mutable std::unordered_map<int64_t, uint64_t> counts_;
  mutable Pairs sorted_;
};

struct PlanStats {
  int32_t plan = 0;
  uint64_t sessions = 0;
  uint64_t ends[kEndCount] = {};
  uint64_t spins = 0;
  uint64_t bets = 0;
  Int128 net = 0;
  Int128 staked = 0;
  Int128 drawdown = 0;
  UInt128 squaredStakes = 0;
  int64_t largestStake = 0;
  int64_t longestLosingRun = 0;
  Distribution netValues;
  Distribution drawdownValues;

  void add(const SessionResult& s);
  // Adds the figures of `other`, every sum checked: false, with nothing
  // changed, when one would overflow (only altered input can do that: the
  // largest run's sums stay far within their types).
  [[nodiscard]] bool merge(const PlanStats& other);
};

// The name of a plan as the options page shows it.
std::string_view planName(int32_t plan);

// The rows of a run's table: a label and one cell per plan ("-" for a plan
// without sessions).
struct TableRow {
  std::string label;
  std::vector<std::string> cells;
};
std::vector<TableRow> tableRows(const std::vector<PlanStats>& plans);

// The table of a run, one column per plan, as quibelo-sim prints it.
std::string renderTable(const std::vector<PlanStats>& plans);

// The p-th percentile of n sessions, nearest rank: the value at rank
// ceil(p/100 x n) of the sorted values (rank 1 at least).
int64_t percentile(const Distribution::Pairs& sorted, uint64_t n, int p);

// a += b, false (a unchanged) on overflow.
template <class T>
[[nodiscard]] bool addChecked(T& a, T b) {
  T sum;
  if (__builtin_add_overflow(a, b, &sum)) return false;
  a = sum;
  return true;
}

// Decimal text of 128-bit integers.
std::string toDecimal(Int128 v);
std::string toDecimal(UInt128 v);

}  // namespace sim
