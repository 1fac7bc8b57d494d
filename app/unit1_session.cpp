// The window's sessions: the menu behind the tab bar's corner button, the
// recording of every player action, the journal, undo and redo, corrections
// from the number list, and the session files. The pages themselves are
// untouched: the menu lives in the tab bar's corner and the corrections in
// the number list's context menu.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

#include "journal.h"
#include "chart.h"
#include "memo.h"
#include "replay.h"
#include "ui_unit1.h"
#include "unit1.h"
#include "xmodul.h"

namespace {

QString QTEXT(const std::string& text) { return QString::fromStdString(text); }

// A message naming a file's content: control characters of a binary file
// shown as '?', so the message stays one readable line.
QString PRINTABLE(const std::string& text) {
  std::string s = text;
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

const QString SESSIONFILTER = QStringLiteral("QUIBELO sessions (*.quibelo);;All files (*)");

}  // namespace

// ---------------------------------------------------------------- the menu

// The session commands, first in the menu behind the tab bar's corner
// button (SETCORNERMENU).
void TForm1::ADDSESSIONCOMMANDS(QMenu* menu) {
  sessionmenu_ = menu;
  // Each command's key is the one the README and the guide name, on every
  // desktop, and the menu shows it; the desktop's own key for the command,
  // where it has another, works too.
  auto add = [this](const QString& text, const QKeySequence& key,
                    QKeySequence::StandardKey desktop, auto handler) {
    QAction* a = sessionmenu_->addAction(text);
    a->setShortcuts(COMMANDKEYS(key, desktop));
    // On the window as well, so the shortcut works with the menu closed.
    addAction(a);
    connect(a, &QAction::triggered, this, handler);
    return a;
  };
  const QKeySequence none;
  const auto nodesktop = QKeySequence::UnknownKey;
  add(QStringLiteral("New session"), QKeySequence(Qt::CTRL | Qt::Key_N), QKeySequence::New,
      [this] { NEWSESSION(); });
  add(QStringLiteral("Open session…"), QKeySequence(Qt::CTRL | Qt::Key_O), QKeySequence::Open,
      [this] {
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Open session"), {},
                                                          SESSIONFILTER);
        if (!path.isEmpty()) OPENSESSION(path);
      });
  add(QStringLiteral("Save session as…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
      QKeySequence::SaveAs, [this] {
        QFileDialog dialog(this, QStringLiteral("Save session as"), {}, SESSIONFILTER);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("quibelo"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
          SAVESESSION(dialog.selectedFiles().first());
      });
  add(QStringLiteral("Export record sheet as CSV…"), none, nodesktop, [this] {
    QFileDialog dialog(this, QStringLiteral("Export record sheet as CSV"), {},
                       QStringLiteral("CSV files (*.csv);;All files (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
      EXPORTCSV(dialog.selectedFiles().first());
  });
  resumeaction_ =
      add(QStringLiteral("Resume last session"), none, nodesktop, [this] { RESUMESESSION(); });
  sessionmenu_->addSeparator();
  undoaction_ = add(QStringLiteral("Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence::Undo,
                    [this] { UNDOSTEP(); });
  redoaction_ = add(QStringLiteral("Redo"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                    QKeySequence::Redo, [this] { REDOSTEP(); });
  sessionmenu_->addSeparator();
  sessionmenu_->addSeparator();
  add(QStringLiteral("Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q), QKeySequence::Quit,
      [this] { close(); });
  connect(sessionmenu_, &QMenu::aboutToShow, this, &TForm1::UPDATEACTIONS);
  UPDATEACTIONS();
}

QList<QKeySequence> TForm1::COMMANDKEYS(const QKeySequence& key, QKeySequence::StandardKey desktop) {
  QList<QKeySequence> keys;
  if (!key.isEmpty()) keys << key;
  if (desktop != QKeySequence::UnknownKey)
    for (const QKeySequence& k : QKeySequence::keyBindings(desktop))
      if (!keys.contains(k)) keys << k;
  return keys;
}

void TForm1::UPDATEACTIONS() {
  if (!undoaction_) return;
  undoaction_->setEnabled(session_.canUndo());
  redoaction_->setEnabled(session_.canRedo());
  // The last run's session can be resumed until this run writes its own.
  resumeaction_->setEnabled(journal_ && !journal_->isOpen() &&
                            session::Journal::read(journal_->path()).has_value());
}

// The number list's context menu: the corrections of an earlier number.
void TForm1::SETCORRECTIONMENU() {
  TMEMO* memo = ui->Memo1;
  memo->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(memo, &QWidget::customContextMenuRequested, this, [this, memo](const QPoint& at) {
    const int line = memo->LINEAT(at.y());
    if (line < 0) return;
    const std::unique_ptr<QMenu> menu = CORRECTIONMENU(line);
    menu->exec(memo->viewport()->mapToGlobal(at));
  });
}

// Each command names the spin by its place in the list as well as by its
// number: a list shows the same number many times.
std::unique_ptr<QMenu> TForm1::CORRECTIONMENU(int line) {
  const int32_t current = ui->Memo1->LINES().at(line).toInt();
  const QString spin = QStringLiteral("spin %1: %2").arg(line + 1).arg(current);
  auto ask = [this](const QString& title, int32_t value, bool& ok) {
    return QInputDialog::getInt(this, title, QStringLiteral("Number (0..36):"), value, 0, 36, 1,
                                &ok);
  };
  auto menu = std::make_unique<QMenu>(this);
  menu->addAction(QStringLiteral("Change %1…").arg(spin), this, [=, this] {
    bool ok = false;
    const int32_t n = ask(QStringLiteral("Change ") + spin, current, ok);
    if (ok) CHANGENUMBER(line, n);
  });
  menu->addAction(QStringLiteral("Delete %1").arg(spin), this, [=, this] { DELETENUMBER(line); });
  menu->addAction(QStringLiteral("Insert a number before %1…").arg(spin), this, [=, this] {
    bool ok = false;
    const int32_t n = ask(QStringLiteral("Insert a number before ") + spin, 0, ok);
    if (ok) INSERTNUMBER(line, n);
  });
  return menu;
}

// ---------------------------------------------------- recording and journal

void TForm1::SETOPTIONWATCH() {
  for (QRadioButton* r : {ui->RadioButton1, ui->RadioButton2, ui->RadioButton3, ui->RadioButton4})
    connect(r, &QRadioButton::toggled, this, &TForm1::NOTEOPTIONS);
  for (QSpinBox* s : {ui->SpinEdit2, ui->SpinEdit3, ui->SpinEdit4, ui->SpinEdit5})
    connect(s, &QSpinBox::valueChanged, this, &TForm1::NOTEOPTIONS);
  connect(ui->Edit13, &QLineEdit::textChanged, this, &TForm1::NOTEOPTIONS);
  session_.setOptions(SETTINGS());
}

void TForm1::NOTEOPTIONS() {
  if (applyingoptions_ || rebuild_) return;
  session_.setOptions(SETTINGS());
  // Before this run's first action the journal still holds the last run's
  // session: an option alone does not replace it.
  if (journal_ && journal_->isOpen()) JOURNALSOON();
}

void TForm1::STEPBEGIN(const unit1::SPINSETTINGS& settings) {
  session_.setOptions(settings);
  session_.beginStep();
  recording_ = true;
}

void TForm1::STEPEND() {
  recording_ = false;
  session_.endStep();
  JOURNALSOON();
  UPDATEACTIONS();
}

// Nothing of an action is on the screen before the window paints, and it
// paints only once the event loop runs again: the journal is written then,
// before the paint (a whole draw, or all the numbers clicked between two
// paints, in one write), or before any message box.
void TForm1::JOURNALSOON() {
  if (journalpending_) return;
  journalpending_ = true;
  QTimer::singleShot(0, this, &TForm1::JOURNALFLUSH);
}

bool TForm1::event(QEvent* event) {
  if (event->type() == QEvent::UpdateRequest && journalpending_) JOURNALFLUSH();
  return QMainWindow::event(event);
}

void TForm1::SETJOURNAL(const QString& path) {
  journal_.reset();
  journalbroken_ = false;
  if (!path.isEmpty()) journal_ = std::make_unique<session::Journal>(path.toStdString());
  if (undoaction_) UPDATEACTIONS();
}

void TForm1::JOURNALFLUSH() {
  journalpending_ = false;
  if (!journal_ || journalbroken_) return;
  if (!journal_->isOpen()) return JOURNALREWRITE();
  const std::string lines = session_.unjournalled();
  std::string error;
  if (!lines.empty() && !journal_->append(lines, error)) JOURNALFAILED(error);
}

void TForm1::JOURNALREWRITE() {
  journalpending_ = false;
  if (!journal_ || journalbroken_) return;
  std::string error;
  if (journal_->replace(session_.serialize(), error))
    session_.markJournalled();
  else
    JOURNALFAILED(error);
}

void TForm1::JOURNALFAILED(const std::string& error) {
  journalbroken_ = true;  // said once; the session goes on in memory
  BOXSHOW(BOX::ERROR, QStringLiteral("The session journal cannot be written (") + QTEXT(error) +
                          QStringLiteral("): this session is kept only if you save it."));
}

void TForm1::closeEvent(QCloseEvent* event) {
  // A normal end: the next start offers no resume.
  JOURNALFLUSH();
  if (journal_ && !journalbroken_) journal_->finish();
  QMainWindow::closeEvent(event);
}

// --------------------------------------------------------------- rebuilding

void TForm1::REBUILD() {
  session::Rebuilt r;
  xmodul::SETENGINECL();
  pipe_.SETPIPECL();
  rebuild_ = &r;
  session_.play(pipe_);
  rebuild_ = nullptr;

  // The lines share their texts: one text per number of the wheel and per
  // outcome, however long the session.
  QString texts[37];
  for (int n = 0; n < 37; ++n) texts[n] = QString::number(n);
  QStringList numbers;
  numbers.reserve(static_cast<qsizetype>(r.numbers.size()));
  for (int8_t n : r.numbers) numbers.append(texts[n]);
  ui->Memo1->SETLINES(std::move(numbers));
  for (size_t m = 0; m < 3; ++m) {
    std::vector<QString> outcome;
    for (const std::string& t : r.outcomeTexts[m]) outcome.push_back(QString::fromStdString(t));
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(r.outcomes[m].size()));
    for (uint8_t i : r.outcomes[m]) lines.append(outcome[i]);
    outcomememos_[m]->SETLINES(std::move(lines));
    setCountLabel(static_cast<int>(m) + 11, r.labels[m]);
  }
  for (int box = 7; box <= 12; ++box) {
    const session::Rebuilt::Box& b = r.boxes[static_cast<size_t>(box - 7)];
    setStakeBox(box, b.text, b.yellow);
  }
  // The sheet, its column widths and the chart, from the rows of the sheet
  // on show.
  clearSheet();
  std::vector<unit1::SHEETROW> rows;
  rows.reserve(r.rows.size());
  for (size_t i = 0; i < r.rows.size(); ++i) {
    const unit1::SHEETLINE& line = r.rows[i];
    rows.push_back(unit1::SHEETTEXTS(line));
    FITCOLUMNS(rows.back());
    chart_->addRow(static_cast<int>(i) + 1, line.MS, line.MG, line.MP.empty() ? 0 : line.MT);
  }
  sheet_.SETROWS(std::move(rows));
  // The sheet shows its newest row, and follows play from there on.
  if (pipe_.YT > 0 && !follow_) {
    follow_ = true;
    QMetaObject::invokeMethod(this, &TForm1::FOLLOW, Qt::QueuedConnection);
  }
}

void TForm1::AFTEREDIT() {
  REBUILD();
  JOURNALREWRITE();
  UPDATEACTIONS();
}

void TForm1::APPLYOPTIONS(const unit1::SPINSETTINGS& s) {
  applyingoptions_ = true;
  QRadioButton* plans[] = {ui->RadioButton1, ui->RadioButton2, ui->RadioButton3, ui->RadioButton4};
  if (types::ISPLAN(s.PROGRESSION)) plans[s.PROGRESSION - 1]->setChecked(true);
  ui->SpinEdit2->setValue(s.LOSELIMIT);
  ui->SpinEdit3->setValue(s.WINLIMIT);
  ui->SpinEdit4->setValue(s.NUMSTEP);
  ui->SpinEdit5->setValue(s.VALSTEP);
  ui->Edit13->setText(QString::fromStdString(s.VALUETEXT));  // last: the steps rewrite it
  applyingoptions_ = false;
}

// A session read from a file or the journal becomes the window's.
void TForm1::ADOPT(session::Session&& s) {
  session_ = std::move(s);
  APPLYOPTIONS(session_.options());
  REBUILD();
  // Nothing is lost by leaving the journal alone until the player acts: the
  // session is in its file. A journal already this run's takes it at once.
  if (journal_ && journal_->isOpen()) JOURNALREWRITE();
  UPDATEACTIONS();
}

// ------------------------------------------------------------------ commands

bool TForm1::UNDOSTEP() {
  if (!session_.undo()) return false;
  AFTEREDIT();
  return true;
}

bool TForm1::REDOSTEP() {
  if (!session_.redo()) return false;
  AFTEREDIT();
  return true;
}

// A correction leaves the number list where the player was looking.
void TForm1::AFTERCORRECTION() {
  QScrollBar* bar = ui->Memo1->verticalScrollBar();
  const int at = bar->value();
  AFTEREDIT();
  bar->setValue(at);
}

bool TForm1::CHANGENUMBER(int LINE, int32_t NUM) {
  if (LINE < 0 || !session_.changeNumber(static_cast<size_t>(LINE), NUM)) return false;
  AFTERCORRECTION();
  return true;
}

bool TForm1::DELETENUMBER(int LINE) {
  if (LINE < 0 || !session_.deleteNumber(static_cast<size_t>(LINE))) return false;
  AFTERCORRECTION();
  return true;
}

bool TForm1::INSERTNUMBER(int LINE, int32_t NUM) {
  std::string error;
  if (LINE < 0 || !session_.insertNumber(static_cast<size_t>(LINE), NUM, error)) {
    if (!error.empty()) BOXSHOW(BOX::ERROR, QTEXT(error));
    return false;
  }
  AFTERCORRECTION();
  return true;
}

bool TForm1::OPENSESSION(const QString& path) {
  const std::string file = path.toStdString();
  std::string text, error;
  auto refuse = [this](const QString& why) {
    BOXSHOW(BOX::ERROR, QStringLiteral("Cannot open the session: ") + why);
    return false;
  };
  if (!session::readFile(file, text, error)) return refuse(QTEXT(error));
  if (std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }))
    return refuse(path + QStringLiteral(": the file is empty"));
  if (const size_t nul = text.find('\0'); nul != std::string::npos) {
    const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<ptrdiff_t>(nul), '\n');
    return refuse(path + QStringLiteral(": line %1: binary data, not a QUIBELO session").arg(line));
  }
  session::Session s;
  if (!s.load(text, session::Session::Source::kFile, error))
    return refuse(path + QStringLiteral(": ") + PRINTABLE(error));
  ADOPT(std::move(s));
  return true;
}

bool TForm1::SAVESESSION(const QString& path) {
  std::string error;
  if (session::writeFileAtomically(path.toStdString(), session_.serialize(), error)) return true;
  BOXSHOW(BOX::ERROR, QStringLiteral("Cannot save the session: ") + QTEXT(error));
  return false;
}

bool TForm1::EXPORTCSV(const QString& path) {
  // The replay tool's own runner writes the CSV, so the file is exactly what
  // quibelo-replay prints for the session. It runs on the engine the window
  // uses; the session then puts the engine back.
  std::string csv, messages, error;
  replay::runReplay(session_.serialize(), replay::Options{}, csv, messages);
  session::restoreEngine(session_);
  if (session::writeFileAtomically(path.toStdString(), csv, error)) return true;
  BOXSHOW(BOX::ERROR, QStringLiteral("Cannot export the record sheet: ") + QTEXT(error));
  return false;
}

void TForm1::NEWSESSION() {
  session::Session fresh;
  fresh.setOptions(SETTINGS());  // the player's options stay as they are
  session_ = std::move(fresh);
  REBUILD();
  if (journal_ && journal_->isOpen()) JOURNALREWRITE();
  UPDATEACTIONS();
}

bool TForm1::RESUMESESSION() {
  if (!journal_) return false;
  const std::optional<session::Journal::Found> found = session::Journal::read(journal_->path());
  if (!found) {
    BOXSHOW(BOX::ERROR, QStringLiteral("There is no last session to resume."));
    return false;
  }
  session::Session s;
  std::string error;
  if (!s.load(found->text, session::Session::Source::kJournal, error)) {
    BOXSHOW(BOX::ERROR, QStringLiteral("Cannot resume the last session: ") +
                            QString::fromStdString(journal_->path()) + QStringLiteral(": ") +
                            PRINTABLE(error));
    return false;
  }
  ADOPT(std::move(s));
  // From here on the journal is this run's: rewritten whole, without a line
  // a crash may have cut.
  JOURNALREWRITE();
  UPDATEACTIONS();
  return true;
}

bool TForm1::ASK(const QString& question) {
  if (askhook_) return askhook_(question);
  QMessageBox box(QMessageBox::Question, windowTitle(), question, QMessageBox::NoButton, this);
  QPushButton* resume = box.addButton(QStringLiteral("Resume"), QMessageBox::AcceptRole);
  box.addButton(QStringLiteral("New"), QMessageBox::RejectRole);
  box.setDefaultButton(resume);
  box.exec();
  return box.clickedButton() == resume;
}

void TForm1::STARTSESSION(const QStringList& arguments) {
  if (arguments.size() > 1) {
    OPENSESSION(arguments.at(1));
    return;
  }
  if (!journal_) return;
  const std::optional<session::Journal::Found> found = session::Journal::read(journal_->path());
  if (!found || found->endedNormally) return;
  session::Session s;
  std::string error;
  if (!s.load(found->text, session::Session::Source::kJournal, error) || s.empty()) return;
  const QString question =
      QStringLiteral("The last session did not end normally. It holds %1 numbers.\nResume it?")
          .arg(s.shownCount());
  if (!ASK(question)) return;
  ADOPT(std::move(s));
  JOURNALREWRITE();
  UPDATEACTIONS();
}
