/*
 * Takes a drawn number through one whole spin. SETTEXT() checks the row limit and the settings,
 * hands the number to mysysxx::SETSPIN(), then reads the trackers to update memos and counts,
 * write the sheet row, mark the next stake and show the stop messages. DRAW() repeats this with
 * random numbers. The steps share YT, the last row written, and ended_, which blocks further spins
 * until SETPIPECL(). C may be null, and its display calls are then skipped; D is used without a
 * check.
 */
#include "pipeline.h"

#include <charconv>
#include <chrono>
#include <cstring>
#include <limits>

#include "mysysxx.h"
#include "rout.h"
#include "xmodul.h"

namespace unit1 {

using namespace xmodul;

// Takes an optional sign and then digits only: an empty text, a lone sign or a space gives
// nullopt. "-2147483648" passes because its magnitude, one past the largest int32_t, is let
// through the loop and judged after the sign is applied.
std::optional<int32_t> TOINTEGER(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // One past the largest magnitude is enough to know the text is out of range.
    if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
    return std::nullopt;
  return static_cast<int32_t>(value);
}

std::string INVALIDINTEGER(std::string_view text) {
  std::string s;
  s.reserve(text.size() + 24);
  s += '"';
  s += text;
  s += "\" is an invalid integer";
  return s;
}

std::string VALUEPRODUCT(int32_t numstep, int32_t valstep) {
  // Multiplied in 64 bits: 100000 times 100000 would overflow an int32_t.
  return std::to_string(int64_t{numstep} * valstep);
}

uint64_t TICKCOUNT() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

int32_t DRAWNUMBER(std::mt19937_64& rng) {
  // Rejection keeps every number equally likely: the generator's range is not
  // a multiple of 37, so the few values of the last, incomplete round are
  // drawn again.
  constexpr uint64_t N = 37;
  // The largest multiple of 37 in the range, 2^64 - 12, so just the top 12 values are drawn again.
  constexpr uint64_t LIMIT =
      std::numeric_limits<uint64_t>::max() - std::numeric_limits<uint64_t>::max() % N;
  uint64_t r;
  do r = rng();
  while (r >= LIMIT);
  return static_cast<int32_t>(r % N);
}

namespace {

// Plain decimal at `at` (room for 11 characters), returning the end. Most of
// what a row or a label shows is a tracker state, a number of the wheel, a
// small stake or balance: those take a shortcut.
char* DECIMAL(char* at, int32_t v) {
  // "00" to "99": two digits at a time.
  static constexpr char PAIRS[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839404142434445"
      "46"
      "47484950515253545556575859606162636465666768697071727374757677787980818283848586878889909192"
      "93"
      "949596979899";
  uint32_t u = static_cast<uint32_t>(v);
  if (v < 0) {
    *at++ = '-';
    u = 0u - u;  // the magnitude, also of the most negative value
  }
  if (u < 10) {
    *at = static_cast<char>('0' + u);
    return at + 1;
  }
  if (u < 100) {
    std::memcpy(at, PAIRS + 2 * u, 2);
    return at + 2;
  }
  if (u < 1000) {
    *at = static_cast<char>('0' + u / 100);
    std::memcpy(at + 1, PAIRS + 2 * (u % 100), 2);
    return at + 3;
  }
  // 7305 is split into 73 and 05; the second pair keeps its leading zero.
  if (u < 10000) {
    std::memcpy(at, PAIRS + 2 * (u / 100), 2);
    std::memcpy(at + 2, PAIRS + 2 * (u % 100), 2);
    return at + 4;
  }
  // Up to ten digits are left, which with the sign fill the 11 characters of room; no terminating
  // zero is written.
  return std::to_chars(at, at + 10, u).ptr;
}

// Plain decimal into a sheet cell.
void PUT(SHEETCELL& cell, int32_t v) {
  char* const at = cell.CLEARED();
  cell.RESIZE(static_cast<size_t>(DECIMAL(at, v) - at));
}

}  // namespace

void SPINPIPE::FORMCREATE() {
  rout::SETTBNN();
  rout::SETTBRR();
  CLTEXTSE();
  SETHEAD();
}

SPINPIPE::SPIN SPINPIPE::SETTEXT(int32_t NUM, const SPINSETTINGS& settings) {
  if (ended_) return SPIN::ENDED;
  if (!GETEND()) return SPIN::ENDED;
  // Comes before anything is shown or counted, so an abandoned spin leaves no memo line, count or
  // row behind.
  if (!SETINITIAL(settings)) return SPIN::ABANDONED;
  if (C) C->appendNumber(NUM);
  event_ = mysysxx::SETSPIN(NUM);
  if (NUM > 0) SETMEMOS();
  SETTABEL();
  // Every box goes back to 0 before SETMISES() marks one, or the previous stake would stay marked.
  CLTEXTSE();
  SETMISES();
  STOPWIN(settings);
  STOPLOSE(settings);
  return SPIN::DONE;
}

int32_t SPINPIPE::DRAW(int32_t COUNT, std::mt19937_64& rng, const SPINSETTINGS& settings) {
  int32_t done = 0;
  for (int32_t i = 0; i < COUNT; ++i) {
    // The number is drawn before the settings are checked, so a spin that fails has still used one
    // up from rng.
    if (SETTEXT(DRAWNUMBER(rng), settings) != SPIN::DONE) break;
    ++done;
  }
  return done;
}

bool SPINPIPE::GETEND() {
  // YT is the last row written, so row XTLIM is still filled and the spin after it ends the
  // program.
  if (YT < XTLIM) return true;
  D.showMessage(MSGLIMIT);
  ended_ = true;
  D.endProgram();
  return false;
}

bool SPINPIPE::SETINITIAL(const SPINSETTINGS& settings) {
  if (types::ISPLAN(settings.PROGRESSION)) PROGR.SETVLINT(settings.PROGRESSION);
  NSTEP.SETVLINT(settings.NUMSTEP);
  VSTEP.SETVLINT(settings.VALSTEP);
  // NVSTEP keeps its earlier value when the text is invalid, though the settings above are already
  // taken over.
  const std::optional<int32_t> value = TOINTEGER(settings.VALUETEXT);
  if (!value) {
    D.showError(INVALIDINTEGER(settings.VALUETEXT));
    return false;
  }
  NVSTEP.SETVLINT(*value);
  return true;
}

void SPINPIPE::STOPWIN(const SPINSETTINGS& settings) {
  // Tests the MG column; a limit of 0 switches it off. Spins go on after the message, and it comes
  // again after each one while the total stays at or over the limit.
  if (settings.WINLIMIT > 0 && TBFG2.SITG.GETVLINT() >= settings.WINLIMIT)
    D.showMessage(MSGSTOPWIN);
}

void SPINPIPE::STOPLOSE(const SPINSETTINGS& settings) {
  // Tests the MS column instead: with a limit of 50 the message comes at -50 and below.
  if (settings.LOSELIMIT > 0 && TBFG2.SIT.GETVLINT() <= -settings.LOSELIMIT)
    D.showMessage(MSGSTOPLOSE);
}

void SPINPIPE::SETMEMOS() {
  struct OUTCOME {
    const BASE& tracker;
    CODE first, second;           // first at the left edge, second indented
    std::string_view secondline;  // the second chance as its memo line
    // References, so one loop updates the count members of all three pairs.
    int32_t &countfirst, &countsecond;
    int memo;
  };
  const OUTCOME outcomes[3] = {{TBRN, XXN, XXR, "   R", CNN, CNR, 3},
                               {TBPM, XXP, XXM, "   M", CNP, CNM, 4},
                               {TBEO, XXE, XXO, "   O", CNE, CNO, 5}};
  for (const OUTCOME& o : outcomes) {
    const CODE letter = o.tracker.CHX.GETVLASTR(o.tracker.MCN.GETVLINT());
    if (letter == o.first) {
      if (C) C->appendOutcome(o.memo, o.first);
      o.countfirst = satmath::inc(o.countfirst);
    } else if (letter == o.second) {
      if (C) C->appendOutcome(o.memo, o.secondline);
      o.countsecond = satmath::inc(o.countsecond);
    }
  }
  if (!C) return;
  // The labels are rewritten after every nonzero spin: built in place, as a
  // long backtest rewrites them millions of times.
  for (const OUTCOME& o : outcomes) {
    char label[32];  // two counts of at most 10 digits and the comma
    char* p = DECIMAL(label, o.countfirst);
    *p++ = ',';
    p = DECIMAL(p, o.countsecond);
    C->setCountLabel(o.memo + 8, std::string_view(label, static_cast<size_t>(p - label)));
  }
}

void SPINPIPE::SETHEAD() {
  static constexpr std::string_view HEADINGS[SHEETCOLS] = {"",    "perm", "RN", "PM", "EO", "SNR",
                                                           "SPM", "SEO",  "MP", "MT", "MS", "MG"};
  XT = 0;
  for (std::string_view h : HEADINGS) {
    if (XT > 0) D.writeCell(XT, 0, h);
    ++XT;
  }
}

void SPINPIPE::SETTABEL() {
  YT = satmath::inc(YT);
  const int32_t k = GETK();
  const int32_t j = TBRN.MCN.GETVLINT();
  XT = 0;
  // Each call fills the next cell, so the calls below must stay in the order of the headings in
  // SETHEAD().
  auto number = [&](int32_t v) { PUT(row_[XT++], v); };
  auto text = [&](const CODE& v) { row_[XT++].SET(v); };
  number(YT);
  number(TBFG2.PRM.GETVLAINT(k));
  text(TBRN.CHX.GETVLASTR(j));
  text(TBPM.CHX.GETVLASTR(j));
  text(TBEO.CHX.GETVLASTR(j));
  number(TBRN.SIT.GETCN());
  number(TBPM.SIT.GETCN());
  number(TBEO.SIT.GETCN());
  text(TBFG2.MMP.GETVLASTR(k));
  number(TBFG2.MMT.GETVLAINT(k));
  number(TBFG2.SIT.GETVLINT());
  number(TBFG2.SITG.GETVLINT());
  D.writeRow(YT, row_);
}

void SPINPIPE::CLTEXTSE() {
  if (!C) return;
  // Counts through the box numbers, so they must stay consecutive from rout::XR to rout::XP.
  for (int box = rout::XR; box <= rout::XP; ++box) C->setStakeBox(box, "0", false);
}

void SPINPIPE::SETMISES() {
  const int32_t k = GETK();
  if (k == 0) {
    SETPUNTA(0);
    return;
  }
  SETPUNTA(TBFG2.MMT.GETVLAINT(k));
  const CODE c = TBFG2.MMP.GETVLASTR(k);
  static constexpr struct {
    CODE letter;
    int32_t box;
  } BOXES[6] = {{XXN, rout::XN}, {XXR, rout::XR}, {XXP, rout::XP},
                {XXM, rout::XM}, {XXE, rout::XE}, {XXO, rout::XO}};
  // A letter not in the table marks no box, though the stake is already set.
  for (const auto& b : BOXES) {
    if (c == b.letter) {
      MISECHS(b.box);
      return;
    }
  }
}

void SPINPIPE::MISECHS(int32_t N) {
  if (N >= rout::XR && N <= rout::XP && C) C->setStakeBox(N, GETSPUNTA(), true);
}

void SPINPIPE::SETPIPECL() {
  YT = XT = 0;
  CNN = CNR = CNP = CNM = CNE = CNO = 0;
  PUNTA = 0;
  event_ = {};
  // Together with YT at 0, this lets SETTEXT() take spins again after the row limit.
  ended_ = false;
}

void SPINPIPE::RESETCN() {
  SET04CL();
  CLTEXTSE();
}

void SPINPIPE::RESETCARNET() {
  D.clearSheet();
  // The next row is 1 again; the counts under the memos carry on, unlike in SETPIPECL().
  YT = 0;
  mysysxx::SETNEWSHEET();
  CLTEXTSE();
}

}  // namespace unit1
