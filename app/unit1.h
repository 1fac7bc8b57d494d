#pragma once
// The QUIBELO window: the pages "Table", "CARNET", "options", "chart" and
// "stats" and the commands of the window. The window computes nothing of its own: it
// hands the table (table.h) the player's input, the options page included,
// and draws what the table then reports; the questions the table asks it
// shows in its own dialogs and hands the answer back.
#include <QAbstractTableModel>
#include <QKeySequence>
#include <QMainWindow>
#include <QRect>
#include <QString>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "asciiwidths.h"
#include "file_shelf.h"
#include "pipeline.h"
#include "sheetmodel.h"
#include "table.h"

namespace Ui {
class TForm1;
}
class BalanceChart;
class StatsView;
class QCheckBox;
class QAction;
class QLineEdit;
class QMenu;
class TMEMO;
class QLabel;
class QToolButton;
class QMenu;
class QAction;
class QKeyEvent;

class TForm1 final : public QMainWindow {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // Message boxes go through this hook when it is set (the tests record the
  // texts instead of waiting for a click); otherwise they are modal boxes.
  enum class BOX { MESSAGE, ERROR };
  using BOXHOOK = std::function<void(BOX, const QString&)>;
  void SETBOXHOOK(BOXHOOK hook) { boxhook_ = std::move(hook); }

  // How "web site" and the guide start a browser on the address; returns
  // false when it could not. Replaceable so that a test need not start a
  // real browser; without one, the desktop's opener (xdg-open) does it.
  using LAUNCHER = std::function<bool(const QString& address)>;
  void SETLAUNCHER(LAUNCHER launcher) { launcher_ = std::move(launcher); }
  static bool STARTBROWSER(const QString& address);

  // The address "web site" opens: the program's web page when the build
  // names one, otherwise the player's guide. Settable for the tests.
  void SETWEBSIT(const QString& address) { websit_ = address; }
  // The installed player's guide, found from the program's own folder
  // (an installation's share/doc/quibelo, or the build tree's copy);
  // empty when there is none.
  static QString GUIDEFILE();

  // Maps the families the layout names to installed free fonts with the
  // same metrics (or the closest look), unless the named family itself is
  // installed. Called once, before the first window is made.
  static void SETSUBSTITUTES();

  // The options page as the pipeline reads it at a spin.
  pipeline::SPINSETTINGS SETTINGS() const;

  table::Table& TABLE() { return *table_; }
  // The table's pipeline, for the tests that bring the sheet's counters near
  // its end; SHOWTABLE() then draws what they did.
  pipeline::SPINPIPE& PIPE() { return table_->pipe(); }
  // Draws what the table reports: the displays, then the messages waiting.
  void SHOWTABLE();
  const unit1::SHEETMODEL& SHEET() const { return sheet_; }
  Ui::TForm1& UI() { return *ui; }
  QToolButton* SPEEDBUTTON(int n) const { return speedbuttons_.at(n - 1); }
  BalanceChart* CHART() const { return chart_; }
  // The chart's "what-if" switch: the course of every plan beside the
  // player's own.
  QCheckBox* WHATIFBOX() const { return whatifbox_; }
  // The "stats" page.
  StatsView* STATS() const { return stats_; }
  QToolButton* CORNERBUTTON() const { return cornerbutton_; }
  QAction* STAYONTOP() const { return stayontop_; }

  // Handlers of the window's commands.
  void SpeedButtonClick(int32_t NUM);  // SpeedButton1..37
  void Button2Click();                 // "RND"
  void Button3Click();                 // "CLOSE"
  void Button4Click();                 // "reset Carnet"
  void Button5Click();                 // "reset cn"
  void Button6Click();                 // "web site"
  void SpinEdit4Change();
  void SpinEdit5Change();
  void GUIDECLICK();                  // "Player's guide" (F1)
  void STAYONTOPCLICK(bool on);       // "Stay on top"
  void ABOUTCLICK();                  // "About QUIBELO"
  // What "About QUIBELO" says: the version, the licence, the guide.
  static QString ABOUTTEXT();

