#pragma once
// The report of a run as one HTML page to look at: per plan the histogram of
// session nets, the shares of the ends, the distribution of drawdowns, and
// the table. The page stands alone (its style and its pictures, SVG written
// here, are inside it; it asks nothing of a network) and reads at a phone's
// width as at a desk's.
#include <string>
#include <vector>

#include "json.h"
#include "stats.h"

namespace sim {

// `options`: the run's options as its JSON holds them, so that a merge of
// shards draws the very page the whole run draws.
std::string renderHtml(const json::Document& options, const std::vector<PlanStats>& plans);

}  // namespace sim
