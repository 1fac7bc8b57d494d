#pragma once
// The command line of quibelo-sim: what a run is asked to do, read and
// checked before anything runs.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

enum class Format : uint8_t { kTable, kCsv, kJson, kHtml };

inline constexpr uint64_t kRecheckAll = ~uint64_t{0};

struct Options {
  std::vector<int32_t> plans = {1, 2, 3, 4};
  uint64_t sessions = 10000;
  int32_t spins = 1000;
  uint64_t seed = 1;
  std::optional<std::string> permanence;  // file name, "-" = standard input
  std::string column;  // the permanence table's number column; empty: the usual names
  uint64_t stride = 1;
  int32_t numStep = 2;
  int32_t valStep = 1;
  std::optional<std::string> value;  // default: Num.Step x Val.Step
  int32_t stopWin = 0;
  int32_t stopLose = 0;
  int64_t bankroll = 0;
  int32_t tableMax = 0;
  unsigned threads = 0;  // 0 = all cores
  uint64_t shardIndex = 1, shardCount = 1;
  Format format = Format::kTable;
  bool quiet = false;

  bool merge = false;               // quibelo-sim merge FILE...
  std::vector<std::string> files;   // the files to merge
  uint64_t recheck = 0;             // merge: shards to play again; kRecheckAll: every one
  bool help = false, version = false;

  // "Value" as the options page holds it: given, or Num.Step x Val.Step.
  std::string valueText() const;
};

// Reads the arguments (without the program name). On an error returns
// nullopt with `error` set to a one-line message.
std::optional<Options> parseArguments(const std::vector<std::string_view>& args,
                                      std::string& error);

// The usage line and the --help text.
extern const std::string_view kUsage;
extern const std::string_view kHelp;

}  // namespace sim
