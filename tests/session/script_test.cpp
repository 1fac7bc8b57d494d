// The script reader: the layouts a permanence comes in, the refusals with
// their line and token, reading in pieces whatever the piece boundaries,
// the bound on a token, reading a pipe twice, and a table opened as a
// session.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "replay.h"
#include "script.h"
#include "session.h"
#include "sheet_csv.h"
#include "terminal.h"

namespace {

using script::Reader;

// What a reader gives, written down: the numbers as "17 5 0", other actions
// by their kind and argument, each with its line, and at the end the error,
// if any. With a batch, the plain numbers are taken `batch` at a time
// (Reader::numbers) before each next(), as the replay reads; only the last
// number of a batch has its line then.
std::string readAll(script::Source& source, const script::ReadOptions& options = {},
                    size_t batch = 0) {
  Reader reader(source, options);
  std::string got;
  std::vector<int32_t> numbers(batch);
  for (;;) {
    if (batch > 0) {
      const size_t n = reader.numbers(numbers.data(), batch);
      for (size_t i = 0; i < n; ++i) {
        if (!got.empty()) got += ' ';
        got += std::to_string(numbers[i]);
      }
      if (n > 0) {
        EXPECT_EQ(reader.action().what, script::Kind::kNumber);
        EXPECT_EQ(reader.action().arg, numbers[n - 1]);
        got += "@" + std::to_string(reader.action().line);
      }
      if (n == batch) continue;
    }
    switch (reader.next()) {
      case Reader::Next::kAction: {
        const script::Action& a = reader.action();
        if (!got.empty()) got += ' ';
        if (a.what == script::Kind::kNumber)
          got += std::to_string(a.arg);
        else if (a.what == script::Kind::kValue)
          got += "value[" + std::string(reader.text()) + "]";
        else
          got += "kind" + std::to_string(static_cast<int>(a.what)) + ":" + std::to_string(a.arg);
        got += "@" + std::to_string(a.line);
        break;
      }
      case Reader::Next::kEnd:
        return got;
      case Reader::Next::kBad:
      case Reader::Next::kUnreadable:
        return got + (got.empty() ? "" : " ") + "ERROR " + reader.error();
    }
  }
}

std::string readText(std::string_view text, const script::ReadOptions& options = {},
                     size_t batch = 0) {
  script::TextSource source(text);
  return readAll(source, options, batch);
}

// A reading without the lines of its actions: what a reading by batches,
// which has the line of a batch's last number only, is compared with. The
// lines an error names stay.
std::string withoutLines(const std::string& got) {
  return std::regex_replace(got, std::regex("@[0-9]+"), "");
}

// A source that hands its text over `step` bytes at a time, so that tokens,
// fields, line ends and the byte-order mark fall across the pieces.
class Trickle final : public script::Source {
 public:
  Trickle(std::string_view text, size_t step) : text_(text), step_(step) {}
  ptrdiff_t read(char* buf, size_t n) override {
    const size_t take = std::min({n, step_, text_.size() - at_});
    std::copy_n(text_.data() + at_, take, buf);
    at_ += take;
    return static_cast<ptrdiff_t>(take);
  }
  bool rewind() override {
    at_ = 0;
    return true;
  }
  const std::string& error() const override { return error_; }

