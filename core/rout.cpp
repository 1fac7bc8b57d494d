#include "rout.h"

#include "divobj.h"
#include "satmath.h"

namespace rout {

int32_t CN = 0;
int32_t TBRR[21] = {};
int32_t TBNN[21] = {};

namespace {

using divobj::CODE;

// One entry per logged number, in a ring of LOGSLOTS entries.
CODE RN[LOGSLOTS + 1], PM[LOGSLOTS + 1], OE[LOGSLOTS + 1], DOZZ[LOGSLOTS + 1], COL[LOGSLOTS + 1];

constexpr int32_t REDS[18] = {1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36};
constexpr int32_t BLACKS[18] = {2, 4, 6, 8, 10, 11, 13, 15, 17, 20, 22, 24, 26, 28, 29, 31, 33, 35};

// Ring position of entry IX; entry 0 (log empty) maps to the never-written slot 0.
constexpr int32_t SLOT(int32_t IX) { return IX <= 0 ? 0 : (IX - 1) % LOGSLOTS + 1; }

std::string_view READ(const CODE* log, int32_t IX) { return log[SLOT(IX)]; }

void FILL(int32_t* table, const int32_t (&numbers)[18]) {
  CN = 0;
  for (int32_t n : numbers) {
    SETCN();
    table[CN] = n;
  }
  CN = 0;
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

void SETCN() { CN = satmath::inc(CN); }
int32_t GETCN() { return CN; }
int32_t GETCNCL() {
  CN = 0;
  return 0;
}

void SETRNX(int32_t NUM) {
  for (int i = 1; i <= 18; ++i) {
    if (TBNN[i] == NUM) RN[SLOT(CN)].set("N");
    if (TBRR[i] == NUM) RN[SLOT(CN)].set("R");
  }
}

void SETPMX(int32_t NUM) {
  if (NUM >= 1 && NUM <= 18) PM[SLOT(CN)].set("M");
  if (NUM > 18) PM[SLOT(CN)].set("P");
}

void SETOEX(int32_t NUM) { OE[SLOT(CN)].set(NUM % 2 > 0 ? "O" : "E"); }

void SETDOZZINE(int32_t N) {
  if (N >= 1 && N <= 12) SETDOZZ("D1");
  if (N >= 13 && N <= 24) SETDOZZ("D2");
  if (N >= 25 && N <= 36) SETDOZZ("D3");
}

void SETCOONNE(int32_t N) {
  switch (N % 3) {
    case 1:
      SETCOL("C1");
      break;
    case 2:
      SETCOL("C2");
      break;
    default:
      SETCOL("C3");
      break;
  }
}

void SETDOZZ(std::string_view VL) { DOZZ[SLOT(CN)].set(VL); }
void SETCOL(std::string_view VL) { COL[SLOT(CN)].set(VL); }

std::string_view GETRNX(int32_t IX) { return READ(RN, IX); }
std::string_view GETPMX(int32_t IX) { return READ(PM, IX); }
std::string_view GETOEX(int32_t IX) { return READ(OE, IX); }
std::string_view GETDOZZ(int32_t IX) { return READ(DOZZ, IX); }
std::string_view GETCOL(int32_t IX) { return READ(COL, IX); }

void SETTBRR() { FILL(TBRR, REDS); }
void SETTBNN() { FILL(TBNN, BLACKS); }

void SETROUTCL() {
  CN = 0;
  for (int32_t i = 0; i <= 20; ++i) TBRR[i] = TBNN[i] = 0;
  for (int32_t i = 0; i <= LOGSLOTS; ++i) RN[i] = PM[i] = OE[i] = DOZZ[i] = COL[i] = {};
}

}  // namespace rout
