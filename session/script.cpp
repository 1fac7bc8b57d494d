#include "script.h"

#include <optional>

#include "types.h"

namespace script {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Decimal digits only (no sign, no blanks), within LO..HI.
std::optional<int32_t> smallNumber(std::string_view s, int32_t lo, int32_t hi) {
  if (s.empty()) return std::nullopt;
  int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
    if (v > hi) return std::nullopt;
  }
  if (v < lo) return std::nullopt;
  return static_cast<int32_t>(v);
}

struct ArgWord {
  std::string_view word;
  Kind what;
  int32_t lo, hi;
  std::string_view rule;  // for the error message
};

constexpr ArgWord kArgWords[] = {
    {"rnd", Kind::kRnd, 0, 100, "the draw count must be 0..100"},
    {"prog", Kind::kProg, types::HOLLANDESE, types::AMERICANA, "the progression must be 1..4"},
    {"numstep", Kind::kNumStep, 2, 100, "Num.Step must be 2..100"},
    {"valstep", Kind::kValStep, 1, 100, "Val.Step must be 1..100"},
    {"win", Kind::kWin, 0, 100, "STOP WIN must be 0..100"},
    {"lose", Kind::kLose, 0, 100, "STOP LOSE must be 0..100"},
};

// One token into one action; false with message set when it is no action.
bool parseToken(std::string_view tok, Script& out, uint32_t line, std::string& message) {
  auto add = [&](Kind what, int32_t arg) { out.actions.push_back({line, what, arg}); };
  if (tok[0] >= '0' && tok[0] <= '9') {
    const std::optional<int32_t> n = smallNumber(tok, 0, 36);
    if (!n) {
      message = quoted(tok) + ": a number must be 0..36 in decimal digits";
      return false;
    }
    add(Kind::kNumber, *n);
    return true;
  }
  if (tok == "reset-cn") {
    add(Kind::kResetCn, 0);
    return true;
  }
  if (tok == "reset-carnet") {
    add(Kind::kResetCarnet, 0);
    return true;
  }
  const size_t colon = tok.find(':');
  if (colon != std::string_view::npos) {
    const std::string_view word = tok.substr(0, colon);
    const std::string_view arg = tok.substr(colon + 1);
    if (word == "value") {
      add(Kind::kValue, static_cast<int32_t>(out.texts.size()));
      out.texts.emplace_back(arg);
      return true;
    }
    for (const ArgWord& w : kArgWords) {
      if (word != w.word) continue;
      const std::optional<int32_t> n = smallNumber(arg, w.lo, w.hi);
      if (!n) {
        message = quoted(tok) + ": " + std::string(w.rule);
        return false;
      }
      add(w.what, *n);
      return true;
    }
  }
  message = "unknown token " + quoted(tok);
  return false;
}

}  // namespace

// A token as it is quoted in an error message. The message goes to a
// terminal, so the token is shown as text that is safe to print: a control
// character, a byte outside printable ASCII and the backslash itself appear
// as escapes (\x1b, \xc3, \\), so that no byte of a broken or hostile script
// reaches the terminal raw and every escape reads one way only. A very long
// token is cut so that the message stays one readable line; the cut never
// splits an escape.
std::string quoted(std::string_view token) {
  constexpr size_t kShown = 60;  // characters of the token shown at most
  constexpr char kHex[] = "0123456789abcdef";
  std::string s = "\"";
  size_t shown = 0;
  for (const char c : token) {
    const auto byte = static_cast<unsigned char>(c);
    char piece[4];
    size_t n = 0;
    if (byte == '\\') {
      piece[n++] = '\\';
      piece[n++] = '\\';
    } else if (byte < 0x20 || byte >= 0x7f) {
      piece[n++] = '\\';
      piece[n++] = 'x';
      piece[n++] = kHex[byte >> 4];
      piece[n++] = kHex[byte & 0xf];
    } else {
      piece[n++] = c;
    }
    if (shown + n > kShown) {
      s.append("...");
      break;
    }
    s.append(piece, n);
    shown += n;
  }
  s += '"';
  return s;
}

bool parseScript(std::string_view script, Script& out, std::string& error) {
  out.actions.clear();
  out.texts.clear();
  uint32_t line = 1;
  size_t i = 0;
  const size_t n = script.size();
  while (i < n) {
    const char c = script[i];
    if (c == '\n') {
      ++line;
      ++i;
    } else if (isBlank(c)) {
      ++i;
    } else if (c == '#') {
      while (i < n && script[i] != '\n') ++i;
    } else {
      const size_t start = i;
      while (i < n && !isBlank(script[i]) && script[i] != '#') ++i;
      std::string message;
      if (!parseToken(script.substr(start, i - start), out, line, message)) {
        error = "line " + std::to_string(line) + ": " + message;
        return false;
      }
    }
  }
  return true;
}

}  // namespace script