 private:
  std::string_view text_;
  size_t step_, at_ = 0;
  std::string error_;
};

// The layouts players keep a permanence in, each with the numbers it holds
// and the lines they are on.
struct Layout {
  const char* what;
  std::string text;
  std::string column;  // --column
  std::string want;
};

const std::vector<Layout>& layouts() {
  static const std::vector<Layout> all = {
      {"blanks", "17 5\t0  36\n8", "", "17@1 5@1 0@1 36@1 8@2"},
      {"one a line, CRLF", "17\r\n5\r\n0\r\n36\r\n8\r\n", "", "17@1 5@2 0@3 36@4 8@5"},
      {"commas", "17,5,0,36,8\n", "", "17@1 5@1 0@1 36@1 8@1"},
      {"semicolons and blanks", "17; 5 ;0\n36,\n;8", "", "17@1 5@1 0@1 36@2 8@3"},
      {"numbers among commands, comments and empty lines",
       "17\n# note\n5 prog:2\n0\n\n36 #x\n7,\r\n8", "", "17@1 5@3 kind2:2@3 0@4 36@6 7@7 8@8"},
      {"byte-order mark", "\xef\xbb\xbf" "17 5 0\n36 8\n", "", "17@1 5@1 0@1 36@2 8@2"},
      {"table, other columns ignored",
       "Round,Winning Number,Winning Index,Color\n1,17,3,red\n2,5,9,red\n3,0,0,green\n"
       "4,36,12,red\n5,8,22,black\n",
       "", "17@2 5@3 0@4 36@5 8@6"},
      {"table, one column", "number\n17\n5\n0\n36\n8\n", "", "17@2 5@3 0@4 36@5 8@6"},
      {"table: mark, CRLF, semicolons, any case",
       "\xef\xbb\xbf" "Date;NUMERO;Colour\r\n2024-01-01;17;rouge\r\n2024-01-01; 5 ;rouge\r\n"
       "2024-01-01;0;vert\r\n2024-01-02;36;rouge\r\n2024-01-02;8;noir\r\n",
       "", "17@2 5@3 0@4 36@5 8@6"},
      {"table, tabs", "time\tSpin\n20:01\t17\n20:02\t5\n20:03\t0\n20:04\t36\n20:05\t8\n", "",
       "17@2 5@3 0@4 36@5 8@6"},
      {"table, quoted fields",
       "\"Round\",\"Result\",\"Note\"\n\"1\",\"17\",\"red, high\"\n2,5,\"say \"\"hi\"\"\"\n"
       "3,\"0\",\n4,36,x\n5,8,\n",
       "", "17@2 5@3 0@4 36@5 8@6"},
      {"table after comments, blank lines between",
       "# exported tonight\n\n  \nspin,colour\n17,red\n\n5,red\n# break\n0,green\n36,red\n8,black",
       "", "17@5 5@7 0@9 36@10 8@11"},
      {"table, column chosen", "Round,Ball,Number\n1,17,99\n2,5,x\n3,0,\n4,36,7\n5,8,7\n", "ball",
       "17@2 5@3 0@4 36@5 8@6"},
  };
  return all;
}

TEST(ScriptReader, ReadsEveryLayout) {
  for (const Layout& l : layouts()) {
    EXPECT_EQ(readText(l.text, {l.column}), l.want) << l.what;
    // Plain numbers by batches: the same numbers, lines and actions.
    EXPECT_EQ(readText(l.text, {l.column}, 1), l.want) << l.what;
    EXPECT_EQ(withoutLines(readText(l.text, {l.column}, 64)), withoutLines(l.want)) << l.what;
  }
}

// Pieces of one byte, of a few bytes and of an odd size: the same actions.
TEST(ScriptReader, PieceBoundariesChangeNothing) {
  for (const Layout& l : layouts()) {
    for (const size_t step : {1, 2, 3, 7}) {
      Trickle source(l.text, step);
      EXPECT_EQ(readAll(source, {l.column}), l.want) << l.what << ", pieces of " << step;
      Trickle batches(l.text, step);
      EXPECT_EQ(readAll(batches, {l.column}, 1), l.want) << l.what << ", pieces of " << step;
    }
  }
  // A long table across many buffer refills, heading included in the first.
  std::string text = "Round,Winning Number,Color\r\n", want;
  for (int i = 1; i <= 30000; ++i) {
    text += std::to_string(i) + "," + std::to_string(i % 37) + ",x\r\n";
    if (!want.empty()) want += ' ';
    want += std::to_string(i % 37);
    want += '@';
    want += std::to_string(i + 1);
  }
  Trickle source(text, 4093);
  EXPECT_EQ(readAll(source), want);
  // A long script of numbers, one or two digits between every kind of
  // separator, with commands and comments among them, read by batches across
  // many buffer refills: what next() alone reads.
  std::string plain;
  const char* const separators[] = {"\n", " ", "\r\n", ",", "\t", "\r\r\n", " \r\n", "\r\n\r\n"};
  for (int i = 0; i < 60000; ++i) {
    plain += std::to_string(i * 7 % 37);
    // Runs of one line end, some of another, and now and then any of them.
    plain += separators[i % 7 == 3 ? i % 8 : i / 3000 % 2 * 2];
    if (i % 1001 == 0) plain += "prog:3 # a note\n";
    if (i % 1777 == 0) plain += "value:2,5 ";
  }
  const std::string one = readText(plain);
  EXPECT_EQ(readText(plain, {}, 1), one);
  for (const size_t step : {size_t{4093}, size_t{65536}}) {
    Trickle batches(plain, step);
    EXPECT_EQ(withoutLines(readAll(batches, {}, 64)), withoutLines(one)) << step;
  }
  EXPECT_EQ(withoutLines(readText(plain + "12 37", {}, 64)),
            withoutLines(one) + " 12 ERROR line 57917: \"37\": a number must be 0..36 in decimal digits");
}

TEST(ScriptReader, ValueTextsKeepCommasAndOtherTokensSplitOnThem) {
  EXPECT_EQ(readText("value:1,5;2 17,prog:2;reset-cn"),
            "value[1,5;2]@1 17@1 kind2:2@1 kind8:0@1");
}

TEST(ScriptReader, RefusesNamingLineAndToken) {
  const std::string longest(script::kMaxToken, '0');
  const struct {
    std::string text, column, want;
  } cases[] = {
      {"17 5\n3 thirty", "", "17@1 5@1 3@2 ERROR line 2: unknown token \"thirty\""},
      {"17,,5;x", "", "17@1 5@1 ERROR line 1: unknown token \"x\""},
      {"17 37", "", "17@1 ERROR line 1: \"37\": a number must be 0..36 in decimal digits"},
      // Two digits at most: "07" is 7, but "007" is no number of the wheel.
      {"07 007", "", "7@1 ERROR line 1: \"007\": a number must be 0..36 in decimal digits"},
      {"number\n07\n007\n", "", "7@2 ERROR line 3: \"007\": a number must be 0..36 in decimal digits"},
      // A byte-order mark counts only in front.
      {"17 \xef\xbb\xbf" "5", "", "17@1 ERROR line 1: unknown token \"\\xef\\xbb\\xbf5\""},
      {std::string("1\n\0", 3), "", "1@1 ERROR line 2: unknown token \"\\x00\""},
      // A heading without a known number column is no table.
      {"Round,Num,Color\n1,17,red\n", "", "ERROR line 1: unknown token \"Round\""},
      {"17 5", "Ball", "ERROR line 1: no column named \"Ball\""},
      {"Round,Winning Number\n1,17\n2,x\n", "", "17@2 ERROR line 3: \"x\": a number must be 0..36 in decimal digits"},
      {"Round,Winning Number\n1,17\n2\n", "", "17@2 ERROR line 3: no \"Winning Number\" field in this line"},
      {"Round,Winning Number\r\n1,\r\n", "", "ERROR line 2: \"\": a number must be 0..36 in decimal digits"},
      {"Round,Winning Number\n1,5 5\n", "", "ERROR line 2: \"5 5\": a number must be 0..36 in decimal digits"},
      // The longest token still is one; a byte more is refused.
      {longest + "7", "", "ERROR line 1: a token longer than 32773 characters: \"" +
                              std::string(60, '0') + "...\""},
      {"1\nvalue:" + std::string(script::kMaxValueText, 'v') + "x", "",
       "1@1 ERROR line 2: a token longer than 32773 characters: \"value:" + std::string(54, 'v') +
           "...\""},
      {"number\n" + longest + "7\n", "", "ERROR line 2: a token longer than 32773 characters: \"" +
                                             std::string(60, '0') + "...\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readText(c.text, {c.column}), c.want) << c.text.substr(0, 40);
    EXPECT_EQ(readText(c.text, {c.column}, 1), c.want) << c.text.substr(0, 40);
    EXPECT_EQ(withoutLines(readText(c.text, {c.column}, 64)), withoutLines(c.want)) << c.text.substr(0, 40);
  }
  // A value: text may be as long as the window's field.
  EXPECT_EQ(readText("value:" + std::string(script::kMaxValueText, 'v') + " 1"),
            "value[" + std::string(script::kMaxValueText, 'v') + "]@1 1@1");
}

// A source of endless zeros, counting what it gave.
class Zeros final : public script::Source {
 public:
  ptrdiff_t read(char* buf, size_t n) override {
    std::fill_n(buf, n, '0');
    given += n;
    return static_cast<ptrdiff_t>(n);
  }
  bool rewind() override { return true; }
  const std::string& error() const override { return error_; }
  size_t given = 0;

 private:
  std::string error_;
};

// A token that never ends is refused once it is longer than any valid one,
// without reading much more: the reader never holds the input.
TEST(ScriptReader, AnEndlessTokenIsRefusedAtOnce) {
  Zeros zeros;
  EXPECT_EQ(readAll(zeros), "ERROR line 1: a token longer than 32773 characters: \"" +
                                std::string(60, '0') + "...\"");
  EXPECT_LT(zeros.given, script::kMaxToken + (size_t{1} << 17));
}

// Standard input is a pipe: what was read is kept aside (not in memory) so
// that the script can be checked first and run after.
TEST(ScriptReader, APipeIsReadTwice) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::string text = "Round,Winning Number\n";
  for (int i = 0; i < 50000; ++i) text += "1," + std::to_string(i % 37) + "\n";  // past the pipe's buffer
  std::thread writer([&] {
    size_t at = 0;
    while (at < text.size()) {
      const ssize_t w = ::write(fds[1], text.data() + at, text.size() - at);
      if (w <= 0) break;
      at += static_cast<size_t>(w);
    }
    ::close(fds[1]);
  });
  script::FileSource source(fds[0], "standard input");
  const std::string first = readAll(source);
  writer.join();
  ASSERT_TRUE(source.rewind()) << source.error();
  EXPECT_EQ(readAll(source), first);
  EXPECT_EQ(first, readText(text));
  ::close(fds[0]);
}

// The copy kept of a pipe stops at its bound: the reading fails there,
// saying so, rather than filling the disk with a pipe that never ends.
TEST(ScriptReader, APipeIsKeptUpToItsBound) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const std::string text(5000, '7');  // within the pipe's buffer
  ASSERT_EQ(::write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(fds[1]);
  script::FileSource source(fds[0], "standard input", true, 1000);
  char buf[600];
  EXPECT_EQ(source.read(buf, sizeof buf), 600);
  EXPECT_EQ(source.read(buf, sizeof buf), -1);
  EXPECT_EQ(source.error(),
            "cannot keep more than 1000 bytes of standard input to read it twice: give it as a file");
  ::close(fds[0]);
}

// What reaches a terminal: characters of any script kept, everything that
// acts on a terminal or hides text escaped, escapes already written left
// as they are, and a long line cut in its middle between whole pieces.
TEST(Terminal, MessagesAreTextForATerminal) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain words", "plain words"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb2", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb2"},
      {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
      {std::string("a\0b\tc\nd", 7), "a\\x00b\\x09c\\x0ad"},
      {"\x7f \xff \x9b", "\\x7f \\xff \\x9b"},
      {"\xc2\x9b" "31m", "\\xc2\\x9b31m"},                 // C1 CSI written in UTF-8
      {"\xe2\x80\xae" "evil \xe2\x81\xa6", "\\xe2\\x80\\xaeevil \\xe2\\x81\\xa6"},  // bidi controls
      {"\xc3", "\\xc3"},                                  // a character cut short
      {"\xe0\x80\xaf \xed\xa0\x80 \xf4\x90\x80\x80",     // overlong, surrogate, past U+10FFFF
       "\\xe0\\x80\\xaf \\xed\\xa0\\x80 \\xf4\\x90\\x80\\x80"},
      {"already \\x1b and \\\\ as written", "already \\x1b and \\\\ as written"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(terminal::line(text), shown) << shown;
  EXPECT_EQ(terminal::escaped("a\\b\x01", true), "a\\\\b\\x01");

  // Cut: the beginning and the end kept, never half an escape or a
  // character.
  for (const std::string& piece : {std::string("\x01"), std::string("\xc3\xa9"), std::string("a")}) {
    std::string text = "head ";
    for (int i = 0; i < 3000; ++i) text += piece;
    text += " tail";
    const std::string cut = terminal::line(text);
    EXPECT_LE(cut.size(), terminal::kLineLimit) << piece;
    EXPECT_TRUE(cut.starts_with("head ")) << cut;
    EXPECT_TRUE(cut.ends_with(" tail")) << cut;
    const size_t gap = cut.find(" ... ");
    ASSERT_NE(gap, std::string::npos) << cut;
    const std::string whole = terminal::line(piece, 10000);
    for (const std::string_view side : {std::string_view(cut).substr(5, gap - 5),
                                        std::string_view(cut).substr(gap + 5, cut.size() - gap - 10)}) {
      ASSERT_EQ(side.size() % whole.size(), 0u) << cut;
      for (size_t at = 0; at < side.size(); at += whole.size())
        EXPECT_EQ(side.substr(at, whole.size()), whole) << cut;
    }
  }
}

// A file is read again from where it was opened, not from its beginning.
TEST(ScriptReader, AFileIsReadAgainFromWhereItStarted) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  const std::string text = "skipped 1 2 3\n4 5";
  ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), f), text.size());
  std::fflush(f);
  ASSERT_EQ(::lseek(fileno(f), 8, SEEK_SET), 8);
  script::FileSource source(fileno(f), "f");
  EXPECT_EQ(readAll(source), "1@1 2@1 3@1 4@2 5@2");
  ASSERT_TRUE(source.rewind());
  EXPECT_EQ(readAll(source), "1@1 2@1 3@1 4@2 5@2");
  std::fclose(f);
}

