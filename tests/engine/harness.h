#pragma once
// Drives the engine the way the spin pipeline does, and plays bets whose
// outcomes a test chooses.
//
// Bet outcomes are forced through the numbers themselves: while a bet is
// pending the next number is picked with or without the pending chance; while
// none is, the next number is picked so that the red/black designation comes
// out and the other two designations fail, which soon makes the red/black
// tracker the only one strictly ahead and so produces a bet.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "drivers.h"
#include "mysysxx.h"
#include "rout.h"
#include "xmodul.h"

namespace enginetest {

// A number with the given colour ("R"/"N"), half ("M"/"P") and parity ("O"/"E").
int32_t numberWith(std::string_view colour, std::string_view half, std::string_view parity);

// The other letter of the pair that holds `letter`.
std::string_view opposite(std::string_view letter);

struct Settings {
  int32_t progr = types::HOLLANDESE;
  int32_t nstep = 2;   // "Num.Step"
  int32_t vstep = 1;   // "Val.Step"
  int32_t nvstep = 2;  // "Value"
};

// One bet of a played sequence, as the engine showed it.
struct Bet {
  char outcome;    // 'W' won, 'L' lost, '0' hit by a zero
  int32_t stake;   // the pending bet's stake when the outcome came
  int32_t sit;     // TBFG2 SIT right after
  int32_t sitg;    // TBFG2 SITG right after
};

// The engine's view after one nonzero number.
struct SpinRecord {
  int32_t k;
  int32_t number;
  int32_t fgwin;
  std::string chance;  // TBFG2 MMP[k]
  int32_t stake;       // TBFG2 MMT[k]
  int32_t sit;
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { xmodul::SETENGINECL(); }

  // One number as the pipeline hands it over: settings copied, number logged,
  // then the dispatcher (nonzero) or the zero handling.
  void spin(int32_t n);
  void spins(std::initializer_list<int32_t> ns) {
    for (int32_t n : ns) spin(n);
  }
  // "reset Carnet": every plan restarted, trackers cleared, k back to 0.
  void resetCarnet();

  static int32_t k() { return xmodul::GETK(); }
  static std::string pending() { return xmodul::TBFG2.MMP.GETVLASTR(k()).str(); }
  static int32_t pendingStake() { return xmodul::TBFG2.MMT.GETVLAINT(k()); }
  static int32_t sit() { return xmodul::TBFG2.SIT.GETVLINT(); }
  static int32_t sitg() { return xmodul::TBFG2.SITG.GETVLINT(); }

  // Feeds one number on which the red/black designation comes out and the
  // other two fail.
  void steerOnce();
  // Feeds numbers without a pending bet until one is pending.
  void steerToBet();
  // Plays one bet per letter of `outcomes` ('W', 'L' or '0').
  std::vector<Bet> play(std::string_view outcomes);
  static std::vector<int32_t> stakes(const std::vector<Bet>& bets);
  // The cycle balance right after each bet.
  static std::vector<int32_t> sits(const std::vector<Bet>& bets);

  Settings settings;
  std::vector<SpinRecord> history;
  types::SPINEVENT lastEvent;  // what the last spin did, as the engine reported it
};

}  // namespace enginetest
