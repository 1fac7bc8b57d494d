#include "replay.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <random>

#include "pipeline.h"
#include "xmodul.h"

namespace replay {

namespace {

bool BLANK(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A token as it is quoted in an error message: very long tokens are cut so
// that the message stays one readable line.
std::string QUOTED(std::string_view token) {
  constexpr size_t SHOWN = 60;
  std::string s = "\"";
  if (token.size() > SHOWN) {
    s.append(token.substr(0, SHOWN));
    s.append("...");
  } else {
    s.append(token);
  }
  s += '"';
  return s;
}

// Decimal digits only (no sign, no blanks), within LO..HI.
std::optional<int32_t> SMALLNUMBER(std::string_view s, int32_t lo, int32_t hi) {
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

struct ARGWORD {
  std::string_view WORD;
  KIND WHAT;
  int32_t LO, HI;
  std::string_view WHATITIS;  // for the error message
};

constexpr ARGWORD ARGWORDS[] = {
    {"rnd", KIND::RND, 0, 100, "the draw count must be 0..100"},
    {"prog", KIND::PROG, 1, 4, "the progression must be 1..4"},
    {"numstep", KIND::NUMSTEP, 2, 100, "Num.Step must be 2..100"},
    {"valstep", KIND::VALSTEP, 1, 100, "Val.Step must be 1..100"},
    {"win", KIND::WIN, 0, 100, "STOP WIN must be 0..100"},
    {"lose", KIND::LOSE, 0, 100, "STOP LOSE must be 0..100"},
};

// One token into one action; false with MESSAGE set when it is no action.
bool TOKEN(std::string_view tok, SCRIPT& out, uint32_t line, std::string& message) {
  auto add = [&](KIND what, int32_t arg) { out.ACTIONS.push_back({line, what, arg}); };
  if (tok[0] >= '0' && tok[0] <= '9') {
    const std::optional<int32_t> n = SMALLNUMBER(tok, 0, 36);
    if (!n) {
      message = QUOTED(tok) + ": a number must be 0..36 in decimal digits";
      return false;
    }
    add(KIND::NUMBER, *n);
    return true;
  }
  if (tok == "reset-cn") {
    add(KIND::RESETCN, 0);
    return true;
  }
  if (tok == "reset-carnet") {
    add(KIND::RESETCARNET, 0);
    return true;
  }
  const size_t colon = tok.find(':');
  if (colon != std::string_view::npos) {
    const std::string_view word = tok.substr(0, colon);
    const std::string_view arg = tok.substr(colon + 1);
    if (word == "value") {
      add(KIND::VALUE, static_cast<int32_t>(out.TEXTS.size()));
      out.TEXTS.emplace_back(arg);
      return true;
    }
    for (const ARGWORD& w : ARGWORDS) {
      if (word != w.WORD) continue;
      const std::optional<int32_t> n = SMALLNUMBER(arg, w.LO, w.HI);
      if (!n) {
        message = QUOTED(tok) + ": " + std::string(w.WHATITIS);
        return false;
      }
      add(w.WHAT, *n);
      return true;
    }
  }
  message = "unknown token " + QUOTED(tok);
  return false;
}

// Output gathered in a large buffer and handed to the sink in big pieces:
// a backtest writes millions of rows, and one write per row would cost more
// than the engine itself.
class BUFFERED {
 public:
  explicit BUFFERED(SINK& sink) : SINK_(sink), BUF_(new char[CAP + SLACK]) {}
  // Room for N more bytes; a piece larger than the slack goes in by parts.
  void ROOM(size_t n) {
    if (N_ + n > CAP + SLACK) FLUSH();
  }
  void PUT(std::string_view s) {
    while (!s.empty()) {
      ROOM(s.size() < SLACK ? s.size() : SLACK);
      const size_t take = std::min(s.size(), CAP + SLACK - N_);
      std::memcpy(BUF_.get() + N_, s.data(), take);
      N_ += take;
      s.remove_prefix(take);
    }
    if (N_ >= CAP) FLUSH();
  }
  void PUT(char c) {
    ROOM(1);
    BUF_[N_++] = c;
  }
  void PUTNUM(int64_t v) {
    ROOM(24);
    N_ = static_cast<size_t>(std::to_chars(BUF_.get() + N_, BUF_.get() + CAP + SLACK, v).ptr -
                             BUF_.get());
  }
  // Short pieces with room already made (ROOM): no checks per piece.
  void RAW(std::string_view s) {
    std::memcpy(BUF_.get() + N_, s.data(), s.size());
    N_ += s.size();
  }
  void RAW(char c) { BUF_[N_++] = c; }
  // A sheet cell, room already made: its whole storage is copied as one
  // block and only its text counted, which beats a copy sized per cell.
  void RAWCELL(const unit1::SHEETCELL& cell, char after) {
    char* const at = BUF_.get() + N_;
    std::memcpy(at, cell.view().data(), unit1::SHEETCELL::CAPACITY);
    at[cell.size()] = after;
    N_ += cell.size() + 1;
  }
  void UNDO(size_t n) { N_ -= n; }
  bool FLUSH() {
    if (N_ > 0) {
      if (!SINK_.WRITE(std::string_view(BUF_.get(), N_))) OK_ = false;
      N_ = 0;
    }
    return OK_;
  }
  bool OK() const { return OK_; }

 private:
  static constexpr size_t CAP = 1 << 16;  // handed over when this full
  static constexpr size_t SLACK = 4096;   // room for one row past CAP
  SINK& SINK_;
  std::unique_ptr<char[]> BUF_;
  size_t N_ = 0;
  bool OK_ = true;
};

// A count kept in decimal as well: counting up one touches the last digits
// only, and the text is at hand whenever a line names the count.
class DECIMALCOUNT {
 public:
  void NEXT() {
    size_t i = N;
    while (i > 0 && D[i - 1] == '9') D[--i] = '0';
    if (i > 0) {
      ++D[i - 1];
    } else {  // all nines: one digit more
      std::memmove(D + 1, D, N++);
      D[0] = '1';
    }
  }
  std::string_view text() const { return {D, N}; }

 private:
  char D[24] = {'0'};
  size_t N = 1;
};

// The display of a run without a window: the record sheet rows become CSV
// lines, the message boxes lines of text; everything else shows nothing.
class CSVDISPLAY final : public unit1::DISPLAY {
 public:
  CSVDISPLAY(BUFFERED& out, BUFFERED& err, bool csv) : OUT(out), ERR(err), CSV(csv) {}

  DECIMALCOUNT SPIN;  // the script's spin being processed, from 1
  int64_t STOPWINS = 0, STOPLOSES = 0;

  void writeCell(int, int, std::string_view) override {}
  void clearSheet() override {}
  void endProgram() override {}

  void writeRow(int, const unit1::SHEETROW& cells) override {
    if (!CSV) return;
    OUT.ROOM(unit1::SHEETCOLS * (unit1::SHEETCELL::CAPACITY + 1) + 1);
    // Each cell followed by a comma; the last comma becomes the line end.
    for (const unit1::SHEETCELL& cell : cells) OUT.RAWCELL(cell, ',');
    OUT.UNDO(1);
    OUT.RAW('\n');
    OUT.PUT(std::string_view());  // hands a full buffer over
  }
  void showMessage(std::string_view text) override {
    if (text == unit1::MSGSTOPWIN) ++STOPWINS;
    if (text == unit1::MSGSTOPLOSE) ++STOPLOSES;
    LINE(text);
  }
  void showError(std::string_view text) override { LINE(text); }

 private:
  void LINE(std::string_view text) {
    ERR.ROOM(32);
    ERR.RAW("spin ");
    ERR.RAW(SPIN.text());
    ERR.RAW(": ");
    ERR.PUT(text);  // any length: an invalid "Value" is named in full
    ERR.PUT('\n');
  }
  BUFFERED& OUT;
  BUFFERED& ERR;
  const bool CSV;
};

// The figures of --summary, gathered spin by spin from the engine's ledgers.
struct SUMMARY {
  int64_t SPINS = 0, ZEROS = 0, SHEETS = 0;
  int64_t SETTLED = 0, WON = 0, LOST = 0, ZEROHITS = 0;
  int64_t STAKED = 0, BANKED = 0;
  int64_t LOWEST = 0, LARGEST = 0;
  int64_t RUN = 0, LONGESTRUN = 0;

  void LOSS() { LONGESTRUN = std::max(LONGESTRUN, ++RUN); }
};

class RUNNER {
 public:
  RUNNER(const OPTIONS& options, SINK& out, SINK& err)
      : OPT(options), OUT(out), ERR(err), D(OUT, ERR, !options.SUMMARY), PIPE(D) {}

  int RUN(const SCRIPT& script) {
    xmodul::SETENGINECL();
    PIPE.FORMCREATE();
    if (OPT.SEED) RNG.seed(*OPT.SEED);
    if (!OPT.SUMMARY) {
      OUT.PUT(CSVHEADER);
      OUT.PUT('\n');
    }
    for (const ACTION& a : script.ACTIONS) {
      if (!DO(a, script)) break;
      if (!OUT.OK() || !ERR.OK()) break;
    }
    if (OPT.SUMMARY) PRINTSUMMARY();
    const bool outok = OUT.FLUSH();
    const bool errok = ERR.FLUSH();
    return outok && errok ? EXITOK : EXITWRITE;
  }

 private:
  // One action; false once the run has ended.
  bool DO(const ACTION& a, const SCRIPT& script) {
    switch (a.WHAT) {
      case KIND::NUMBER:
        return ONESPIN(a.ARG) != unit1::SPINPIPE::SPIN::ENDED;
      case KIND::RND:
        // As the "RND" button: seeded from the tick count at every click,
        // unless the whole run was given one seed.
        if (!OPT.SEED) RNG.seed(unit1::TICKCOUNT());
        for (int32_t i = 0; i < a.ARG; ++i) {
          const unit1::SPINPIPE::SPIN r = ONESPIN(unit1::DRAWNUMBER(RNG));
          if (r == unit1::SPINPIPE::SPIN::ENDED) return false;
          if (r != unit1::SPINPIPE::SPIN::DONE) break;
        }
        return true;
      case KIND::RESETCN:
        PIPE.RESETCN();
        return true;
      case KIND::RESETCARNET:
        RESETCARNET();
        return true;
      default:
        applyOption(a, script, S);
        return true;
    }
  }

  void RESETCARNET() {
    SUM.BANKED += xmodul::TBFG2.SITG.GETVLINT();
    PIPE.RESETCARNET();
  }

  unit1::SPINPIPE::SPIN ONESPIN(int32_t num) {
    using xmodul::TBFG2;
    if (OPT.AUTORESET && PIPE.YT >= unit1::XTLIM) RESETCARNET();
    D.SPIN.NEXT();
    const int32_t k0 = xmodul::GETK();
    const bool pending = k0 > 0 && !TBFG2.MMP.GETVLASTR(k0).empty();
    const int32_t stake0 = TBFG2.MMT.GETVLAINT(k0);
    const bool newsheet = PIPE.YT == 0;

    const unit1::SPINPIPE::SPIN r = PIPE.SETTEXT(num, S);
    if (r != unit1::SPINPIPE::SPIN::DONE || !OPT.SUMMARY) return r;

    ++SUM.SPINS;
    if (newsheet) ++SUM.SHEETS;
    if (num == 0) {
      ++SUM.ZEROS;
      if (pending) {
        ++SUM.ZEROHITS;
        SUM.STAKED += stake0;
        SUM.LOSS();
      }
    } else if (xmodul::GETK() > 2) {
      // The settlement of this spin, if a bet was pending: its stake is the
      // one on display before the spin.
      const int32_t won = xmodul::FGWIN.GETVLINT();
      if (won == 1 || won == 2) {
        ++SUM.SETTLED;
        SUM.STAKED += stake0;
        if (won == 1) {
          ++SUM.WON;
          SUM.RUN = 0;
        } else {
          ++SUM.LOST;
          SUM.LOSS();
        }
      }
    }
    const int32_t balance = TBFG2.SIT.GETVLINT();
    SUM.LOWEST = SUM.SPINS == 1 ? balance : std::min<int64_t>(SUM.LOWEST, balance);
    const int32_t k = xmodul::GETK();
    if (k > 0 && !TBFG2.MMP.GETVLASTR(k).empty())
      SUM.LARGEST = std::max<int64_t>(SUM.LARGEST, TBFG2.MMT.GETVLAINT(k));
    return r;
  }

  void PRINTSUMMARY() {
    const int64_t banked = SUM.BANKED + xmodul::TBFG2.SITG.GETVLINT();
    const std::pair<std::string_view, int64_t> lines[] = {
        {"spins", SUM.SPINS},
        {"zeros", SUM.ZEROS},
        {"sheets", SUM.SHEETS},
        {"bets settled", SUM.SETTLED},
        {"bets won", SUM.WON},
        {"bets lost", SUM.LOST},
        {"zeros that hit a pending bet", SUM.ZEROHITS},
        {"pieces staked", SUM.STAKED},
        {"banked", banked},
        {"open balance", xmodul::TBFG2.SIT.GETVLINT()},
        {"lowest balance", SUM.LOWEST},
        {"largest stake", SUM.LARGEST},
        {"longest losing run", SUM.LONGESTRUN},
        {"stop-win messages", D.STOPWINS},
        {"stop-lose messages", D.STOPLOSES},
    };
    for (const auto& [key, value] : lines) {
      OUT.PUT(key);
      OUT.PUT(": ");
      OUT.PUTNUM(value);
      OUT.PUT('\n');
    }
  }

  const OPTIONS& OPT;
  BUFFERED OUT, ERR;
  CSVDISPLAY D;
  unit1::SPINPIPE PIPE;
  unit1::SPINSETTINGS S;
  std::mt19937_64 RNG;
  SUMMARY SUM;
};

}  // namespace

bool applyOption(const ACTION& a, const SCRIPT& script, unit1::SPINSETTINGS& s) {
  switch (a.WHAT) {
    case KIND::PROG:
      s.PROGRESSION = a.ARG;
      return true;
    case KIND::NUMSTEP:
      // A spin field set to the value it has does not change, so a text
      // typed into "Value" survives it.
      if (s.NUMSTEP != a.ARG) {
        s.NUMSTEP = a.ARG;
        s.VALUETEXT = unit1::VALUEPRODUCT(s.NUMSTEP, s.VALSTEP);
      }
      return true;
    case KIND::VALSTEP:
      if (s.VALSTEP != a.ARG) {
        s.VALSTEP = a.ARG;
        s.VALUETEXT = unit1::VALUEPRODUCT(s.NUMSTEP, s.VALSTEP);
      }
      return true;
    case KIND::VALUE:
      s.VALUETEXT = script.TEXTS[static_cast<size_t>(a.ARG)];
      return true;
    case KIND::WIN:
      s.WINLIMIT = a.ARG;
      return true;
    case KIND::LOSE:
      s.LOSELIMIT = a.ARG;
      return true;
    default:
      return false;
  }
}

bool PARSESCRIPT(std::string_view script, SCRIPT& out, std::string& error) {
  out.ACTIONS.clear();
  out.TEXTS.clear();
  uint32_t line = 1;
  size_t i = 0;
  const size_t n = script.size();
  while (i < n) {
    const char c = script[i];
    if (c == '\n') {
      ++line;
      ++i;
    } else if (BLANK(c)) {
      ++i;
    } else if (c == '#') {
      while (i < n && script[i] != '\n') ++i;
    } else {
      const size_t start = i;
      while (i < n && !BLANK(script[i]) && script[i] != '#') ++i;
      std::string message;
      if (!TOKEN(script.substr(start, i - start), out, line, message)) {
        error = "line " + std::to_string(line) + ": " + message;
        return false;
      }
    }
  }
  return true;
}

int RUNSCRIPT(const SCRIPT& script, const OPTIONS& options, SINK& out, SINK& err) {
  RUNNER runner(options, out, err);
  return runner.RUN(script);
}

int RUNREPLAY(std::string_view script, const OPTIONS& options, SINK& out, SINK& err) {
  SCRIPT parsed;
  std::string error;
  if (!PARSESCRIPT(script, parsed, error)) {
    error += '\n';
    err.WRITE(error);
    return EXITSCRIPT;
  }
  return RUNSCRIPT(parsed, options, out, err);
}

int RUNREPLAY(std::string_view script, const OPTIONS& options, std::string& out, std::string& err) {
  STRINGSINK o, e;
  const int status = RUNREPLAY(script, options, o, e);
  out.append(o.TEXT);
  err.append(e.TEXT);
  return status;
}

}  // namespace replay
