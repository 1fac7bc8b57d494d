#pragma once
// quibelo-replay as a library: the runner that feeds a script's actions
// (read by the session layer's script reader) through the spin pipeline, writing the record sheet as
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
#include "script.h"
#include "script_options.h"
#include "sheet_csv.h"
#include "analysis.h"
#include "terminal.h"
#include "wheelstats.h"

namespace replay {

// The script language, as the runner reads it.
using script::Action;
using script::Kind;
using script::Script;
using script::applyOption;
using script::parseScript;

struct Options {
  std::optional<uint64_t> seed;  // seed the draws once at start; else the tick count at every rnd
  bool summary = false;          // the summary instead of the CSV
  // The statistics of the numbers played, as JSON, instead of the CSV. Every
  // number of the script is played: a full record sheet is begun again, as
  // with autoReset, so a permanence of any length is counted whole.
  bool stats = false;
  bool autoReset = false;        // "reset Carnet" at a full sheet instead of the capacity end
  script::ReadOptions read;      // how the script is read (a table's number column)
  std::string name = "-";        // the script as a message names it: "NAME:LINE: ..."
};

// The program's name, as its messages begin.
inline constexpr std::string_view kProgram = "quibelo-replay";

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

// Exit statuses of quibelo-replay, those of every program.
inline constexpr int kExitOk = terminal::kExitOk;         // the script ran (a capacity end included)
inline constexpr int kExitWrite = terminal::kExitWrite;   // an output could not be written
inline constexpr int kExitScript = terminal::kExitUsage;  // a script, option or file error

// Runs the script: the CSV (or the summary, or the statistics) to out, one
// "spin S: TEXT" line per message box to err (TEXT made safe for a
// terminal; past a hundred of the same in a row, one line says how many
// more). For the CSV the whole script is checked first and then read again;
// the summary and the statistics come at the end, so the script is read
// once. A script error writes "quibelo-replay: NAME:L: MESSAGE" to err,
// nothing to out, and returns kExitScript; so does a source that cannot be
// read ("quibelo-replay: cannot read NAME: REASON"). The script is read in
// pieces, never whole: memory does not grow with its length.
int runReplay(script::Source& source, const Options& options, Sink& out, Sink& err);

// The same on a script in memory.
int runReplay(std::string_view script, const Options& options, Sink& out, Sink& err);

// The same with both outputs collected in strings (appended to).
int runReplay(std::string_view script, const Options& options, std::string& out,
              std::string& err);

// The statistics of the numbers as one JSON object on one line, as the
// statistics of the numbers write it.
using wheelstats::statsJson;

// Runs an already parsed script (no error to report at that point, apart
// from a sink that fails).
int runScript(const Script& script, const Options& options, Sink& out, Sink& err);

// The CSV heading line, without its line end.
using session::kCsvHeader;

}  // namespace replay
