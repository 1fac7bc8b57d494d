// The window's sessions: the menu behind the tab bar's corner button, the
// corrections from the number list, and the table's questions shown in the
// window's dialogs. What happens to a session (what is asked, what is kept,
// what is written) is the table's; the window only shows it and hands the
// player's answers back. The pages themselves are untouched: the menu lives
// in the tab bar's corner and the corrections in the number list's context
// menu.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <functional>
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
#include <QToolButton>
#include <algorithm>

#include "chart.h"
#include "journal.h"
#include "memo.h"
#include "ui_unit1.h"
#include "unit1.h"

namespace {

QString QTEXT(const std::string& text) { return QString::fromStdString(text); }

// A dialog's label for text from outside (a file's name): shown as it is.
QLabel* PLAINLABEL() {
  auto* label = new QLabel;
  label->setTextFormat(Qt::PlainText);
  return label;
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
        const QString path =
            QFileDialog::getOpenFileName(this, QStringLiteral("Open session"), {}, SESSIONFILTER);
        if (!path.isEmpty()) OPENSESSION(path);
      });
  add(QStringLiteral("Save session"), QKeySequence(Qt::CTRL | Qt::Key_S), QKeySequence::Save,
      [this] { SAVE(); });
  add(QStringLiteral("Save session as…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
      QKeySequence::SaveAs, [this] {
        BEFOREACTION();
        RUN(table_->saveAs());
      });
  add(QStringLiteral("Export record sheet as CSV…"), none, nodesktop, [this] {
    QFileDialog dialog(this, QStringLiteral("Export CSV"), {},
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
  if (!undoaction_ || !table_) return;
  undoaction_->setEnabled(table_->canUndo());
  redoaction_->setEnabled(table_->canRedo());
  // The last run's session can be resumed until this run writes its own.
  resumeaction_->setEnabled(table_->canResumeLast());
  SETTITLE();
}

void TForm1::FILLPREVIOUS() {
  previousmenu_->clear();
  const std::vector<table::PreviousSession> kept = table_->previous();
  for (const table::PreviousSession& k : kept) {
    const QString path = QTEXT(k.id);
    previousmenu_->addAction(QTEXT(k.description), this, [this, path] { RESUMEKEPT(path); });
  }
  previousmenu_->setEnabled(!kept.empty());
}

void TForm1::SETTITLE() {
  const QString title = QTEXT(table_->title());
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
  const int32_t current = table_->view().numbers.at(static_cast<size_t>(line));
  const QString spin = QStringLiteral("spin %1: %2").arg(line + 1).arg(current);
  auto ask = [this](const QString& title, int32_t value, bool& ok) {
    return QInputDialog::getInt(this, title, QStringLiteral("Number (0..36):"), value, 0,
                                table::kHighestNumber, 1, &ok);
  };
  auto menu = std::make_unique<QMenu>(this);
  menu->addAction(QStringLiteral("Change %1…").arg(spin), this, [=, this] {
    bool ok = false;
    const int32_t n = ask(QStringLiteral("Change number"), current, ok);
    if (ok) CHANGENUMBER(line, n);
  });
  menu->addAction(QStringLiteral("Delete %1").arg(spin), this, [=, this] { DELETENUMBER(line); });
  menu->addAction(QStringLiteral("Insert a number before %1…").arg(spin), this, [=, this] {
    // A full sheet refuses at once, before the player picks a number.
    const std::string refused = table_->insertRefusal(static_cast<size_t>(line));
    if (!refused.empty()) {
      BOXSHOW(BOX::ERROR, QTEXT(refused));
      return;
    }
    bool ok = false;
    const int32_t n = ask(QStringLiteral("Insert number"), 0, ok);
    if (ok) INSERTNUMBER(line, n);
  });
  return menu;
}

// ----------------------------------------------------------------- options

void TForm1::SETOPTIONWATCH() {
  for (QRadioButton* r : {ui->RadioButton1, ui->RadioButton2, ui->RadioButton3, ui->RadioButton4})
    connect(r, &QRadioButton::toggled, this, &TForm1::NOTEOPTIONS);
  for (QSpinBox* s : {ui->SpinEdit2, ui->SpinEdit3, ui->SpinEdit4, ui->SpinEdit5})
    connect(s, &QSpinBox::valueChanged, this, &TForm1::NOTEOPTIONS);
  connect(ui->Edit13, &QLineEdit::textChanged, this, &TForm1::NOTEOPTIONS);
}

// The options belong to the session from the first moment: the table
// journals each change.
void TForm1::NOTEOPTIONS() {
  if (applyingoptions_) return;
  table_->setOptions(SETTINGS());
  SHOWTABLE();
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

// ------------------------------------------------------------- the dialogs

bool TForm1::RUN(table::Need need) {
  std::unique_ptr<QProgressDialog> progress;
  for (;;) {
    if (need == table::Need::kAnswer) {
      const table::Question& q = table_->question();
      QStringList choices;
      for (const std::string& c : q.choices) choices << QTEXT(c);
      const QString chosen = CHOOSE(QTEXT(q.title), QTEXT(q.text), choices);
      const qsizetype i = choices.indexOf(chosen);
      need = table_->answer(i < 0 ? q.cancel : static_cast<size_t>(i));
    } else if (need == table::Need::kSavePath) {
      need = table_->savePath(SAVEASPATH().toStdString());
    } else if (need == table::Need::kReading) {
      // A long file is read in steps under a progress dialog, so that the
      // window never seems frozen.
      if (!progress) {
        progress = std::make_unique<QProgressDialog>(QStringLiteral("Reading the session…"),
                                                     QStringLiteral("Cancel"), 0, 1000, this);
        progress->setWindowTitle(QStringLiteral("Opening"));
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(0);
        progress->setAutoClose(false);
        progress->setAutoReset(false);
      }
      progress->setValue(static_cast<int>(table_->readProgress() * 999));
      QCoreApplication::processEvents();
      if (progress->wasCanceled()) {
        table_->cancelReading();
        need = table::Need::kNothing;
      } else {
        need = table_->readStep();
      }
    } else {
      break;
    }
  }
  progress.reset();
  SHOWTABLE();
  return table_->succeeded();
}

QString TForm1::SAVEASPATH() {
  if (saveashook_) return saveashook_();
  QFileDialog dialog(this, QStringLiteral("Save session as"), {}, SESSIONFILTER);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("quibelo"));
  dialog.selectFile(QTEXT(table_->suggestedName()));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

QString TForm1::CHOOSE(const QString& title, const QString& question, const QStringList& answers) {
  if (choicehook_) return choicehook_(question, answers);
  QMessageBox box(QMessageBox::Question, title, question, QMessageBox::NoButton, this);
  box.setTextFormat(Qt::PlainText);  // a question names files: never markup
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

void TForm1::closeEvent(QCloseEvent* event) {
  // The program ending on a full sheet cannot wait for an answer: the table
  // asks nothing then.
  if (!RUN(table_->quit()) || !table_->quitting()) {
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

// ------------------------------------------------------------------ commands

bool TForm1::UNDOSTEP() {
  BEFOREACTION();
  if (!table_->undo()) return false;
  SHOWTABLE();
  return true;
}

bool TForm1::REDOSTEP() {
  BEFOREACTION();
  if (!table_->redo()) return false;
  SHOWTABLE();
  return true;
}

// A correction leaves the number list where the player was looking.
bool TForm1::CORRECT(int LINE, const std::function<bool(size_t)>& edit) {
  BEFOREACTION();
  QScrollBar* bar = ui->Memo1->verticalScrollBar();
  const int at = bar->value();
  const bool done = LINE >= 0 && edit(static_cast<size_t>(LINE));
  SHOWTABLE();
  if (done) bar->setValue(at);
  return done;
}

bool TForm1::CHANGENUMBER(int LINE, int32_t NUM) {
  return CORRECT(LINE, [&](size_t line) { return table_->changeNumber(line, NUM); });
}

bool TForm1::DELETENUMBER(int LINE) {
  return CORRECT(LINE, [&](size_t line) { return table_->deleteNumber(line); });
}

bool TForm1::INSERTNUMBER(int LINE, int32_t NUM) {
  return CORRECT(LINE, [&](size_t line) { return table_->insertNumber(line, NUM); });
}

bool TForm1::OPENSESSION(const QString& path) {
  BEFOREACTION();
  QElapsedTimer clock;
  std::unique_ptr<QProgressDialog> progress;
  // The file itself is read in steps too, under the same kind of dialog.
  auto step = [&](size_t done, size_t total) {
    if (!progress && total >= (size_t{1} << 20)) {
      progress = std::make_unique<QProgressDialog>(this);
      progress->setLabel(PLAINLABEL());  // the file's name as it is, never markup
      progress->setLabelText(QStringLiteral("Reading %1…").arg(QFileInfo(path).fileName()));
      progress->setCancelButtonText(QStringLiteral("Cancel"));
      progress->setRange(0, 1000);
      progress->setWindowTitle(QStringLiteral("Opening"));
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
  const table::Need need = table_->open(path.toStdString(), step);
  progress.reset();
  return RUN(need);
}

bool TForm1::SAVESESSION(const QString& path) {
  BEFOREACTION();
  table::Need need = table_->saveAs();
  if (need == table::Need::kSavePath) need = table_->savePath(path.toStdString());
  return RUN(need);
}

bool TForm1::SAVE() {
  BEFOREACTION();
  return RUN(table_->save());
}

bool TForm1::EXPORTCSV(const QString& path) {
  BEFOREACTION();
  const bool done = table_->exportCsv(path.toStdString());
  SHOWTABLE();
  return done;
}

void TForm1::NEWSESSION() {
  BEFOREACTION();
  RUN(table_->newSession());
}

bool TForm1::RESUMESESSION() {
  BEFOREACTION();
  return RUN(table_->resumeLast());
}

bool TForm1::RESUMEKEPT(const QString& path) {
  BEFOREACTION();
  return RUN(table_->resumePrevious(path.toStdString()));
}

// --------------------------------------------------------------- start-up

void TForm1::NEWTABLE(std::unique_ptr<table::FileShelf> shelf) {
  table_.reset();
  shelf_ = std::move(shelf);
  table_ = std::make_unique<table::Table>(*shelf_);
  // The page shows the new table's options: nothing is journalled before
  // the start has looked at the last run's journal.
  drawngeneration_ = NOTDRAWN;
  SHOWTABLE();
}

void TForm1::SETJOURNAL(const QString& path) {
  NEWTABLE(std::make_unique<table::FileShelf>(path.toStdString()));
}

QString TForm1::JOURNALPATH() const { return QTEXT(shelf_->journalPath()); }

// 1 for the first window on the state folder, 2 for a second one open at
// the same time, and so on: the number of the journal it claimed.
int TForm1::WINDOWNUMBER() const {
  const QString name = QFileInfo(JOURNALPATH()).completeBaseName();
  const qsizetype dash = name.lastIndexOf('-');
  bool ok = false;
  const int n = dash < 0 ? 1 : name.mid(dash + 1).toInt(&ok);
  return ok && n > 1 ? n : 1;
}

void TForm1::STARTSESSION(const QStringList& arguments) {
  // "quibelo FILE" opens a session; otherwise a session that did not end
  // normally is offered for resuming.
  RUN(table_->start(arguments.size() > 1 ? arguments.at(1).toStdString() : std::string()));
}
