#pragma once
// SHORTTEXT<CAP>: a text of at most CAP characters held inline, with its
// length, in CAP + 1 bytes. The engine keeps chance, dozen and column codes
// in such texts, and a record sheet row is twelve of them, so neither ever
// allocates and both copy as plain blocks. Bytes past the text are always
// zero, so two texts are equal exactly when all their bytes are: for the
// eight-byte codes that is one machine compare.
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>

namespace divobj {

template <size_t CAP>
class SHORTTEXT {
  static_assert(CAP >= 1 && CAP <= 255);

 public:
  static constexpr size_t CAPACITY = CAP;

  constexpr SHORTTEXT() = default;
  constexpr SHORTTEXT(std::string_view s) { SET(s); }  // NOLINT: texts convert implicitly
  template <size_t N>
  constexpr SHORTTEXT(const char (&s)[N]) : SHORTTEXT(std::string_view(s, N - 1)) {}  // NOLINT
  SHORTTEXT(const std::string& s) : SHORTTEXT(std::string_view(s)) {}                 // NOLINT

  // A longer text is a programming error; release builds keep its start.
  constexpr void SET(std::string_view s) {
    assert(s.size() <= CAP && "a short text holds at most CAP characters");
    const size_t n = s.size() < CAP ? s.size() : CAP;
    if (std::is_constant_evaluated()) {
      for (size_t i = 0; i < CAP; ++i) c_[i] = i < n ? s[i] : '\0';
    } else {
      std::memset(c_, 0, CAP);  // a fixed size: a store or two, no call
      for (size_t i = 0; i < n; ++i) c_[i] = s[i];
    }
    n_ = static_cast<unsigned char>(n);
  }
  // A shorter text's copy: its whole storage moves as one block.
  template <size_t M>
  requires(M < CAP) void SET(const SHORTTEXT<M>& t) {
    std::memset(c_, 0, CAP);
    std::memcpy(c_, t.c_, M);
    n_ = t.n_;
  }
  // The text emptied, with room to write up to CAP characters in place;
  // RESIZE then says how many were written.
  char* CLEARED() {
    std::memset(c_, 0, CAP);
    n_ = 0;
    return c_;
  }
  void RESIZE(size_t n) { n_ = static_cast<unsigned char>(n < CAP ? n : CAP); }

  constexpr std::string_view view() const { return {c_, n_}; }
  constexpr operator std::string_view() const { return view(); }  // NOLINT
  std::string str() const { return std::string(view()); }
  constexpr size_t size() const { return n_; }
  constexpr bool empty() const { return n_ == 0; }

  friend constexpr bool operator==(const SHORTTEXT& a, const SHORTTEXT& b) {
    if constexpr (CAP == 7) {
      #if defined(__cpp_lib_bit_cast)
      return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
#else
      // A library without std::bit_cast (the WebAssembly toolchain's): the
      // compiler's own builtin, which std::bit_cast is made of.
      return __builtin_bit_cast(uint64_t, a) == __builtin_bit_cast(uint64_t, b);
#endif
    } else {
      return a.view() == b.view();
    }
  }
  friend constexpr bool operator==(const SHORTTEXT& a, std::string_view b) { return a.view() == b; }
  friend constexpr bool operator==(const SHORTTEXT& a, const char* b) {
    return a.view() == std::string_view(b);
  }
  friend bool operator==(const SHORTTEXT& a, const std::string& b) { return a.view() == b; }
  friend std::ostream& operator<<(std::ostream& os, const SHORTTEXT& t) { return os << t.view(); }

 private:
  template <size_t>
  friend class SHORTTEXT;
  char c_[CAP] = {};
  unsigned char n_ = 0;
};

}  // namespace divobj
