#include "script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "types.h"

namespace script {

namespace {

// What a byte is to a script: part of a token, a blank or separator, a line
// end, or the start of a comment. Looked up once per byte.
enum ByteClass : uint8_t { kTokenByte, kSeparator, kLineEnd, kComment };
struct ByteClasses {
  ByteClass of[256];
  constexpr ByteClasses() : of() {
    for (int c = 0; c < 256; ++c) of[c] = kTokenByte;
    for (const char c : {' ', '\t', '\r', '\v', '\f', ',', ';'}) of[static_cast<unsigned char>(c)] = kSeparator;
    of[static_cast<unsigned char>('\n')] = kLineEnd;
    of[static_cast<unsigned char>('#')] = kComment;
  }
};
constexpr ByteClasses kBytes;
inline ByteClass classOf(char c) { return kBytes.of[static_cast<unsigned char>(c)]; }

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
// A value: action's text is the token's rest after "value:".
bool parseToken(std::string_view tok, uint32_t line, Action& out, std::string& message) {
  auto add = [&](Kind what, int32_t arg) {
    out = {line, what, arg};
    return true;
  };
  if (tok[0] >= '0' && tok[0] <= '9') {
    // One or two digits: a longer one is no number of the wheel even with
    // leading zeros ("000" is what "1,000" leaves after its comma).
    const std::optional<int32_t> n = tok.size() <= 2 ? smallNumber(tok, 0, 36) : std::nullopt;
    if (!n) {
      message = quoted(tok) + ": a number must be 0..36 in decimal digits";
      return false;
    }
    return add(Kind::kNumber, *n);
  }
  if (tok == "reset-cn") return add(Kind::kResetCn, 0);
  if (tok == "reset-carnet") return add(Kind::kResetCarnet, 0);
  const size_t colon = tok.find(':');
  if (colon != std::string_view::npos) {
    const std::string_view word = tok.substr(0, colon);
    const std::string_view arg = tok.substr(colon + 1);
    if (word == "value") return add(Kind::kValue, 0);
    for (const ArgWord& w : kArgWords) {
      if (word != w.word) continue;
      const std::optional<int32_t> n = smallNumber(arg, w.lo, w.hi);
      if (!n) {
        message = quoted(tok) + ": " + std::string(w.rule);
        return false;
      }
      return add(w.what, *n);
    }
  }
  message = "unknown token " + quoted(tok);
  return false;
}

constexpr std::string_view kValuePrefix = "value:";

// The names a table's number column goes by, in lower case.
constexpr std::string_view kColumnNames[] = {"number", "numero", "winning number", "result", "spin"};

bool isFieldBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isFieldBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isFieldBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The fields of one table line, each trimmed and without its quotes ("" in
// a quoted field is one quote).
std::vector<std::string> splitFields(std::string_view line, char separator) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c != '"') {
        fields.back() += c;
      } else if (i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == separator) {
      fields.emplace_back();
    } else if (c == '"' && trimmed(fields.back()).empty()) {
      fields.back().clear();
      quoted = true;
    } else {
      fields.back() += c;
    }
  }
  for (std::string& f : fields) f = std::string(trimmed(f));
  return fields;
}

constexpr size_t kChunk = size_t{1} << 16;  // bytes read at a time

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

std::string printable(std::string_view text) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string s;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\\') {
      s += "\\\\";
    } else if (byte < 0x20 || byte >= 0x7f) {
      s += "\\x";
      s += kHex[byte >> 4];
      s += kHex[byte & 0xf];
    } else {
      s += c;
    }
  }
  return s;
}

// ------------------------------------------------------------------ sources

ptrdiff_t TextSource::read(char* buf, size_t n) {
  const size_t take = std::min(n, text_.size() - at_);
  std::memcpy(buf, text_.data() + at_, take);
  at_ += take;
  return static_cast<ptrdiff_t>(take);
}

FileSource::FileSource(int fd, std::string name, bool rereadable, uint64_t keepLimit)
    : fd_(fd), rereadable_(rereadable), name_(std::move(name)), keepLimit_(keepLimit) {
  struct stat st{};
  if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) start_ = ::lseek(fd_, 0, SEEK_CUR);
}

FileSource::~FileSource() {
  if (spool_) std::fclose(spool_);
  if (owned_) ::close(fd_);
}

namespace {

std::string reason(int err) { return std::strerror(err); }

}  // namespace

