#pragma once
// DIVERS, the value series: a counter, a few scalars and slot arrays indexed
// 1..9999. Almost every piece of engine state is one of these.
//
// A series holds its scalars itself; its slots live in a block of their own
// (SLOTBLOCK), taken from a pool when the series first writes a slot and
// handed back, cleared, when the series is cleared. Most series are used
// through their scalars alone and never take a block, so the engine's state
// is a few kilobytes, not megabytes, and each of a simulator's threads
// starts with what it touches. A series without a block points at the one
// shared block that is never written, every slot cleared, so that reading a
// slot is the same load whether the series has written one or not.
//
// Every field is plain data with a constant initial value, so a global
// series needs no constructor and no destructor. Slot 0 exists, is never
// written and always reads cleared: readers that look at slot k when k is 0
// get 0 or the empty code.
#include <cassert>
#include <cstdint>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "satmath.h"
#include "code.h"

namespace divobj {

inline constexpr int32_t SLOTS = 9999;

// The texts of a value series are chance, dozen and column codes: CODE, a
// byte each.

// `bytes` bytes at `at` set to zero, a piece of at most 2 kB at a time. The
// C library fills a larger block with one string instruction, which an
// instruction-counting profiler (the benchmarks' cachegrind) counts once
// per byte; pieces of this size are filled with vector stores, and the
// count then says what the processor does.
inline void CLEARBYTES(void* at, size_t bytes) {
  constexpr size_t PIECE = 2048;
  auto* p = static_cast<unsigned char*>(at);
  for (; bytes > PIECE; bytes -= PIECE, p += PIECE) std::memset(p, 0, PIECE);
  std::memset(p, 0, bytes);
}

// The slots of one series. A block comes from fresh zero pages, so only the
// pages of the slots written ever cost memory.
struct SLOTBLOCK {
  int32_t VLAINT[SLOTS + 1];
  CODE VLASTR[SLOTS + 1];
  bool VLABOOL[SLOTS + 1];
};

// The block of every series that has none: all slots cleared, never written.
extern const SLOTBLOCK CLEAREDBLOCK;
inline constexpr SLOTBLOCK* NOBLOCK = const_cast<SLOTBLOCK*>(&CLEAREDBLOCK);
// A cleared block for a series' first slot write, and one handed back
// cleared. Blocks are pooled per engine: per thread where each thread runs
// an engine of its own.
SLOTBLOCK* TAKEBLOCK();
void GIVEBLOCK(SLOTBLOCK* block);

struct DIVERS {
  int32_t CN = 0;
  int32_t VLINT = 0;
  CODE VLSTR;
  bool VLBOOL = false;
  double VLDOUBLE = 0.0;
  // Highest slot of each array written since the series was last cleared:
  // slots above it are all clear, so clearing costs what was written, in
  // the arrays written (a series of texts clears no numbers).
  int32_t HIGHINT = 0, HIGHSTR = 0, HIGHBOOL = 0;
  // The series' slots: its own block once it has written one, until then the
  // shared cleared block, which is only ever read.
  SLOTBLOCK* OWN = NOBLOCK;

  constexpr DIVERS() = default;
  // A series owns its block: it is never shared by copying.
  DIVERS(const DIVERS&) = delete;
  DIVERS& operator=(const DIVERS&) = delete;

  // Every field back to cleared, as the series was created; its block, the
  // written slots cleared, goes back to the pool.
  void SETALLCL() {
    CN = VLINT = 0;
    VLSTR = CODE{};
    VLBOOL = false;
    VLDOUBLE = 0.0;
    if (OWN != NOBLOCK) GIVEBACK();
  }

  static constexpr bool writable(int32_t ix) { return ix >= 1 && ix <= SLOTS; }
  static constexpr bool readable(int32_t ix) { return ix >= 0 && ix <= SLOTS; }

  void SETCN() { CN = satmath::inc(CN); }
  void SETCNCL() { CN = 0; }
  int32_t GETCN() const { return CN; }

  void SETVLINT(int32_t vl) { VLINT = vl; }
  int32_t GETVLINT() const { return VLINT; }
  void SETVLSTR(CODE vl) { VLSTR = vl; }
  CODE GETVLSTR() const { return VLSTR; }
  void SETVLBOOL(bool vl) { VLBOOL = vl; }
  bool GETVLBOOL() const { return VLBOOL; }
  void SETVLDOUBLE(double vl) { VLDOUBLE = vl; }
  double GETVLDOUBLE() const { return VLDOUBLE; }

  void SETVLAINT(int32_t vl, int32_t ix) {
    assert(writable(ix));
    if (ix > HIGHINT) REACH(HIGHINT, ix);
    OWN->VLAINT[ix] = vl;
  }
  int32_t GETVLAINT(int32_t ix) const {
    assert(readable(ix));
    return OWN->VLAINT[ix];
  }
  void SETVLASTR(CODE vl, int32_t ix) {
    assert(writable(ix));
    if (ix > HIGHSTR) REACH(HIGHSTR, ix);
    OWN->VLASTR[ix] = vl;
  }
  CODE GETVLASTR(int32_t ix) const {
    assert(readable(ix));
    return OWN->VLASTR[ix];
  }
  void SETVLABOOL(bool vl, int32_t ix) {
    assert(writable(ix));
    if (ix > HIGHBOOL) REACH(HIGHBOOL, ix);
    OWN->VLABOOL[ix] = vl;
  }
  bool GETVLABOOL(int32_t ix) const {
    assert(readable(ix));
    return OWN->VLABOOL[ix];
  }

 private:
  // A write above an array's mark raises it, taking the series' block first
  // if it has none. Up to the mark the block is there: a mark above 0 was
  // set by a write.
  void REACH(int32_t& high, int32_t ix) {
    if (OWN == NOBLOCK) OWN = TAKEBLOCK();
    high = ix;
  }
  void GIVEBACK() {
    // A cleared slot is all-zero bytes: one block fill per written array.
    static_assert(std::is_trivially_copyable_v<CODE> && CODE{}.value() == 0);
    if (HIGHINT) CLEARBYTES(OWN->VLAINT, (static_cast<size_t>(HIGHINT) + 1) * sizeof(int32_t));
    if (HIGHSTR) CLEARBYTES(OWN->VLASTR, (static_cast<size_t>(HIGHSTR) + 1) * sizeof(CODE));
    if (HIGHBOOL) CLEARBYTES(OWN->VLABOOL, static_cast<size_t>(HIGHBOOL) + 1);
    HIGHINT = HIGHSTR = HIGHBOOL = 0;
    GIVEBLOCK(OWN);
    OWN = NOBLOCK;
  }
};

}  // namespace divobj
