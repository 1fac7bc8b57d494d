#pragma once
// A player without a window: drives SPINPIPE with the window's commands and
// checks the invariants after each one. Shared by the property test and the
// pipeline fuzzer.
#include <cstdint>
#include <random>
#include <string>

#include "invariants.h"
#include "pipeline.h"
#include "xmodul.h"

namespace quibelo_test {

// The chance letters a number carries (standard wheel colouring).
inline bool ISRED(int32_t n) {
  static constexpr bool RED[37] = {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 1,
                                   1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 1};
  return n >= 1 && n <= 36 && RED[n];
}
inline bool CARRIES(int32_t n, std::string_view c) {
  if (n < 1 || n > 36) return false;
  if (c == xmodul::XXR) return ISRED(n);
  if (c == xmodul::XXN) return !ISRED(n);
  if (c == xmodul::XXP) return n >= 19;
  if (c == xmodul::XXM) return n <= 18;
  if (c == xmodul::XXE) return n % 2 == 0;
  if (c == xmodul::XXO) return n % 2 == 1;
  return false;
}

class PLAYER {
 public:
  // plan 1..4: that plan throughout (progression changes are ignored);
  // 0: the progression may change at any time.
  PLAYER(int plan, uint64_t seed) : inv_(plan), plan_(plan), rng_(seed) {
    xmodul::SETENGINECL();
    pipe_.FORMCREATE();
    S.PROGRESSION = plan == 0 ? types::HOLLANDESE : plan;
    Check(AFTER::RESETCN);  // the state right after window creation
  }

  unit1::SPINSETTINGS S;
  const std::string& FAILURE() const { return failure_; }
  bool OK() const { return failure_.empty(); }
  const unit1::SPINPIPE& PIPE() const { return pipe_; }
  int64_t SPINS() const { return spins_; }

  bool SPIN(int32_t n) {
    const auto r = pipe_.SETTEXT(n, S);
    ++spins_;
    return Check(r == unit1::SPINPIPE::SPIN::DONE        ? AFTER::SPIN_DONE
                 : r == unit1::SPINPIPE::SPIN::ABANDONED ? AFTER::SPIN_ABANDONED
                                                         : AFTER::SPIN_REFUSED);
  }
  // "RND" with a count of 1, so that every draw is checked.
  bool DRAW1() {
    const int32_t before = pipe_.YT;
    const bool ended = pipe_.ENDED();
    const int32_t done = pipe_.DRAW(1, rng_, S);
    ++spins_;
    if (done == 1) return Check(AFTER::SPIN_DONE);
    if (pipe_.YT != before) return Fail("a draw that did not complete wrote a row");
    return Check(ended || pipe_.YT == unit1::XTLIM ? AFTER::SPIN_REFUSED : AFTER::SPIN_ABANDONED);
  }
  // "RND" with a count of `count`, checked as a whole.
  bool DRAW(int32_t count) {
    pipe_.DRAW(count, rng_, S);
    spins_ += count;
    const std::string f = inv_.CHECK(AFTER::DRAW, pipe_, S, display_.S, count);
    return f.empty() ? true : Fail(f);
  }
  // A number that loses the pending bet (any nonzero number when none is
  // pending): long losing streaks are where the plans' stakes run away.
  int32_t LOSER() {
    const int32_t k = xmodul::GETK();
    const std::string p = k > 0 ? xmodul::TBFG2.MMP.GETVLASTR(k).str() : std::string();
    for (int tries = 0; tries < 64; ++tries) {
      const int32_t n = 1 + static_cast<int32_t>(rng_() % 36);
      if (!CARRIES(n, p)) return n;
    }
    return 1;
  }
  int32_t WINNER() {
    const int32_t k = xmodul::GETK();
    const std::string p = k > 0 ? xmodul::TBFG2.MMP.GETVLASTR(k).str() : std::string();
    for (int tries = 0; tries < 64; ++tries) {
      const int32_t n = 1 + static_cast<int32_t>(rng_() % 36);
      if (p.empty() || CARRIES(n, p)) return n;
    }
    return 1;
  }
  bool RESETCN() {
    pipe_.RESETCN();
    return Check(AFTER::RESETCN);
  }
  bool RESETCARNET() {
    if (pipe_.ENDED()) return true;  // the window is gone
    pipe_.RESETCARNET();
    return Check(AFTER::RESETCARNET);
  }
  // The options page: the spin edits keep their ranges, and a change of
  // "Num.Step" or "Val.Step" writes their product into "Value".
  void SETPROG(int32_t p) {
    if (plan_ == 0) S.PROGRESSION = types::HOLLANDESE + ((p - 1) % types::PLANCOUNT + types::PLANCOUNT) % types::PLANCOUNT;
  }
  void SETNUMSTEP(int32_t n) {
    n = n < 2 ? 2 : n > 100 ? 100 : n;
    if (n != S.NUMSTEP) S.VALUETEXT = unit1::VALUEPRODUCT(n, S.VALSTEP);
    S.NUMSTEP = n;
  }
  void SETVALSTEP(int32_t n) {
    n = n < 1 ? 1 : n > 100 ? 100 : n;
    if (n != S.VALSTEP) S.VALUETEXT = unit1::VALUEPRODUCT(S.NUMSTEP, n);
    S.VALSTEP = n;
  }
  void SETLIMITS(int32_t win, int32_t lose) {
    S.WINLIMIT = win < 0 ? 0 : win > 100 ? 100 : win;
    S.LOSELIMIT = lose < 0 ? 0 : lose > 100 ? 100 : lose;
  }

 private:
  TRACKINGDISPLAY display_;
  unit1::SPINPIPE pipe_{display_, &display_};
  INVARIANTS inv_;
  int plan_;
  std::mt19937_64 rng_;
  std::string failure_;
  int64_t spins_ = 0;

  bool Fail(const std::string& why) {
    if (failure_.empty())
      failure_ = "after " + std::to_string(spins_) + " spins (YT=" + std::to_string(pipe_.YT) +
                 "): " + why;
    return false;
  }
  bool Check(AFTER after) {
    const std::string f = inv_.CHECK(after, pipe_, S, display_.S);
    return f.empty() ? true : Fail(f);
  }
};

}  // namespace quibelo_test
