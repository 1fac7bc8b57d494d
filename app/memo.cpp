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
  bar->setRange(0, std::max(0, static_cast<int>(lines_.size()) - inview));
}

void TMEMO::appendPlainText(const QString& line) {
  QScrollBar* bar = verticalScrollBar();
  const bool following = bar->value() >= bar->maximum();
  lines_.append(line);
  SETRANGE();
  if (following) bar->setValue(bar->maximum());
  viewport()->update();
}

void TMEMO::SETLINES(qsizetype keep, const QStringList& more) {
  lines_.resize(std::min(keep, lines_.size()));
  lines_.append(more);
  SETRANGE();
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
  viewport()->update();
}

int TMEMO::LINEAT(int y) const {
  const int h = LINEHEIGHT();
  if (h <= 0 || y < 2) return -1;
  const qsizetype line = verticalScrollBar()->value() + (y - 2) / h;
  return line < lines_.size() ? static_cast<int>(line) : -1;
}

void TMEMO::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  p.setPen(palette().color(QPalette::Text));
  const int h = LINEHEIGHT();
  const int margin = 4;
  const int width = viewport()->width() - 2 * margin;
  int y = 2;
  for (qsizetype i = verticalScrollBar()->value(); i < lines_.size() && y < viewport()->height();
       ++i, y += h)
    p.drawText(QRect(margin, y, width, h), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
               lines_.at(i));
}

void TMEMO::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  SETRANGE();
}

void TMEMO::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) SETRANGE();
}
