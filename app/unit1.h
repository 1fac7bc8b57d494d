#pragma once
// The QUIBELO window: the three pages "Table", "CARNET" and "options", the
// commands of the window and the displays of the spin pipeline. The window
// computes nothing of its own: at every spin it hands the pipeline a snapshot
// of the options page, and it shows what the pipeline tells it to show.
#include <QAbstractTableModel>
#include <QMainWindow>
#include <QString>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "pipeline.h"

namespace Ui {
class TForm1;
}
class QLineEdit;
class TMEMO;
class QLabel;
class QToolButton;

namespace unit1 {

// StringGrid1's content: 9999 rows by 55 columns addressed as (col, row) like
// the grid itself, row 0 the headings and column 0 the row numbers. Only the
// rows the pipeline wrote are stored; every other cell reads empty. The view
// shows row 0 in its horizontal header and column 0 in its vertical header,
// so that both stay in place while the sheet scrolls.
class SHEETMODEL final : public QAbstractTableModel {
 public:
  static constexpr int COLCOUNT = 55;
  static constexpr int ROWCOUNT = 9999;

  using QAbstractTableModel::QAbstractTableModel;

  // The grid's own addressing, fixed row and column included.
  QString CELL(int col, int row) const;
  void SETCELL(int col, int row, std::string_view text);
  void SETROW(int row, const SHEETROW& cells);
  // Rows 1..9998 emptied; row 0 stays.
  void CLEARROWS();

  // Model rows and columns are the grid's data rows and columns, 1-based in
  // the grid, 0-based here.
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  std::array<std::string, COLCOUNT> head_;  // row 0
  std::vector<SHEETROW> rows_;  // rows_[r - 1] is grid row r, up to the last row written
  // Cells right of column 11 of a data row: the pipeline never writes them,
  // so they are kept apart rather than widening every row.
  std::map<std::pair<int, int>, std::string> far_;
};

}  // namespace unit1

class TForm1 final : public QMainWindow, public unit1::DISPLAY {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // Message boxes go through this hook when it is set (the tests record the
  // texts instead of waiting for a click); otherwise they are modal boxes.
  enum class BOX { MESSAGE, ERROR };
  using BOXHOOK = std::function<void(BOX, const QString&)>;
  void SETBOXHOOK(BOXHOOK hook) { boxhook_ = std::move(hook); }

  // How "web site" starts a browser on the address; returns false when it
  // could not. Replaceable so that a test need not start a real browser.
  using LAUNCHER = std::function<bool(const QString& address)>;
  void SETLAUNCHER(LAUNCHER launcher) { launcher_ = std::move(launcher); }
  static bool STARTBROWSER(const QString& address);

  // The options page as the pipeline reads it at a spin.
  unit1::SPINSETTINGS SETTINGS() const;

  unit1::SPINPIPE& PIPE() { return pipe_; }
  const unit1::SHEETMODEL& SHEET() const { return sheet_; }
  Ui::TForm1& UI() { return *ui; }
  QToolButton* SPEEDBUTTON(int n) const { return speedbuttons_.at(n - 1); }

  // Handlers of the window's commands.
  void SpeedButtonClick(int32_t NUM);  // SpeedButton1..37
  void Button1Click();                 // hidden diagnostic line
  void Button2Click();                 // "RND"
  void Button3Click();                 // "CLOSE"
  void Button4Click();                 // "reset Carnet"
  void Button5Click();                 // "reset cn"
  void Button6Click();                 // "web site"
  void SpinEdit4Change();
  void SpinEdit5Change();

  // DISPLAY
  void appendNumber(int32_t num) override;
  void appendOutcome(int memo, std::string_view line) override;
  void setCountLabel(int label, std::string_view text) override;
  void writeCell(int col, int row, std::string_view text) override;
  void writeRow(int row, const unit1::SHEETROW& cells) override;
  void clearSheet() override;
  void setStakeBox(int box, std::string_view text, bool yellow) override;
  void showMessage(std::string_view text) override;
  void showError(std::string_view text) override;
  void endProgram() override;

 private:
  void FormCreate();
  void SETFONTS();
  void SETCOLOURS();
  void SETPAD();
  void SETGRID();
  void SETANCHORS();
  bool eventFilter(QObject* watched, QEvent* event) override;
  void BOXSHOW(BOX kind, const QString& text);

  Ui::TForm1* ui;
  unit1::SPINPIPE pipe_{*this};
  unit1::SHEETMODEL sheet_;
  std::vector<QToolButton*> speedbuttons_;    // SpeedButton1..37
  std::array<QLineEdit*, 6> stakeboxes_{};    // Edit7..Edit12
  std::array<signed char, 6> stakeyellow_{};  // colour on show, -1 unknown
  std::array<TMEMO*, 3> outcomememos_{};
  std::array<QLabel*, 3> countlabels_{};
  BOXHOOK boxhook_;
  LAUNCHER launcher_;
};
