// The window's sessions: the menu behind the tab bar's corner button, the
// recording of every player action, the journal, undo and redo, corrections
// from the number list, and the session files. The pages themselves are
// untouched: the menu lives in the tab bar's corner and the corrections in
// the number list's context menu.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <future>

#include "journal.h"
#include "chart.h"
#include "memo.h"
#include "sheet_csv.h"
#include "ui_unit1.h"
#include "unit1.h"
#include "xmodul.h"

namespace {

QString QTEXT(const std::string& text) { return QString::fromStdString(text); }

// A message naming a file's content: control characters of a binary file
// shown as '?', so the message stays one readable line.
QString PRINTABLE(const std::string& text) { return QTEXT(session::oneLine(text)); }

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
  // The sessions that new ones replaced, newest first, listed as the menu
  // opens.
  previousmenu_ = sessionmenu_->addMenu(QStringLiteral("Resume a previous session"));
  connect(sessionmenu_, &QMenu::aboutToShow, this, &TForm1::FILLPREVIOUS);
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
  SETTITLE();
}

void TForm1::FILLPREVIOUS() {
  previousmenu_->clear();
  if (!journal_) return;
  const QString dir = QFileInfo(QTEXT(journal_->path())).path();
  const std::vector<std::string> kept = session::previousSessions(dir.toStdString());
  for (const std::string& k : kept) {
    const QString path = QTEXT(k);
    // Named by when it was last played.
    const QString when =
        QFileInfo(path).lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    previousmenu_->addAction(QStringLiteral("Session of %1").arg(when), this,
                             [this, path] { RESUMEKEPT(path); });
  }
  previousmenu_->setEnabled(!kept.empty());
}

// The title names the session's file and marks a session with unsaved
// actions, as desktop programs do; it tells when the journal is not kept.
void TForm1::SETTITLE() {
  QString title = sessionfile_.isEmpty()
                      ? QStringLiteral("QUIBELO")
                      : QFileInfo(sessionfile_).fileName() + QStringLiteral(" \u2014 QUIBELO");
  if (session_.unsaved()) title.prepend(QLatin1Char('*'));
  if (journalbroken_) title += QStringLiteral(" (no journal: save the session)");
  if (title != windowTitle()) setWindowTitle(title);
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
  SETTITLE();
}

void TForm1::STEPBEGIN(const pipeline::SPINSETTINGS& settings) {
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
  journalerror_.clear();
  keepjournal_ = true;
  if (!path.isEmpty()) {
    journal_ = std::make_unique<session::Journal>(path.toStdString());
    std::string error;
    journal_->claim(error);  // a journal no lock can be made for is still written
  }
  if (undoaction_) UPDATEACTIONS();
}

QString TForm1::JOURNALPATH() const { return journal_ ? QTEXT(journal_->path()) : QString(); }

void TForm1::JOURNALFLUSH() {
  journalpending_ = false;
  // After a normal end nothing more is written: the end mark stays last.
  if (!journal_ || journalbroken_ || journal_->finished()) return;
  if (!journal_->isOpen()) return JOURNALREWRITE();
  const std::string lines = session_.unjournalled();
  std::string error;
  if (!lines.empty() && !journal_->append(lines, error)) JOURNALFAILED(error);
}

void TForm1::JOURNALREWRITE() {
  journalpending_ = false;
  if (!journal_ || journalbroken_ || journal_->finished()) return;
  std::string error;
  // The first write of this run: the last run's session becomes a previous
  // one instead of being overwritten.
  if (!journal_->isOpen() && keepjournal_) session::keepPrevious(journal_->path(), error);
  keepjournal_ = false;
  error.clear();
  if (journal_->replace(session_.serialize(), error))
    session_.markJournalled();
  else
    JOURNALFAILED(error);
}

void TForm1::JOURNALFAILED(const std::string& error) {
  journalbroken_ = true;  // said once; the session goes on in memory
  journalerror_ = error;
  SETTITLE();
  BOXSHOW(BOX::ERROR, QStringLiteral("The session journal cannot be written (") + QTEXT(error) +
                          QStringLiteral("): this session is kept only if you save it."));
}