  // ---- Sessions (unit1_session.cpp). Every command that names a file
  // reports a failure in the error box and then changes nothing.
  // The table's questions (Save, Discard, Cancel...) go through this hook
  // when it is set: it returns the answer chosen.
  using CHOICEHOOK = std::function<QString(const QString& question, const QStringList& answers)>;
  void SETCHOICEHOOK(CHOICEHOOK hook) { choicehook_ = std::move(hook); }
  // The file a "Save" without a file name asks for comes from this hook
  // when it is set (empty: cancelled); otherwise from a file dialog.
  using SAVEASHOOK = std::function<QString()>;
  void SETSAVEASHOOK(SAVEASHOOK hook) { saveashook_ = std::move(hook); }
  // The journal kept at `path` from now on, locked for this window; an
  // empty path keeps none.
  void SETJOURNAL(const QString& path);
  QString JOURNALPATH() const;
  int WINDOWNUMBER() const;
  // The file the session was opened from or last saved to (empty: none).
  QString SESSIONFILE() const { return QString::fromStdString(table_->file()); }
  // The menu's previous sessions, newest first.
  QMenu* PREVIOUSMENU() const { return previousmenu_; }
  bool RESUMEKEPT(const QString& path);
  const session::Session& SESSION() const { return table_->session(); }
  QMenu* SESSIONMENU() const { return sessionmenu_; }
  // At program start: open the session file named on the command line, or
  // offer to resume a last session that did not end normally.
  void STARTSESSION(const QStringList& arguments);
  bool OPENSESSION(const QString& path);
  bool SAVESESSION(const QString& path);  // "Save as" to `path`
  bool SAVE();                            // "Save": to its own file, or asks
  bool EXPORTCSV(const QString& path);
  void NEWSESSION();
  bool RESUMESESSION();
  bool UNDOSTEP();
  bool REDOSTEP();
  // Corrections of number-list line LINE (0-based).
  bool CHANGENUMBER(int LINE, int32_t NUM);
  bool DELETENUMBER(int LINE);
  bool INSERTNUMBER(int LINE, int32_t NUM);
  // The number list's context menu for line LINE (0-based): its corrections.
  std::unique_ptr<QMenu> CORRECTIONMENU(int LINE);
  // ---- Typed numbers on the "Table" page (unit1_keypad.cpp).
  QString TYPED() const { return QString::fromStdString(keypad_.typed()); }
  QLabel* TYPEDLABEL() const { return typedlabel_; }
  // Says why a typed number was refused, until the next key.
  QLabel* REFUSEDLABEL() const { return refusedlabel_; }

  // What the window shows of the table's displays, drawn by SHOWTABLE();
  // public for the tests that check the widest figures fit.
  void setCountLabel(pipeline::PAIR pair, std::string_view text);
  void setStakeBox(pipeline::STAKEBOX box, std::string_view text, bool yellow);

 private:
  void FormCreate();
  void SETFONTS();
  void SETCOLOURS();
  void SETPAD();
  void SETGRID();
  void SETANCHORS();
  void SETCHART();
  void SETSTATS();
  void DRAWWHATIF();
  void SETCORNERMENU();
  void ADDVIEWCOMMANDS(QMenu* menu);
  void FITLABELS();
  void PLACECOUNTLABELS();
  void FITSTAKEBOX(int i);
  void SETCOLUMNWIDTHS(size_t keep = 0);
  void FITCOLUMNS(size_t row, const pipeline::SHEETLINE& line);
  void SETFIT(int col, uint16_t room);
  bool NEWESTINVIEW(int row) const;
  void FOLLOW();
  void FITONSCREEN();
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void OPENLOCAL(const QString& file);
  void OPENADDRESS(const QString& address);
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void BOXSHOW(BOX kind, const QString& text);

  // Sessions (unit1_session.cpp).
  void ADDSESSIONCOMMANDS(QMenu* menu);
  // A command's keys: `key` first (the menu shows it), then the desktop's
  // own keys for the command.
  static QList<QKeySequence> COMMANDKEYS(const QKeySequence& key,
                                         QKeySequence::StandardKey desktop);
  void SETCORRECTIONMENU();
  void SETOPTIONWATCH();
  void NOTEOPTIONS();
  void APPLYOPTIONS(const pipeline::SPINSETTINGS& settings);
  void BEFOREACTION();
  void DRAWALL();
  void DRAWNEW(bool anew = false);
  bool CORRECT(int LINE, const std::function<bool(size_t)>& edit);
  void CLEARSHEET(size_t keep = 0);
  void FITSHEET(size_t from, bool anew);
  void NEWTABLE(std::unique_ptr<table::FileShelf> shelf);
  // Carries a table command through to its end: its questions in dialogs,
  // a file name to save to, the progress of a long read. True when it did
  // what it was asked.
  bool RUN(table::Need need);
  void UPDATEACTIONS();
  QString CHOOSE(const QString& title, const QString& question, const QStringList& answers);
  QString SAVEASPATH();
  void FILLPREVIOUS();
  void SETTITLE();
  // Typed numbers (unit1_keypad.cpp).
  void SETKEYPAD();
  bool TYPEDKEY(QKeyEvent* event);
  bool TABLEKEY(QObject* watched, QKeyEvent* event);
  void SHOWTYPED();
  void COUNTFOCUS();

