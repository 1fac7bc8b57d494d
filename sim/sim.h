#pragma once
// quibelo-sim as a library: the permanence reader, the run of all sessions
// on worker threads, the JSON of a run and the merge of shards. The
// command-line tool (sim_main.cpp) and the tests drive it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "script.h"
#include "options.h"
#include "stats.h"
#include "terminal.h"

namespace sim {

// Exit statuses, those of every program.
inline constexpr int kExitOk = terminal::kExitOk;
inline constexpr int kExitWrite = terminal::kExitWrite;  // an output could not be written
inline constexpr int kExitInput = terminal::kExitUsage;  // a bad option, file, permanence token or merge input

// The program's name, as its messages begin.
inline constexpr std::string_view kProgram = "quibelo-sim";

// The most numbers a permanence may hold: it is kept whole in memory (a
// byte a number) for sessions to start anywhere in it, so endless input is
// refused here rather than taking every byte of memory.
inline constexpr uint64_t kMaxPermanence = 50000000;

struct Permanence {
  std::vector<int8_t> numbers;
  uint64_t fingerprint = 0;  // FNV-1a of the numbers, so that shards can tell runs apart
};

// The numbers of a permanence, read in pieces as every script is (numbers
// 0..36 between blanks, line ends, commas or semicolons, or a table's number
// column). On a bad token returns nullopt with `badLine` its line and
// `error` the message about it; a permanence of no numbers, or of more than
// kMaxPermanence, is refused too (`badLine` 0). When the source fails,
// `unreadable` is set and `error` says why.
std::optional<Permanence> readPermanence(script::Source& source, const script::ReadOptions& read,
                                         std::string& error, bool& unreadable, uint64_t& badLine);

// The sessions per plan of the whole run: --sessions, or in permanence mode
// the start positions 1, 1+K, ... that exist, at most --sessions of them.
uint64_t runSessions(const Options& o, const Permanence* permanence);
// Those of the run's shard: i with (i-1) mod N = I-1.
uint64_t shardSessions(const Options& o, const Permanence* permanence);

// What the run's workers report while they work.
struct Progress {
  uint64_t sessionsDone = 0, sessionsTotal = 0, spins = 0;
};

struct RunHooks {
  // The CSV lines, handed over in order (sessions of each plan in order,
  // plans in the order given); false stops the run. Empty: no CSV kept.
  std::function<bool(std::string_view)> csv;
  // Called from the calling thread about five times a second.
  std::function<void(const Progress&)> progress;
  // Called from each worker thread as it starts.
  std::function<void()> workerStarted;
};

struct RunResult {
  std::vector<PlanStats> plans;  // in the order given
  uint64_t spins = 0;
  unsigned threads = 0;  // the worker threads started
  bool stopped = false;  // the CSV hook refused a piece
};

// Plays every session of the run's shard, on o.threads worker threads (all
// cores when 0), but never on more threads than there are pieces of work to
// hand out. The result does not depend on the number of threads.
RunResult play(const Options& o, const Permanence* permanence, const RunHooks& hooks);

// The CSV header line, with its line end.
inline constexpr std::string_view kCsvHeader =
    "plan,session,start,spins,bets,end,net,staked,drawdown,largest_stake,longest_losing_run\n";

// The JSON of a run (or of one of its shards), and back.
std::string runJson(const Options& o, const Permanence* permanence,
                    const std::vector<PlanStats>& plans);

// Merges the JSON outputs of all shards of one run. On an error (a text that
// is no result of quibelo-sim, shards of different runs, a shard missing or
// given twice) returns false with `error` set; otherwise `out` is what the
// whole run prints in `format` (table or json).
// Each input is read in pieces, never past the size a shard of its run can
// have, and held in memory as compact figures rather than as text.
struct MergeInput {
  std::string name;  // for the messages
  script::Source* source = nullptr;
};
// The shards to play again (see --recheck), chosen at random.
struct Recheck {
  uint64_t shards = 0;                   // kRecheckAll: every one
  const Permanence* permanence = nullptr;  // for a run on a permanence
  unsigned threads = 0;
  std::vector<std::string> done;         // filled: the inputs played again
};
bool mergeShards(const std::vector<MergeInput>& inputs, Format format, std::string& out,
                 std::string& error, Recheck* recheck = nullptr);

// The whole of quibelo-sim behind its command line, with the process's
// streams given as functions, so that tests can run it in-process.
struct Io {
  std::function<bool(std::string_view)> out;   // standard output; false: not written
  std::function<void(std::string_view)> err;   // standard error
  // A permanence or a shard opened to be read in pieces ("-": standard
  // input); null with `error` set when it cannot be opened.
  std::function<std::unique_ptr<script::Source>(const std::string& name, std::string& error)> open;
  bool errIsTerminal = false;
  std::string version = "unknown";
};
int runMain(const std::vector<std::string_view>& args, Io& io);

}  // namespace sim
