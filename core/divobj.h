#pragma once
// DIVERS, the value series: a counter, a few scalars and slot arrays indexed
// 1..9999. Almost every piece of engine state is one of these.
//
// Every field is plain data whose all-zero bytes are the cleared state, so a
// global series needs no constructor and lives in zero pages that cost memory
// only where a slot is written. Slot 0 exists, is never written and always
// reads cleared: readers that look at slot k when k is 0 get 0 or "".
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "satmath.h"
#include "shorttext.h"

namespace divobj {

inline constexpr int32_t SLOTS = 9999;

// The texts of a value series: chance, dozen and column codes ("R", "D1",
// ...), never more than a few characters. Eight bytes each, compared as one
// word; the engine's letter constants are codes themselves.
using CODE = SHORTTEXT<7>;
static_assert(sizeof(CODE) == 8);

struct DIVERS {
  int32_t CN = 0;
  int32_t VLINT = 0;
  CODE VLSTR;
  bool VLBOOL = false;
  double VLDOUBLE = 0.0;
  // Highest slot written since the series was last cleared: slots above it
  // are all clear, so clearing costs what was written, not the whole series.
  int32_t HIGH = 0;
  int32_t VLAINT[SLOTS + 1] = {};
  CODE VLASTR[SLOTS + 1] = {};
  bool VLABOOL[SLOTS + 1] = {};

  // Every field back to cleared, as the series was created.
  void SETALLCL() {
    CN = VLINT = 0;
    VLSTR = CODE{};
    VLBOOL = false;
    VLDOUBLE = 0.0;
    std::fill(VLAINT, VLAINT + HIGH + 1, 0);
    std::fill(VLASTR, VLASTR + HIGH + 1, CODE{});
    std::fill(VLABOOL, VLABOOL + HIGH + 1, false);
    HIGH = 0;
  }

  void WRITTEN(int32_t ix) {
    if (ix > HIGH) HIGH = ix;
  }
  static constexpr bool writable(int32_t ix) { return ix >= 1 && ix <= SLOTS; }
  static constexpr bool readable(int32_t ix) { return ix >= 0 && ix <= SLOTS; }

  void SETCN() { CN = satmath::inc(CN); }
  void SETCNCL() { CN = 0; }
  int32_t GETCN() const { return CN; }

  void SETVLINT(int32_t vl) { VLINT = vl; }
  int32_t GETVLINT() const { return VLINT; }
  void SETVLSTR(CODE vl) { VLSTR = vl; }
  const CODE& GETVLSTR() const { return VLSTR; }
  void SETVLBOOL(bool vl) { VLBOOL = vl; }
  bool GETVLBOOL() const { return VLBOOL; }
  void SETVLDOUBLE(double vl) { VLDOUBLE = vl; }
  double GETVLDOUBLE() const { return VLDOUBLE; }

  void SETVLAINT(int32_t vl, int32_t ix) {
    assert(writable(ix));
    WRITTEN(ix);
    VLAINT[ix] = vl;
  }
  int32_t GETVLAINT(int32_t ix) const {
    assert(readable(ix));
    return VLAINT[ix];
  }
  void SETVLASTR(CODE vl, int32_t ix) {
    assert(writable(ix));
    WRITTEN(ix);
    VLASTR[ix] = vl;
  }
  const CODE& GETVLASTR(int32_t ix) const {
    assert(readable(ix));
    return VLASTR[ix];
  }
  void SETVLABOOL(bool vl, int32_t ix) {
    assert(writable(ix));
    WRITTEN(ix);
    VLABOOL[ix] = vl;
  }
  bool GETVLABOOL(int32_t ix) const {
    assert(readable(ix));
    return VLABOOL[ix];
  }
};

}  // namespace divobj
