#include "chart.h"

#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QLegend>
#include <QLineSeries>
#include <QMetaObject>
#include <QPen>
#include <QTimer>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace {

QLineSeries* makeSeries(QChart* chart, const QString& name, const QColor& colour, qreal width,
                        Qt::PenStyle style = Qt::SolidLine) {
  auto* s = new QLineSeries(chart);
  s->setName(name);
  QPen pen(colour, width, style);
  pen.setCosmetic(true);
  s->setPen(pen);
  chart->addSeries(s);
  return s;
}

// A line of many more points than the plot has pixels, thinned to what can
// be seen: in each run of `per` points, the lowest and the highest, in their
// order. Every peak and trough of the course stays on the chart.
QList<QPointF> thinned(const QList<QPointF>& points, qsizetype per) {
  if (per <= 1) return points;
  QList<QPointF> out;
  out.reserve(2 * (points.size() / per + 1));
  for (qsizetype at = 0; at < points.size(); at += per) {
    const qsizetype end = std::min(points.size(), at + per);
    qsizetype lo = at, hi = at;
    for (qsizetype i = at + 1; i < end; ++i) {
      if (points[i].y() < points[lo].y()) lo = i;
      if (points[i].y() > points[hi].y()) hi = i;
    }
    out.append(points[std::min(lo, hi)]);
    if (lo != hi) out.append(points[std::max(lo, hi)]);
  }
  return out;
}

QFont smallFont(int px, bool bold) {
  QFont f(QStringLiteral("Arial"));
  f.setPixelSize(px);
  f.setBold(bold);
  return f;
}

}  // namespace

BalanceChart::BalanceChart(QWidget* parent) : QWidget(parent) {}

void BalanceChart::build() {
  auto* chart = new QChart;
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->setBackgroundRoundness(0);
  chart->setMargins(QMargins(2, 2, 2, 2));
  chart->layout()->setContentsMargins(0, 0, 0, 0);
  chart->legend()->setAlignment(Qt::AlignTop);
  chart->legend()->setFont(smallFont(11, true));

  // The stake comes after the balances, so that it is drawn over them: a
  // stake equal to a balance is never hidden under the balance's thicker line.
  totalSeries_ = makeSeries(chart, QStringLiteral("MG+MS"), QColor(230, 120, 0), 1.5);
  bankedSeries_ = makeSeries(chart, QStringLiteral("MG"), QColor(0, 90, 200), 2);
  stakeSeries_ = makeSeries(chart, QStringLiteral("stake"), QColor(150, 150, 150), 1);
  winSeries_ = makeSeries(chart, QStringLiteral("STOP WIN"), QColor(0, 150, 0), 1, Qt::DashLine);
  loseSeries_ = makeSeries(chart, QStringLiteral("STOP LOSE"), QColor(220, 0, 0), 1, Qt::DashLine);

  axisX_ = new QValueAxis(chart);
  axisY_ = new QValueAxis(chart);
  axisX_->setLabelFormat(QStringLiteral("%d"));
  axisY_->setLabelFormat(QStringLiteral("%d"));
  for (QValueAxis* a : {axisX_, axisY_}) {
    a->setLabelsFont(smallFont(10, false));
    a->setTickType(QValueAxis::TicksDynamic);
    a->setTickAnchor(0);
  }
  chart->addAxis(axisX_, Qt::AlignBottom);
  chart->addAxis(axisY_, Qt::AlignLeft);
  for (QLineSeries* s : {stakeSeries_, totalSeries_, bankedSeries_, winSeries_, loseSeries_}) {
    s->attachAxis(axisX_);
    s->attachAxis(axisY_);
  }
  // A limit line is in the legend only while it is drawn.
  winSeries_->setVisible(false);
  loseSeries_->setVisible(false);
  view_ = new QChartView(chart, this);
  view_->setRenderHint(QPainter::Antialiasing, false);
  view_->setFrameShape(QFrame::NoFrame);
  view_->setGeometry(rect());
  view_->show();
  stale_ = true;
}

void BalanceChart::resizeEvent(QResizeEvent* event) {
  if (view_) view_->setGeometry(rect());
  QWidget::resizeEvent(event);
}

void BalanceChart::addRow(int row, int32_t open, int32_t banked, int32_t stake) {
  const int32_t total = static_cast<int32_t>(
      std::clamp<int64_t>(int64_t{banked} + open, INT32_MIN, INT32_MAX));
  const qreal x = row;
  banked_.append(QPointF(x, banked));
  total_.append(QPointF(x, total));
  stake_.append(QPointF(x, stake));
  low_ = std::min({low_, banked, total, stake});
  high_ = std::max({high_, banked, total, stake});
  bankedLow_ = std::min(bankedLow_, banked);
  stale_ = true;
  schedule();
}

void BalanceChart::restart() {
  banked_.clear();
  total_.clear();
  stake_.clear();
  low_ = high_ = bankedLow_ = 0;
  refit_ = true;
  stale_ = true;
  schedule();
}

