#pragma once
// The report of a run as one HTML page to look at: per plan the histogram of
// session nets, the shares of the ends, the distribution of drawdowns, and
// the table. The page stands alone (its style and its pictures, SVG written
// here, are inside it; it asks nothing of a network) and reads at a phone's
// width as at a desk's.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json.h"
#include "options.h"
#include "stats.h"

namespace sim {

// What a result tells of the permanence a run played: its length and
// fingerprint.
struct PermanenceId {
  uint64_t numbers = 0;
  uint64_t fingerprint = 0;
};

// The options of a run as its JSON and its report hold them (`permanence`:
// none for random numbers). The web edition's simulator draws its report
// from the same value, so that its page is the one quibelo-sim writes.
json::Document optionsValue(const Options& o, const std::optional<PermanenceId>& permanence);

// `options`: the run's options as its JSON holds them, so that a merge of
// shards draws the very page the whole run draws.
std::string renderHtml(const json::Document& options, const std::vector<PlanStats>& plans);

}  // namespace sim
