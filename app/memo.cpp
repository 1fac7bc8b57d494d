/*
 * Keeps a growing list of text lines and paints just those in view. lines_ holds one index per
 * line into texts_, where each distinct text stands once, with textindex_ to find it. The scroll
 * bar's value is a line number, so a change of line count, height or font goes through SETRANGE().
 * LINES() builds the plain strings on demand in written_, which must stay a prefix of the lines.
 */
#include "memo.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <utility>

TMEMO::TMEMO(QWidget* parent) : QAbstractScrollArea(parent) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  SETRANGE();
}

int TMEMO::LINEHEIGHT() const { return QFontMetrics(font()).lineSpacing(); }

// The scroll bar counts lines: its value is the first line in view.
void TMEMO::SETRANGE() {
  const int h = LINEHEIGHT();
  const int inview = h > 0 ? std::max(1, viewport()->height() / h) : 1;
  QScrollBar* bar = verticalScrollBar();
  bar->setPageStep(inview);
  bar->setSingleStep(1);
  // With 40 lines and 12 in view the range is 0 to 28, and 28 shows the last twelve.
  bar->setRange(0, std::max(0, static_cast<int>(lines_.size()) - inview));
}

// Entries are never removed, even when SETLINES() drops lines, so an index once given stays valid.
uint32_t TMEMO::TEXTINDEX(const QString& text) {
  const auto it = textindex_.constFind(text);
  if (it != textindex_.constEnd()) return *it;
  const auto i = static_cast<uint32_t>(texts_.size());
  texts_.append(text);
  textindex_.insert(text, i);
  return i;
}

void TMEMO::appendPlainText(const QString& line) {
  QScrollBar* bar = verticalScrollBar();
  // Read before SETRANGE() raises the maximum; afterwards a view at the end would look scrolled
  // up.
  const bool following = bar->value() >= bar->maximum();
  lines_.push_back(TEXTINDEX(line));
  SETRANGE();
  if (following) bar->setValue(bar->maximum());
  viewport()->update();
}

void TMEMO::SETLINES(qsizetype keep, const QStringList& texts, const uint8_t* first, const uint8_t* last) {
  const size_t kept = std::min(static_cast<size_t>(std::max<qsizetype>(keep, 0)), lines_.size());
  lines_.resize(kept);
  // Cut before new lines are added: with 10 strings written, 4 lines kept and 8 added, the size
  // alone would not tell LINES() that strings 4 to 9 are out of date.
  if (written_.size() > static_cast<qsizetype>(kept)) written_.resize(static_cast<qsizetype>(kept));
  // The texts given, as the memo's own.
  std::vector<uint32_t> own(static_cast<size_t>(texts.size()));
  for (qsizetype t = 0; t < texts.size(); ++t) own[static_cast<size_t>(t)] = TEXTINDEX(texts.at(t));
  lines_.reserve(kept + static_cast<size_t>(last - first));
  // Each byte must be below texts.size(), as own is indexed unchecked.
  for (const uint8_t* i = first; i != last; ++i) lines_.push_back(own[*i]);
  SETRANGE();
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
  viewport()->update();
}

const QStringList& TMEMO::LINES() const {
  if (written_.size() > static_cast<qsizetype>(lines_.size())) written_.resize(static_cast<qsizetype>(lines_.size()));
  written_.reserve(static_cast<qsizetype>(lines_.size()));
  for (size_t i = static_cast<size_t>(written_.size()); i < lines_.size(); ++i) written_.append(texts_.at(lines_[i]));
  return written_;
}

int TMEMO::LINEAT(int y) const {
  const int h = LINEHEIGHT();
  if (h <= 0 || y < 2) return -1;
  const qsizetype line = verticalScrollBar()->value() + (y - 2) / h;
  return line < static_cast<qsizetype>(lines_.size()) ? static_cast<int>(line) : -1;
}

void TMEMO::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  p.setPen(palette().color(QPalette::Text));
  const int h = LINEHEIGHT();
  const int margin = 4;
  const int width = viewport()->width() - 2 * margin;
  int y = 2;
  const auto count = static_cast<qsizetype>(lines_.size());
  for (qsizetype i = verticalScrollBar()->value(); i < count && y < viewport()->height(); ++i, y += h)
    p.drawText(QRect(margin, y, width, h), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
               texts_.at(lines_[static_cast<size_t>(i)]));
}

void TMEMO::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  SETRANGE();
}

void TMEMO::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) SETRANGE();
}