  std::unique_ptr<Ui::TForm1> ui;
  std::unique_ptr<table::FileShelf> shelf_;
  std::unique_ptr<table::Table> table_;
  // What of the table's displays is drawn: the view it was drawn from and
  // how many numbers, outcome lines and rows of it.
  static constexpr uint64_t NOTDRAWN = ~uint64_t{0};
  uint64_t drawngeneration_ = NOTDRAWN;
  size_t drawnnumbers_ = 0, drawnrows_ = 0;
  std::array<size_t, pipeline::PAIRCOUNT> drawnoutcomes_{};
  unit1::SHEETMODEL sheet_;
  std::vector<QToolButton*> speedbuttons_;    // SpeedButton1..37
  std::array<QLineEdit*, 6> stakeboxes_{};    // Edit7..Edit12
  std::array<signed char, 6> stakeyellow_{};  // colour on show, -1 unknown
  std::array<TMEMO*, 3> outcomememos_{};
  std::array<QLabel*, 3> countlabels_{};
  BOXHOOK boxhook_;
  LAUNCHER launcher_;

  // Sessions.
  bool forcedend_ = false;       // the program ends because the sheet is full
  bool applyingoptions_ = false;
  CHOICEHOOK choicehook_;
  SAVEASHOOK saveashook_;
  QMenu* previousmenu_ = nullptr;
  QMenu* sessionmenu_ = nullptr;
  QAction* undoaction_ = nullptr;
  QAction* redoaction_ = nullptr;
  QAction* resumeaction_ = nullptr;
  // Typed numbers.
  table::Keypad keypad_;
  QLabel* typedlabel_ = nullptr;
  QLabel* refusedlabel_ = nullptr;
  QString websit_;
  BalanceChart* chart_ = nullptr;
  QCheckBox* whatifbox_ = nullptr;
  StatsView* stats_ = nullptr;
  QToolButton* cornerbutton_ = nullptr;
  QAction* stayontop_ = nullptr;
  bool follow_ = false;  // the sheet is to show its newest row
  bool placed_ = false;  // put wholly on the screen at its first showing
  bool framed_ = false;  // and again once the window manager's frame is known
  // Room for text, measured once from the style: what a stake box, a grid
  // cell and a grid heading take from their width for frame and margins.
  int editloss_ = 0, cellloss_ = 0, headloss_ = 0;
  std::array<QRect, 6> stakerects_{};       // the stake boxes' own places
  std::array<int, pipeline::SHEETCOLS> colwidth_{};  // widths of columns 0..11
  // The room the texts of the drawn rows up to each one need in columns
  // 1..11 (the most of that row and those before it, and at least what the
  // heading gives the column, colbase_): what the widths come back to when
  // the rows after some are drawn again.
  std::vector<std::array<uint16_t, pipeline::SHEETCOLS>> rowneeds_;
  std::array<uint16_t, pipeline::SHEETCOLS> colbase_{};
  // For each column, the figures (pipeline::SHEETFIGURE) whose text is known
  // to fit the room fitroom_ without being measured (SETFIT).
  std::array<std::pair<int32_t, int32_t>, pipeline::SHEETCOLS> fits_{};
  std::array<int, pipeline::SHEETCOLS> fitroom_ = [] {
    std::array<int, pipeline::SHEETCOLS> none{};
    none.fill(-1);
    return none;
  }();
  std::array<int, 3> countwidth_{};               // text widths of Label11..13
  AsciiWidths windowfont_;  // the window's font: the grid's and the count labels'
  AsciiWidths boxfont_;     // the stake boxes' font
};
