#include "xmodul.h"

#include "rout.h"
#include "satmath.h"

namespace xmodul {

ENGINESTATE BASE TBFG2{obibase::FG2}, TBRN{obibase::RN}, TBPM{obibase::PM}, TBEO{obibase::EO};
ENGINESTATE obiholland::MTHOL FG2HOL;
ENGINESTATE obiuniprogres::UNI FG2UNI;
ENGINESTATE obiamerica::MTAMER FG2AME;
ENGINESTATE DIVERS PROGR, NSTEP, VSTEP, NVSTEP, FGWIN, FGMMT;
ENGINESTATE types::SPINEVENT EVENT;

// The log's colour, half and parity of an entry are each one of the pair's
// two letters, or empty for an entry never written: the newest entry is the
// pair's outcome as it stands.
CODE GETCHXRN() { return rout::GETNEWEST().RN; }
CODE GETCHXPM() { return rout::GETNEWEST().PM; }
CODE GETCHXEO() { return rout::GETNEWEST().OE; }

void SETSETTINGS(const ENGINESETTINGS& s) {
  PROGR.SETVLINT(s.PLAN);
  NSTEP.SETVLINT(s.NSTEP);
  VSTEP.SETVLINT(s.VSTEP);
  NVSTEP.SETVLINT(s.NVSTEP);
}

void SET02ALL() {
  FGWIN.SETVLINT(types::NOBET);
  const int32_t k = GETK();
  const obibase::SPINROW& before = obibase::ROW(k - 1);
  const CODE p = before.MMP[obibase::FG2];
  // Whether a bet was proposed is as good as random from spin to spin: the
  // six chances are one range of codes, tested at once.
  if (!p.ISCHANCE()) return;
  const int32_t j = TBRN.MCN.GETVLINT();
  // Won or lost is the wheel's: the outcome of the chance's own pair, the
  // only one that can hold its letter, compared with it. (The pairs' letters
  // are neighbouring codes, two by two, in the order of the trackers.)
  static_assert(CODE::N == CODE::R + 1 && CODE::P == CODE::R + 2 && CODE::E == CODE::R + 4 &&
                obibase::PM == obibase::RN + 1 && obibase::EO == obibase::RN + 2);
  const bool won = p == obibase::ROW(j).CHX[obibase::RN + (p.value() - CODE::R) / 2];
  FGWIN.SETVLINT(won ? types::BETWON : types::BETLOST);
  EVENT.SETTLED = won ? types::WON : types::LOST;
  EVENT.SETTLEDBET = {p, before.MMT};
}

namespace {

// The tracker strictly ahead of the other two by counters a, b, c of RN, PM
// and EO, if any; FG2 when none is. The counters move with the wheel, so the
// choice is made by selects rather than jumps.
constexpr int32_t AHEADOF(int32_t a, int32_t b, int32_t c) {
  int32_t chosen = obibase::FG2;
  chosen = ((c > a) & (c > b)) ? obibase::EO : chosen;
  chosen = ((b > a) & (b > c)) ? obibase::PM : chosen;
  chosen = ((a > b) & (a > c)) ? obibase::RN : chosen;
  return chosen;
}

// AHEADOF for counters in their own range, -1..+1, at AHEAD[9a + 3b + c + 13]
// (the counters as the digits of one base-3 index).
constexpr auto AHEADTABLE = [] {
  struct {
    int8_t OF[27];
  } t{};
  for (int a = -1; a <= 1; ++a)
    for (int b = -1; b <= 1; ++b)
      for (int c = -1; c <= 1; ++c) t.OF[9 * a + 3 * b + c + 13] = static_cast<int8_t>(AHEADOF(a, b, c));
  return t;
}();
constexpr const auto& AHEAD = AHEADTABLE.OF;

}  // namespace

void SET03ALL() {
  const int32_t k = GETK();
  const int32_t a = TBRN.SIT.GETCN(), b = TBPM.SIT.GETCN(), c = TBEO.SIT.GETCN();
  // The tracker strictly ahead of the other two, if any (FG2 for none): a
  // lookup while the three are in their own range, as they are unless set
  // from outside.
  int32_t chosen;
  if ((static_cast<uint32_t>(a + 1) | static_cast<uint32_t>(b + 1) | static_cast<uint32_t>(c + 1)) <= 2)
    chosen = AHEAD[9 * a + 3 * b + c + 13];
  else
    chosen = AHEADOF(a, b, c);
  // The chosen tracker's designation, or no bet (and no stake).
  const bool bet = chosen != obibase::FG2;
  const CODE designated = obibase::ROW(TBRN.MCN.GETVLINT()).MMP[chosen];
  obibase::SPINROW& row = obibase::ROWAT(k);
  row.MMP[obibase::FG2] = bet ? designated : CODE{};
  row.MMT = bet ? row.MMT : 0;
  FGMMT.SETVLBOOL(bet);
}

void SET04CL() {
  for (BASE* t : {&TBRN, &TBPM, &TBEO}) {
    t->CNA.SETCNCL();
    t->CNB.SETCNCL();
    t->CNC.SETCNCL();
    t->CND.SETCNCL();
    t->SIT.SETCNCL();
  }
}

void SETPROGINIT() {
  const int32_t k = GETK();
  // Slot 0 is never written: with k at 0 there is no pending bet to drop.
  if (k >= 1) {
    obibase::SPINROW& row = obibase::ROWAT(k);
    row.MMP[obibase::FG2] = {};
    row.MMT = 0;
  }
  TBFG2.SIT.SETVLINT(0);
  TBFG2.SITG.SETVLINT(0);
  FG2HOL.SETBTN1();
  FG2UNI.SETNPEZZI(1);
  FG2UNI.SETGAIN(2);
  FG2UNI.SETCHANCE(1);
  FG2UNI.SETBTNRESET();
  FG2AME.SETBNT1(NSTEP.GETVLINT(), VSTEP.GETVLINT());
}

void SETBANKCYCLE() {
  EVENT.CLOSED = true;
  EVENT.BANKED = TBFG2.SIT.GETVLINT();
  TBFG2.SITG.SETVLINT(satmath::add(TBFG2.SITG.GETVLINT(), TBFG2.SIT.GETVLINT()));
  TBFG2.SIT.SETVLINT(0);
  SET04CL();
}

void SETENGINECL() {
  // The spin table at once, the rows written by any ledger; then each
  // ledger's own fields (its columns are clear by then).
  obibase::SETROWSCL();
  for (BASE* b : {&TBFG2, &TBRN, &TBPM, &TBEO}) b->SETALLCL();
  FG2HOL.SETALLCL();
  FG2UNI.SETALLCL();
  FG2AME.SETALLCL();
  for (DIVERS* d : {&PROGR, &NSTEP, &VSTEP, &NVSTEP, &FGWIN, &FGMMT}) d->SETALLCL();
  EVENT = {};
  rout::SETROUTCL();
  rout::SETTBNN();
  rout::SETTBRR();
}

}  // namespace xmodul
