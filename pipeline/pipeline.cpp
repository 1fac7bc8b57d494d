#include "pipeline.h"

#include <charconv>
#include <chrono>
#include <cstring>
#include <limits>

#include "mysysxx.h"
#include "rout.h"
#include "xmodul.h"

namespace pipeline {

using namespace xmodul;

std::optional<int32_t> TOINTEGER(std::string_view text) {
  // The usual "Value", a few digits without a sign, read at once: nine
  // digits at most cannot leave the range. Every spin reads it.
  if (!text.empty() && text.size() <= 9) {
    uint32_t value = 0;
    size_t i = 0;
    for (; i < text.size(); ++i) {
      const uint32_t d = static_cast<uint32_t>(static_cast<unsigned char>(text[i])) - '0';
      if (d > 9) break;
      value = value * 10 + d;
    }
    if (i == text.size()) return static_cast<int32_t>(value);
  }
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
  constexpr uint64_t LIMIT =
      std::numeric_limits<uint64_t>::max() - std::numeric_limits<uint64_t>::max() % N;
  uint64_t r;
  do r = rng();
  while (r >= LIMIT);
  return static_cast<int32_t>(r % N);
}

namespace {

// The numbers 0..999 as text, four bytes each: SHORTDIGITS without leading
// zeros, PADDEDDIGITS with three digits always; the bytes after the digits
// are zero.
using DIGITS4 = std::array<char, 4>;
constexpr std::array<DIGITS4, 1000> SHORTDIGITS = [] {
  std::array<DIGITS4, 1000> t{};
  for (int u = 0; u < 1000; ++u) {
    int n = 0;
    if (u >= 100) t[static_cast<size_t>(u)][static_cast<size_t>(n++)] = static_cast<char>('0' + u / 100);
    if (u >= 10) t[static_cast<size_t>(u)][static_cast<size_t>(n++)] = static_cast<char>('0' + u / 10 % 10);
    t[static_cast<size_t>(u)][static_cast<size_t>(n)] = static_cast<char>('0' + u % 10);
  }
  return t;
}();
constexpr std::array<DIGITS4, 1000> PADDEDDIGITS = [] {
  std::array<DIGITS4, 1000> t{};
  for (int u = 0; u < 1000; ++u) {
    t[static_cast<size_t>(u)][0] = static_cast<char>('0' + u / 100);
    t[static_cast<size_t>(u)][1] = static_cast<char>('0' + u / 10 % 10);
    t[static_cast<size_t>(u)][2] = static_cast<char>('0' + u % 10);
  }
  return t;
}();

// How many digits 0..999 has.
inline size_t DIGITCOUNT(uint32_t u) { return 1 + size_t{u >= 10} + size_t{u >= 100}; }

// Plain decimal at `at` (room for 11 characters), returning the end. What a
// row or a label shows is mostly a tracker state (-1, 0, 1), a number of the
// wheel, a stake or a balance, which rise and fall at random from one spin
// to the next: up to six digits are written as whole table entries, the
// sign always stored and kept only when there is one, so that the length of
// the number decides no branch. A few zero bytes may follow the end.
char* DECIMAL(char* at, int32_t v) {
  // All ones for a negative number, else zero: the magnitude (also of the
  // most negative value) and the sign's place by arithmetic.
  const uint32_t negative = static_cast<uint32_t>(v >> 31);
  const uint32_t u = (static_cast<uint32_t>(v) ^ negative) - negative;
  *at = '-';
  at += negative & 1;
  if (u < 1000) {
    std::memcpy(at, SHORTDIGITS[u].data(), 4);
    return at + DIGITCOUNT(u);
  }
  if (u < 1000000) {
    const uint32_t high = u / 1000, low = u % 1000;
    std::memcpy(at, SHORTDIGITS[high].data(), 4);
    at += DIGITCOUNT(high);
    std::memcpy(at, PADDEDDIGITS[low].data(), 4);
    return at + 3;
  }
  return std::to_chars(at, at + 10, u).ptr;
}

// Plain decimal into a sheet cell.
void PUT(SHEETCELL& cell, int32_t v) {
  char* const at = cell.CLEARED();
  cell.RESIZE(static_cast<size_t>(DECIMAL(at, v) - at));
}

// A CSV line is written cell by cell, each cell with the comma after it, by
// whole table entries: a backtest writes millions of lines, and a cell is
// mostly a small number (a number of the wheel, a stake, a balance) or a
// tracker state. Every write stays within the cell's room of 12 bytes (11
// characters and the comma); bytes past a cell's end are overwritten by the
// next cell or, after the last, belong to the line's room.

// 0..999 in decimal with its comma, in the first seven bytes; the eighth
// counts the digits and the comma.
struct CSVSMALL {
  char TEXT[7];
  uint8_t SIZE;
};
static_assert(sizeof(CSVSMALL) == 8);
constexpr std::array<CSVSMALL, 1000> CSVSMALLS = [] {
  std::array<CSVSMALL, 1000> t{};
  for (size_t u = 0; u < 1000; ++u) {
    const DIGITS4& d = SHORTDIGITS[u];
    const size_t n = 1 + size_t{u >= 10} + size_t{u >= 100};
    for (size_t i = 0; i < n; ++i) t[u].TEXT[i] = d[i];
    t[u].TEXT[n] = ',';
    t[u].SIZE = static_cast<uint8_t>(n + 1);
  }
  return t;
}();
// 0..999 as three digits and the comma.
constexpr std::array<DIGITS4, 1000> CSVTHREES = [] {
  std::array<DIGITS4, 1000> t{};
  for (size_t u = 0; u < 1000; ++u) {
    for (size_t i = 0; i < 3; ++i) t[u][i] = PADDEDDIGITS[u][i];
    t[u][3] = ',';
  }
  return t;
}();

// A whole number's magnitude and its comma at `at`; returns the end.
[[gnu::always_inline]] inline char* CSVMAGNITUDE(char* at, uint32_t u) {
  if (u < 1000) {
    const CSVSMALL& s = CSVSMALLS[u];
    std::memcpy(at, &s, sizeof s);
    return at + s.SIZE;
  }
  if (u < 1000000) {
    const uint32_t high = u / 1000, low = u - high * 1000;
    const CSVSMALL& s = CSVSMALLS[high];
    std::memcpy(at, &s, sizeof s);
    at += s.SIZE - 1;  // the comma comes after the low digits
    std::memcpy(at, CSVTHREES[low].data(), 4);
    return at + 4;
  }
  at = std::to_chars(at, at + 10, u).ptr;
  *at = ',';
  return at + 1;
}

// A whole number and its comma at `at`; returns the end. The sign is always
// stored and kept only when there is one, as in DECIMAL: a balance is
// negative or not at random.
[[gnu::always_inline]] inline char* CSVNUMBER(char* at, int32_t v) {
  const uint32_t negative = static_cast<uint32_t>(v >> 31);
  const uint32_t u = (static_cast<uint32_t>(v) ^ negative) - negative;
  *at = '-';
  at += negative & 1;
  return CSVMAGNITUDE(at, u);
}

// The same for a number that is never negative in play (a row number, a
// number of the wheel, a stake): its sign is tested by a branch.
[[gnu::always_inline]] inline char* CSVCOUNT(char* at, int32_t v) {
  if (v < 0) [[unlikely]] return CSVNUMBER(at, v);
  return CSVMAGNITUDE(at, static_cast<uint32_t>(v));
}

// A code's letters and the comma, the fourth byte their count.
constexpr bool LETTERSFIT() {
  for (int c = 0; c < CODE::COUNT; ++c)
    if (CODE(static_cast<CODE::VALUE>(c)).view().size() > 2) return false;
  return true;
}
static_assert(LETTERSFIT(), "a CSV line takes a code's letters and the comma as three bytes at most");
// Every byte has its entry, so that a code is looked up without a check;
// one that is no code shows as NONE, as CODE::view() shows it.
constexpr std::array<DIGITS4, 256> CSVCODES = [] {
  std::array<DIGITS4, 256> t{};
  for (size_t c = 0; c < 256; ++c) {
    const std::string_view letters = CODE(static_cast<CODE::VALUE>(c)).view();
    for (size_t i = 0; i < letters.size(); ++i) t[c][i] = letters[i];
    t[c][letters.size()] = ',';
    t[c][3] = static_cast<char>(letters.size() + 1);
  }
  return t;
}();

[[gnu::always_inline]] inline char* CSVLETTERS(char* at, CODE c) {
  const DIGITS4& cell = CSVCODES[c.value()];
  std::memcpy(at, cell.data(), 4);
  return at + static_cast<uint8_t>(cell[3]);
}

// The three tracker states, each -1, 0 or 1, with their commas: one entry of
// 27, the sixteenth byte its length. A state out of that range (none is)
// takes the long way.
struct CSVTRIPLE {
  char TEXT[15];
  uint8_t SIZE;
};
static_assert(sizeof(CSVTRIPLE) == 16);
constexpr std::array<CSVTRIPLE, 27> CSVTRIPLES = [] {
  std::array<CSVTRIPLE, 27> t{};
  for (size_t i = 0; i < 27; ++i) {
    size_t n = 0;
    for (const size_t state : {i / 9, i / 3 % 3, i % 3}) {
      if (state == 0) t[i].TEXT[n++] = '-';
      t[i].TEXT[n++] = state == 0 ? '1' : static_cast<char>('0' + state - 1);
      t[i].TEXT[n++] = ',';
    }
    t[i].SIZE = static_cast<uint8_t>(n);
  }
  return t;
}();

[[gnu::always_inline]] inline char* CSVSTATES(char* at, int32_t a, int32_t b, int32_t c) {
  // -1, 0 and 1 become 0, 1 and 2; anything else (the largest state
  // included, hence unsigned arithmetic) more than 2.
  const uint32_t ua = static_cast<uint32_t>(a) + 1u, ub = static_cast<uint32_t>(b) + 1u,
                 uc = static_cast<uint32_t>(c) + 1u;
  if (((ua > 2) | (ub > 2) | (uc > 2)) == 0) {
    const CSVTRIPLE& t = CSVTRIPLES[ua * 9 + ub * 3 + uc];
    std::memcpy(at, &t, sizeof t);
    return at + t.SIZE;
  }
  at = CSVNUMBER(at, a);
  at = CSVNUMBER(at, b);
  return CSVNUMBER(at, c);
}

}  // namespace

SHEETROW SHEETTEXTS(const SHEETLINE& l) {
  SHEETROW row;
  PUT(row[0], l.R);
  PUT(row[1], l.PERM);
  row[2].SET(l.RN.view());
  row[3].SET(l.PM.view());
  row[4].SET(l.EO.view());
  PUT(row[5], l.SNR);
  PUT(row[6], l.SPM);
  PUT(row[7], l.SEO);
  row[8].SET(l.MP.view());
  PUT(row[9], l.MT);
  PUT(row[10], l.MS);
  PUT(row[11], l.MG);
  return row;
}

SHEETCELL SHEETTEXT(const SHEETLINE& l, int COL) {
  SHEETCELL cell;
  switch (COL) {
    case 0: PUT(cell, l.R); break;
    case 1: PUT(cell, l.PERM); break;
    case 2: cell.SET(l.RN.view()); break;
    case 3: cell.SET(l.PM.view()); break;
    case 4: cell.SET(l.EO.view()); break;
    case 5: PUT(cell, l.SNR); break;
    case 6: PUT(cell, l.SPM); break;
    case 7: PUT(cell, l.SEO); break;
    case 8: cell.SET(l.MP.view()); break;
    case 9: PUT(cell, l.MT); break;
    case 10: PUT(cell, l.MS); break;
    case 11: PUT(cell, l.MG); break;
    default: break;
  }
  return cell;
}

char* SHEETCSV(char* at, const SHEETLINE& l) {
  at = CSVCOUNT(at, l.R);
  at = CSVCOUNT(at, l.PERM);
  at = CSVLETTERS(at, l.RN);
  at = CSVLETTERS(at, l.PM);
  at = CSVLETTERS(at, l.EO);
  at = CSVSTATES(at, l.SNR, l.SPM, l.SEO);
  at = CSVLETTERS(at, l.MP);
  at = CSVCOUNT(at, l.MT);
  at = CSVNUMBER(at, l.MS);
  // The last cell has no comma after it: its place is the line's end.
  return CSVNUMBER(at, l.MG) - 1;
}

void SPINPIPE::FORMCREATE() {
  rout::SETTBNN();
  rout::SETTBRR();
  CLTEXTSE();
  SETHEAD();
}

SPINPIPE::SPIN SPINPIPE::SETTEXT(int32_t NUM, const SPINSETTINGS& settings) {
  if (ended_) return SPIN::ENDED;
  if (!GETEND()) return SPIN::ENDED;
  if (!SETINITIAL(settings)) return SPIN::ABANDONED;
  // Whether the controls are on show is looked up once: a spin shows them
  // all or none, and without them (the replay tool, a rebuild) the spin
  // keeps only the counts and the stake.
  CONTROLS* const c = C;
  if (c) c->appendNumber(NUM);
  mysysxx::SETSPIN(NUM).COPYTO(event_);
  if (NUM > 0) SETMEMOS();
  SETTABEL();
  if (c && !passing_) {
    CLTEXTSE();
    SETMISES();
  } else {
    const int32_t k = GETK();
    SETPUNTA(k == 0 ? 0 : obibase::ROW(k).MMT);
  }
  STOPWIN(settings);
  STOPLOSE(settings);
  return SPIN::DONE;
}

int32_t SPINPIPE::DRAW(int32_t COUNT, std::mt19937_64& rng, const SPINSETTINGS& settings) {
  int32_t done = 0;
  for (int32_t i = 0; i < COUNT; ++i) {
    if (SETTEXT(DRAWNUMBER(rng), settings) != SPIN::DONE) break;
    ++done;
  }
  return done;
}

bool SPINPIPE::GETEND() {
  if (YT < XTLIM) [[likely]] return true;
  SHOWEND();
  return false;
}

// The end of a full sheet and the error of a "Value" that is no number are
// kept out of the spin's path: they come once in a run, or never.
[[gnu::cold, gnu::noinline]] void SPINPIPE::SHOWEND() {
  D.showMessage(MSGLIMIT);
  ended_ = true;
  D.endProgram();
}

[[gnu::cold, gnu::noinline]] void SPINPIPE::SHOWINVALID(const SPINSETTINGS& settings) {
  D.showError(INVALIDINTEGER(settings.VALUETEXT));
}

bool SPINPIPE::SETINITIAL(const SPINSETTINGS& settings) {
  if (types::ISPLAN(settings.PROGRESSION)) PROGR.SETVLINT(settings.PROGRESSION);
  NSTEP.SETVLINT(settings.NUMSTEP);
  VSTEP.SETVLINT(settings.VALSTEP);
  const std::optional<int32_t>& value = settings.VALUETEXT.VALUE();
  if (!value) [[unlikely]] {
    SHOWINVALID(settings);
    return false;
  }
  NVSTEP.SETVLINT(*value);
  return true;
}

bool STOPWINREACHED(const SPINSETTINGS& settings) {
  return settings.WINLIMIT > 0 && TBFG2.SITG.GETVLINT() >= settings.WINLIMIT;
}

bool STOPLOSEREACHED(const SPINSETTINGS& settings) {
  return settings.LOSELIMIT > 0 && TBFG2.SIT.GETVLINT() <= -settings.LOSELIMIT;
}

void SPINPIPE::STOPWIN(const SPINSETTINGS& settings) {
  STOPWINSHOWN = STOPWINREACHED(settings);
  if (STOPWINSHOWN) D.showMessage(MSGSTOPWIN);
}

void SPINPIPE::STOPLOSE(const SPINSETTINGS& settings) {
  STOPLOSESHOWN = STOPLOSEREACHED(settings);
  if (STOPLOSESHOWN) D.showMessage(MSGSTOPLOSE);
}

void SPINPIPE::SETMEMOS() {
  COUNTOUTCOMES();
  if (C) SHOWOUTCOMES(*C);
}

void SPINPIPE::COUNTOUTCOMES() {
  // Each pair's letter of the spin counted where its count lives, found by
  // the letter itself: the six letters are six codes, and a table of every
  // code spares the comparisons and branches of a letter that comes at
  // random. A count at the largest value stays there.
  static constexpr auto COUNTOF = [] {
    std::array<int32_t SPINPIPE::*, 256> t{};
    t.fill(&SPINPIPE::unpaired_);
    t[XXN.value()] = &SPINPIPE::CNN;
    t[XXR.value()] = &SPINPIPE::CNR;
    t[XXP.value()] = &SPINPIPE::CNP;
    t[XXM.value()] = &SPINPIPE::CNM;
    t[XXE.value()] = &SPINPIPE::CNE;
    t[XXO.value()] = &SPINPIPE::CNO;
    return t;
  }();
  // Each tracker's letter read from its column of the spin row of its own
  // k, the column a constant here as in the engine's steps.
  const auto COUNT = [this](const BASE& tracker, obibase::LEDGER column) {
    int32_t& count = this->*COUNTOF[obibase::ROW(tracker.MCN.GETVLINT()).CHX[column].value()];
    count += static_cast<int32_t>(count != satmath::MAXI);
  };
  COUNT(TBRN, obibase::RN);
  COUNT(TBPM, obibase::PM);
  COUNT(TBEO, obibase::EO);
}

// The controls' part of a spin is a call of its own: the window's spin
// spends far more in drawing them, and the spin without them (the replay
// tool, a rebuild) keeps its registers for the engine.
[[gnu::noinline]] void SPINPIPE::SHOWOUTCOMES(CONTROLS& controls) {
  // One pair's memo after a nonzero spin: first at the left edge, second
  // indented.
  const auto OUTCOME = [&controls](const BASE& tracker, CODE first, CODE second,
                                   std::string_view secondline, PAIR pair) {
    const CODE letter = tracker.CHX.GETVLASTR(tracker.MCN.GETVLINT());
    if (letter == first) controls.appendOutcome(pair, first.view());
    else if (letter == second) controls.appendOutcome(pair, secondline);
  };
  OUTCOME(TBRN, XXN, XXR, "   R", PAIR::RN);
  OUTCOME(TBPM, XXP, XXM, "   M", PAIR::PM);
  OUTCOME(TBEO, XXE, XXO, "   O", PAIR::EO);
  if (passing_) return;
  // The labels are rewritten after every nonzero spin: built in place, as a
  // long backtest rewrites them millions of times.
  const auto LABEL = [&controls](PAIR pair, int32_t countfirst, int32_t countsecond) {
    char label[32];  // two counts of at most 10 digits and the comma
    char* p = DECIMAL(label, countfirst);
    *p++ = ',';
    p = DECIMAL(p, countsecond);
    controls.setCountLabel(pair, std::string_view(label, static_cast<size_t>(p - label)));
  };
  LABEL(PAIR::RN, CNN, CNR);
  LABEL(PAIR::PM, CNP, CNM);
  LABEL(PAIR::EO, CNE, CNO);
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
  // The slots of spins k and j straight from their spin rows, by ledger
  // column, as the engine's steps read them: the column is a constant here,
  // where a ledger's series reads its own at every call.
  const obibase::SPINROW& rowk = obibase::ROW(k);
  const obibase::SPINROW& rowj = obibase::ROW(j);
  SHEETLINE& l = line_;
  l.R = YT;
  l.PERM = rowk.PRM;
  l.RN = rowj.CHX[obibase::RN];
  l.PM = rowj.CHX[obibase::PM];
  l.EO = rowj.CHX[obibase::EO];
  l.SNR = TBRN.SIT.GETCN();
  l.SPM = TBPM.SIT.GETCN();
  l.SEO = TBEO.SIT.GETCN();
  l.MP = rowk.MMP[obibase::FG2];
  l.MT = rowk.MMT;
  l.MS = TBFG2.SIT.GETVLINT();
  l.MG = TBFG2.SITG.GETVLINT();
  XT = SHEETCOLS;  // the column cursor ends past the last cell written
  D.writeRow(YT, l);
}

[[gnu::noinline]] void SPINPIPE::CLTEXTSE() {
  if (!C || passing_) return;
  for (int box = 0; box < STAKEBOXCOUNT; ++box) C->setStakeBox(static_cast<STAKEBOX>(box), "0", false);
}

[[gnu::noinline]] void SPINPIPE::SETMISES() {
  const int32_t k = GETK();
  if (k == 0) {
    SETPUNTA(0);
    return;
  }
  SETPUNTA(TBFG2.MMT.GETVLAINT(k));
  if (!C || passing_) return;  // no stake box to colour
  const CODE c = TBFG2.MMP.GETVLASTR(k);
  static constexpr struct {
    CODE letter;
    STAKEBOX box;
  } BOXES[6] = {{XXN, STAKEBOX::BLACK}, {XXR, STAKEBOX::RED}, {XXP, STAKEBOX::HIGH},
                {XXM, STAKEBOX::LOW},   {XXE, STAKEBOX::EVEN}, {XXO, STAKEBOX::ODD}};
  for (const auto& b : BOXES) {
    if (c == b.letter) {
      MISECHS(b.box);
      return;
    }
  }
}

void SPINPIPE::MISECHS(STAKEBOX box) {
  if (C && !passing_) C->setStakeBox(box, GETSPUNTA(), true);
}

void SPINPIPE::SETPIPECL() {
  YT = XT = 0;
  CNN = CNR = CNP = CNM = CNE = CNO = 0;
  PUNTA = 0;
  event_ = {};
  ended_ = false;
}

void SPINPIPE::RESETCN() {
  SET04CL();
  CLTEXTSE();
}

void SPINPIPE::RESETCARNET() {
  D.clearSheet();
  YT = 0;
  mysysxx::SETNEWSHEET();
  CLTEXTSE();
}

}  // namespace pipeline
