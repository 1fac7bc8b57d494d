#pragma once
// DIVERS, the value series: a counter, a few scalars and slot arrays indexed
// 1..9999. Almost every piece of engine state is one of these.
//
// Every field is plain data whose all-zero bytes are the cleared state, so a
// global series needs no constructor and lives in zero pages that cost memory
// only where a slot is written. Slot 0 exists, is never written and always
// reads cleared: readers that look at slot k when k is 0 get 0 or "".
#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>

#include "satmath.h"

namespace divobj {

inline constexpr int32_t SLOTS = 9999;

// A short text held inline, in eight bytes: up to seven characters and the
// length. The series hold chance, dozen and column codes ("R", "D1", ...),
// never more than a few characters. Two codes are equal exactly when their
// eight bytes are, so the engine's many letter comparisons per spin are one
// machine compare each, and the letter constants are codes themselves.
class CODE {
 public:
  static constexpr int CAP = 7;
  constexpr CODE() = default;
  constexpr CODE(std::string_view s) { set(s); }  // NOLINT: texts convert implicitly
  template <size_t N>
  constexpr CODE(const char (&s)[N]) : CODE(std::string_view(s, N - 1)) {}  // NOLINT
  CODE(const std::string& s) : CODE(std::string_view(s)) {}                 // NOLINT
  constexpr void set(std::string_view s) {
    assert(s.size() <= CAP && "value series texts are short codes");
    const size_t n = s.size() < CAP ? s.size() : CAP;
    for (size_t i = 0; i < sizeof c_; ++i) c_[i] = i < n ? s[i] : '\0';
    c_[CAP] = static_cast<char>(n);
  }
  constexpr std::string_view view() const { return {c_, static_cast<size_t>(c_[CAP])}; }
  constexpr operator std::string_view() const { return view(); }  // NOLINT
  std::string str() const { return std::string(view()); }
  constexpr bool empty() const { return c_[CAP] == 0; }
  friend constexpr bool operator==(const CODE& a, const CODE& b) {
    return std::bit_cast<uint64_t>(a.c_) == std::bit_cast<uint64_t>(b.c_);
  }
  friend constexpr bool operator==(const CODE& a, std::string_view b) { return a.view() == b; }
  friend constexpr bool operator==(const CODE& a, const char* b) {
    return a.view() == std::string_view(b);
  }
  friend bool operator==(const CODE& a, const std::string& b) { return a.view() == b; }
  friend std::ostream& operator<<(std::ostream& os, const CODE& c) { return os << c.view(); }

 private:
  char c_[CAP + 1] = {};
};
static_assert(sizeof(CODE) == 8);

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
  void SETVLSTR(CODE vl) { VLSTR = vl; }
  const CODE& GETVLSTR() const { return VLSTR; }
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
  void SETVLASTR(CODE vl, int32_t ix) {
    assert(writable(ix));
    VLASTR[ix] = vl;
  }
  const CODE& GETVLASTR(int32_t ix) const {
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
