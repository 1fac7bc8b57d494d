#include "rout.h"

#include "divobj.h"
#include "satmath.h"

namespace rout {

ENGINESTATE int32_t CN = 0;
ENGINESTATE int32_t TBRR[21] = {};
ENGINESTATE int32_t TBNN[21] = {};

namespace {

using divobj::CODE;

// One entry per logged number, in a ring of LOGSLOTS entries.
ENGINESTATE CODE RN[LOGSLOTS + 1], PM[LOGSLOTS + 1], OE[LOGSLOTS + 1], DOZZ[LOGSLOTS + 1], COL[LOGSLOTS + 1];

constexpr int32_t REDS[18] = {1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36};
constexpr int32_t BLACKS[18] = {2, 4, 6, 8, 10, 11, 13, 15, 17, 20, 22, 24, 26, 28, 29, 31, 33, 35};

// Ring position of entry IX; entry 0 (log empty) maps to the never-written slot 0.
constexpr int32_t SLOT(int32_t IX) { return IX <= 0 ? 0 : (IX - 1) % LOGSLOTS + 1; }

// The codes the log writes.
constexpr CODE RED{"R"}, BLACK{"N"}, LOW{"M"}, HIGH{"P"}, ODD{"O"}, EVEN{"E"};
constexpr CODE D1{"D1"}, D2{"D2"}, D3{"D3"}, C1{"C1"}, C2{"C2"}, C3{"C3"};

// Ring position of the newest entry, kept with CN: every spin writes and reads
// the newest entry several times.
ENGINESTATE int32_t NEWEST = 0;

const CODE& READ(const CODE* log, int32_t IX) { return log[IX == CN ? NEWEST : SLOT(IX)]; }

// The colour letter of each number, kept by the two table fills so that
// classifying a number is one lookup rather than a walk over both tables.
ENGINESTATE CODE COLOUR[37];

void FILL(int32_t* table, const int32_t (&numbers)[18], CODE letter) {
  GETCNCL();
  for (int32_t n : numbers) {
    SETCN();
    table[CN] = n;
    COLOUR[n] = letter;
  }
  GETCNCL();
}

}  // namespace

void SETALL(int32_t NUM) {
  if (NUM == 0) return;
  SETCN();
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
  if (NUM >= 1 && NUM <= 36 && !COLOUR[NUM].empty()) RN[NEWEST] = COLOUR[NUM];
}

void SETPMX(int32_t NUM) {
  if (NUM >= 1 && NUM <= 18) PM[NEWEST] = LOW;
  if (NUM > 18) PM[NEWEST] = HIGH;
}

void SETOEX(int32_t NUM) { OE[NEWEST] = NUM % 2 > 0 ? ODD : EVEN; }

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

void SETDOZZ(CODE VL) { DOZZ[NEWEST] = VL; }
void SETCOL(CODE VL) { COL[NEWEST] = VL; }

const CODE& GETRNX(int32_t IX) { return READ(RN, IX); }
const CODE& GETPMX(int32_t IX) { return READ(PM, IX); }
const CODE& GETOEX(int32_t IX) { return READ(OE, IX); }
const CODE& GETDOZZ(int32_t IX) { return READ(DOZZ, IX); }
const CODE& GETCOL(int32_t IX) { return READ(COL, IX); }

void SETTBRR() { FILL(TBRR, REDS, RED); }
void SETTBNN() { FILL(TBNN, BLACKS, BLACK); }

void SETROUTCL() {
  // The ring has been written in slots 1..CN at most: only those need clearing.
  const int32_t used = CN < LOGSLOTS ? CN : LOGSLOTS;
  CN = NEWEST = 0;
  for (int32_t i = 0; i <= 20; ++i) TBRR[i] = TBNN[i] = 0;
  for (CODE& c : COLOUR) c = {};
  for (int32_t i = 0; i <= used; ++i) RN[i] = PM[i] = OE[i] = DOZZ[i] = COL[i] = {};
}

}  // namespace rout
