// Fuzz target: a compact byte encoding of the player's actions drives the
// spin pipeline directly, and the invariants are checked after every action:
// after a single number, and after a run of numbers (a streak, a pattern) as
// a whole, as a draw is; the walks over a long American list on every 64th
// check and at the end of the input. A broken one aborts with its
// description.
//
// Spin budget. An input plays at most 64 spins unless it asks for more:
// each "play on" byte (0xe7) right after the first byte multiplies its budget
// by 8 (512, 4,096, 32,768), up to 100,000 spins (ten sheets). A spin costs
// microseconds under the instrumentation, and the fuzzer runs whatever its
// mutations make of an input: were a byte's losing streak or pattern played
// in full, most runs would last thousands of spins. Only the bytes at the
// front count: a long input of random bytes plays no longer than a short
// one. A long session stays a few bytes away: three "play on" bytes and a
// pattern fill a sheet and go on, four play ten.
//
// Encoding. The first byte chooses the run: bit 7 set keeps plan
// (byte & 3) + 1 throughout (progression changes are ignored, and the
// plan-specific balance laws are checked); clear lets the plan change. Bit 6
// set empties a full record sheet before the next number, as
// quibelo-replay --auto-reset does, so that one input plays a session of
// many sheets; clear leaves the window's end at a full sheet. Then the
// "play on" bytes, if any, and one operation per byte, its arguments in the
// bytes that follow (missing bytes read as 0):
//   0x00-0x5f  the number (op % 37)
//   0x60-0x6f  zeros: (op & 15) + 1 of them in a row
//   0x70-0x7f  losing streak: ((op & 15) << 8 | a) + 1 spins, each a number
//              that loses the pending bet, every a-th (if a > 1) a zero
//   0x80-0x87  winning streak: (op & 7) * 4 + 1 spins, each winning the bet
//   0x88-0x8f  pattern: (op & 7) + 1 numbers (each byte % 37), repeated
//              (a << 8 | b) + 1 times: fills record sheets, long zero runs
//   0x90-0x9f  "RND" once per draw, (op & 15) + 1 draws
//   0xa0-0xa3  progression (op & 3) + 1
//   0xa4-0xa7  "Num.Step" a % 99 + 2
//   0xa8-0xab  "Val.Step" a % 100 + 1
//   0xac-0xaf  "Value": a decimal number a - 64
//   0xb0-0xb7  "Value": one of the texts of the table below (a % size)
//   0xb8-0xbf  "Value": the next a % 24 bytes as they are
//   0xc0-0xcf  "STOP WIN" a % 101, "STOP LOSE" b % 101
//   0xd0-0xdf  "reset cn"
//   0xe0-0xe7  "reset Carnet"
//   0xe8-0xff  the number (op % 37)
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver.h"

namespace {

// The spin budget: 64 spins, times 8 for each "play on" byte, up to ten
// sheets (long sessions, with an input still well under a second).
constexpr uint8_t kPlayOn = 0xe7;
constexpr int64_t kFirstBudget = 64;
constexpr int64_t kPlayOnFactor = 8;
constexpr int64_t kMaxSpins = 100000;
// The deep invariants (the walks over the American list) on every 64th check.
constexpr int64_t kDeepEvery = 64;

struct Reader {
  const uint8_t* p;
  size_t n;
  bool more() const { return n > 0; }
  uint8_t next() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
};

const std::string& text(size_t i) {
  static const std::string kTexts[] = {"",           " ",           "+",    "-",
                                      "2147483648", "-2147483649", "0x10", "2147483647",
                                      "-2147483648", "0",          "-1",   "1",
                                      "+5",         "00000000002", "1e3",  std::string(10000, '7')};
  return kTexts[i % std::size(kTexts)];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  const uint8_t head = in.next();
  const int plan = head & 0x80 ? (head & 3) + 1 : 0;
  const bool autoReset = head & 0x40;
  quibelo_test::Player p(plan, head, kDeepEvery);
  int64_t budget = kFirstBudget;
  while (in.more() && *in.p == kPlayOn) {
    in.next();
    budget = std::min(budget * kPlayOnFactor, kMaxSpins);
  }
  // A full sheet emptied before the next number when the run asks for it.
  // Once the window is gone, no number is played any more.
  auto full = [&] {
    if (autoReset && p.pipe().YT == pipeline::XTLIM && p.checkRun()) p.resetCarnet();
    return p.spins() >= budget || p.pipe().ENDED();
  };
  // One number, checked on its own; a number of a run, checked with the
  // run when it ends (checkRun()).
  auto spin = [&](int32_t n) {
    if (!full()) p.spin(n);
  };
  auto runSpin = [&](int32_t n) {
    if (!full()) p.spinUnchecked(n);
  };
  while (in.more() && p.ok() && p.spins() < budget && !p.pipe().ENDED()) {
    const uint8_t op = in.next();
    if (op < 0x60 || op >= 0xe8) {
      spin(op % 37);
    } else if (op < 0x70) {
      for (int i = (op & 15) + 1; i > 0; --i) runSpin(0);
      p.checkRun();
    } else if (op < 0x80) {
      const uint8_t a = in.next();
      const int count = ((op & 15) << 8 | a) + 1;
      for (int i = 1; i <= count && p.ok() && !full(); ++i) runSpin(a > 1 && i % a == 0 ? 0 : p.loser());
      p.checkRun();
    } else if (op < 0x88) {
      for (int i = (op & 7) * 4 + 1; i > 0 && p.ok() && !full(); --i) runSpin(p.winner());
      p.checkRun();
    } else if (op < 0x90) {
      int32_t pattern[8];
      const int len = (op & 7) + 1;
      for (int i = 0; i < len; ++i) pattern[i] = in.next() % 37;
      const int hi = in.next(), lo = in.next();
      const int times = (hi << 8 | lo) + 1;
      for (int t = 0; t < times && p.ok() && !full(); ++t)
        for (int i = 0; i < len && p.ok(); ++i) runSpin(pattern[i]);
      p.checkRun();
    } else if (op < 0xa0) {
      for (int i = (op & 15) + 1; i > 0 && p.ok() && !full(); --i) p.draw1();
    } else if (op < 0xa4) {
      p.setProg((op & 3) + 1);
    } else if (op < 0xa8) {
      p.setNumStep(in.next() % 99 + 2);
    } else if (op < 0xac) {
      p.setValStep(in.next() % 100 + 1);
    } else if (op < 0xb0) {
      p.settings.VALUETEXT = std::to_string(int{in.next()} - 64);
    } else if (op < 0xb8) {
      p.settings.VALUETEXT = text(in.next());
    } else if (op < 0xc0) {
      std::string t;
      for (int i = in.next() % 24; i > 0 && in.more(); --i) t += static_cast<char>(in.next());
      p.settings.VALUETEXT = t;
    } else if (op < 0xd0) {
      const uint8_t a = in.next(), b = in.next();
      p.setLimits(a % 101, b % 101);
    } else if (op < 0xe0) {
      p.resetCn();
    } else {
      p.resetCarnet();
    }
  }
  p.finish();
  if (!p.ok()) {
    std::fprintf(stderr, "invariant broken (plan %d): %s\n", plan, p.failure().c_str());
    std::abort();
  }
  return 0;
}
