/*
 * Turns the command line into an Options value and holds the usage and help texts.
 * parseArguments() makes one pass over the arguments: it settles which option each one is, whether
 * the current mode takes it and where its value comes from, and then a branch per option converts
 * and stores the value. Rules that tie two options together wait until the pass is over, so
 * options may come in any order. A failure at any point returns nullopt with `error` set to a
 * message that names the option or argument concerned.
 */
#include "options.h"

#include <limits>

#include "pipeline.h"
#include "script.h"

namespace sim {

const std::string_view kUsage =
    "usage: quibelo-sim [OPTIONS]\n"
    "       quibelo-sim merge [--format table|json|html] [--recheck K|all [--permanence FILE]] FILE...\n";

// The ranges given here are repeated in the branches of parseArguments(), both in the check and in
// its message, so a changed limit has to be changed in all three places. The literal begins with a
// line end, which makes the first line of the help blank.
const std::string_view kHelp = R"(
Plays many independent sessions of the four staking plans through QUIBELO's
engine, on random numbers or on a permanence, and reports plan by plan how
sessions end and what they cost.

Options:
  --plans LIST        plans to compare, comma-separated (default 1,2,3,4):
                      1 "hollandese", 2 "Martingala", 3 "Imbattibile", 4 "Americana"
  --sessions N        sessions per plan, 1..1000000000000 (default 10000)
  --spins M           numbers per session at most, 1..9990 (default 1000)
  --seed S            master seed, 0..18446744073709551615 (default 1)
  --permanence FILE   play the numbers of FILE instead of random ones; - = stdin.
                      Numbers 0..36 separated by blanks, line ends, commas or
                      semicolons ('#' starts a comment), or a table (CSV) with
                      a heading line whose number column is headed number,
                      numero, Winning Number, result or spin
  --column NAME       with --permanence: the table's number column is the one
                      headed NAME (in any case)
  --stride K          with --permanence: session i starts at position
                      1 + (i-1) x K, 1..1000000000000 (default 1)
  --numstep N         American "Num.Step", 2..100 (default 2)
  --valstep N         American "Val.Step", 1..100 (default 1)
  --value TEXT        American "Value", a whole number (default Num.Step x Val.Step)
  --stop-win W        end a session at the STOP WIN message, 0..2147483647, 0 = off
  --stop-lose L       end a session at the STOP LOSE message, 0..2147483647, 0 = off
  --bankroll B        pieces the player can lose in a session, 0 = unlimited
                      (0..9223372036854775807)
  --table-max T       the table's largest stake, 0..2147483647, 0 = no limit
  --threads N         worker threads, 1..1024 (default: all cores)
  --shard I/N         run only sessions i with (i-1) mod N = I-1; needs --format json
  --format F          table, csv, json or html (default table): html is one
                      page that stands alone, per plan the histogram of nets,
                      the shares of the ends, the drawdowns and the table
  --quiet             no progress display
  -h, --help          show this help and exit
  --version           show the version, the copyright and the licence, and exit

A session ends after the first spin at which, in this order: the STOP WIN
message would show (win); the STOP LOSE message would show (lose); the stake
proposed for the next spin exceeds --table-max or losing it would take the
session's net below minus --bankroll (ruin); --spins numbers were played
(limit); the permanence has no more numbers (end). Its figures, in pieces
and 64 bits: net and staked over its settled bets (a zero that hits the
pending bet is a loss), drawdown from the running peak; bets, largest stake
and longest losing run as quibelo-replay --summary counts them.

Random numbers: session i of seed S draws from a generator seeded from
(S, i) alone, fixed for every version and machine (see the manual page).

quibelo-sim merge FILE... joins the JSON outputs of all shards of one run and
prints exactly what the whole run prints (--format table, json or html). Each
shard carries a SHA-256 digest of its content: it refuses a shard damaged or
edited by hand, not one made up and sealed again on purpose (the digest has
no key). Against that, and against a faulty node:
  --recheck K         merge: play K shards again, chosen at random (all: every
                      shard), from the run's own options and seed, and refuse
                      one whose figures differ; it costs K/N of the whole run.
                      A run on a permanence needs --permanence FILE (and
                      --column) with it, the same numbers.

A permanence is held in memory whole, 50000000 numbers at most.

Errors: "quibelo-sim: FILE:LINE: MESSAGE" for a bad permanence token (FILE
is - for standard input), "quibelo-sim: MESSAGE" otherwise; a bad option is
followed by "Try 'quibelo-sim --help' for more information.".

Exit status: 0 done; 1 an output could not be written; 2 a bad option, an
unreadable file, a bad permanence token or shards of different runs.
)";

