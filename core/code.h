#pragma once
// CODE: a chance, dozen or column code of the engine, one byte. The engine
// stores, copies and compares codes as these bytes; the letters ("R", "D1",
// ...) exist only for the places that show them: the record sheet, the
// memos, the tests' messages.
#include <cassert>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>

namespace divobj {

class CODE {
 public:
  // The even chances first, in pairs (red and black, 19-36 and 1-18, even and
  // odd), then the dozens and the columns. NONE, the cleared value, is the
  // empty text: no chance, no bet.
  enum VALUE : uint8_t { NONE = 0, R, N, P, M, E, O, D1, D2, D3, C1, C2, C3 };
  static constexpr int COUNT = C3 + 1;

  constexpr CODE() = default;
  constexpr CODE(VALUE v) : v_(v) {}  // NOLINT: a value is a code
  // The code whose letters are `letters`; the empty text is NONE. Letters of
  // no code are a programming error (release builds read them as NONE).
  constexpr CODE(const char* letters) : v_(OF(letters)) {}  // NOLINT: letters name a code
  static constexpr VALUE OF(std::string_view letters) {
    for (int c = 0; c < COUNT; ++c)
      if (LETTERS[c] == letters) return static_cast<VALUE>(c);
    assert(false && "no code has these letters");
    return NONE;
  }

  constexpr VALUE value() const { return v_; }
  constexpr bool empty() const { return v_ == NONE; }
  // One of the six even chances a bet is placed on.
  constexpr bool ISCHANCE() const { return static_cast<uint8_t>(v_ - R) <= O - R; }

  // The letters, for display.
  constexpr std::string_view view() const { return LETTERS[v_ < COUNT ? v_ : NONE]; }
  std::string str() const { return std::string(view()); }

  friend constexpr bool operator==(CODE a, CODE b) { return a.v_ == b.v_; }
  friend std::ostream& operator<<(std::ostream& os, CODE c) { return os << c.view(); }

 private:
  static constexpr std::string_view LETTERS[COUNT] = {"",   "R",  "N",  "P",  "M",  "E",  "O",
                                                      "D1", "D2", "D3", "C1", "C2", "C3"};
  VALUE v_ = NONE;
};

static_assert(sizeof(CODE) == 1 && std::is_trivially_copyable_v<CODE>);

}  // namespace divobj
