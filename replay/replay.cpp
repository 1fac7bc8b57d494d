#include "replay.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <cstdio>
#include <random>

#include "pipeline.h"
#include "terminal.h"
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
  // The program's own texts (constants); an error names what the player
  // typed, which may hold anything and is made safe for a terminal before
  // it is shown.
  // Inlined where the pipeline's call is resolved to this display (the
  // stop messages come at most spins of a long run).
  [[gnu::always_inline]] void showMessage(std::string_view text) override {
    // A constant is the last message when it lies at the same place.
    if (repeats_ > 0 && text.data() == lastConstant_ && text.size() == lastSize_) {
      if (counted()) return;
    } else {
      startRepeats();
      lastConstant_ = text.data();
      lastSize_ = text.size();
    }
    writeText(text);
  }
  [[gnu::noinline]] void showError(std::string_view text) override {
    if (repeats_ > 0 && lastConstant_ == nullptr && text == last_) {
      if (counted()) return;
    } else {
      startRepeats();
      lastConstant_ = nullptr;
      last_.assign(text);
    }
    writeText(terminal::line(text));
  }

  // Says how many lines of a repetition went unwritten, if any did; at a
  // run's end, before anything else is written to the error stream.
  void closeRepeats() {
    if (repeats_ <= kRepeatsShown) return;
    const uint64_t more = repeats_ - kRepeatsShown;
    err_.put(unshownAt_.text());
    err_.put("... the same for ");
    err_.putNumber(static_cast<int64_t>(more));
    err_.put(more == 1 ? " more spin\n" : " more spins\n");
    repeats_ = 0;
  }

 private:
  // The same message spin after spin (a "Value" that is no integer, at
  // every spin of a long script) is written this many times in a row; the
  // rest are counted and said in one line, so that a script cannot make the
  // error stream grow without bound.
  static constexpr uint64_t kRepeatsShown = 100;

  // One more of the last message: true when it goes unwritten.
  bool counted() {
    if (++repeats_ <= kRepeatsShown) return false;
    unshownAt_ = spin;
    return true;
  }
  // Another message than the last: the count of the last said, if needed.
  void startRepeats() {
    if (repeats_ > kRepeatsShown) [[unlikely]]
      closeRepeats();
    repeats_ = 1;
  }

  void writeText(std::string_view text) {
    // A full buffer is handed over after the text, before the line end:
    // when standard error and standard output share one file, where their
    // pieces fall is part of what a run writes, and it must not depend on
    // the length of a message.
    const std::string_view head = spin.text();
    if (text.size() > 32) {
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
  const char* lastConstant_ = nullptr;  // the last message, when it was a constant
  size_t lastSize_ = 0;                 // and its length
  std::string last_;                    // the last message, when it came from outside
  uint64_t repeats_ = 0;                // how many times in a row it came
  SpinLabel unshownAt_;                 // the spin of the last one counted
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

  // A run given up at a bad token met on the way: nothing goes to the
  // output, the messages so far are handed over, then `refusal`.
  void abandon(std::string_view refusal) {
    display_.closeRepeats();
    err_.put(refusal);
    err_.flush();
  }

  // The run's end: the summary or the statistics, everything handed over;
  // the exit status.
  int finish() {
    display_.closeRepeats();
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
  // A source that cannot be read is the program's own complaint; a bad
  // token is the script's, named by file and line.
  auto refusal = [&](const script::Reader& reader, script::Reader::Next what) {
    return what == script::Reader::Next::kUnreadable
               ? terminal::error(kProgram, reader.error())
               : terminal::fileError(kProgram, options.name, reader.errorLine(), reader.errorMessage());
  };
  // Most of a long script is plain numbers: the reader hands them over a
  // batch at a time, and the rest one action at a time.
  int32_t numbers[kBatch];
  // The summary and the statistics are written at the end only: the script
  // is read once, played as it is read, and a bad token found on the way
  // leaves the output empty. The record sheet is written as the run goes,
  // so the whole script is checked first, reading it in pieces, and then
  // read again and run.
  const bool onePass = options.summary || options.stats;
  if (!onePass) {
    script::Reader check(source, options.read);
    script::Reader::Next what = script::Reader::Next::kEnd;
    inPieces<kBatchPiece>([&] {
      return check.numbers(numbers, kBatch) == kBatch ||
             (what = check.next()) == script::Reader::Next::kAction;
    });
    if (what != script::Reader::Next::kEnd) {
      err.write(refusal(check, what));
      return kExitScript;
    }
    if (!source.rewind()) {
      err.write(terminal::error(kProgram, source.error()));
      return kExitScript;
    }
  }
  script::Reader reader(source, options.read);
  script::Reader::Next what = script::Reader::Next::kEnd;
  Runner runner(options, out, err);
  runner.begin();
  bool runEnded = false;
  inPieces<kBatchPiece>([&] {
    const size_t n = reader.numbers(numbers, kBatch);
    if (!runner.numbers(numbers, n)) return !(runEnded = true);
    if (n == kBatch) return true;
    what = reader.next();
    if (what != script::Reader::Next::kAction) return false;
    return runner.act(reader.action(), reader.text()) || !(runEnded = true);
  });
  // A run that ended at the capacity message still has its script checked
  // to the end, as the two readings do: a bad token anywhere is refused.
  if (onePass && runEnded) {
    what = script::Reader::Next::kEnd;
    inPieces<kBatchPiece>([&] {
      return reader.numbers(numbers, kBatch) == kBatch ||
             (what = reader.next()) == script::Reader::Next::kAction;
    });
  }
  // In one pass a bad token may lie anywhere; in two, only a script that
  // changed under the reader has one at this point.
  if (what == script::Reader::Next::kBad || what == script::Reader::Next::kUnreadable) {
    runner.abandon(refusal(reader, what));
    return kExitScript;
  }
  return runner.finish();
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
