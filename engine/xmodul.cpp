#include "xmodul.h"

#include "rout.h"
#include "satmath.h"

namespace xmodul {

ENGINESTATE BASE TBFG2, TBRN, TBPM, TBEO;
ENGINESTATE obiholland::MTHOL FG2HOL;
ENGINESTATE obiuniprogres::UNI FG2UNI;
ENGINESTATE obiamerica::MTAMER FG2AME;
ENGINESTATE DIVERS PROGR, NSTEP, VSTEP, NVSTEP, FGWIN, FGMMT;
ENGINESTATE types::SPINEVENT EVENT;

// The log's colour, half and parity of an entry are each one of the pair's
// two letters, or empty for an entry never written: the newest entry is the
// pair's outcome as it stands.
CODE GETCHXRN() { return rout::GETRNX(rout::GETCN()); }
CODE GETCHXPM() { return rout::GETPMX(rout::GETCN()); }
CODE GETCHXEO() { return rout::GETOEX(rout::GETCN()); }

void SETSETTINGS(const ENGINESETTINGS& s) {
  PROGR.SETVLINT(s.PLAN);
  NSTEP.SETVLINT(s.NSTEP);
  VSTEP.SETVLINT(s.VSTEP);
  NVSTEP.SETVLINT(s.NVSTEP);
}

void SET02ALL() {
  FGWIN.SETVLINT(types::NOBET);
  const int32_t k = GETK();
  const CODE p = TBFG2.MMP.GETVLASTR(k - 1);
  // Whether a bet was proposed is as good as random from spin to spin: the
  // six chances are one range of codes, tested at once.
  if (!p.ISCHANCE()) return;
  const int32_t j = TBRN.MCN.GETVLINT();
  // Won or lost is the wheel's: the three outcomes compared at once.
  const bool rn = p == TBRN.CHX.GETVLASTR(j), pm = p == TBPM.CHX.GETVLASTR(j),
             eo = p == TBEO.CHX.GETVLASTR(j);
  const bool won = rn | pm | eo;
  FGWIN.SETVLINT(won ? types::BETWON : types::BETLOST);
  EVENT.SETTLED = won ? types::WON : types::LOST;
  EVENT.SETTLEDBET = {p, TBFG2.MMT.GETVLAINT(k - 1)};
}

void SET03ALL() {
  FGMMT.SETVLBOOL(false);
  const int32_t k = GETK();
  const int32_t a = TBRN.SIT.GETCN(), b = TBPM.SIT.GETCN(), c = TBEO.SIT.GETCN();
  // The tracker strictly ahead of the other two, if any: the counters move
  // with the wheel, so the choice is made by selects rather than jumps.
  const BASE* chosen = nullptr;
  chosen = ((c > a) & (c > b)) ? &TBEO : chosen;
  chosen = ((b > a) & (b > c)) ? &TBPM : chosen;
  chosen = ((a > b) & (a > c)) ? &TBRN : chosen;
  if (chosen) {
    TBFG2.MMP.SETVLASTR(chosen->MMP.GETVLASTR(TBRN.MCN.GETVLINT()), k);
    FGMMT.SETVLBOOL(true);
  } else {
    TBFG2.MMP.SETVLASTR({}, k);
    TBFG2.MMT.SETVLAINT(0, k);
  }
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
    TBFG2.MMP.SETVLASTR({}, k);
    TBFG2.MMT.SETVLAINT(0, k);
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
