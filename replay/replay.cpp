#include "replay.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <cstdio>
#include <random>

#include "pipeline.h"
#include "xmodul.h"

namespace replay {

namespace {

// Copies n bytes (at most 32) with a few fixed-size moves instead of a call:
// the pieces of a message line are that short, and a backtest writes
// millions of them.
inline void copyShort(char* to, const char* from, size_t n) {
  if (n >= 16) {
    std::memcpy(to, from, 16);
    std::memcpy(to + n - 16, from + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else if (n > 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

// Output gathered in a large buffer and handed to the sink in big pieces:
// a backtest writes millions of rows, and one write per row would cost more
// than the engine itself.
class Buffered {
 public:
  explicit Buffered(Sink& sink) : sink_(sink), buf_(new char[kCapacity + kSlack]) {}
  // Room for n more bytes; a piece larger than the slack goes in by parts.
  void room(size_t n) {
    if (n_ + n > kCapacity + kSlack) flush();
  }
  void put(std::string_view s) {
    while (!s.empty()) {
      room(s.size() < kSlack ? s.size() : kSlack);
      const size_t take = std::min(s.size(), kCapacity + kSlack - n_);
      std::memcpy(buf_.get() + n_, s.data(), take);
      n_ += take;
      s.remove_prefix(take);
    }
    if (n_ >= kCapacity) flush();
  }
  void put(char c) {
    room(1);
    buf_[n_++] = c;
  }
  void putNumber(int64_t v) {
    room(24);
    n_ = static_cast<size_t>(std::to_chars(buf_.get() + n_, buf_.get() + kCapacity + kSlack, v).ptr -
                             buf_.get());
  }
  // Short pieces with room already made (room): no checks per piece.
  void raw(std::string_view s) {
    std::memcpy(buf_.get() + n_, s.data(), s.size());
    n_ += s.size();
  }
  void raw(char c) { buf_[n_++] = c; }
  // A piece of at most 32 bytes, room already made.
  void rawShort(std::string_view s) {
    copyShort(buf_.get() + n_, s.data(), s.size());
    n_ += s.size();
  }
  // A piece of 8 to 16 bytes by two moves of eight, room already made.
  void rawEightToSixteen(std::string_view s) {
    char* const at = buf_.get() + n_;
    std::memcpy(at, s.data(), 8);
    std::memcpy(at + s.size() - 8, s.data() + s.size() - 8, 8);
    n_ += s.size();
  }
  // What raw pieces filled is handed over once the buffer is full.
  void handOver() {
    if (n_ >= kCapacity) flush();
  }
  // A record sheet row as a CSV line with its line end, room already made.
  void rawRow(const pipeline::SHEETLINE& line) {
    char* const end = pipeline::SHEETCSV(buf_.get() + n_, line);
    *end = '\n';
    n_ = static_cast<size_t>(end + 1 - buf_.get());
  }
  // A message line's head (SpinLabel::kHeadCopy bytes moved), room already
  // made.
  template <class Label>
  void rawHead(const Label& label) {
    n_ += label.putHead(buf_.get() + n_);
  }
  bool flush() {
    if (n_ > 0) {
      if (!sink_.write(std::string_view(buf_.get(), n_))) ok_ = false;
      n_ = 0;
    }
    return ok_;
  }
  bool ok() const { return ok_; }

 private:
  static constexpr size_t kCapacity = 1 << 16;  // handed over when this full
  static constexpr size_t kSlack = 4096;   // room for one row past kCapacity
  Sink& sink_;
  std::unique_ptr<char[]> buf_;
  size_t n_ = 0;
  bool ok_ = true;
};

// The head of a message line, "spin S: ", kept as text: counting up one
// touches the last digits only, and the line's head is at hand whenever a
// message is written.
class SpinLabel {
 public:
  SpinLabel() {
    text_[first_] = '0';
    std::memcpy(text_ + kDigitsEnd, ": ", 2);
    putWord();
  }
  void next() {
    if (text_[kDigitsEnd - 1] != '9') {  // nine counts in ten
      ++text_[kDigitsEnd - 1];
      return;
    }
    size_t i = kDigitsEnd;
    while (i > first_ && text_[i - 1] == '9') text_[--i] = '0';
    if (i > first_) {
      ++text_[i - 1];
    } else {  // all nines: one digit more, in front
      text_[--first_] = '1';
      putWord();
    }
  }
  std::string_view text() const { return {text_ + first_ - kWord.size(), kDigitsEnd + 2 - (first_ - kWord.size())}; }
  // The head at `at` by a move of kHeadCopy bytes whatever its length (the
  // bytes past it are the line's to overwrite); returns its length.
  static constexpr size_t kHeadCopy = 32;
  size_t putHead(char* at) const {
    const std::string_view head = text();
    std::memcpy(at, head.data(), kHeadCopy);
    return head.size();
  }

 private:
  static constexpr std::string_view kWord = "spin ";
  static constexpr size_t kDigitsEnd = 28;  // room for 20 digits and the word before them
  void putWord() { std::memcpy(text_ + first_ - kWord.size(), kWord.data(), kWord.size()); }
  // The head and, behind it, room for a move of kHeadCopy bytes from its
  // shortest start.
  char text_[kDigitsEnd - 1 - kWord.size() + kHeadCopy] = {};
  size_t first_ = kDigitsEnd - 1;  // the first digit; the count starts at 0
};

// The display of a run without a window: the record sheet rows become CSV
// lines, the message boxes lines of text; everything else shows nothing.
class CsvDisplay final : public pipeline::DISPLAY {
 public:
  CsvDisplay(Buffered& out, Buffered& err, bool csv) : out_(out), err_(err), csv_(csv) {}

  SpinLabel spin;  // the script's spin being processed, from 1

  void writeCell(int, int, std::string_view) override {}
  void clearSheet() override {}
  void endProgram() override {}

  void writeRow(int, const pipeline::SHEETLINE& line) override {
    if (!csv_) return;
    out_.room(pipeline::SHEETCSVMAX + 1);
    out_.rawRow(line);
    out_.handOver();
  }
  void showMessage(std::string_view text) override {
    writeLine(text);
  }
  void showError(std::string_view text) override { writeLine(text); }

 private:
  void writeLine(std::string_view text) {
    // A full buffer is handed over after the text, before the line end:
    // when standard error and standard output share one file, where their
    // pieces fall is part of what a run writes, and it must not depend on
    // the length of a message.
    const std::string_view head = spin.text();
    if (text.size() > 32) {  // an invalid "Value" is named in full, at any length
      err_.room(head.size());
      err_.rawShort(head);
      err_.put(text);
      err_.put('\n');
      return;
    }
    err_.room(SpinLabel::kHeadCopy + text.size() + 1);
    err_.rawHead(spin);
    if (text.size() >= 8 && text.size() <= 16)  // the stop messages
      err_.rawEightToSixteen(text);
    else
      err_.rawShort(text);
    err_.handOver();
    err_.raw('\n');
  }
  Buffered& out_;
  Buffered& err_;
  const bool csv_;
};

// Calls step() until it returns false, in pieces of kPiece calls, each piece
// one call of a function of its own. A WebAssembly engine first compiles a
// function quickly and plainly, and compiles it again, optimised, only once
// it has run a while: a loop already running keeps the plain code to its
// end. A loop over a whole script in one call would never run optimised;
// played piece by piece, all but the first few pieces do. A step that plays
// many numbers takes a smaller piece, so that a piece stays about a thousand
// numbers.
class Pieces {
 public:
  virtual ~Pieces() = default;
  // Up to a piece of steps; false once a step returned false.
  virtual bool play() = 0;
};

template <int kPiece = 1024, class Step>
void inPieces(Step step) {
  // Virtual and never inlined, so that the piece stays a function of its own
  // through the link-time optimisation of the WebAssembly build.
  class Of final : public Pieces {
   public:
    explicit Of(Step& step) : step_(step) {}
    [[gnu::noinline]] bool play() override {
      for (int i = 0; i < kPiece; ++i)
        if (!step_()) return false;
      return true;
    }

   private:
    Step& step_;
  };
  Of pieces(step);
  while (pieces.play()) {
  }
}

// The plain numbers the reader hands over at a time (Reader::numbers), and
// the steps of such a batch in one piece.
constexpr size_t kBatch = 64;
constexpr int kBatchPiece = 16;

// The figures of --summary, gathered spin by spin from the engine's ledgers.
struct Summary {
  int64_t spins = 0, zeros = 0, sheets = 0;
  int64_t settled = 0, won = 0, lost = 0, zeroHits = 0;
  int64_t staked = 0, net = 0, banked = 0;
  int64_t stopWins = 0, stopLoses = 0;
  int64_t lowest = 0, largest = 0;
  int64_t run = 0, longestRun = 0;

  void addLoss() { longestRun = std::max(longestRun, ++run); }
};

class Runner {
 public:
  Runner(const Options& options, Sink& out, Sink& err)
      : options_(options), out_(out), err_(err), display_(out_, err_, !options.summary && !options.stats), pipe_(display_) {}

  // The run's start: the engine as at start-up, the CSV heading.
  void begin() {
    xmodul::SETENGINECL();
    pipe_.FORMCREATE();
    if (options_.seed) rng_.seed(*options_.seed);
    if (!options_.summary && !options_.stats) {
      out_.put(kCsvHeader);
      out_.put('\n');
    }
  }

  // One action of the script (a value: action's text with it); false once
  // the run has ended or an output failed.
  bool act(const Action& a, std::string_view text) { return apply(a, text) && ok(); }

  // Numbers clicked one after the other, as act() plays their kNumber
  // actions; false once the run has ended or an output failed. One call for
  // a batch, the spin inlined in its loop.
  bool numbers(const int32_t* nums, size_t n) {
    if (plain_) {  // the record sheet alone: nothing gathered spin by spin
      for (size_t i = 0; i < n; ++i)
        if (plainSpin(nums[i]) == pipeline::SPINPIPE::SPIN::ENDED || !ok()) return false;
      return true;
    }
    for (size_t i = 0; i < n; ++i)
      if (oneSpin(nums[i]) == pipeline::SPINPIPE::SPIN::ENDED || !ok()) return false;
    return true;
  }

  // The run's end: the summary or the statistics, everything handed over;
  // the exit status.
  int finish() {
    if (options_.summary) printSummary();
    if (options_.stats) out_.put(statsJson(counter_.report()));
    const bool outok = out_.flush();
    const bool errok = err_.flush();
    return outok && errok ? kExitOk : kExitWrite;
  }

 private:
  bool ok() const { return out_.ok() && err_.ok(); }

  // One action; false once the run has ended.
  bool apply(const Action& a, std::string_view text) {
    switch (a.what) {
      case Kind::kNumber:
        return oneSpin(a.arg) != pipeline::SPINPIPE::SPIN::ENDED;
      case Kind::kRnd:
        // As the "RND" button: seeded from the tick count at every click,
        // unless the whole run was given one seed.
        if (!options_.seed) rng_.seed(pipeline::TICKCOUNT());
        for (int32_t i = 0; i < a.arg; ++i) {
          const pipeline::SPINPIPE::SPIN r = oneSpin(pipeline::DRAWNUMBER(rng_));
          if (r == pipeline::SPINPIPE::SPIN::ENDED) return false;
          if (r != pipeline::SPINPIPE::SPIN::DONE) break;
        }
        return true;
      case Kind::kResetCn:
        pipe_.RESETCN();
        return true;
      case Kind::kResetCarnet:
        resetCarnet();
        return true;
      default:
        applyOption(a, text, settings_);
        return true;
    }
  }

  void resetCarnet() { pipe_.RESETCARNET(); }

  // oneSpin() for a run that writes the record sheet, without a summary or
  // statistics to gather.
  [[gnu::always_inline]] pipeline::SPINPIPE::SPIN plainSpin(int32_t num) {
    if (pipe_.YT >= pipeline::XTLIM && resetFull_) resetCarnet();
    display_.spin.next();
    return pipe_.SETTEXT(num, settings_);
  }

  [[gnu::always_inline]] pipeline::SPINPIPE::SPIN oneSpin(int32_t num) {
    if (pipe_.YT >= pipeline::XTLIM && resetFull_) resetCarnet();
    display_.spin.next();
    const bool newsheet = pipe_.YT == 0;

    const pipeline::SPINPIPE::SPIN r = pipe_.SETTEXT(num, settings_);
    if (r == pipeline::SPINPIPE::SPIN::DONE && options_.stats) counter_.add(num);
    if (r != pipeline::SPINPIPE::SPIN::DONE || !options_.summary) return r;

    // What the spin did, as the engine reported it.
    const types::SPINEVENT& e = pipe_.EVENT();
    ++summary_.spins;
    if (newsheet) ++summary_.sheets;
    if (num == 0) ++summary_.zeros;
    switch (e.SETTLED) {
      case types::UNSETTLED:
        break;
      case types::WON:
        ++summary_.settled;
        ++summary_.won;
        summary_.run = 0;
        break;
      case types::LOST:
        ++summary_.settled;
        ++summary_.lost;
        summary_.addLoss();
        break;
      case types::LOSTTOZERO:
        ++summary_.zeroHits;
        summary_.addLoss();
        break;
    }
    if (e.SETTLED != types::UNSETTLED) summary_.staked += e.SETTLEDBET.STAKE;
    summary_.net += e.NET();
    if (e.CLOSED) summary_.banked += e.BANKED;
    if (!e.PROPOSED.EMPTY()) summary_.largest = std::max<int64_t>(summary_.largest, e.PROPOSED.STAKE);
    const int32_t balance = xmodul::TBFG2.SIT.GETVLINT();
    summary_.lowest = summary_.spins == 1 ? balance : std::min<int64_t>(summary_.lowest, balance);
    summary_.stopWins += pipe_.STOPWINSHOWN;
    summary_.stopLoses += pipe_.STOPLOSESHOWN;
    return r;
  }

  void printSummary() {
    const std::pair<std::string_view, int64_t> lines[] = {
        {"spins", summary_.spins},
        {"zeros", summary_.zeros},
        {"sheets", summary_.sheets},
        {"bets settled", summary_.settled},
        {"bets won", summary_.won},
        {"bets lost", summary_.lost},
        {"zeros that hit a pending bet", summary_.zeroHits},
        {"pieces staked", summary_.staked},
        {"net", summary_.net},
        {"banked", summary_.banked},
        {"open balance", xmodul::TBFG2.SIT.GETVLINT()},
        {"lowest balance", summary_.lowest},
        {"largest stake", summary_.largest},
        {"longest losing run", summary_.longestRun},
        {"stop-win messages", summary_.stopWins},
        {"stop-lose messages", summary_.stopLoses},
    };
    for (const auto& [key, value] : lines) {
      out_.put(key);
      out_.put(": ");
      out_.putNumber(value);
      out_.put('\n');
    }
  }

  const Options& options_;
  // A full record sheet begun again ("reset Carnet") rather than the end.
  const bool resetFull_ = options_.autoReset || options_.stats;
  // Neither a summary nor statistics: the spins gather nothing.
  const bool plain_ = !options_.summary && !options_.stats;
  Buffered out_, err_;
  CsvDisplay display_;
  pipeline::SPINPIPE pipe_;
  pipeline::SPINSETTINGS settings_;
  std::mt19937_64 rng_;
  Summary summary_;
  wheelstats::Counter counter_;
};

}  // namespace

int runScript(const Script& script, const Options& options, Sink& out, Sink& err) {
  Runner runner(options, out, err);
  runner.begin();
  size_t i = 0;
  inPieces([&] {
    if (i == script.actions.size()) return false;
    const Action& a = script.actions[i++];
    return runner.act(a, a.what == Kind::kValue ? std::string_view(script.texts[static_cast<size_t>(a.arg)])
                                                : std::string_view());
  });
  return runner.finish();
}

int runReplay(script::Source& source, const Options& options, Sink& out, Sink& err) {
  // A source that cannot be read is the program's own complaint, a bad
  // token the script's.
  auto refuse = [&](const script::Reader& reader, script::Reader::Next what) {
    std::string message = what == script::Reader::Next::kUnreadable
                              ? "quibelo-replay: " + reader.error() + "\n"
                              : reader.error() + "\n";
    err.write(message);
    return kExitScript;
  };
  // Most of a long script is plain numbers: the reader hands them over a
  // batch at a time, and the rest one action at a time.
  int32_t numbers[kBatch];
  // The whole script is checked before anything runs, reading it in pieces;
  // then it is read again and run.
  {
    script::Reader check(source, options.read);
    script::Reader::Next what = script::Reader::Next::kEnd;
    inPieces<kBatchPiece>([&] {
      return check.numbers(numbers, kBatch) == kBatch ||
             (what = check.next()) == script::Reader::Next::kAction;
    });
    if (what != script::Reader::Next::kEnd) return refuse(check, what);
  }
  if (!source.rewind()) {
    err.write("quibelo-replay: " + source.error() + "\n");
    return kExitScript;
  }
  script::Reader reader(source, options.read);
  script::Reader::Next what = script::Reader::Next::kEnd;
  Runner runner(options, out, err);
  runner.begin();
  inPieces<kBatchPiece>([&] {
    const size_t n = reader.numbers(numbers, kBatch);
    if (!runner.numbers(numbers, n)) return false;
    if (n == kBatch) return true;
    what = reader.next();
    return what == script::Reader::Next::kAction && runner.act(reader.action(), reader.text());
  });
  const int status = runner.finish();
  // Only a script that changed under the reader is refused at this point.
  if (what == script::Reader::Next::kBad || what == script::Reader::Next::kUnreadable)
    return refuse(reader, what);
  return status;
}

int runReplay(std::string_view script, const Options& options, Sink& out, Sink& err) {
  script::TextSource source(script);
  return runReplay(source, options, out, err);
}

int runReplay(std::string_view script, const Options& options, std::string& out, std::string& err) {
  StringSink o, e;
  const int status = runReplay(script, options, o, e);
  out.append(o.text);
  err.append(e.text);
  return status;
}

}  // namespace replay
