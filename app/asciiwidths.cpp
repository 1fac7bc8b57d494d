/*
 * Measures each printable ASCII character of a font once, in 1/64 pixels, so that both width()
 * overloads can add up table entries and let sum() round the total to whole pixels.
 */
#include "asciiwidths.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

AsciiWidths::AsciiWidths(const QFont& font) {
  const QFontMetricsF fm(font);
  for (int c = 32; c < 127; ++c) {
    const QChar ch(c);
    // An advance of 7.3 pixels gives 467.2 and is kept as 468, so that lost fractions cannot pile
    // up over a long text.
    advance_[c] = static_cast<int>(std::ceil(fm.horizontalAdvance(ch) * 64));
    widest_ = std::max(widest_, advance_[c]);
    if ((c >= '0' && c <= '9') || c == '-') widestdecimal_ = std::max(widestdecimal_, advance_[c]);
    right_ = std::max(right_, static_cast<int>(std::ceil(-fm.rightBearing(ch))));
    left_ = std::max(left_, static_cast<int>(std::ceil(-fm.leftBearing(ch))));
  }
  // Comes last, as the kept sums use the final widest_, widestdecimal_ and right_.
  keepShort();
}

// One pixel over the rounded-up sum covers the rounding of the glyph
// positions when the text is drawn.
int AsciiWidths::sum(int sixtyfourths) const { return (sixtyfourths + 63) / 64 + 1 + right_; }

void AsciiWidths::keepShort() {
  for (size_t n = 0; n < mostshort_.size(); ++n) mostshort_[n] = sum(static_cast<int>(n) * widest_);
  for (size_t n = 0; n < mostdecimal_.size(); ++n) mostdecimal_[n] = sum(static_cast<int>(n) * widestdecimal_);
}

int AsciiWidths::width(std::string_view text) const {
  int w = 0;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    // A two-byte UTF-8 character counts as widest_ twice here, but once in the QString overload.
    w += u < 128 ? advance_[u] : widest_;
  }
  return sum(w);
}

int AsciiWidths::width(const QString& text) const {
  int w = 0;
  for (const QChar c : text) w += c.unicode() < 128 ? advance_[c.unicode()] : widest_;
  return sum(w);
}
