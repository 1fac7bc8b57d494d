#pragma once
// The engine's global state: the four chance ledgers, the three staking-plan
// records, the settings the pipeline copies in before every spin and the two
// flags of settlement and selection. Also bet selection and settlement.
#include <cstdint>
#include <string_view>

#include "divobj.h"
#include "enginestate.h"
#include "obiamerica.h"
#include "obibase.h"
#include "obiholland.h"
#include "obiuniprogres.h"
#include "types.h"

namespace xmodul {

using divobj::DIVERS;
using obibase::BASE;

// The six chances. The empty code means no chance and no bet.
using divobj::CODE;
inline constexpr CODE XXR{CODE::R}, XXN{CODE::N}, XXP{CODE::P}, XXM{CODE::M}, XXE{CODE::E},
    XXO{CODE::O};

extern ENGINESTATE BASE TBFG2;             // the combined ledger of the single proposed bet
extern ENGINESTATE BASE TBRN, TBPM, TBEO;  // the red/black, 19-36/1-18 and even/odd trackers
extern ENGINESTATE obiholland::MTHOL FG2HOL;
extern ENGINESTATE obiuniprogres::UNI FG2UNI;
extern ENGINESTATE obiamerica::MTAMER FG2AME;
extern ENGINESTATE DIVERS PROGR;   // VLINT: 1 Dutch, 2 Martingale, 3 unbeatable, 4 American
extern ENGINESTATE DIVERS NSTEP;   // VLINT: American "Num.Step"
extern ENGINESTATE DIVERS VSTEP;   // VLINT: American "Val.Step"
extern ENGINESTATE DIVERS NVSTEP;  // VLINT: American cycle target "Value"
extern ENGINESTATE DIVERS FGWIN;   // VLINT: 0 no bet was pending, 1 it won, 2 it lost
extern ENGINESTATE DIVERS FGMMT;   // VLBOOL: the last selection chose a pair

// What the current number has done so far: the settle step, the banking of a
// cycle and the zero handling record it as they act, and the engine entry
// (mysysxx::SETSPIN) hands it to its caller.
extern ENGINESTATE types::SPINEVENT EVENT;

// The engine settings series, as a caller other than the window sets them.
struct ENGINESETTINGS {
  int32_t PLAN = types::HOLLANDESE;
  int32_t NSTEP = 2;   // "Num.Step"
  int32_t VSTEP = 1;   // "Val.Step"
  int32_t NVSTEP = 2;  // "Value"
};
void SETSETTINGS(const ENGINESETTINGS& s);

// The engine spin index k.
inline int32_t GETK() { return TBFG2.MCN.GETCN(); }

// Newest outcome of each pair, from the spin log.
CODE GETCHXRN();
CODE GETCHXPM();
CODE GETCHXEO();

void SET02ALL();  // settle the bet chosen after the previous spin
void SET03ALL();  // choose the bet for the next spin
void SET04CL();   // clear the trackers' counters

// Combined ledger and all four plans back to the start of a cycle.
void SETPROGINIT();

// Closes the open cycle: its balance is banked (whatever its sign), the
// balance is cleared and the trackers' counters with it. The plan's own
// record is restarted by the caller.
void SETBANKCYCLE();

// Every engine global, the spin log included, back to the state in which a
// freshly started program meets its first number: everything cleared, the
// red and black tables filled.
void SETENGINECL();

}  // namespace xmodul
