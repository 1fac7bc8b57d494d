// quibelo-sim in the browser: the entry of the web edition's simulator (as
// sim_main.cpp is the command's), with embind. The sessions, statistics and
// report are quibelo-sim's, played on one thread a piece at a time, so that
// the Web Worker that drives it (web/site/sim-worker.js) can tell its page
// how far it got between two pieces. The
// page's options are quibelo-sim's own, read by its own reader; the figures
// and the report are the ones quibelo-sim gives for the same options.
#include <emscripten/bind.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "options.h"
#include "report.h"
#include "session.h"
#include "sessions.h"
#include "stats.h"

namespace {

class Simulation {
 public:
  // The options as quibelo-sim's arguments, one a line. Returns "" when
  // they are read, or the message that refuses them.
  std::string begin(const std::string& arguments) {
    std::vector<std::string> words;
    std::string_view rest = arguments;
    while (!rest.empty()) {
      const size_t end = std::min(rest.find('\n'), rest.size());
      if (end > 0) words.emplace_back(rest.substr(0, end));
      rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    std::vector<std::string_view> args(words.begin(), words.end());
    std::string error;
    std::optional<sim::Options> o = sim::parseArguments(args, error);
    if (!o) return error;
    // A page plays random numbers only, the whole run at once, and shows
    // its report: the options for files, shards and outputs are the
    // command's.
    if (o->merge || o->permanence || o->shardCount != 1 || o->help || o->version)
      return "this option is for quibelo-sim on a computer";
    options_ = std::move(*o);
    rules_ = sim::rulesOf(options_);
    plans_.clear();
    for (int32_t plan : options_.plans) plans_.emplace_back().plan = plan;
    player_ = std::make_unique<sim::SessionPlayer>();
    plan_ = 0;
    next_ = 0;
    done_ = 0;
    spins_ = 0;
    return {};
  }

  // Plays whole sessions until about `spins` numbers have been played (one
  // session at least). Returns true while sessions remain.
  bool step(double spins) {
    if (!player_) return false;
    const uint64_t budget = std::max<uint64_t>(1, static_cast<uint64_t>(std::max(spins, 1.0)));
    const uint64_t perSession = static_cast<uint64_t>(options_.spins);
    uint64_t played = 0;
    while (plan_ < plans_.size() && played < budget) {
      const uint64_t count =
          std::min(options_.sessions - next_, std::max<uint64_t>(1, (budget - played) / perSession));
      played += sim::playPiece(*player_, options_, rules_, nullptr, options_.plans[plan_], next_,
                               next_ + count, plans_[plan_], nullptr);
      next_ += count;
      done_ += count;
      if (next_ == options_.sessions) {
        ++plan_;
        next_ = 0;
      }
    }
    spins_ += played;
    return plan_ < plans_.size();
  }

  double sessionsDone() const { return static_cast<double>(done_); }
  double sessionsTotal() const {
    return static_cast<double>(options_.sessions) * static_cast<double>(plans_.size());
  }
  double spins() const { return static_cast<double>(spins_); }

  // The page quibelo-sim --format html writes, and its table as the
  // default format prints it.
  std::string report() const { return sim::renderHtml(sim::optionsValue(options_, {}), plans_); }
  std::string table() const { return sim::renderTable(plans_); }

 private:
  sim::Options options_;
  sim::SessionRules rules_;
  std::vector<sim::PlanStats> plans_;
  std::unique_ptr<sim::SessionPlayer> player_;
  size_t plan_ = 0;    // the plan being played, by its place in the list
  uint64_t next_ = 0;  // its next session, 0-based
  uint64_t done_ = 0;
  uint64_t spins_ = 0;
};

}  // namespace

EMSCRIPTEN_BINDINGS(quibelo_sim) {
  emscripten::class_<Simulation>("Simulation")
      .constructor<>()
      .function("begin", &Simulation::begin)
      .function("step", &Simulation::step)
      .function("sessionsDone", &Simulation::sessionsDone)
      .function("sessionsTotal", &Simulation::sessionsTotal)
      .function("spins", &Simulation::spins)
      .function("report", &Simulation::report)
      .function("table", &Simulation::table);
}
