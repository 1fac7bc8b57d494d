// quibelo-replay: feeds a script of spins and commands through the spin
// pipeline and prints the record sheet as CSV (or a summary of the run).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "replay.h"
#include "terminal.h"

#ifndef QUIBELO_VERSION
// A build that does not define the macro still compiles, and --version then hands "unknown" to
// terminal::version as the version.
#define QUIBELO_VERSION "unknown"
#endif

namespace {

// Shown only as the first part of the help output; it ends in a line end and kHelp begins with
// one, which leaves a blank line between the two.
constexpr std::string_view kUsage =
    "usage: quibelo-replay [--seed N] [--summary | --stats] [--auto-reset] [--column NAME] [FILE]\n";

// A raw string, printed exactly as it stands: a closing parenthesis followed directly by a double
// quote would end it, so the text must not contain that pair. The limits and option names in it
// are written by hand, so a change in main's option loop or in parseSeed has to be made here as
// well.
constexpr std::string_view kHelp = R"(
Feeds a script of spins and commands through QUIBELO's spin pipeline, the
same one the window uses, and prints the record sheet as CSV.

Options:
  --seed N       seed the draws of rnd:C once, at start (N = 0..18446744073709551615);
                 without it every rnd:C seeds from the millisecond tick count,
                 as the "RND" button does
  --summary      print a summary of the run instead of the CSV
  --stats        print the statistics of every number played instead of the
                 CSV, as one JSON object (see below); a full record sheet is
                 begun again, so a permanence of any length counts whole
  --auto-reset   when the record sheet is full, run "reset Carnet" and go on
                 instead of showing the capacity message and ending
  --column NAME  FILE is a table whose number column is headed NAME (in any
                 case); without it a table's number column is the one headed
                 number, numero, Winning Number, result or spin
  -h, --help     show this help and exit
  --version      show the version, the copyright and the licence, and exit
  FILE           the script; - or no FILE reads standard input

Script: tokens separated by blanks, tabs, line ends, commas and semicolons;
'#' starts a comment that runs to the end of its line. A UTF-8 byte-order
mark and CRLF line ends are read as well. Each token is one player action,
in order:
  0 .. 36        clicks that number (one or two decimal digits)
  rnd:C          sets the draw count to C (0..100) and clicks "RND"
  prog:P         selects progression P: 1 "hollandese", 2 "Martingala",
                 3 "Imbattibile", 4 "Americana"
  numstep:N      sets "Num.Step" to N (2..100); when the value changes,
                 "Value" becomes Num.Step x Val.Step
  valstep:N      sets "Val.Step" to N (1..100); same rule
  value:TEXT     types TEXT into "Value" (may be empty; no blanks, no '#';
                 commas and semicolons belong to TEXT; 32767 characters at most)
  win:N          sets "STOP WIN" to N (0..100)
  lose:N         sets "STOP LOSE" to N (0..100)
  reset-cn       clicks "reset cn"
  reset-carnet   clicks "reset Carnet"
A permanence may also be a table (CSV) with a heading line: each line's
field in the number column (see --column) is a number 0..36; the other
columns are ignored. Fields are separated by commas, or by semicolons or
tabs when the heading is. The script is read in pieces, so its length does
not matter, and a token longer than any valid one (32773 characters) is
refused at once. For the CSV the whole script is checked before anything
runs, and then read again: from a pipe at most 268435456 bytes are kept for
that (give a longer one as a FILE). With --summary or --stats it is read
once, played as it is read: a bad token ends the run with nothing on
standard output.

Output: standard output has the line r,perm,RN,PM,EO,SNR,SPM,SEO,MP,MT,MS,MG
and one line per record sheet row, in the order written; after reset-carnet
the rows start again at r = 1. Standard error has every message box as
"spin S: TEXT" (S counts the spins from 1, each draw of rnd:C included);
control characters and bytes that are no UTF-8 in TEXT are shown as \xNN,
and a very long TEXT is shortened in its middle. After a hundred of the
same message in a row the rest are counted, not shown, in one line
"spin S: ... the same for N more spins". After the capacity message ("limit of  progam is 9990 spin ") nothing more
of the script is done.
With --summary, standard output has one "key: value" line each: spins,
zeros, sheets, bets settled, bets won, bets lost, zeros that hit a pending
bet, pieces staked, banked, open balance, lowest balance, largest stake,
longest losing run, stop-win messages, stop-lose messages.
With --stats, standard output has one line, a JSON object with the keys
spins; hits (37 counts, index = number); chi_square, degrees_of_freedom
(36) and p_value of Pearson's test of the 37 counts; z (each number's
Z-score with p = 1/37); sleepers (37 counts of spins since the number last
came; the spins if it never did); chances, an object with the keys
R N P M E O (red, black, 19-36, 1-18, even, odd); dozens and columns, arrays
of 3. Each chance, dozen and column is {hits, expected, z, longest_run,
current_run, sleeper, interval, break_even}; a zero breaks every run. Then
tests (each test of the stats page with its statistic and p_value),
fair_range, intervals, detection, and verdict {finding, p_value, text}:
finding is none, hot_number, cold_number, hot_sector, group, too_regular,
runs or uneven, text the sentence the stats page shows.

