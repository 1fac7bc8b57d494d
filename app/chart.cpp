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
  // The table's lines, in its order and colours.
  QLineSeries* series[table::kLineCount] = {};
  for (int i = 0; i < table::kLineCount; ++i) {
    const table::LineStyle& l = table::lineStyles()[static_cast<size_t>(i)];
    series[i] = makeSeries(chart, QString::fromUtf8(l.name.data(), static_cast<qsizetype>(l.name.size())),
                           QColor(l.red, l.green, l.blue), l.width, l.dashed ? Qt::DashLine : Qt::SolidLine);
  }
  totalSeries_ = series[static_cast<int>(table::Line::kTotal)];
  bankedSeries_ = series[static_cast<int>(table::Line::kBanked)];
  stakeSeries_ = series[static_cast<int>(table::Line::kStake)];
  winSeries_ = series[static_cast<int>(table::Line::kStopWin)];
  loseSeries_ = series[static_cast<int>(table::Line::kStopLose)];

  // The what-if lines, thin and dotted under the player's own: each plan in
  // a colour of its own.
  const QColor whatIfColours[4] = {QColor(140, 70, 160), QColor(200, 40, 120), QColor(0, 150, 150),
                                   QColor(120, 110, 0)};
  for (size_t i = 0; i < whatIfSeries_.size(); ++i) {
    whatIfSeries_[i] = makeSeries(chart, whatIfNames_[i], whatIfColours[i], 1, Qt::DotLine);
    whatIfSeries_[i]->setVisible(false);
  }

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
  for (QLineSeries* s : {stakeSeries_, totalSeries_, bankedSeries_, winSeries_, loseSeries_,
                         whatIfSeries_[0], whatIfSeries_[1], whatIfSeries_[2], whatIfSeries_[3]}) {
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

void BalanceChart::addRow(int row, const table::ChartRow& r) {
  const qreal x = row;
  banked_.append(QPointF(x, r.banked));
  total_.append(QPointF(x, r.total));
  stake_.append(QPointF(x, r.stake));
  extremes_.add(r);
  extremesUpTo_.push_back(extremes_);
  stale_ = true;
  schedule();
}

void BalanceChart::restart() {
  banked_.clear();
  total_.clear();
  stake_.clear();
  extremes_ = {};
  extremesUpTo_.clear();
  refit_ = true;
  stale_ = true;
  schedule();
}

void BalanceChart::keepRows(int rows) {
  const qsizetype n = std::clamp<qsizetype>(rows, 0, banked_.size());
  banked_.resize(n);
  total_.resize(n);
  stake_.resize(n);
  extremesUpTo_.resize(static_cast<size_t>(n));
  extremes_ = n > 0 ? extremesUpTo_.back() : table::Extremes{};
  refit_ = true;
  stale_ = true;
  schedule();
}

void BalanceChart::setWhatIf(const table::WhatIf& courses) {
  whatIfExtremes_ = {};
  for (size_t i = 0; i < courses.size(); ++i) {
    const table::Course& c = courses[i];
    whatIfNames_[i] = QStringLiteral("if ") + QString::fromUtf8(c.name.data(), static_cast<qsizetype>(c.name.size()));
    if (whatIfSeries_[i]) whatIfSeries_[i]->setName(whatIfNames_[i]);
    whatIf_[i].clear();
    whatIf_[i].reserve(static_cast<qsizetype>(c.points.size()));
    for (const auto& p : c.points) {
      whatIf_[i].append(QPointF(p[0], p[1]));
      whatIfExtremes_.add({static_cast<int32_t>(p[1]), 0, 0});
    }
  }
  whatIfShown_ = true;
  stale_ = true;
  schedule();
}

void BalanceChart::clearWhatIf() {
  if (!whatIfShown_) return;
  whatIfShown_ = false;
  for (QList<QPointF>& l : whatIf_) l.clear();
  whatIfExtremes_ = {};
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
  for (size_t i = 0; i < whatIfSeries_.size(); ++i) {
    whatIfSeries_[i]->replace(whatIfShown_ ? thinned(whatIf_[i], per) : QList<QPointF>());
    whatIfSeries_[i]->setVisible(whatIfShown_);
  }
}

// The axes move in round steps, and only when a point or a limit falls
// outside them: a new range lays out every line again, a new point only its
// own. A sheet drawn anew (a new sheet, or one rebuilt after an undo, a
// correction or an opened session) gets the axes that fit it. The axes and
// the stop lines are the table's model of the chart.
void BalanceChart::setRanges(const QList<QPointF>& banked) {
  const int rows = static_cast<int>(banked_.size());
  // The what-if lines, while drawn, must fit the axes as well.
  table::Extremes held = extremes_;
  if (whatIfShown_) {
    held.low = std::min(held.low, whatIfExtremes_.low);
    held.high = std::max(held.high, whatIfExtremes_.high);
  }
  const table::Axes fit = table::chartAxes(held, rows, winLimit_, loseLimit_);
  const bool shrink = refit_;
  refit_ = false;
  double bottom = axisY_->min(), top = axisY_->max();
  int32_t low = std::min(held.low, 0), high = std::max(held.high, 1);
  if (winLimit_ > 0) high = std::max(high, winLimit_);
  if (loseLimit_ > 0) low = std::min<int32_t>(low, static_cast<int32_t>(fit.bottom));
  if (shrink || low < bottom || high > top || (bottom == 0 && top == 0)) {
    bottom = fit.bottom;
    top = fit.top;
    axisY_->setTickInterval(fit.yStep);
  }
  const bool xmoved = axisX_->max() != fit.right;
  if (xmoved) {
    axisX_->setRange(1, fit.right);
    axisX_->setTickInterval(fit.xStep);
  }
  if (axisY_->min() != bottom || axisY_->max() != top) axisY_->setRange(bottom, top);
  auto points = [](const std::vector<std::array<double, 2>>& line) {
    QList<QPointF> out;
    out.reserve(static_cast<qsizetype>(line.size()));
    for (const auto& p : line) out.append(QPointF(p[0], p[1]));
    return out;
  };
  winSeries_->setVisible(winLimit_ > 0);
  if (winLimit_ > 0 && (xmoved || winSeries_->count() != 2 || winSeries_->at(0).y() != winLimit_))
    winSeries_->replace(points(table::stopWinLine(fit, winLimit_)));
  loseSeries_->setVisible(loseLimit_ > 0);
  if (loseLimit_ > 0) {
    // Over the points the MG line shows, thinned as they are.
    table::Points shown;
    shown.reserve(static_cast<size_t>(banked.size()));
    for (const QPointF& p : banked) shown.push_back({p.x(), p.y()});
    if (!banked_.isEmpty() && (shown.empty() || shown.back()[0] < banked_.last().x()))
      shown.push_back({banked_.last().x(), banked_.last().y()});
    const QList<QPointF> line = points(table::stopLoseLine(shown, fit, loseLimit_));
    loseSeries_->replace(line);
  }
}
