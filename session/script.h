#pragma once
// The script language: a player's session, a casino's permanence or a
// practice run written as tokens, one player action each. The window's
// sessions, quibelo-replay and quibelo-sim's permanences all read it here.
//
// This part knows neither the engine nor the pipeline: it turns text into
// actions and says, naming line and token, what it cannot read.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace script {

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

// A token as an error message quotes it: in double quotes, every byte that
// is not printable ASCII and the backslash itself escaped (\x1b, \xc3, \\),
// cut with "..." when it is very long.
std::string quoted(std::string_view token);

}  // namespace script