Errors: "quibelo-replay: FILE:LINE: MESSAGE" for a script error (FILE is
- for standard input), "quibelo-replay: MESSAGE" otherwise; a bad option is
followed by "Try 'quibelo-replay --help' for more information.".

Exit status: 0 the script ran (a capacity end included); 1 an output could
not be written; 2 a bad option, an unreadable FILE or a script error (with
nothing on standard output).
)";

// Lets the runner write to a stdio stream. The reason of the first failure is kept in error
// because later calls may change errno before endOutput comes to report it.
class FileSink final : public replay::Sink {
 public:
  explicit FileSink(std::FILE* f) : file_(f) {}
  bool write(std::string_view data) override {
    // With an item size of 1 fwrite returns the bytes taken, so a short count is a failure; empty
    // data gives 0 == 0 and succeeds.
    if (std::fwrite(data.data(), 1, data.size(), file_) == data.size()) return true;
    if (error == 0) error = errno;
    return false;
  }
  // Why the first write that failed failed (0: none did).
  int error = 0;

 private:
  // Borrowed, not owned: the sink never closes it, so main can wrap stdout and stderr and
  // endOutput can still flush stdout afterwards.
  std::FILE* file_;
};

// The end of what goes to standard output: the buffered rest written, and a
// failure at any point said once, in the one form, with its exit status.
int endOutput(FileSink& out, int status) {
  // A short output may sit whole in the stdio buffer, so a full disk can show up only at this
  // flush. An error the sink already holds is kept, being the earlier one.
  if (std::fflush(stdout) != 0 && out.error == 0) out.error = errno;
  // A failure while the buffer was handed over in an fwrite leaves it
  // empty and the stream marked: fflush then has nothing to fail on.
  if (std::ferror(stdout) && out.error == 0) out.error = EIO;
  // Without a write failure the run's own status passes through, a script error's included; with
  // one, kExitWrite replaces whatever status came in.
  if (out.error == 0) return status;
  const std::string text = terminal::error(
      replay::kProgram, std::string("cannot write standard output: ") + std::strerror(out.error));
  std::fwrite(text.data(), 1, text.size(), stderr);
  return replay::kExitWrite;
}

// Returns the exit status so that main can write the message and leave in one statement. Only
// stderr is written, which keeps standard output empty on a bad option.
int usageError(const std::string& message) {
  const std::string text = terminal::usageError(replay::kProgram, message);
  std::fwrite(text.data(), 1, text.size(), stderr);
  return replay::kExitScript;
}

