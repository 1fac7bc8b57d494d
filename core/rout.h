#pragma once
// The spin log: every nonzero number entered, classified at once by colour,
// half, parity, dozen and column. Also home of the red and black number
// tables and of the numbers of the six stake boxes.
#include <cstdint>
#include <string_view>

#include "divobj.h"
#include "enginestate.h"

namespace rout {

// Stake-box numbers: the chance's box is EditN on the table page.
inline constexpr int32_t XR = 7;   // red
inline constexpr int32_t XN = 8;   // black
inline constexpr int32_t XO = 9;   // odd
inline constexpr int32_t XE = 10;  // even
inline constexpr int32_t XM = 11;  // 1-18
inline constexpr int32_t XP = 12;  // 19-36

// The log keeps its most recent LOGSLOTS entries. CN counts every nonzero
// number of the run (it is not cleared by any reset), and entry CN, the
// newest, is always readable: only the newest entry is ever asked for.
inline constexpr int32_t LOGSLOTS = 9999;

// One logged number: its five classes side by side, a byte each, as a spin
// writes them.
struct ENTRY {
  divobj::CODE RN, PM, OE, DOZZ, COL;
};

extern ENGINESTATE int32_t CN;
extern ENGINESTATE int32_t TBRR[21];  // red numbers in slots 1..18
extern ENGINESTATE int32_t TBNN[21];  // black numbers in slots 1..18

void SETALL(int32_t NUM);
void SETCN();
int32_t GETCN();
int32_t GETCNCL();
void SETRNX(int32_t NUM);
void SETPMX(int32_t NUM);
void SETOEX(int32_t NUM);
void SETDOZZINE(int32_t N);
void SETCOONNE(int32_t N);
void SETDOZZ(divobj::CODE VL);
void SETCOL(divobj::CODE VL);
divobj::CODE GETRNX(int32_t IX);
divobj::CODE GETPMX(int32_t IX);
divobj::CODE GETOEX(int32_t IX);
divobj::CODE GETDOZZ(int32_t IX);
divobj::CODE GETCOL(int32_t IX);
// The newest entry (entry CN), the one every spin reads.
const ENTRY& GETNEWEST();
void SETTBRR();
void SETTBNN();
// Whether NUM is one of the red numbers: the rule the tables are filled
// from, whatever state the log is in.
bool ISREDNUMBER(int32_t NUM);

// Back to the state of a fresh start: log empty, CN 0, tables empty.
void SETROUTCL();

}  // namespace rout