TEST(ScriptReader, UnreadableSourceSaysWhy) {
  std::string error;
  EXPECT_EQ(script::openSource("/nonexistent/\x1b[2J", false, error), nullptr);
  EXPECT_EQ(error, "cannot open /nonexistent/\\x1b[2J: No such file or directory");
  const auto dir = script::openSource("/", false, error);
  ASSERT_NE(dir, nullptr);
  EXPECT_EQ(readAll(*dir), "ERROR cannot read /: Is a directory");
}

// The window's Open reads a file through the session: a table opens as
// the numbers of its column, and its record sheet is the plain numbers'.
TEST(ScriptReader, ATableOpensAsASession) {
  const Layout& table = layouts()[5];
  session::Session s;
  std::string error;
  ASSERT_TRUE(s.load(table.text, session::Session::Source::kFile, error)) << error;
  EXPECT_EQ(s.shownNumbers(), (std::vector<int32_t>{17, 5, 0, 36, 8}));
  std::string csv, messages;
  ASSERT_EQ(replay::runReplay("17 5 0 36 8", {}, csv, messages), replay::kExitOk);
  EXPECT_EQ(session::sheetCsv(s), csv);
  // Written back, it is a session file like any other.
  EXPECT_EQ(s.serialize().substr(0, std::string_view(session::kHeader).size()), session::kHeader);
  session::Session again;
  ASSERT_TRUE(again.load(s.serialize(), session::Session::Source::kFile, error)) << error;
  EXPECT_EQ(again.shownNumbers(), s.shownNumbers());
}

}  // namespace
