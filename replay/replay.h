#pragma once
// quibelo-replay as a library: the script parser and the runner that feeds
// the parsed actions through the spin pipeline, writing the record sheet as
// CSV (or the run's summary) and the message boxes as lines of text.
//
// Everything here is callable in-process (tests, fuzzers): runReplay puts the
// engine back to its start-up state first, writes only to the sinks it is
// given and never touches the process's standard streams.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pipeline.h"

namespace replay {

// One player action of a script.
enum class Kind : uint8_t {
  kNumber,       // clicks a number: arg 0..36
  kRnd,          // sets the draw count to arg (0..100) and clicks "RND"
  kProg,         // selects progression arg (1..4)
  kNumStep,      // sets "Num.Step" to arg (2..100)
  kValStep,      // sets "Val.Step" to arg (1..100)
  kValue,        // types a text into "Value": texts[arg] of the script
  kWin,          // sets "STOP WIN" to arg (0..100)
  kLose,         // sets "STOP LOSE" to arg (0..100)
  kResetCn,      // clicks "reset cn"
  kResetCarnet,  // clicks "reset Carnet"
};

// Kept small: a backtest script holds a million of these.
struct Action {
  uint32_t line;  // 1-based line of the token
  Kind what;
  int32_t arg;
};

struct Script {
  std::vector<Action> actions;
  std::vector<std::string> texts;  // the texts of the value: tokens
};

// Parses a whole script. On the first bad token returns false with error set
// to "line L: MESSAGE" (MESSAGE names the token; no trailing newline) and
// leaves out in an unspecified state.
//
// Tokens are separated by blanks, tabs, carriage returns and line ends; a '#'
// anywhere starts a comment that runs to the end of its line (so a value:
// text cannot hold a '#').
bool parseScript(std::string_view script, Script& out, std::string& error);

// An option token (prog:, numstep:, valstep:, value:, win:, lose:) applied to
// the options page as the player's typing applies it there: a new
// "Num.Step" or "Val.Step" rewrites "Value". Returns false, changing
// nothing, for an action that is no option.
bool applyOption(const Action& action, const Script& script, unit1::SPINSETTINGS& settings);

struct Options {
  std::optional<uint64_t> seed;  // seed the draws once at start; else the tick count at every rnd
  bool summary = false;          // the summary instead of the CSV
  bool autoReset = false;        // "reset Carnet" at a full sheet instead of the capacity end
};

// Where the runner writes. It buffers its output itself and hands it over in
// large pieces; write returns false when the data could not be written.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual bool write(std::string_view data) = 0;
};

// A sink that collects everything in a string.
class StringSink final : public Sink {
 public:
  bool write(std::string_view data) override {
    text.append(data);
    return true;
  }
  std::string text;
};

// Exit statuses of quibelo-replay.
inline constexpr int kExitOk = 0;      // the script ran (a capacity end included)
inline constexpr int kExitWrite = 1;   // an output could not be written
inline constexpr int kExitScript = 2;  // a script, option or file error

// Parses the script and, when it is sound, runs it: the CSV (or the summary) to
// out, one "spin S: TEXT" line per message box to err. A script error writes
// "line L: MESSAGE" to err, nothing to out, and returns kExitScript.
int runReplay(std::string_view script, const Options& options, Sink& out, Sink& err);

// The same with both outputs collected in strings (appended to).
int runReplay(std::string_view script, const Options& options, std::string& out,
              std::string& err);

// Runs an already parsed script (no error to report at that point, apart
// from a sink that fails).
int runScript(const Script& script, const Options& options, Sink& out, Sink& err);

// The CSV heading line, without its line end.
inline constexpr std::string_view kCsvHeader = "r,perm,RN,PM,EO,SNR,SPM,SEO,MP,MT,MS,MG";

}  // namespace replay
