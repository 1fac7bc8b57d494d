#pragma once
// UNI, the recovery table: one row per bet of a cycle, each row staking the
// least that would recover the cycle's whole outlay plus at least one piece.
// With NPEZZI 1, GAIN 2, CHANCE 1 it is the doubling Martingale.
#include <cstdint>
#include <string>

namespace obiuniprogres {

inline constexpr int32_t TBLROWS = 500;

struct ROW {
  int32_t A = 0;  // stake in pieces
  int32_t B = 0;  // positions carrying the stake
  int32_t C = 0;  // outlay of the cycle through this row
  int32_t D = 0;  // pieces returned if this row's bet wins
  int32_t F = 0;  // net result of the cycle if this row's bet wins
};

struct UNI {
  ROW TBL[TBLROWS + 1] = {};
  int32_t NPEZZI = 0;
  int32_t GAIN = 0;
  int32_t CHANCE = 0;
  int32_t UNICN = 0;
  // The row last published: its number and values are what NCN, TA, TB,
  // TC, TD and TF read as decimal text. The texts are made when asked for,
  // not at every bet, since the engine itself uses the numbers.
  int32_t PUBLISHED = 0;
  int32_t PNA = 0;
  // Highest row written since the table was last cleared: rows above it are
  // all clear.
  int32_t HIGH = 0;
  // Rows 1..KNOWN were computed from the present NPEZZI, GAIN and CHANCE, and
  // a row depends on nothing else: a cycle that reaches one of them again
  // (every cycle after the first, in a session) takes it as it stands.
  int32_t KNOWN = 0;

  // Every field back to cleared, as at program start, at the cost of the
  // rows written.
  void SETALLCL() {
    for (int32_t n = 1; n <= HIGH; ++n) TBL[n] = ROW{};
    NPEZZI = GAIN = CHANCE = UNICN = PUBLISHED = PNA = HIGH = KNOWN = 0;
  }

  void SETNPEZZI(int32_t VL) { SETPARAM(NPEZZI, VL); }
  int32_t GETNPEZZI() const { return NPEZZI; }
  void SETGAIN(int32_t VL) { SETPARAM(GAIN, VL); }
  int32_t GETGAIN() const { return GAIN; }
  void SETCHANCE(int32_t VL) { SETPARAM(CHANCE, VL); }
  int32_t GETCHANCE() const { return CHANCE; }
  void SETUNICN() { ++UNICN; }
  int32_t GETUNICN() const { return UNICN; }
  void SETUNICNCL() { UNICN = 0; }

  // Advances to the next row, computes and publishes it. Returns false, and
  // changes nothing, when that row does not exist: past the table's last row,
  // or with values that leave the signed 32-bit range.
  bool SETTAB() {
    const int32_t n = UNICN + 1;
    if (n < 1 || n > KNOWN) return SETTABNEW();
    UNICN = n;
    PUBLISHED = n;
    SETPNA();
    return true;
  }
  bool SETBTNCALC() { return SETTAB(); }
  // Row 1 of a fresh cycle, from the current parameters.
  void SETBTNRESET();

  std::string GETNCN() const { return std::to_string(PUBLISHED); }
  std::string GETTA() const { return std::to_string(TBL[PUBLISHED].A); }
  std::string GETTB() const { return std::to_string(TBL[PUBLISHED].B); }
  std::string GETTC() const { return std::to_string(TBL[PUBLISHED].C); }
  std::string GETTD() const { return std::to_string(TBL[PUBLISHED].D); }
  std::string GETTF() const { return std::to_string(TBL[PUBLISHED].F); }
  void SETPNA() { PNA = ROWN().A; }
  int32_t GETPNA() const { return PNA; }

  // The published row's values, for callers that want them as numbers
  // rather than as decimal texts.
  const ROW& ROWN() const { return TBL[PUBLISHED]; }

 private:
  // SETTAB for a row not known yet: computed from the one before it. Kept
  // out of line, as it is needed only while a session first reaches a row,
  // so that a plan step taking a known row needs no frame of its own.
  [[gnu::noinline]] bool SETTABNEW();
  void SETREC();
  void SETPARAM(int32_t& field, int32_t VL) {
    if (field != VL) KNOWN = 0;
    field = VL;
  }
  void WRITE(int32_t n, const ROW& row) {
    TBL[n] = row;
    if (n > HIGH) HIGH = n;
  }
};

}  // namespace obiuniprogres