// Before the session is replaced or the window closes. A session of
// unsaved actions is saved, discarded or kept as it is, as the player says.
bool TForm1::MAYREPLACE(const QString& doing) {
  if (!session_.unsaved()) return true;
  QString question;
  if (journalbroken_)
    question = QStringLiteral("The session journal cannot be written (") + QTEXT(journalerror_) +
               QStringLiteral("): this session is kept only if you save it.\n");
  question += QStringLiteral("The session has actions that are in no saved file.\nSave it before %1?")
                  .arg(doing);
  const QString save = QStringLiteral("Save"), discard = QStringLiteral("Discard");
  const QString answer = CHOOSE(question, {save, discard, QStringLiteral("Cancel")});
  if (answer == discard) return true;
  if (answer != save) return false;
  const QString path = sessionfile_.isEmpty() ? SAVEASPATH() : sessionfile_;
  return !path.isEmpty() && SAVESESSION(path);
}

QString TForm1::SAVEASPATH() {
  if (saveashook_) return saveashook_();
  QFileDialog dialog(this, QStringLiteral("Save session as"), {}, SESSIONFILTER);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("quibelo"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

QString TForm1::CHOOSE(const QString& question, const QStringList& answers) {
  if (choicehook_) return choicehook_(question, answers);
  QMessageBox box(QMessageBox::Question, windowTitle(), question, QMessageBox::NoButton, this);
  for (const QString& a : answers) {
    const QMessageBox::ButtonRole role = a == QLatin1String("Cancel") ? QMessageBox::RejectRole
                                         : a == QLatin1String("Discard")
                                             ? QMessageBox::DestructiveRole
                                             : QMessageBox::AcceptRole;
    QPushButton* b = box.addButton(a, role);
    if (a == answers.first()) box.setDefaultButton(b);
  }
  box.exec();
  return box.clickedButton() ? box.clickedButton()->text() : QString();
}

// The journal's session, before another replaces it, joins the previous
// sessions.
void TForm1::KEEPJOURNAL() {
  if (!journal_ || journalbroken_) return;
  if (journal_->isOpen()) JOURNALFLUSH();
  std::string error;
  session::keepPrevious(journal_->path(), error);
  keepjournal_ = false;
}

void TForm1::closeEvent(QCloseEvent* event) {
  // The program ending on a full sheet cannot wait for an answer; its
  // session stays in the journal, which any later run resumes.
  if (!forcedend_ && !MAYREPLACE(QStringLiteral("quitting"))) {
    event->ignore();
    return;
  }
  // A normal end: the next start offers no resume. A run that did nothing
  // leaves the last run's journal as it is.
  if (journal_ && !journalbroken_ && (journal_->isOpen() || !session_.empty())) {
    JOURNALFLUSH();
    journal_->finish();
  }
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
    setCountLabel(static_cast<pipeline::PAIR>(m), r.labels[m]);
  }
  for (int box = 0; box < pipeline::STAKEBOXCOUNT; ++box) {
    const session::Rebuilt::Box& b = r.boxes[static_cast<size_t>(box)];
    setStakeBox(static_cast<pipeline::STAKEBOX>(box), b.text, b.yellow);
  }
  // The sheet, its column widths and the chart, from the rows of the sheet
  // on show.
  clearSheet();
  std::vector<pipeline::SHEETROW> rows;
  rows.reserve(r.rows.size());
  for (size_t i = 0; i < r.rows.size(); ++i) {
    const pipeline::SHEETLINE& line = r.rows[i];
    rows.push_back(pipeline::SHEETTEXTS(line));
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

void TForm1::APPLYOPTIONS(const pipeline::SPINSETTINGS& s) {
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

// Reads a session file: a long one in steps, under a progress dialog, so
// that the window never seems frozen.
bool TForm1::READSESSION(const QString& path, session::Session& s, size_t& leftOut, QString& why) {
  constexpr size_t kShowProgressFrom = size_t{1} << 20;  // bytes
  const std::string file = path.toStdString();
  std::string text, error;
  std::unique_ptr<QProgressDialog> progress;
  QElapsedTimer clock;
  auto step = [&](size_t done, size_t total) {
    if (!progress && total >= kShowProgressFrom) {
      progress = std::make_unique<QProgressDialog>(
          QStringLiteral("Reading %1…").arg(QFileInfo(path).fileName()), QStringLiteral("Cancel"),
          0, 1000, this);
      progress->setWindowModality(Qt::WindowModal);
      progress->setMinimumDuration(0);
      progress->setAutoClose(false);
      progress->setAutoReset(false);
    }
    if (!progress) return true;
    // Repainted a few times a second, not at every step of reading.
    if (clock.isValid() && clock.elapsed() < 40 && done < total) return true;
    clock.start();
    progress->setValue(static_cast<int>(static_cast<double>(done) / static_cast<double>(total) * 999));
    QCoreApplication::processEvents();
    return !progress->wasCanceled();
  };
  if (!session::readFile(file, text, error, size_t{256} << 20, step)) {
    why = QTEXT(error);  // empty: cancelled
    return false;
  }
  if (const std::string reason = session::notASession(text); !reason.empty()) {
    why = path + QStringLiteral(": ") + QTEXT(reason);
    return false;
  }
  bool loaded = false;
  if (!progress) {
    loaded = s.load(text, session::Session::Source::kFile, error, &leftOut);
  } else {
    // Reading the actions of a long file takes a while: it runs beside the
    // window, which goes on painting its progress.
    progress->setLabelText(QStringLiteral("Reading the actions of %1…").arg(QFileInfo(path).fileName()));
    progress->setRange(0, 0);
    std::future<bool> done = std::async(std::launch::async, [&] {
      return s.load(text, session::Session::Source::kFile, error, &leftOut);
    });
    while (done.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
      QCoreApplication::processEvents();
    loaded = done.get();
    if (progress->wasCanceled()) {
      why.clear();
      return false;
    }
  }
  if (!loaded) why = path + QStringLiteral(": ") + PRINTABLE(error);
  return loaded;
}

bool TForm1::OPENSESSION(const QString& path) {
  session::Session s;
  size_t leftOut = 0;
  QString why;
  if (!READSESSION(path, s, leftOut, why)) {
    if (!why.isEmpty()) BOXSHOW(BOX::ERROR, QStringLiteral("Cannot open the session: ") + why);
    return false;
  }
  if (leftOut > 0) {
    const QString open = QStringLiteral("Open the first %1 numbers").arg(s.shownCount());
    const QString question =
        QStringLiteral("%1 holds more numbers than a record sheet takes (%2): the %3 numbers after "
                       "the full sheet cannot be played.\nOpen the session up to the full sheet?")
            .arg(path)
            .arg(session::kSheetCapacity)
            .arg(leftOut);
    if (CHOOSE(question, {open, QStringLiteral("Cancel")}) != open) return false;
  }
  if (!MAYREPLACE(QStringLiteral("opening another session"))) return false;
  KEEPJOURNAL();
  // What was left out is not in the session as it is now.
  if (leftOut == 0) sessionfile_ = path;
  ADOPT(std::move(s));
  return true;
}

bool TForm1::SAVESESSION(const QString& path) {
  std::string error;
  if (session::writeFileAtomically(path.toStdString(), session_.serialize(), error)) {
    session_.markSaved();
    sessionfile_ = path;
    SETTITLE();
    return true;
  }
  BOXSHOW(BOX::ERROR, QStringLiteral("Cannot save the session: ") + QTEXT(error));
  return false;
}

bool TForm1::EXPORTCSV(const QString& path) {
  // The session plays itself on the engine the window uses, so the file is
  // exactly what quibelo-replay prints for the session's file; the session
  // then puts the engine back.
  std::string error;
  const std::string csv = session::sheetCsv(session_);
  session::restoreEngine(session_);
  if (session::writeFileAtomically(path.toStdString(), csv, error)) return true;
  BOXSHOW(BOX::ERROR, QStringLiteral("Cannot export the record sheet: ") + QTEXT(error));
  return false;
}

void TForm1::NEWSESSION() {
  if (!MAYREPLACE(QStringLiteral("starting a new session"))) return;
  KEEPJOURNAL();
  session::Session fresh;
  fresh.setOptions(SETTINGS());  // the player's options stay as they are
  session_ = std::move(fresh);
  sessionfile_.clear();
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
  if (!MAYREPLACE(QStringLiteral("resuming the last session"))) return false;
  // The journal holds the session resumed: rewritten, not kept twice.
  if (journal_->isOpen()) KEEPJOURNAL();
  keepjournal_ = false;
  sessionfile_.clear();
  ADOPT(std::move(s));
  // From here on the journal is this run's: rewritten whole, without a line
  // a crash may have cut.
  JOURNALREWRITE();
  UPDATEACTIONS();
  return true;
}

bool TForm1::RESUMEKEPT(const QString& path) {
  if (!journal_) return false;
  const std::optional<session::Journal::Found> found = session::Journal::read(path.toStdString());
  session::Session s;
  std::string error;
  if (!found || !s.load(found->text, session::Session::Source::kJournal, error)) {
    BOXSHOW(BOX::ERROR, QStringLiteral("Cannot resume the session: ") + path +
                            (found ? QStringLiteral(": ") + PRINTABLE(error) : QString()));
    return false;
  }
  if (!MAYREPLACE(QStringLiteral("resuming another session"))) return false;
  KEEPJOURNAL();
  sessionfile_.clear();
  ADOPT(std::move(s));
  JOURNALREWRITE();
  // The journal holds it now: it is no longer a previous session.
  if (!journalbroken_) session::dropKept(path.toStdString());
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
  const bool file = arguments.size() > 1;
  if (journal_) {
    const std::string path = journal_->path();
    const std::optional<session::Journal::Found> found = session::Journal::read(path);
    session::Session s;
    std::string error;
    if (!found && session::exists(path)) {
      // There, but not a file that can be read at all (too large, a folder).
      std::string content, ignored;
      session::readFile(path, content, error);
      const std::string aside = session::putAside(path, ignored);
      BOXSHOW(BOX::ERROR, QStringLiteral("The last session's journal cannot be read (") + QTEXT(error) +
                              QStringLiteral(").") +
                              (aside.empty() ? QString()
                                             : QStringLiteral(" It is kept as ") + QTEXT(aside) +
                                                   QStringLiteral(".")));
    } else if (found && !s.load(found->text, session::Session::Source::kJournal, error)) {
      // A journal that cannot be read back is never overwritten: it is put
      // aside, and what can be read of it is offered.
      std::string ignored;
      const std::string aside = session::putAside(path, ignored);
      session::Session part;
      part.load(session::readablePart(found->text), session::Session::Source::kJournal, ignored);
      QString message = QStringLiteral("The last session's journal cannot be read back: ") +
                        QTEXT(path) + QStringLiteral(": ") + PRINTABLE(error) + QStringLiteral(".");
      if (!aside.empty()) message += QStringLiteral("\nIt is kept as ") + QTEXT(aside) + QStringLiteral(".");
      if (file || part.empty()) {
        BOXSHOW(BOX::ERROR, message);
      } else {
        const QString open = QStringLiteral("Open");
        message += QStringLiteral("\nOpen what can be read of it (%1 numbers)?").arg(part.shownCount());
        if (CHOOSE(message, {open, QStringLiteral("New session")}) == open) {
          keepjournal_ = false;
          ADOPT(std::move(part));
          JOURNALREWRITE();
          UPDATEACTIONS();
        }
      }
    } else if (!file && found && !found->endedNormally && !s.empty()) {
      const QString question =
          QStringLiteral("The last session did not end normally. It holds %1 numbers.\nResume it?")
              .arg(s.shownCount());
      if (ASK(question)) {
        keepjournal_ = false;
        ADOPT(std::move(s));
        JOURNALREWRITE();
        UPDATEACTIONS();
      }
    }
    // With a file named, an unfinished journal stays as it is: "Resume last
    // session" offers it until this run writes its own, which keeps it
    // among the previous sessions.
  }
  if (file) OPENSESSION(arguments.at(1));
}
