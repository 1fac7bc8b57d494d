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
inline bool isRed(int32_t n) {
  static constexpr bool kRed[37] = {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 1,
                                   1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 1};
  return n >= 1 && n <= 36 && kRed[n];
}
inline bool carries(int32_t n, std::string_view c) {
  if (n < 1 || n > 36) return false;
  if (c == xmodul::XXR.view()) return isRed(n);
  if (c == xmodul::XXN.view()) return !isRed(n);
  if (c == xmodul::XXP.view()) return n >= 19;
  if (c == xmodul::XXM.view()) return n <= 18;
  if (c == xmodul::XXE.view()) return n % 2 == 0;
  if (c == xmodul::XXO.view()) return n % 2 == 1;
  return false;
}

class Player {
 public:
  // plan 1..4: that plan throughout (progression changes are ignored);
  // 0: the progression may change at any time. deepEvery: see Invariants
  // (1: every invariant after every action; more: call finish() at the end).
  Player(int plan, uint64_t seed, int64_t deepEvery = 1)
      : inv_(plan, deepEvery), plan_(plan), rng_(seed) {
    xmodul::SETENGINECL();
    pipe_.FORMCREATE();
    settings.PROGRESSION = plan == 0 ? types::HOLLANDESE : plan;
    check(After::kResetCn);  // the state right after window creation
  }

  pipeline::SPINSETTINGS settings;
  const std::string& failure() const { return failure_; }
  bool ok() const { return failure_.empty(); }
  const pipeline::SPINPIPE& pipe() const { return pipe_; }
  int64_t spins() const { return spins_; }

  bool spin(int32_t n) {
    const auto r = pipe_.SETTEXT(n, settings);
    ++spins_;
    return check(r == pipeline::SPINPIPE::SPIN::DONE        ? After::kSpinDone
                 : r == pipeline::SPINPIPE::SPIN::ABANDONED ? After::kSpinAbandoned
                                                         : After::kSpinRefused);
  }
  // A number whose check waits for checkRun(): a long run of numbers
  // (a losing streak, a pattern filling sheets) is checked as a whole, as a
  // draw is, at the cost of one check instead of thousands.
  void spinUnchecked(int32_t n) {
    pipe_.SETTEXT(n, settings);
    ++spins_;
    ++unchecked_;
  }
  bool checkRun() {
    if (unchecked_ == 0) return ok();
    const int32_t count = static_cast<int32_t>(unchecked_);
    unchecked_ = 0;
    const std::string f = inv_.check(After::kDraw, pipe_, settings, display_.shown, count);
    return f.empty() ? true : fail(f);
  }
  // "RND" with a count of 1, so that every draw is checked.
  bool draw1() {
    const int32_t before = pipe_.YT;
    const bool ended = pipe_.ENDED();
    const int32_t done = pipe_.DRAW(1, rng_, settings);
    ++spins_;
    if (done == 1) return check(After::kSpinDone);
    if (pipe_.YT != before) return fail("a draw that did not complete wrote a row");
    return check(ended || pipe_.YT == pipeline::XTLIM ? After::kSpinRefused : After::kSpinAbandoned);
  }
  // "RND" with a count of `count`, checked as a whole.
  bool draw(int32_t count) {
    pipe_.DRAW(count, rng_, settings);
    spins_ += count;
    const std::string f = inv_.check(After::kDraw, pipe_, settings, display_.shown, count);
    return f.empty() ? true : fail(f);
  }
  // A number that loses the pending bet (any nonzero number when none is
  // pending): long losing streaks are where the plans' stakes run away.
  int32_t loser() {
    const int32_t k = xmodul::GETK();
    const std::string_view p = k > 0 ? xmodul::TBFG2.MMP.GETVLASTR(k).view() : std::string_view();
    for (int tries = 0; tries < 64; ++tries) {
      const int32_t n = 1 + static_cast<int32_t>(rng_() % 36);
      if (!carries(n, p)) return n;
    }
    return 1;
  }
  int32_t winner() {
    const int32_t k = xmodul::GETK();
    const std::string_view p = k > 0 ? xmodul::TBFG2.MMP.GETVLASTR(k).view() : std::string_view();
    for (int tries = 0; tries < 64; ++tries) {
      const int32_t n = 1 + static_cast<int32_t>(rng_() % 36);
      if (p.empty() || carries(n, p)) return n;
    }
    return 1;
  }
  // The last check of a run: every invariant, the deep ones included.
  bool finish() {
    if (!checkRun()) return false;
    const std::string f = inv_.finish(pipe_, settings, display_.shown);
    return f.empty() ? true : fail(f);
  }
  bool resetCn() {
    pipe_.RESETCN();
    return check(After::kResetCn);
  }
  bool resetCarnet() {
    if (pipe_.ENDED()) return true;  // the window is gone
    pipe_.RESETCARNET();
    return check(After::kResetCarnet);
  }
  // The options page: the spin edits keep their ranges, and a change of
  // "Num.Step" or "Val.Step" writes their product into "Value".
  void setProg(int32_t p) {
    if (plan_ == 0) settings.PROGRESSION = types::HOLLANDESE + ((p - 1) % types::PLANCOUNT + types::PLANCOUNT) % types::PLANCOUNT;
  }
  void setNumStep(int32_t n) {
    n = n < 2 ? 2 : n > 100 ? 100 : n;
    if (n != settings.NUMSTEP) settings.VALUETEXT = pipeline::VALUEPRODUCT(n, settings.VALSTEP);
    settings.NUMSTEP = n;
  }
  void setValStep(int32_t n) {
    n = n < 1 ? 1 : n > 100 ? 100 : n;
    if (n != settings.VALSTEP) settings.VALUETEXT = pipeline::VALUEPRODUCT(settings.NUMSTEP, n);
    settings.VALSTEP = n;
  }
  void setLimits(int32_t win, int32_t lose) {
    settings.WINLIMIT = win < 0 ? 0 : win > 100 ? 100 : win;
    settings.LOSELIMIT = lose < 0 ? 0 : lose > 100 ? 100 : lose;
  }

 private:
  TrackingDisplay display_;
  pipeline::SPINPIPE pipe_{display_, &display_};
  Invariants inv_;
  int plan_;
  std::mt19937_64 rng_;
  std::string failure_;
  int64_t spins_ = 0;
  int64_t unchecked_ = 0;  // numbers played since the last check

  bool fail(const std::string& why) {
    if (failure_.empty())
      failure_ = "after " + std::to_string(spins_) + " spins (YT=" + std::to_string(pipe_.YT) +
                 "): " + why;
    return false;
  }
  bool check(After after) {
    const std::string f = inv_.check(after, pipe_, settings, display_.shown);
    return f.empty() ? true : fail(f);
  }
};

}  // namespace quibelo_test
