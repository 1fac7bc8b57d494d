#pragma once
// AsciiWidths: how wide a short text of one font is, without laying it out.
// The record sheet and the count labels are measured at every spin to make
// room for longer numbers; they hold digits, signs, commas and chance
// letters, whose widths are looked up once per font and then summed.
#include <QFont>
#include <QString>
#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

class AsciiWidths {
 public:
  AsciiWidths() { keepShort(); }
  explicit AsciiWidths(const QFont& font);

  // Pixels that `text` covers from its origin to the end of its ink, a
  // slanted last glyph included; never less than the laid-out text.
  int width(std::string_view text) const;
  int width(const QString& text) const;
  // The most that any text of `chars` characters can cover: what width()
  // never exceeds for it.
  // The sheet asks it of every cell it draws, so short texts' answers are
  // kept from the start.
  int most(size_t chars) const {
    return chars < mostshort_.size() ? mostshort_[chars]
                                     : sum(static_cast<int>(std::min<size_t>(chars, 1 << 20)) * widest_);
  }
  // The same for a whole number in decimal of `chars` characters: digits
  // and a minus sign only, whose widest is mostly narrower than the widest
  // character of all.
  int mostDecimal(size_t chars) const {
    return chars < mostdecimal_.size() ? mostdecimal_[chars]
                                       : sum(static_cast<int>(std::min<size_t>(chars, 1 << 20)) * widestdecimal_);
  }
  // Pixels a slanted first glyph reaches left of the origin.
  int leftOverhang() const { return left_; }

 private:
  int sum(int sixtyfourths) const;
  void keepShort();

  std::array<int, 128> advance_{};  // in 1/64 px, rounded up
  int widest_ = 0;                  // any other character
  int widestdecimal_ = 0;           // a digit or the minus sign
  int right_ = 0, left_ = 0;
  std::array<int, 16> mostshort_{};  // most(n) for n < 16: a sheet cell's texts
  std::array<int, 16> mostdecimal_{};  // mostDecimal(n) for n < 16
};
