#pragma once
// The "chart" page: the course of the current record sheet, row by row. It
// plots what the sheet shows and nothing else: the total of the closed
// cycles ("MG"), the banked total plus the open cycle's balance ("MG" + "MS"),
// and the stake of the bet pending after each row; the stop-win and
// stop-loss limits of the options page are drawn as lines while they are set,
// each against the figure its message is decided on (setRanges).
//
// Rows arrive at every spin, thousands of them in one "RND" burst or one
// replay; the points are kept here and handed to the series in one batch
// when the page is on show and the event loop is free, so that a spin costs
// a few appends and the chart lays out its lines once per batch. The chart
// itself is built the first time the page is shown: a player who never looks
// at it does not wait for it at start.
#include <QElapsedTimer>
#include <QList>
#include <QPointF>
#include <QWidget>
#include <array>
#include <cstdint>
#include <vector>

#include "rules.h"
#include "statistics.h"

class QChartView;
class QLineSeries;
class QValueAxis;

class BalanceChart final : public QWidget {
 public:
  explicit BalanceChart(QWidget* parent = nullptr);

  // Record sheet row `row` (1-based), with the figures the table plots of it.
  void addRow(int row, const table::ChartRow& figures);
  // An empty record sheet ("reset Carnet").
  void restart();
  // The first `rows` rows kept, the others dropped, the axes fitted anew:
  // as restart() followed by those rows.
  void keepRows(int rows);
  // The what-if: the MG+MS course each plan would have had, drawn beside
  // the player's own as the table gives it; none: not drawn.
  void setWhatIf(const table::WhatIf& courses);
  void clearWhatIf();
  // A plan's what-if line (index 0..3 as in table::WhatIf; null before the
  // chart is built) and its points as the series will show them.
  QLineSeries* whatIfSeries(size_t plan) const { return whatIfSeries_[plan]; }
  const QList<QPointF>& whatIfPoints(size_t plan) const { return whatIf_[plan]; }
  bool whatIfShown() const { return whatIfShown_; }
  // The stop limits in pieces; 0 means not set.
  void setLimits(int32_t winLimit, int32_t loseLimit);

  // The points as the series will show them once the page is on show.
  const QList<QPointF>& bankedPoints() const { return banked_; }
  const QList<QPointF>& totalPoints() const { return total_; }
  const QList<QPointF>& stakePoints() const { return stake_; }
  // The series the chart draws (their points lag until the page shows;
  // none exist before the page was first shown).
  QLineSeries* bankedSeries() const { return bankedSeries_; }
  QLineSeries* totalSeries() const { return totalSeries_; }
  QLineSeries* stakeSeries() const { return stakeSeries_; }
  QLineSeries* winSeries() const { return winSeries_; }
  QLineSeries* loseSeries() const { return loseSeries_; }
  // Hands the pending points to the series now (the page flushes itself
  // when shown; tests and pictures call it to be sure).
  void flush();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void build();
  void schedule();
  void setRanges(const QList<QPointF>& banked);

  QChartView* view_ = nullptr;
  QLineSeries* bankedSeries_ = nullptr;
  QLineSeries* totalSeries_ = nullptr;
  QLineSeries* stakeSeries_ = nullptr;
  QLineSeries* winSeries_ = nullptr;
  QLineSeries* loseSeries_ = nullptr;
  QValueAxis* axisX_ = nullptr;
  QValueAxis* axisY_ = nullptr;
  QList<QPointF> banked_, total_, stake_;
  std::array<QLineSeries*, 4> whatIfSeries_{};
  std::array<QList<QPointF>, 4> whatIf_;
  std::array<QString, 4> whatIfNames_;
  table::Extremes whatIfExtremes_;  // what the what-if lines add to the axes
  bool whatIfShown_ = false;
  table::Extremes extremes_;  // what the axes must hold
  // What they must hold for the rows up to each one: a sheet cut back to
  // its first rows (an undo) fits its axes to those at once.
  std::vector<table::Extremes> extremesUpTo_;
  bool refit_ = true;           // the axes fit the sheet anew at the next flush
  int32_t winLimit_ = 0, loseLimit_ = 0;
  static constexpr qint64 kRedrawMs = 50;
  QElapsedTimer drawn_;     // since the series last took their points
  bool stale_ = false;      // points not yet handed to the series
  bool scheduled_ = false;  // a flush is queued on the event loop
};