ptrdiff_t FileSource::read(char* buf, size_t n) {
  if (fromSpool_) {
    if (!spool_) return 0;  // nothing was read the first time
    const size_t got = std::fread(buf, 1, n, spool_);
    if (got == 0 && std::ferror(spool_)) {
      error_ = "cannot read the copy of " + name_ + ": " + reason(errno);
      return -1;
    }
    return static_cast<ptrdiff_t>(got);
  }
  ssize_t got;
  do {
    got = ::read(fd_, buf, n);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    error_ = "cannot read " + name_ + ": " + reason(errno);
    return -1;
  }
  if (got > 0 && rereadable_ && start_ < 0 && spoolError_.empty()) {
    if (kept_ + static_cast<uint64_t>(got) > keepLimit_) {
      error_ = "cannot keep more than " + std::to_string(keepLimit_) + " bytes of " + name_ +
               " to read it twice: give it as a file";
      return -1;
    }
    kept_ += static_cast<uint64_t>(got);
    // Kept for a second reading; a failure shows when that is asked for.
    if (!spool_) spool_ = std::tmpfile();
    if (!spool_ || std::fwrite(buf, 1, static_cast<size_t>(got), spool_) != static_cast<size_t>(got))
      spoolError_ = "cannot keep a copy of " + name_ + ": " + reason(errno);
  }
  return got;
}

std::unique_ptr<FileSource> openSource(const std::string& path, bool rereadable, std::string& error) {
  if (path == "-") return std::make_unique<FileSource>(STDIN_FILENO, "standard input", rereadable);
  const std::string name = printable(path);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open " + name + ": " + reason(errno);
    return nullptr;
  }
  auto source = std::make_unique<FileSource>(fd, name, rereadable);
  source->owned_ = true;
  return source;
}

bool FileSource::rewind() {
  if (!rereadable_) {
    error_ = "cannot read " + name_ + " again";
    return false;
  }
  if (start_ >= 0) {
    if (::lseek(fd_, static_cast<off_t>(start_), SEEK_SET) >= 0) return true;
    error_ = "cannot read " + name_ + " again: " + reason(errno);
    return false;
  }
  if (!spoolError_.empty()) {
    error_ = spoolError_;
    return false;
  }
  if (spool_ && (std::fflush(spool_) != 0 || std::fseek(spool_, 0, SEEK_SET) != 0)) {
    error_ = "cannot keep a copy of " + name_ + ": " + reason(errno);
    return false;
  }
  fromSpool_ = true;
  return true;
}

// ------------------------------------------------------------------- reader

Reader::Reader(Source& source, ReadOptions options)
    : source_(source), options_(std::move(options)), buf_(new char[kChunk]) {}

Reader::~Reader() = default;

