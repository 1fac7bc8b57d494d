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
  EVENT.SETTLEDBET = {p, before.MMT[obibase::FG2]};
}

namespace {

// The tracker strictly ahead of the other two, AHEAD[a + 1][b + 1][c + 1]
// for counters a, b, c of RN, PM and EO in -1..+1; 0 when none is.
constexpr auto AHEADTABLE = [] {
  struct {
    int8_t OF[3][3][3];
  } t{};
  for (int a = -1; a <= 1; ++a)
    for (int b = -1; b <= 1; ++b)
      for (int c = -1; c <= 1; ++c)
        t.OF[a + 1][b + 1][c + 1] = static_cast<int8_t>(
            a > b && a > c ? obibase::RN : b > a && b > c ? obibase::PM : c > a && c > b ? obibase::EO : 0);
  return t;
}();
constexpr const auto& AHEAD = AHEADTABLE.OF;

}  // namespace

void SET03ALL() {
  const int32_t k = GETK();
  const int32_t a = TBRN.SIT.GETCN(), b = TBPM.SIT.GETCN(), c = TBEO.SIT.GETCN();
  // The tracker strictly ahead of the other two, if any (0 for none): the
  // counters move with the wheel, so the choice is a lookup on the three,
  // each in its own range -1..+1, rather than jumps.
  int32_t chosen;
  if ((static_cast<uint32_t>(a + 1) | static_cast<uint32_t>(b + 1) | static_cast<uint32_t>(c + 1)) <= 2) {
    chosen = AHEAD[a + 1][b + 1][c + 1];
  } else {
    chosen = 0;
    chosen = ((c > a) & (c > b)) ? obibase::EO : chosen;
    chosen = ((b > a) & (b > c)) ? obibase::PM : chosen;
    chosen = ((a > b) & (a > c)) ? obibase::RN : chosen;
  }
  // The chosen tracker's designation, or no bet (and no stake).
  const CODE designated = obibase::ROW(TBRN.MCN.GETVLINT()).MMP[chosen];
  obibase::SPINROW& row = obibase::ROWAT(k);
  row.MMP[obibase::FG2] = chosen ? designated : CODE{};
  row.MMT[obibase::FG2] = chosen ? row.MMT[obibase::FG2] : 0;
  FGMMT.SETVLBOOL(chosen != 0);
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
    row.MMT[obibase::FG2] = 0;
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