// A value given with an option: "--name VALUE" or "--name=VALUE". False
// (with the usage error written) when VALUE is missing.
bool optionValue(std::string_view name, int argc, char** argv, int& i, std::string_view& value) {
  const std::string_view a = argv[i];
  // The caller has matched either the bare name or the name with '=', so a longer argument has '='
  // right after the name. For "--seed=42" the name is 6 long and substr(7) gives "42"; "--seed="
  // gives an empty value, which the callers refuse.
  if (a.size() > name.size()) {
    value = a.substr(name.size() + 1);
    return true;
  }
  if (i + 1 >= argc) return false;
  // Moving i, which is main's loop index, uses up the next argument so that it is not taken for
  // FILE. It is taken whatever it looks like: "--seed --stats" yields the value "--stats", which
  // parseSeed then refuses.
  value = argv[++i];
  return true;
}

// Accepts decimal digits only, with no sign or blank, and sets seed only on success.
bool parseSeed(std::string_view s, uint64_t& seed) {
  // The largest 64-bit value has 20 digits. Leading zeros count towards the length, so a small
  // number padded to 21 digits is refused.
  if (s.empty() || s.size() > 20) return false;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    const uint64_t d = static_cast<uint64_t>(c - '0');
    // Tested before multiplying, since unsigned arithmetic would wrap unnoticed. With v =
    // 1844674407370955161, a last digit 5 gives the limit 1844674407370955161 and passes; 6 gives
    // 1844674407370955160 and is refused.
    if (v > (UINT64_MAX - d) / 10) return false;
    v = v * 10 + d;
  }
  seed = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  terminal::holdClosedDescriptors();
  replay::Options options;
  const char* file = nullptr;
  bool endOfOptions = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (endOfOptions || a == "-" || a.empty() || a[0] != '-') {
      // A "-" counts as a FILE too, so "- script.txt" is refused.
      if (file) return usageError("more than one FILE");
      file = argv[i];
    } else if (a == "--") {
      endOfOptions = true;
    } else if (a == "--help" || a == "-h" || a == "--version") {
      // Acts at once: arguments before it have been checked, those after it are not looked at.
      FileSink out(stdout);
      out.write(a == "--version" ? terminal::version(replay::kProgram, QUIBELO_VERSION)
                                 : std::string(kUsage) + std::string(kHelp));
      return endOutput(out, replay::kExitOk);
    } else if (a == "--summary") {
      options.summary = true;
    } else if (a == "--stats") {
      options.stats = true;
    } else if (a == "--auto-reset") {
      options.autoReset = true;
    } else if (a == "--seed" || a.starts_with("--seed=")) {
      std::string_view value;
      if (!optionValue("--seed", argc, argv, i, value)) return usageError("--seed needs a number");
      uint64_t seed = 0;
      if (!parseSeed(value, seed))
        return usageError("--seed needs a number 0..18446744073709551615, not " +
                          script::quoted(value));
      // Setting the optional is what selects seeded draws, so "--seed 0" differs from giving no
      // seed.
      options.seed = seed;
    } else if (a == "--column" || a.starts_with("--column=")) {
      std::string_view value;
      if (!optionValue("--column", argc, argv, i, value) || value.empty())
        return usageError("--column needs a column name");
      options.read.column = value;
    } else {
      return usageError("unknown option " + script::quoted(a));
    }
  }

  // Checked after the loop, so the order of the two options does not matter.
  if (options.summary && options.stats) return usageError("--summary and --stats exclude each other");

  std::string error;
  // The summary and the statistics read the script once; the CSV reads it
  // twice (checked whole before a row is written).
  const bool twice = !options.summary && !options.stats;
  const std::unique_ptr<script::FileSource> source = script::openSource(file ? file : "-", twice, error);
  if (!source) {
    const std::string text = terminal::error(replay::kProgram, error);
    std::fwrite(text.data(), 1, text.size(), stderr);
    return replay::kExitScript;
  }
  options.name = file ? file : "-";

  // endOutput receives the runner's status as an argument, so the run is over before stdout is
  // flushed, and out goes by reference to carry any error along.
  FileSink out(stdout), err(stderr);
  // The runner stops at the first output that fails; the buffered rest
  // may fail only now. Either way it is said once.
  return endOutput(out, replay::runReplay(*source, options, out, err));
}
