#pragma once
// The script language: a player's session, a casino's permanence or a
// practice run written as tokens, one player action each. The window's
// sessions, quibelo-replay and quibelo-sim's permanences all read it here.
//
// This part knows neither the engine nor the pipeline: it turns text into
// actions and says, naming line and token, what it cannot read.
//
// What it reads:
// - tokens separated by blanks, tabs, line ends, commas and semicolons; a
//   '#' starts a comment that runs to the end of its line. A value: text
//   runs to the next blank or '#' (commas and semicolons included), as the
//   session files have always written it;
// - a table with a heading line (CSV: fields separated by commas, or by
//   semicolons or tabs when the heading is so separated), whose number column
//   is found by its name (number, numero, Winning Number, result, spin, in
//   any case; or a name the caller gives); the other columns are ignored;
// - either one with a UTF-8 byte-order mark in front and CRLF line ends.
//
// Input is read in pieces: memory stays the same whatever the length, and
// a token longer than any valid one is refused as soon as it is.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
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

// The longest valid token: a value: text holds what the window's "Value"
// field holds at most (32767 characters).
inline constexpr size_t kMaxValueText = 32767;
inline constexpr size_t kMaxToken = 6 + kMaxValueText;

// Where a reader's bytes come from.
class Source {
 public:
  virtual ~Source() = default;
  // Up to n bytes into buf: how many (0 at the end), or -1 when reading
  // failed, with error() saying why.
  virtual ptrdiff_t read(char* buf, size_t n) = 0;
  // Back to the first byte, to read the same bytes again; false with
  // error() set when that cannot be done.
  virtual bool rewind() = 0;
  virtual const std::string& error() const = 0;
};

// A text in memory (not copied: it must outlive the source).
class TextSource final : public Source {
 public:
  explicit TextSource(std::string_view text) : text_(text) {}
  ptrdiff_t read(char* buf, size_t n) override;
  bool rewind() override {
    at_ = 0;
    return true;
  }
  const std::string& error() const override { return error_; }
  // The bytes handed out so far.
  size_t offset() const { return at_; }

 private:
  std::string_view text_;
  size_t at_ = 0;
  std::string error_;
};

// An open file descriptor (not closed here), e.g. standard input. When it
// cannot seek (a pipe, a terminal) and is to be read twice, what is read is
// kept in an unnamed temporary file, so that rewind() can give it again
// without holding it in memory; an endless pipe would fill the disk, so the
// copy stops at keepLimit bytes and the reading fails there, saying so.
class FileSource final : public Source {
 public:
  static constexpr uint64_t kKeepLimit = uint64_t{256} << 20;
  // name: the file as messages name it ("standard input", a path).
  // rereadable: rewind() will be asked for (else nothing is kept).
  FileSource(int fd, std::string name, bool rereadable = true, uint64_t keepLimit = kKeepLimit);
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  ptrdiff_t read(char* buf, size_t n) override;
  bool rewind() override;
  const std::string& error() const override { return error_; }

 private:
  friend std::unique_ptr<FileSource> openSource(const std::string&, bool, std::string&);
  int fd_;
  bool owned_ = false;  // fd_ is closed with the source
  bool rereadable_;
  std::string name_;
  long long start_ = -1;          // the offset it started at, when fd_ can seek
  std::FILE* spool_ = nullptr;    // the copy of what was read, when it cannot
  uint64_t kept_ = 0, keepLimit_;  // the bytes in the copy, and the most it takes
  bool fromSpool_ = false;        // reading the copy
  std::string spoolError_;        // why the copy is not whole
  std::string error_;
};

// The file at `path` ("-": standard input) as a source that closes it when
// done; null with `error` = "cannot open NAME: REASON" when it cannot be
// opened. Names in messages are shown escaped (printable()).
std::unique_ptr<FileSource> openSource(const std::string& path, bool rereadable, std::string& error);

// What the caller chooses about the input.
struct ReadOptions {
  // The name of a table's number column; empty: any of the usual names.
  std::string column;
};

// Reads actions one at a time, in order.
class Reader {
 public:
  explicit Reader(Source& source, ReadOptions options = {});
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  enum class Next : uint8_t {
    kAction,      // action() (and for value: its text()) is the next one
    kEnd,         // the input ended
    kBad,         // error() is "line L: MESSAGE", naming the token
    kUnreadable,  // the source failed: error() is "cannot read NAME: REASON"
  };
  Next next();
  // Plain numbers of the wheel, up to `max` of them, read in one go into
  // `numbers`: how many (0 when the next token is anything else, or lies too
  // near the end of what is buffered; next() then reads it). Each is a
  // kNumber action that next() would have given, in the same order, with
  // the lines counted the same; action() and token() are the last one's.
  size_t numbers(int32_t* numbers, size_t max);
  // The last action read. A value: action's arg is 0; its text is text(),
  // valid until the next call.
  const Action& action() const { return action_; }
  std::string_view text() const;
  // The last action's token as it stood in the script.
  std::string_view token() const { return token_; }
  const std::string& error() const { return error_; }
  // The parts of a kBad error: its line and its MESSAGE, for a caller that
  // names the file as well ("FILE:LINE: MESSAGE").
  uint64_t errorLine() const { return errorLine_; }
  const std::string& errorMessage() const { return errorMessage_; }
  // Whether the input turned out to be a table with a heading.
  bool isTable() const { return mode_ == Mode::kTable; }

 private:
  enum class Mode : uint8_t { kStart, kScript, kTable };
  int peek();
  bool fill();
  void skipLine();
  int skipEmptyLines();
  [[gnu::noinline]] Next start();
  [[gnu::noinline]] Next scriptToken();
  [[gnu::noinline]] Next tableRow();
  bool heading(std::string_view line);
  Next bad(std::string message);

  Source& source_;
  ReadOptions options_;
  std::unique_ptr<char[]> buf_;
  size_t pos_ = 0, end_ = 0;
  bool ended_ = false;   // the source has nothing more
  bool failed_ = false;  // the source failed
  uint64_t line_ = 1;
  Mode mode_ = Mode::kStart;
  char separator_ = ',';  // a table's field separator
  size_t column_ = 0;     // a table's number column, from 0
  std::string columnName_;
  std::string_view token_;  // the last token: in buf_, or in field_ for a table
  std::string field_;       // a table's number field, unquoted
  Action action_{};
  std::string error_;
  uint64_t errorLine_ = 0;
  std::string errorMessage_;
};

// Parses a whole script. On the first bad token returns false with error set
// to "line L: MESSAGE" (MESSAGE names the token; no trailing newline) and
// leaves out in an unspecified state.
//
// Tokens are as the Reader reads them (so a value: text cannot hold a
// blank or a '#').
bool parseScript(std::string_view script, Script& out, std::string& error,
                 const ReadOptions& options = {});

// A token as an error message quotes it: in double quotes, every byte that
// is not printable ASCII and the backslash itself escaped (\x1b, \xc3, \\),
// cut with "..." when it is very long.
std::string quoted(std::string_view token);

// A text (a file name, an option) as a message shows it: escaped as quoted()
// escapes, without quotes and without a cut.
std::string printable(std::string_view text);

}  // namespace script
