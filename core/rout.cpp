#include "rout.h"

#include <cstring>
#include <type_traits>

#include "divobj.h"
#include "satmath.h"

namespace rout {

ENGINESTATE int32_t CN = 0;
ENGINESTATE int32_t TBRR[21] = {};
ENGINESTATE int32_t TBNN[21] = {};

namespace {

using divobj::CODE;

// The codes the log writes; NONE is the empty text of an entry never written.
constexpr CODE NONE = CODE::NONE, RED = CODE::R, BLACK = CODE::N, LOW = CODE::M, HIGH = CODE::P,
               ODD = CODE::O, EVEN = CODE::E, D1 = CODE::D1, D2 = CODE::D2, D3 = CODE::D3,
               C1 = CODE::C1, C2 = CODE::C2, C3 = CODE::C3;

// One entry per logged number, in a ring of LOGSLOTS entries.
ENGINESTATE ENTRY LOG[LOGSLOTS + 1] = {};

constexpr int32_t REDS[18] = {1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36};
constexpr int32_t BLACKS[18] = {2, 4, 6, 8, 10, 11, 13, 15, 17, 20, 22, 24, 26, 28, 29, 31, 33, 35};

// Ring position of entry IX; entry 0 (log empty) maps to the never-written slot 0.
constexpr int32_t SLOT(int32_t IX) { return IX <= 0 ? 0 : (IX - 1) % LOGSLOTS + 1; }

// Ring position of the newest entry, kept with CN: every spin writes and reads
// the newest entry several times.
ENGINESTATE int32_t NEWEST = 0;

const ENTRY& READ(int32_t IX) { return LOG[IX == CN ? NEWEST : SLOT(IX)]; }

// The colour of each number, kept by the two table fills so that
// classifying a number is one lookup rather than a walk over both tables;
// and each number's whole entry, its colour as it stands, kept with it.
ENGINESTATE CODE COLOUR[37];
ENGINESTATE ENTRY ENTRYOF[37];
void SETENTRIES();

// Kept out of line: GCC 12, optimising across modules, folds the fill of a
// per-thread table into an address form it cannot emit (an internal compiler
// error in the simulator's Release build).
[[gnu::noinline]] void FILL(int32_t* table, const int32_t (&numbers)[18], CODE colour) {
  GETCNCL();
  for (int32_t n : numbers) {
    SETCN();
    table[CN] = n;
    COLOUR[n] = colour;
  }
  GETCNCL();
  SETENTRIES();
}

// The classes of a number other than its colour, which the tables give.
struct CLASSES {
  CODE PM, OE, DOZZ, COL;
};
constexpr CLASSES CLASSIFY(int32_t N) {
  return {N >= 1 && N <= 18 ? LOW : (N > 18 ? HIGH : NONE), N % 2 > 0 ? ODD : EVEN,
          N >= 1 && N <= 12 ? D1 : (N >= 13 && N <= 24 ? D2 : (N >= 25 && N <= 36 ? D3 : NONE)),
          N % 3 == 1 ? C1 : (N % 3 == 2 ? C2 : C3)};
}
constexpr auto CLASSTABLE = [] {
  struct {
    CLASSES OF[37];
  } t{};
  for (int32_t n = 0; n <= 36; ++n) t.OF[n] = CLASSIFY(n);
  return t;
}();

void SETENTRIES() {
  for (int32_t n = 0; n <= 36; ++n) {
    const CLASSES c = CLASSTABLE.OF[n];
    ENTRYOF[n] = {COLOUR[n], c.PM, c.OE, c.DOZZ, c.COL};
  }
}

}  // namespace

void SETALL(int32_t NUM) {
  if (NUM == 0) return;
  SETCN();
  // Every class at once: what SETRNX, SETPMX, SETOEX, SETDOZZINE and
  // SETCOONNE write one by one, without a branch on the number.
  if (NUM >= 1 && NUM <= 36) {
    ENTRY& e = LOG[NEWEST];
    const ENTRY& of = ENTRYOF[NUM];
    // A number of no colour yet (the tables not filled) leaves the entry's
    // colour as it was.
    const CODE colour = of.RN.empty() ? e.RN : of.RN;
    // The whole entry in one move, its padding with it (an assignment
    // copies the five classes as two moves), and the colour again only
    // when it is kept: the tables are filled from the first number on.
    static_assert(std::is_trivially_copyable_v<ENTRY> && sizeof(ENTRY) == 8);
    std::memcpy(&e, &of, sizeof(ENTRY));
    if (of.RN.empty()) e.RN = colour;
    return;
  }
  SETRNX(NUM);
  SETPMX(NUM);
  SETOEX(NUM);
  SETDOZZINE(NUM);
  SETCOONNE(NUM);
}

void SETCN() {
  CN = satmath::inc(CN);
  NEWEST = NEWEST == LOGSLOTS ? 1 : NEWEST + 1;
}
int32_t GETCN() { return CN; }
int32_t GETCNCL() {
  CN = NEWEST = 0;
  return 0;
}

void SETRNX(int32_t NUM) {
  // Exactly one of the tables holds each of 1..36; nothing is written for a
  // number neither holds (as before the tables are filled).
  if (NUM >= 1 && NUM <= 36 && COLOUR[NUM] != NONE) LOG[NEWEST].RN = COLOUR[NUM];
}

void SETPMX(int32_t NUM) {
  if (NUM >= 1 && NUM <= 18) LOG[NEWEST].PM = LOW;
  if (NUM > 18) LOG[NEWEST].PM = HIGH;
}

void SETOEX(int32_t NUM) { LOG[NEWEST].OE = NUM % 2 > 0 ? ODD : EVEN; }

void SETDOZZINE(int32_t N) {
  if (N >= 1 && N <= 12) SETDOZZ(D1);
  if (N >= 13 && N <= 24) SETDOZZ(D2);
  if (N >= 25 && N <= 36) SETDOZZ(D3);
}

void SETCOONNE(int32_t N) {
  switch (N % 3) {
    case 1:
      SETCOL(C1);
      break;
    case 2:
      SETCOL(C2);
      break;
    default:
      SETCOL(C3);
      break;
  }
}

void SETDOZZ(CODE VL) { LOG[NEWEST].DOZZ = VL; }
void SETCOL(CODE VL) { LOG[NEWEST].COL = VL; }

CODE GETRNX(int32_t IX) { return READ(IX).RN; }
CODE GETPMX(int32_t IX) { return READ(IX).PM; }
CODE GETOEX(int32_t IX) { return READ(IX).OE; }
CODE GETDOZZ(int32_t IX) { return READ(IX).DOZZ; }
CODE GETCOL(int32_t IX) { return READ(IX).COL; }
const ENTRY& GETNEWEST() { return LOG[NEWEST]; }

void SETTBRR() { FILL(TBRR, REDS, RED); }

bool ISREDNUMBER(int32_t NUM) {
  for (int32_t n : REDS)
    if (n == NUM) return true;
  return false;
}
void SETTBNN() { FILL(TBNN, BLACKS, BLACK); }

void SETROUTCL() {
  // The ring has been written in slots 1..CN at most: only those need clearing.
  const int32_t used = CN < LOGSLOTS ? CN : LOGSLOTS;
  CN = NEWEST = 0;
  for (int32_t i = 0; i <= 20; ++i) TBRR[i] = TBNN[i] = 0;
  for (CODE& c : COLOUR) c = NONE;
  SETENTRIES();
  // An empty entry is all-zero bytes: one block fill.
  divobj::CLEARBYTES(LOG, (static_cast<size_t>(used) + 1) * sizeof(ENTRY));
}

}  // namespace rout