void BalanceChart::setLimits(int32_t winLimit, int32_t loseLimit) {
  if (winLimit == winLimit_ && loseLimit == loseLimit_) return;
  winLimit_ = winLimit;
  loseLimit_ = loseLimit;
  stale_ = true;
  schedule();
}

// Spins come in bursts inside one command; the series take their points
// once the command has returned to the event loop, and only when the page
// is on show: a hidden chart waits for its showEvent. A long burst that
// returns to the event loop often (a replay, many "RND" clicks) updates the
// lines at most every kRedrawMs: each update lays out every line anew.
void BalanceChart::schedule() {
  if (scheduled_ || !isVisible()) return;
  scheduled_ = true;
  const qint64 since = drawn_.isValid() ? drawn_.elapsed() : kRedrawMs;
  const auto run = [this] {
    scheduled_ = false;
    flush();
  };
  if (since >= kRedrawMs)
    QMetaObject::invokeMethod(this, run, Qt::QueuedConnection);
  else
    QTimer::singleShot(static_cast<int>(kRedrawMs - since), this, run);
}

void BalanceChart::showEvent(QShowEvent* event) {
  flush();
  QWidget::showEvent(event);
}

void BalanceChart::flush() {
  if (!view_) build();
  if (!stale_) return;
  stale_ = false;
  drawn_.start();
  // replace() hands a whole list over at once: one layout of each line,
  // where appending point by point would lay the line out again per point.
  // A line gets at most two points per two pixels of the chart's width.
  const qsizetype columns = std::max(100, width() / 2);
  const qsizetype per = (banked_.size() + columns - 1) / columns;
  const QList<QPointF> banked = thinned(banked_, per);
  setRanges(banked);
  bankedSeries_->replace(banked);
  totalSeries_->replace(thinned(total_, per));
  stakeSeries_->replace(thinned(stake_, per));
}

namespace {

// The smallest of 1, 2, 5, 10, 20, 50, ... that is at least v (v >= 1).
double niceCeil(double v) {
  double step = 1;
  while (step * 10 <= v) step *= 10;
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (step * m >= v) return step * m;
  return step * 10;
}

}  // namespace

// The axes move in round steps, and only when a point or a limit falls
// outside them: a new range lays out every line again, a new point only its
// own. A sheet drawn anew (a new sheet, or one rebuilt after an undo, a
// correction or an opened session) gets the axes that fit it.
//
// "STOP WIN" is decided on the banked total MG, so its line stands at the
// limit and the MG line reaches it on the rows the message fired. "STOP
// LOSE" is decided on the open cycle's balance MS alone, which no line shows
// by itself: its line follows MG at the limit below it, so that the MG+MS
// line falls to it exactly on the rows the message fired.
void BalanceChart::setRanges(const QList<QPointF>& banked) {
  const int rows = static_cast<int>(banked_.size());
  int32_t low = std::min(low_, 0), high = std::max(high_, 1);
  if (winLimit_ > 0) high = std::max(high, winLimit_);
  if (loseLimit_ > 0)
    low = static_cast<int32_t>(std::max<int64_t>(
        INT32_MIN, std::min<int64_t>(low, int64_t{std::min(bankedLow_, 0)} - loseLimit_)));
  const double right = niceCeil(std::max(rows, 20));
  const bool shrink = refit_;
  refit_ = false;
  double bottom = axisY_->min(), top = axisY_->max();
  if (shrink || low < bottom || high > top || (bottom == 0 && top == 0)) {
    const double step = niceCeil((double(high) - low) / 4.0);
    bottom = std::floor(double(low) / step) * step;
    top = std::ceil(double(high) / step) * step;
    if (top - bottom < step) top = bottom + step;
    axisY_->setTickInterval(step);
  }
  const bool xmoved = axisX_->max() != right;
  if (xmoved) {
    axisX_->setRange(1, right);
    // Four or five ticks: 20 by 5, 50 by 10, 100 by 20, 200 by 50, ...
    const double lead = right / std::pow(10.0, std::floor(std::log10(right)));
    axisX_->setTickInterval(right / (lead == 2 ? 4 : 5));
  }
  if (axisY_->min() != bottom || axisY_->max() != top) axisY_->setRange(bottom, top);
  winSeries_->setVisible(winLimit_ > 0);
  if (winLimit_ > 0 && (xmoved || winSeries_->count() != 2 || winSeries_->at(0).y() != winLimit_))
    winSeries_->replace(QList<QPointF>{QPointF(1, winLimit_), QPointF(right, winLimit_)});
  loseSeries_->setVisible(loseLimit_ > 0);
  if (loseLimit_ > 0) {
    // MG less the limit at every row drawn, then on to the right edge at
    // the last row's figure: where the next spin's MG+MS would stop.
    QList<QPointF> line;
    line.reserve(banked.size() + 2);
    for (const QPointF& p : banked) line.append(QPointF(p.x(), p.y() - loseLimit_));
    const qreal last = banked_.isEmpty() ? 0 : banked_.last().y();
    if (line.isEmpty()) line.append(QPointF(1, -loseLimit_));
    if (line.last().x() < right) line.append(QPointF(right, last - loseLimit_));
    loseSeries_->replace(line);
  }
}
