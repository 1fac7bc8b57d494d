// Fuzz target: any bytes as a quibelo-replay script, through the parser and,
// when it is sound, the runner. Beyond the sanitizers it checks the shape of
// what the tool prints: a script error prints nothing on the output and ends
// the error stream with one "quibelo-replay: -:L: ..." line (after the
// message lines of the spins played before it, with --summary, which reads
// the script once); a run prints the header and rows whose counters, bets,
// stakes and balances are what the record sheet can show, numbered from 1 on
// every sheet; every message line is one of the window's message texts.
// The options follow the input's length, so all four combinations are met.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "pipeline.h"
#include "replay.h"

namespace {

[[noreturn]] void broken(const char* what, std::string_view detail) {
  std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(detail.size() > 300 ? 300 : detail.size()),
               detail.data());
  std::abort();
}

std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= s.size(); ++i)
    if (i == s.size() || s[i] == sep) {
      parts.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  return parts;
}

bool isInt(std::string_view t, int64_t lo, int64_t hi) {
  const auto v = pipeline::TOINTEGER(t);
  return v && !t.empty() && t[0] != '+' && *v >= lo && *v <= hi;
}

void checkCsv(std::string_view out) {
  std::string_view rest = out;
  const std::string header = std::string(replay::kCsvHeader) + "\n";
  if (rest.substr(0, header.size()) != header) broken("no CSV header", out);
  rest.remove_prefix(header.size());
  int64_t r = 0;
  while (!rest.empty()) {
    const size_t eol = rest.find('\n');
    if (eol == std::string_view::npos) broken("unterminated CSV line", rest);
    const std::string_view line = rest.substr(0, eol);
    rest.remove_prefix(eol + 1);
    const auto f = split(line, ',');
    if (f.size() != 12) broken("CSV row without 12 fields", line);
    const auto row = pipeline::TOINTEGER(f[0]);
    if (!row || (*row != r + 1 && *row != 1) || *row > pipeline::XTLIM) broken("row number out of order", line);
    r = *row;
    if (!isInt(f[1], 0, 36)) broken("perm not 0..36", line);
    for (int c = 2; c <= 4; ++c)
      if (f[c].size() > 1) broken("pair letter", line);
    for (int c = 5; c <= 7; ++c)
      if (!isInt(f[c], -1, 1)) broken("tracker counter outside -1..1", line);
    if (f[8].size() > 1 || (f[8].size() == 1 && std::string_view("RNPMEO").find(f[8][0]) == std::string_view::npos))
      broken("bet is no chance", line);
    if (!isInt(f[9], 0, INT32_MAX)) broken("stake not a whole number >= 0", line);
    if (!isInt(f[10], INT32_MIN, INT32_MAX) || !isInt(f[11], INT32_MIN, INT32_MAX))
      broken("balance not a 32-bit whole number", line);
  }
}

void checkErr(std::string_view err) {
  int64_t last = 0;
  for (std::string_view line : split(err, '\n')) {
    if (line.empty()) continue;
    if (line.substr(0, 5) != "spin ") broken("message line without its spin", line);
    const size_t colon = line.find(": ");
    if (colon == std::string_view::npos) broken("message line without a colon", line);
    const auto s = pipeline::TOINTEGER(line.substr(5, colon - 5));
    if (!s || *s < last || *s < 1) broken("spin numbers out of order", line);
    last = *s;
    const std::string_view text = line.substr(colon + 2);
    const bool invalid = text.size() >= 24 && text.front() == '"' &&
                         text.substr(text.size() - 23) == "\" is an invalid integer";
    const bool repeated = text.starts_with("... the same for ") &&
                          (text.ends_with(" more spins") || text.ends_with(" more spin"));
    if (text != pipeline::MSGLIMIT && text != pipeline::MSGSTOPWIN && text != pipeline::MSGSTOPLOSE &&
        !invalid && !repeated)
      broken("unknown message", line);
    // Nothing that acts on a terminal: controls are shown as \xNN.
    for (const char c : text)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) broken("a control byte in a message", line);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  replay::Options options;
  options.seed = 12345;
  options.summary = size % 4 >= 2;
  options.autoReset = size % 2 == 1;
  std::string out, err;
  const int rc = replay::runReplay(script, options, out, err);
  if (rc == replay::kExitScript) {
    if (!out.empty()) broken("a script error printed output", out);
    if (err.empty() || err.back() != '\n') broken("script error report", err);
    const size_t last = err.rfind('\n', err.size() - 2) + 1;  // npos + 1 = 0
    const std::string_view report = std::string_view(err).substr(last);
    if (!report.starts_with("quibelo-replay: -:")) broken("script error report", err);
    if (last > 0 && !options.summary) broken("messages before a script error", err);
    checkErr(std::string_view(err).substr(0, last));
    // The bad token is quoted escaped: nothing but printable ASCII reaches
    // the terminal.
    for (const char c : report.substr(0, report.size() - 1))
      if (c < 0x20 || c > 0x7e) broken("unescaped byte in a script error", err);
    return 0;
  }
  if (rc != replay::kExitOk) broken("unexpected exit status", std::to_string(rc));
  if (!options.summary) checkCsv(out);
  checkErr(err);
  // Same seed, same script: the same output, byte for byte.
  if (size < 512) {
    std::string out2, err2;
    if (replay::runReplay(script, options, out2, err2) != rc || out2 != out || err2 != err)
      broken("two runs of one script differ", script);
  }
  return 0;
}
