#pragma once
// MTHOL, the Dutch progression's cycle record. A cycle starts at one piece;
// every loss is written as an open loss at its stake (a loss at stake 1
// raises the stake to 2); every win crosses out the most recent open loss one
// level below the stake and raises the stake when that was the last open loss
// of that level. Closing a cycle is left to the driver.
#include <cstdint>
#include <initializer_list>

#include "divobj.h"

namespace obiholland {

using divobj::DIVERS;

// Rows of the bet record. A cycle longer than this goes on settling, but its
// later bets are not recorded (and so can never be crossed out).
inline constexpr int32_t TLROWS = 999;
// Rows the reset clears: all of them, so that no open loss of an earlier,
// longer cycle can be found by the scan of a later one.
inline constexpr int32_t MX = TLROWS;

struct ROW {
  int32_t A = 0;  // stake in pieces
  int32_t B = 0;  // -1 open loss, 0 win or crossed-out loss
};

struct MTHOL {
  ROW TL[TLROWS + 1] = {};  // rows 1..TLROWS
  DIVERS CNT;               // counter: the row the next settled bet fills
  DIVERS M;                 // counter: the stake for the next bet
  DIVERS GP;                // VLINT: the cycle's running balance
  DIVERS FF;                // VLINT: open losses found by the last scan

  void SETCNT() { CNT.SETCN(); }
  void SETCLCNT() { CNT.SETCNCL(); }
  int32_t GETCNT() const { return CNT.GETCN(); }
  void SETMINUSTL() { WRITETL(M.GETCN(), -1); }
  void SETPLUSTL() { WRITETL(M.GETCN(), 0); }
  void SETCLTL();
  void SETM() { M.SETCN(); }
  void SETCLM() { M.SETCNCL(); }
  int32_t GETM() const { return M.GETCN(); }
  void SETPLUSGP();
  void SETMINUSGP();
  void SETCLGP() { GP.SETVLINT(0); }
  int32_t GETGP() const { return GP.GETVLINT(); }
  void SETFF(int32_t N) { FF.SETVLINT(N); }
  int32_t GETFF() const { return FF.GETVLINT(); }
  void SETCRTTL();
  void SETBTN1();
  void SETBTNPLUS();
  void SETBTNMINUS();
  // Every field back to cleared, as at program start.
  // Only what was written is cleared: the record's rows and their open-loss
  // index up to the highest row and level written.
  void SETALLCL() {
    SETCLTL();
    for (DIVERS* d : {&CNT, &M, &GP, &FF}) d->SETALLCL();
  }

 private:
  // Writes row CNT when the record has room for it.
  void WRITETL(int32_t a, int32_t b);

  // An index of the open losses of TL by stake level, so that a win finds
  // the most recent open loss one level below the stake, and how many there
  // are, without walking the whole record. It holds exactly the rows of TL
  // with B = -1: rows enter it when a loss is written and leave it when a win
  // crosses them out or the record is reset.
  struct OPENLOSSES {
    static constexpr int32_t LEVELS = TLROWS + 3;  // a stake can reach at most TLROWS + 2
    int32_t TOP[LEVELS] = {};                      // most recent open row of each level, 0 for none
    int32_t COUNT[LEVELS] = {};                    // open rows of each level
    int32_t PREV[TLROWS + 1] = {};                 // the open row of the same level before this one
    int32_t HIGHLEVEL = 0;                         // highest level entered since the last reset
  } OPEN;
  // Highest row written since the last reset: rows above it are all clear.
  int32_t TLHIGH = 0;
};

}  // namespace obiholland