// The product is worked out when asked for, not while parsing, so it uses the final steps wherever
// --numstep and --valstep stood on the command line.
std::string Options::valueText() const {
  return value ? *value : pipeline::VALUEPRODUCT(numStep, valStep);
}

namespace {

// Decimal digits only, within lo..hi.
std::optional<uint64_t> wholeNumber(std::string_view s, uint64_t lo, uint64_t hi) {
  // The largest 64-bit value, 18446744073709551615, has 20 digits. Longer text is refused unread,
  // even if the extra digits are leading zeros.
  if (s.empty() || s.size() > 20) return std::nullopt;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    const uint64_t d = static_cast<uint64_t>(c - '0');
    // Checks for overflow before multiplying. After 1844674407370955161 a digit 5 still fits, as
    // (max - 5) / 10 is that same number; a 6 makes the bound one less and is refused.
    if (v > (std::numeric_limits<uint64_t>::max() - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  if (v < lo || v > hi) return std::nullopt;
  return v;
}

// These limits are unsigned 64-bit like the parsed value, and a value within them can be cast to
// the signed type without change.
constexpr uint64_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr uint64_t kInt64Max = std::numeric_limits<int64_t>::max();
constexpr uint64_t kTrillion = 1000000000000ULL;

using script::quoted;

}  // namespace

// Arguments are read left to right and the first fault ends the parsing. A repeated option
// replaces its earlier value. --help and --version return at once, so what follows them is not
// looked at, while a fault before them is still reported.
std::optional<Options> parseArguments(const std::vector<std::string_view>& args,
                                      std::string& error) {
  Options o;
  bool strideGiven = false, shardGiven = false, columnGiven = false;
  size_t i = 0;
  // "merge" counts only as the first argument; anywhere else in a run it is reported as an unknown
  // option.
  if (!args.empty() && args[0] == "merge") {
    o.merge = true;
    i = 1;
  }
  for (; i < args.size(); ++i) {
    std::string_view a = args[i];
    // In merge, files and options may be mixed. A lone "-" and an empty argument count as files; a
    // file whose name starts with a dash has to be given with a path, such as ./-x.
    if (o.merge && (a.empty() || a[0] != '-' || a == "-")) {
      o.files.emplace_back(a);
      continue;
    }
    if (a == "--help" || a == "-h") {
      o.help = true;
      return o;
    }
    if (a == "--version") {
      o.version = true;
      return o;
    }
    // Taken in both modes. Only the bare word matches: "--quiet=1" goes on to the table of names
    // below and is refused as unknown.
    if (a == "--quiet") {
      o.quiet = true;
      continue;
    }
    // --name VALUE or --name=VALUE.
    std::string_view name = a, value;
    bool hasValue = false;
    // Splits at the first '=' only, so "--value=a=b" has the value "a=b". With "--column=" the
    // value is empty but given, so the next argument is not consumed in its place.
    if (const size_t eq = a.find('='); a.starts_with("--") && eq != std::string_view::npos) {
      name = a.substr(0, eq);
      value = a.substr(eq + 1);
      hasValue = true;
    }
    // Decides only whether a name exists. Which of these merge accepts is settled further down,
    // where --permanence, --column and --threads pass as well. A new option needs an entry here
    // and a branch below: without the entry it is unknown, and without the branch its value would
    // be dropped silently, as the chain of branches has no final else.
    static constexpr std::string_view kRunOnly[] = {
        "--plans",  "--sessions", "--spins",    "--seed",      "--permanence",
        "--stride", "--column", "--numstep",  "--valstep",  "--value",     "--stop-win",
        "--stop-lose", "--bankroll", "--table-max", "--threads", "--shard"};
    bool known = name == "--format";
    for (std::string_view k : kRunOnly) known = known || name == k;
    known = known || name == "--recheck";
    if (!known) {
      error = "unknown " + std::string(o.merge ? "merge " : "") + "option " + quoted(a);
      return std::nullopt;
    }
    // Tested before the value is looked for, so "merge --seed" with nothing after it is told that
    // the option does not apply, not that it needs a value.
    if (o.merge && name != "--format" && name != "--recheck" && name != "--permanence" &&
        name != "--column" && name != "--threads") {
      error = std::string(name) + " does not apply to merge";
      return std::nullopt;
    }
    if (!o.merge && name == "--recheck") {
      error = "--recheck applies only to merge";
      return std::nullopt;
    }
    if (!hasValue) {
      if (i + 1 >= args.size()) {
        error = std::string(name) + " needs a value";
        return std::nullopt;
      }
      // The next argument is taken whatever it looks like, which lets "--permanence -" work. It
      // also means that "--seed --quiet" takes "--quiet" as the seed and fails on it.
      value = args[++i];
    }
    // Returns std::nullopt itself, so that a branch can set the message and leave the function
    // with one `return bad(...)`.
    auto bad = [&](std::string_view what) {
      error = std::string(name) + " must be " + std::string(what) + ", not " + quoted(value);
      return std::nullopt;
    };
    auto number = [&](uint64_t lo, uint64_t hi) { return wholeNumber(value, lo, hi); };
    if (name == "--plans") {
      // Drops the default list, or that of an earlier --plans, before the new one is filled in the
      // order given.
      o.plans.clear();
      size_t from = 0;
      while (true) {
        const size_t comma = value.find(',', from);
        // For "1,3" the first item is "1" and `from` becomes 2; then no comma is found, and the
        // huge length makes substr() take the rest, "3". A trailing or doubled comma yields an
        // empty item, which wholeNumber() refuses.
        const std::string_view item = value.substr(from, comma - from);
        const std::optional<uint64_t> p = wholeNumber(item, 1, 4);
        if (!p) return bad("a comma-separated list of plans 1..4");
        for (int32_t q : o.plans)
          if (q == static_cast<int32_t>(*p)) return bad("a list naming each plan once");
        o.plans.push_back(static_cast<int32_t>(*p));
        if (comma == std::string_view::npos) break;
        from = comma + 1;
      }
    } else if (name == "--sessions") {
      const auto v = number(1, kTrillion);
      if (!v) return bad("1..1000000000000");
      o.sessions = *v;
    } else if (name == "--spins") {
      // The bound is the pipeline's own constant, but the message and the help spell it out as
      // 9990, so they have to follow if it changes.
      const auto v = number(1, pipeline::XTLIM);
      if (!v) return bad("1..9990");
      o.spins = static_cast<int32_t>(*v);
    } else if (name == "--seed") {
      const auto v = number(0, std::numeric_limits<uint64_t>::max());
      if (!v) return bad("0..18446744073709551615");
      o.seed = *v;
    } else if (name == "--permanence") {
      if (value.empty()) return bad("a file name or -");
      o.permanence = std::string(value);
    } else if (name == "--column") {
      if (value.empty()) return bad("a column name");
      o.column = std::string(value);
      columnGiven = true;
    } else if (name == "--stride") {
      const auto v = number(1, kTrillion);
      if (!v) return bad("1..1000000000000");
      o.stride = *v;
      strideGiven = true;
    } else if (name == "--numstep") {
      const auto v = number(2, 100);
      if (!v) return bad("2..100");
      o.numStep = static_cast<int32_t>(*v);
    } else if (name == "--valstep") {
      const auto v = number(1, 100);
      if (!v) return bad("1..100");
      o.valStep = static_cast<int32_t>(*v);
    } else if (name == "--value") {
      // The conversion serves only as a test: the text is stored as typed, and valueText() hands
      // it on in that form.
      if (!pipeline::TOINTEGER(value)) return bad("a whole number");
      o.value = std::string(value);
    } else if (name == "--stop-win" || name == "--stop-lose") {
      const auto v = number(0, kInt32Max);
      if (!v) return bad("0..2147483647");
      (name == "--stop-win" ? o.stopWin : o.stopLose) = static_cast<int32_t>(*v);
    } else if (name == "--bankroll") {
      const auto v = number(0, kInt64Max);
      if (!v) return bad("0..9223372036854775807");
      o.bankroll = static_cast<int64_t>(*v);
    } else if (name == "--table-max") {
      const auto v = number(0, kInt32Max);
      if (!v) return bad("0..2147483647");
      o.tableMax = static_cast<int32_t>(*v);
    } else if (name == "--threads") {
      const auto v = number(1, 1024);
      if (!v) return bad("1..1024");
      o.threads = static_cast<unsigned>(*v);
    } else if (name == "--shard") {
      const size_t slash = value.find('/');
      const auto count =
          slash == std::string_view::npos ? std::nullopt
                                          : wholeNumber(value.substr(slash + 1), 1, kTrillion);
      // N is read first because it is the upper bound for I. "3/8" gives index 3 of 8, while "9/8"
      // fails here. A missing slash or a bad N leaves `count` empty and so `index` too, which lets
      // the single test below cover every case.
      const auto index = count ? wholeNumber(value.substr(0, slash), 1, *count) : std::nullopt;
      if (!index) return bad("I/N with 1 <= I <= N <= 1000000000000");
      o.shardIndex = *index;
      o.shardCount = *count;
      shardGiven = true;
    } else if (name == "--recheck") {
      if (value == "all") {
        o.recheck = kRecheckAll;
      } else {
        // Starts at 1 because 0 stands for no recheck in the checks after the loop. Whether K
        // exceeds the number of files is not checked here.
        const auto v = number(1, kTrillion);
        if (!v) return bad("a number of shards 1..1000000000000 or all");
        o.recheck = *v;
      }
    } else if (name == "--format") {
      if (value == "table")
        o.format = Format::kTable;
      else if (value == "csv" && !o.merge)
        o.format = Format::kCsv;
      else if (value == "json")
        o.format = Format::kJson;
      else if (value == "html")
        o.format = Format::kHtml;
      else
        return bad(o.merge ? "table, json or html" : "table, csv, json or html");
    }
  }
  // The checks from here on involve more than one option. Merge has its own set and returns before
  // those of a run.
  if (o.merge) {
    if (o.files.empty()) {
      error = "merge needs at least one FILE";
      return std::nullopt;
    }
    // A nonzero `threads` means that the option was given, since its smallest accepted value is 1.
    if ((o.permanence || columnGiven || o.threads) && o.recheck == 0) {
      error = "--permanence, --column and --threads apply to merge only with --recheck";
      return std::nullopt;
    }
    if (columnGiven && !o.permanence) {
      error = "--column applies only with --permanence";
      return std::nullopt;
    }
    return o;
  }
  // The flag is needed because the value cannot tell: "--stride 1" equals the default, yet is
  // still refused without a permanence.
  if (strideGiven && !o.permanence) {
    error = "--stride applies only with --permanence";
    return std::nullopt;
  }
  if (columnGiven && !o.permanence) {
    error = "--column applies only with --permanence";
    return std::nullopt;
  }
  // Applies even to "--shard 1/1", which covers the whole run. As it is tested after the loop,
  // "--shard 1/4 --format json" is accepted in either order.
  if (shardGiven && o.format != Format::kJson) {
    error = "--shard needs --format json";
    return std::nullopt;
  }
  return o;
}

}  // namespace sim
