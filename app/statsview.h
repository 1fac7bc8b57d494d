#pragma once
// The "stats" page: the figures of the numbers played, as the table gives
// them (table::StatsPage), drawn and nothing more. The player picks the
// numbers it covers (the last 37, 100, 300, 500 or all); the page asks the
// window for that window's figures through the callback it was given.
//
// The hits of each number as a heat picture twice, on the table layout and
// around the wheel, each number with its sleeper count; the chances, dozens
// and columns as a table with each one's chance as an interval; the verdict
// in bold, then each test and what the figures mean in words, as text that
// wraps to the page's width.
#include <QWidget>
#include <functional>

#include "statistics.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QTableWidget;

class StatsView final : public QWidget {
 public:
  // `figures(window)` gives the figures of the last `window` numbers (0:
  // all); the page calls it when it is shown, when the window chosen changes
  // and when refresh() says the numbers did.
  using Figures = std::function<table::StatsPage(size_t window)>;
  explicit StatsView(Figures figures, QWidget* parent = nullptr);

  // The numbers changed: the page draws them anew when on show, or when it
  // is next shown.
  void refresh();

  // What the page draws now (tests read it).
  const table::StatsPage& page() const { return page_; }
  QComboBox* windowBox() const { return window_; }
  QTableWidget* groupTable() const { return groups_; }
  // The verdict, in whole sentences.
  QLabel* verdict() const { return verdict_; }
  // Each test's figures, then what they show and what they do not.
  QPlainTextEdit* text() const { return text_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void draw();

  Figures figures_;
  table::StatsPage page_;
  bool stale_ = true;
  QComboBox* window_ = nullptr;
  QLabel* summary_ = nullptr;
  QWidget* layout_ = nullptr;  // the table layout's heat picture
  QWidget* wheel_ = nullptr;   // the wheel's
  QLabel* verdict_ = nullptr;
  QTableWidget* groups_ = nullptr;
  QPlainTextEdit* text_ = nullptr;
};
