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

namespace divobj {

inline constexpr int32_t SLOTS = 9999;

// Equality of two short texts. The engine compares one- and two-letter codes
// several times per spin; comparing them in line is much cheaper than the
// library call that string_view's operator== makes for a length it cannot
// see at compile time.
constexpr bool SAME(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// A short text held inline. The series hold chance, dozen and column codes
// ("R", "D1", ...), never more than a few characters; seven is ample.
class CODE {
 public:
  static constexpr int CAP = 7;
  constexpr CODE() = default;
  CODE(std::string_view s) { set(s); }  // NOLINT: texts convert implicitly
  void set(std::string_view s) {
    assert(s.size() <= CAP && "value series texts are short codes");
    const size_t n = s.size() < CAP ? s.size() : CAP;
    // The empty text may come as a view with no data at all, which memcpy
    // must not be handed even for zero bytes.
    if (n > 0) std::memcpy(c_, s.data(), n);
    std::memset(c_ + n, 0, sizeof c_ - n);
    c_[CAP] = static_cast<char>(n);
  }
  std::string_view view() const { return {c_, static_cast<size_t>(c_[CAP])}; }
  operator std::string_view() const { return view(); }  // NOLINT
  std::string str() const { return std::string(view()); }
  bool empty() const { return c_[CAP] == 0; }
  friend bool operator==(const CODE& a, std::string_view b) { return a.view() == b; }

 private:
  char c_[CAP + 1] = {};
};

struct DIVERS {
  int32_t CN = 0;
  int32_t VLINT = 0;
  CODE VLSTR;
  bool VLBOOL = false;
  double VLDOUBLE = 0.0;
  int32_t VLAINT[SLOTS + 1] = {};
  CODE VLASTR[SLOTS + 1] = {};
  bool VLABOOL[SLOTS + 1] = {};

  // Every field back to cleared, as the series was created.
  void SETALLCL() {
    CN = VLINT = 0;
    VLSTR = CODE{};
    VLBOOL = false;
    VLDOUBLE = 0.0;
    std::fill(std::begin(VLAINT), std::end(VLAINT), 0);
    std::fill(std::begin(VLASTR), std::end(VLASTR), CODE{});
    std::fill(std::begin(VLABOOL), std::end(VLABOOL), false);
  }

  static constexpr bool writable(int32_t ix) { return ix >= 1 && ix <= SLOTS; }
  static constexpr bool readable(int32_t ix) { return ix >= 0 && ix <= SLOTS; }

  void SETCN() { CN = satmath::inc(CN); }
  void SETCNCL() { CN = 0; }
  int32_t GETCN() const { return CN; }

  void SETVLINT(int32_t vl) { VLINT = vl; }
  int32_t GETVLINT() const { return VLINT; }
  void SETVLSTR(std::string_view vl) { VLSTR.set(vl); }
  std::string_view GETVLSTR() const { return VLSTR; }
  void SETVLBOOL(bool vl) { VLBOOL = vl; }
  bool GETVLBOOL() const { return VLBOOL; }
  void SETVLDOUBLE(double vl) { VLDOUBLE = vl; }
  double GETVLDOUBLE() const { return VLDOUBLE; }

  void SETVLAINT(int32_t vl, int32_t ix) {
    assert(writable(ix));
    VLAINT[ix] = vl;
  }
  int32_t GETVLAINT(int32_t ix) const {
    assert(readable(ix));
    return VLAINT[ix];
  }
  void SETVLASTR(std::string_view vl, int32_t ix) {
    assert(writable(ix));
    VLASTR[ix].set(vl);
  }
  std::string_view GETVLASTR(int32_t ix) const {
    assert(readable(ix));
    return VLASTR[ix];
  }
  void SETVLABOOL(bool vl, int32_t ix) {
    assert(writable(ix));
    VLABOOL[ix] = vl;
  }
  bool GETVLABOOL(int32_t ix) const {
    assert(readable(ix));
    return VLABOOL[ix];
  }
};

}  // namespace divobj
