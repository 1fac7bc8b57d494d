#pragma once
// quibelo-replay as a library: the script parser and the runner that feeds
// the parsed actions through the spin pipeline, writing the record sheet as
// CSV (or the run's summary) and the message boxes as lines of text.
//
// Everything here is callable in-process (tests, fuzzers): RUNREPLAY puts the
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
enum class KIND : uint8_t {
  NUMBER,       // clicks a number: ARG 0..36
  RND,          // sets the draw count to ARG (0..100) and clicks "RND"
  PROG,         // selects progression ARG (1..4)
  NUMSTEP,      // sets "Num.Step" to ARG (2..100)
  VALSTEP,      // sets "Val.Step" to ARG (1..100)
  VALUE,        // types a text into "Value": TEXTS[ARG] of the script
  WIN,          // sets "STOP WIN" to ARG (0..100)
  LOSE,         // sets "STOP LOSE" to ARG (0..100)
  RESETCN,      // clicks "reset cn"
  RESETCARNET,  // clicks "reset Carnet"
};

// Kept small: a backtest script holds a million of these.
struct ACTION {
  uint32_t LINE;  // 1-based line of the token
  KIND WHAT;
  int32_t ARG;
};

struct SCRIPT {
  std::vector<ACTION> ACTIONS;
  std::vector<std::string> TEXTS;  // the texts of the value: tokens
};

// Parses a whole script. On the first bad token returns false with ERROR set
// to "line L: MESSAGE" (MESSAGE names the token; no trailing newline) and
// leaves OUT in an unspecified state.
//
// Tokens are separated by blanks, tabs, carriage returns and line ends; a '#'
// anywhere starts a comment that runs to the end of its line (so a value:
// text cannot hold a '#').
bool PARSESCRIPT(std::string_view script, SCRIPT& out, std::string& error);

// An option token (prog:, numstep:, valstep:, value:, win:, lose:) applied to
// the options page as the player's typing applies it there: a new
// "Num.Step" or "Val.Step" rewrites "Value". Returns false, changing
// nothing, for an action that is no option.
bool applyOption(const ACTION& action, const SCRIPT& script, unit1::SPINSETTINGS& settings);

struct OPTIONS {
  std::optional<uint64_t> SEED;  // seed the draws once at start; else the tick count at every rnd
  bool SUMMARY = false;          // the summary instead of the CSV
  bool AUTORESET = false;        // "reset Carnet" at a full sheet instead of the capacity end
};

// Where the runner writes. It buffers its output itself and hands it over in
// large pieces; WRITE returns false when the data could not be written.
class SINK {
 public:
  virtual ~SINK() = default;
  virtual bool WRITE(std::string_view data) = 0;
};

// A sink that collects everything in a string.
class STRINGSINK final : public SINK {
 public:
  bool WRITE(std::string_view data) override {
    TEXT.append(data);
    return true;
  }
  std::string TEXT;
};

// Exit statuses of quibelo-replay.
inline constexpr int EXITOK = 0;        // the script ran (a capacity end included)
inline constexpr int EXITWRITE = 1;     // an output could not be written
inline constexpr int EXITSCRIPT = 2;    // a script, option or file error

// Parses SCRIPT and, when it is sound, runs it: the CSV (or the summary) to
// OUT, one "spin S: TEXT" line per message box to ERR. A script error writes
// "line L: MESSAGE" to ERR, nothing to OUT, and returns EXITSCRIPT.
int RUNREPLAY(std::string_view script, const OPTIONS& options, SINK& out, SINK& err);

// The same with both outputs collected in strings (appended to).
int RUNREPLAY(std::string_view script, const OPTIONS& options, std::string& out,
              std::string& err);

// Runs an already parsed script (no error to report at that point, apart
// from a sink that fails).
int RUNSCRIPT(const SCRIPT& script, const OPTIONS& options, SINK& out, SINK& err);

// The CSV heading line, without its line end.
inline constexpr std::string_view CSVHEADER = "r,perm,RN,PM,EO,SNR,SPM,SEO,MP,MT,MS,MG";

}  // namespace replay