// Compacts the buffer and reads until it is full or the source ends; false
// when no byte is left.
bool Reader::fill() {
  if (pos_ > 0) {
    std::memmove(buf_.get(), buf_.get() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
  }
  while (!ended_ && end_ < kChunk) {
    const ptrdiff_t got = source_.read(buf_.get() + end_, kChunk - end_);
    if (got < 0) {
      failed_ = true;
      ended_ = true;
    } else if (got == 0) {
      ended_ = true;
    } else {
      end_ += static_cast<size_t>(got);
      if (end_ - pos_ >= 4096) break;  // enough to go on with
    }
  }
  return pos_ < end_;
}

// The next byte, not taken; -1 at the end.
inline int Reader::peek() {
  if (pos_ == end_ && !fill()) return -1;
  return static_cast<unsigned char>(buf_[pos_]);
}

// Past the end of the current line, its line end included.
void Reader::skipLine() {
  for (int c; (c = peek()) >= 0;) {
    ++pos_;
    if (c == '\n') {
      ++line_;
      return;
    }
  }
}

Reader::Next Reader::bad(std::string message) {
  if (failed_) {  // the token was cut short by the failure
    error_ = source_.error();
    return Next::kUnreadable;
  }
  error_ = "line " + std::to_string(line_) + ": " + message;
  errorLine_ = line_;
  errorMessage_ = std::move(message);
  return Next::kBad;
}

std::string_view Reader::text() const { return token_.substr(std::min(token_.size(), kValuePrefix.size())); }

Reader::Next Reader::next() {
  // Most of a long script is numbers of the wheel, one or two digits each
  // between blanks or line ends: those are read here, straight from the
  // buffer, with the blank before them (left by a token read the long way)
  // and the one after.
  if (mode_ == Mode::kScript) {
    size_t at = pos_;
    uint64_t line = line_;
    if (at < end_) {
      const ByteClass before = classOf(buf_[at]);
      if (before == kLineEnd) ++line;
      if (before == kLineEnd || before == kSeparator) ++at;
    }
    if (end_ - at >= 3) {
      const char* const p = buf_.get() + at;
      const unsigned d0 = static_cast<unsigned char>(p[0]) - '0';
      const unsigned d1 = static_cast<unsigned char>(p[1]) - '0';
      if (d0 <= 9) {
        // One digit or two, told apart by arithmetic rather than a branch:
        // the lengths come at random.
        const unsigned two = d1 <= 9 ? 1 : 0;
        const size_t len = 1 + two;
        const unsigned n = d0 + two * (9 * d0 + d1);
        const ByteClass after = classOf(p[len]);
        if (n <= 36 && (after == kSeparator || after == kLineEnd)) {
          token_ = std::string_view(p, len);
          action_ = {static_cast<uint32_t>(line), Kind::kNumber, static_cast<int32_t>(n)};
          pos_ = at + len + 1;
          line_ = after == kLineEnd ? line + 1 : line;
          return Next::kAction;
        }
      }
    }
  }
  // Everything else the long way, by the reading of the mode. The long ways
  // are kept functions of their own (noinline) rather than folded into this
  // one by the WebAssembly build's link-time optimiser: this function runs
  // for every token and is compiled again, optimised, by the engine that
  // runs it; small, it is quickly compiled.
  Next n = Next::kEnd;
  switch (mode_) {
    case Mode::kStart:
      n = start();
      break;
    case Mode::kScript:
      n = scriptToken();
      break;
    case Mode::kTable:
      n = tableRow();
      break;
  }
  if (n == Next::kEnd && failed_) {
    error_ = source_.error();
    return Next::kUnreadable;
  }
  return n;
}

namespace {

// Plain numbers from `at`, each one or two digits with one blank or line end
// after it (kCrlf: with a CRLF after it), up to `max`, stopping at anything
// else or within four bytes of `end`; how many. `at` and `line` are moved
// past them.
template <bool kCrlf>
inline size_t plainNumbers(const char* b, size_t end, size_t& at, uint64_t& line,
                           int32_t* numbers, size_t max) {
  size_t n = 0;
  size_t i = at;
  uint64_t l = line;
  // A number and its blank take three bytes at most (four with a CRLF):
  // so many steps are sure to find the four bytes each reads, and need no
  // other bound. The few numbers past them, at the buffer's end, are left to
  // next().
  const size_t most = 3 + kCrlf;
  const size_t sure = std::min(max, end - i >= 4 ? (end - i - 4) / most + 1 : 0);
  while (n < sure) {
    const char* const p = b + i;
    const unsigned d0 = static_cast<unsigned char>(p[0]) - '0';
    const unsigned d1 = static_cast<unsigned char>(p[1]) - '0';
    // One digit or two, told apart without a branch: the lengths come at
    // random.
    const size_t two = d1 <= 9;
    const unsigned v = d0 + static_cast<unsigned>(two) * (9 * d0 + d1);
    const char next = p[1 + two];
    if constexpr (kCrlf) {
      if (d0 > 9 || v > 36 || next != '\r' || p[2 + two] != '\n') break;
      ++l;
    } else {
      const ByteClass after = classOf(next);
      if (d0 > 9 || v > 36 || (after != kSeparator && after != kLineEnd)) break;
      l += next == '\n';
    }
    numbers[n++] = static_cast<int32_t>(v);
    i += 2 + two + kCrlf;
  }
  at = i;
  line = l;
  return n;
}

}  // namespace

size_t Reader::numbers(int32_t* numbers, size_t max) {
  if (mode_ != Mode::kScript) return 0;
  // As next()'s own reading of a number, here in a loop that keeps its
  // place and line count in registers: one or two digits and the blank or
  // line end after them. The one blank or line end before the first (left by
  // a token read the long way; a CRLF counts as one) is passed over as the
  // long way passes it over. Lines that end in CRLF are read by a loop of
  // their own, which takes the two bytes at once.
  const char* const b = buf_.get();
  size_t at = pos_;
  uint64_t line = line_;
  if (end_ - at >= 2) {
    const ByteClass before = classOf(b[at]);
    const bool crlf = b[at] == '\r' && b[at + 1] == '\n';  // one line end
    line += before == kLineEnd || crlf;
    at += (before == kLineEnd || before == kSeparator) + crlf;
  }
  const size_t first = at;
  const bool crlf = end_ - at >= 4 && (b[at + 1] == '\r' || b[at + 2] == '\r');
  const size_t n = crlf ? plainNumbers<true>(b, end_, at, line, numbers, max)
                        : plainNumbers<false>(b, end_, at, line, numbers, max);
  // Nothing read: the place stays where it was, blank before included.
  if (n == 0) return 0;
  // The last number's token and line, from the bytes behind the place.
  const size_t ending = at - 1 - crlf;  // its blank or line end
  const size_t len = ending - first >= 2 && static_cast<unsigned>(b[ending - 2] - '0') <= 9 ? 2 : 1;
  token_ = std::string_view(b + ending - len, len);
  const uint64_t lastLine = line - (b[at - 1] == '\n');
  action_ = {static_cast<uint32_t>(lastLine), Kind::kNumber, numbers[n - 1]};
  pos_ = at;
  line_ = line;
  return n;
}

// Whether `line` is a table's heading; if so the table's separator and
// number column are set.
bool Reader::heading(std::string_view line) {
  for (const char separator : {',', ';', '\t'}) {
    if (separator != ',' && line.find(separator) == std::string_view::npos) continue;
    const std::vector<std::string> fields = splitFields(line, separator);
    for (size_t i = 0; i < fields.size(); ++i) {
      bool named = false;
      if (!options_.column.empty()) {
        named = sameName(fields[i], options_.column);
      } else {
        for (const std::string_view name : kColumnNames) named = named || sameName(fields[i], name);
      }
      if (named) {
        separator_ = separator;
        column_ = i;
        columnName_ = fields[i];
        return true;
      }
    }
  }
  return false;
}

// Passes over blank and comment lines; returns the first character of the
// next line that has something (blanks before it passed over), or -1 at the
// end of the input.
int Reader::skipEmptyLines() {
  for (;;) {
    int c = peek();
    while (c >= 0 && c != '\n' && isFieldBlank(static_cast<char>(c))) c = (++pos_, peek());
    if (c == '\n') {
      ++pos_;
      ++line_;
    } else if (c == '#') {
      skipLine();
    } else {
      return c;
    }
  }
}

// The beginning: a byte-order mark, then blank and comment lines, then the
// first line that has something, which is either a table's heading or the
// first tokens of a script.
Reader::Next Reader::start() {
  fill();
  if (end_ - pos_ >= 3 && std::memcmp(buf_.get() + pos_, "\xef\xbb\xbf", 3) == 0) pos_ += 3;
  skipEmptyLines();
  // The first line whole in the buffer, if it fits.
  while (!ended_ && end_ - pos_ < kChunk &&
         std::memchr(buf_.get() + pos_, '\n', end_ - pos_) == nullptr)
    fill();
  const std::string_view rest(buf_.get() + pos_, end_ - pos_);
  const size_t eol = rest.find('\n');
  const bool whole = eol != std::string_view::npos || ended_;
  if (whole && !rest.empty() && heading(rest.substr(0, eol))) {
    mode_ = Mode::kTable;
    if (eol == std::string_view::npos) {
      pos_ = end_;
    } else {
      pos_ += eol + 1;
      ++line_;
    }
    return tableRow();
  }
  if (!options_.column.empty() && !rest.empty())
    return bad("no column named " + quoted(options_.column));
  mode_ = Mode::kScript;
  return scriptToken();
}

Reader::Next Reader::scriptToken() {
  // Blanks, separators, line ends and comments, scanned in the buffer.
  for (;;) {
    while (pos_ < end_) {
      const ByteClass k = classOf(buf_[pos_]);
      if (k == kLineEnd) {
        ++line_;
      } else if (k != kSeparator) {
        break;
      }
      ++pos_;
    }
    if (pos_ == end_) {
      if (!fill()) return Next::kEnd;
    } else if (buf_[pos_] == '#') {
      // A comment runs to its line end, across refills of the buffer.
      for (;;) {
        const void* eol = std::memchr(buf_.get() + pos_, '\n', end_ - pos_);
        if (eol) {
          pos_ = static_cast<size_t>(static_cast<const char*>(eol) - buf_.get());
          break;
        }
        pos_ = end_;
        if (!fill()) return Next::kEnd;
      }
    } else {
      break;
    }
  }
  // A token: to a blank or a '#'; to a comma or a semicolon as well, unless
  // it is a value: text. It is scanned where it lies; one that runs past the
  // buffer's end is moved to the front and the buffer filled behind it (a
  // valid token always fits).
  size_t i = pos_;
  for (;;) {
    while (i < end_) {
      const char c = buf_[i];
      if (classOf(c) != kTokenByte) {
        if ((c != ',' && c != ';') ||
            !std::string_view(buf_.get() + pos_, i - pos_).starts_with(kValuePrefix))
          break;
      }
      ++i;
    }
    if (i - pos_ > kMaxToken) {
      token_ = std::string_view(buf_.get() + pos_, kMaxToken);
      return bad("a token longer than " + std::to_string(kMaxToken) + " characters: " + quoted(token_));
    }
    if (i < end_ || ended_) break;
    const size_t scanned = i - pos_;
    fill();
    i = pos_ + scanned;
  }
  token_ = std::string_view(buf_.get() + pos_, i - pos_);
  pos_ = i;
  // The common token, a number of one or two digits, straight away.
  const auto digit = [](char c) { return static_cast<unsigned>(c - '0') <= 9; };
  if (token_.size() <= 2 && digit(token_[0]) && (token_.size() == 1 || digit(token_[1]))) {
    const int32_t n = token_.size() == 1 ? token_[0] - '0' : (token_[0] - '0') * 10 + (token_[1] - '0');
    if (n <= 36) {
      action_ = {static_cast<uint32_t>(line_), Kind::kNumber, n};
      return Next::kAction;
    }
  }
  std::string message;
  if (!parseToken(token_, static_cast<uint32_t>(line_), action_, message)) return bad(message);
  return Next::kAction;
}

// One line of a table: its number, from the number column. Blank lines and
// lines that begin with '#' are passed over.
Reader::Next Reader::tableRow() {
  if (skipEmptyLines() < 0) return Next::kEnd;
  // Field by field; only the number column's is kept.
  size_t field = 0;
  bool quoted = false, inQuotes = false;
  std::string& kept = field_;
  kept.clear();
  for (int c; (c = peek()) >= 0 && (inQuotes || c != '\n');) {
    const char b = static_cast<char>(c);
    ++pos_;
    if (inQuotes) {
      if (b != '"') {
        if (b == '\n') ++line_;
        if (field == column_) kept += b;
      } else if (peek() == '"') {
        ++pos_;
        if (field == column_) kept += b;
      } else {
        inQuotes = false;
      }
    } else if (b == separator_) {
      ++field;
      quoted = false;
    } else if (b == '"' && !quoted && (field != column_ || trimmed(kept).empty())) {
      if (field == column_) kept.clear();
      quoted = inQuotes = true;
    } else if (field == column_) {
      kept += b;
    }
    if (kept.size() > kMaxToken)
      return bad("a token longer than " + std::to_string(kMaxToken) + " characters: " +
                 script::quoted(kept));
  }
  if (field < column_)
    return bad("no " + script::quoted(columnName_) + " field in this line");
  token_ = trimmed(kept);
  const std::string_view number = token_;
  const std::optional<int32_t> n =
      number.empty() || number.size() > 2 ? std::nullopt : smallNumber(number, 0, 36);
  if (!n) return bad(script::quoted(number) + ": a number must be 0..36 in decimal digits");
  action_ = {static_cast<uint32_t>(line_), Kind::kNumber, *n};
  return Next::kAction;
}

bool parseScript(std::string_view script, Script& out, std::string& error,
                 const ReadOptions& options) {
  out.actions.clear();
  out.texts.clear();
  TextSource source(script);
  Reader reader(source, options);
  for (;;) {
    switch (reader.next()) {
      case Reader::Next::kAction: {
        Action a = reader.action();
        if (a.what == Kind::kValue) {
          a.arg = static_cast<int32_t>(out.texts.size());
          out.texts.emplace_back(reader.text());
        }
        out.actions.push_back(a);
        break;
      }
      case Reader::Next::kEnd:
        return true;
      case Reader::Next::kBad:
      case Reader::Next::kUnreadable:
        error = reader.error();
        return false;
    }
  }
}

}  // namespace script
