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

namespace {

// The letter of the pair that `got` is, as the constant itself, or the empty text.
const CODE& PICK(const CODE& got, const CODE& a, const CODE& b) {
  static constexpr CODE NONE;
  if (got == a) return a;
  if (got == b) return b;
  return NONE;
}

bool ISCHANCE(CODE p) {
  return p == XXR || p == XXN || p == XXP || p == XXM || p == XXE || p == XXO;
}

}  // namespace

const CODE& GETCHXRN() { return PICK(rout::GETRNX(rout::GETCN()), XXR, XXN); }
const CODE& GETCHXPM() { return PICK(rout::GETPMX(rout::GETCN()), XXP, XXM); }
const CODE& GETCHXEO() { return PICK(rout::GETOEX(rout::GETCN()), XXE, XXO); }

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
  if (!ISCHANCE(p)) return;
  const int32_t j = TBRN.MCN.GETVLINT();
  const bool won =
      p == TBRN.CHX.GETVLASTR(j) || p == TBPM.CHX.GETVLASTR(j) || p == TBEO.CHX.GETVLASTR(j);
  FGWIN.SETVLINT(won ? types::BETWON : types::BETLOST);
  EVENT.SETTLED = won ? types::WON : types::LOST;
  EVENT.SETTLEDBET = {p, TBFG2.MMT.GETVLAINT(k - 1)};
}

void SET03ALL() {
  FGMMT.SETVLBOOL(false);
  const int32_t k = GETK();
  const int32_t a = TBRN.SIT.GETCN(), b = TBPM.SIT.GETCN(), c = TBEO.SIT.GETCN();
  const BASE* chosen = nullptr;
  if (a > b && a > c)
    chosen = &TBRN;
  else if (b > a && b > c)
    chosen = &TBPM;
  else if (c > a && c > b)
    chosen = &TBEO;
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
  FG2UNI = obiuniprogres::UNI{};
  FG2AME.SETALLCL();
  for (DIVERS* d : {&PROGR, &NSTEP, &VSTEP, &NVSTEP, &FGWIN, &FGMMT}) d->SETALLCL();
  EVENT = {};
  rout::SETROUTCL();
  rout::SETTBNN();
  rout::SETTBRR();
}

}  // namespace xmodul
