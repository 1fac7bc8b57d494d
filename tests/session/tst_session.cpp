// The window's sessions, driven as a player drives them, offscreen: saved
// and replayed by quibelo-replay, opened again, undone and corrected against
// a fresh window that plays the corrected actions, a killed window resumed
// from its journal, bad files refused, numbers typed on the "Table" page.
// Every test keeps its journal in a temporary XDG_STATE_HOME.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QProgressDialog>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "journal.h"
#include "memo.h"
#include "ui_unit1.h"
#include "unit1.h"
#include "xmodul.h"

namespace {

// One player action as the tests play it on the window.
struct ACT {
  enum KIND { NUMBER, RESETCN, RESETCARNET, PLAN, LOSE } kind = NUMBER;
  int value = 0;
};

// A mixed game under `plan`: zeros, a plan switch, a stop-loss limit that
// brings message boxes, both resets.
std::vector<ACT> GAME(int plan, unsigned seed, int count) {
  std::mt19937 rng(seed);
  std::vector<ACT> acts{{ACT::PLAN, plan}, {ACT::LOSE, 2}};
  for (int i = 0; i < count; ++i) {
    const unsigned r = rng() % 100;
    if (r < 3)
      acts.push_back({ACT::RESETCARNET, 0});
    else if (r < 5)
      acts.push_back({ACT::RESETCN, 0});
    else if (r == 5)
      acts.push_back({ACT::PLAN, static_cast<int>(rng() % 4) + 1});
    else
      acts.push_back({ACT::NUMBER, r < 12 ? 0 : static_cast<int>(rng() % 37)});
  }
  acts.push_back({ACT::PLAN, plan});
  return acts;
}

// Everything the window shows of a session, as texts.
QStringList STATE(TForm1& f) {
  Ui::TForm1& ui = f.UI();
  QStringList s;
  s << "numbers:" + ui.Memo1->LINES().join(' ');
  for (TMEMO* m : {ui.Memo3, ui.Memo4, ui.Memo5}) s << "memo:" + m->LINES().join('|');
  for (QLabel* l : {ui.Label11, ui.Label12, ui.Label13}) s << "label:" + l->text();
  for (QLineEdit* e : {ui.Edit7, ui.Edit8, ui.Edit9, ui.Edit10, ui.Edit11, ui.Edit12})
    s << "box:" + e->text() + "/" + e->palette().color(QPalette::Base).name();
  for (int r = 1; r <= f.PIPE().YT + 1; ++r) {
    QStringList row;
    for (int c = 0; c < 12; ++c) row << f.SHEET().CELL(c, r);
    s << row.join(',');
  }
  const pipeline::SPINSETTINGS o = f.SETTINGS();
  s << QStringLiteral("options:%1 %2 %3 %4 %5 %6")
           .arg(o.PROGRESSION)
           .arg(o.NUMSTEP)
           .arg(o.VALSTEP)
           .arg(QString::fromStdString(o.VALUETEXT))
           .arg(o.WINLIMIT)
           .arg(o.LOSELIMIT);
  s << QStringLiteral("k:%1 yt:%2").arg(xmodul::GETK()).arg(f.PIPE().YT);
  return s;
}

QByteArray READ(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TestSession : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> dir;
  std::unique_ptr<TForm1> form;
  QStringList shown;  // message boxes, as they came
  QStringList asked;    // questions with named answers, as they came
  QStringList answers;  // the answers to give them, in order ("Cancel" once none is left)
  QString saveAs;       // the file a Save without a file name is given

  Ui::TForm1& ui() { return form->UI(); }
  QString JOURNAL() const { return dir->path() + "/state/quibelo/last-session.quibelo"; }

  // A window as at program start, on a cleared engine.
  void NEWFORM() {
    form.reset();
    xmodul::SETENGINECL();
    form = std::make_unique<TForm1>();
    form->SETBOXHOOK([this](TForm1::BOX, const QString& text) { shown << text; });
    form->SETLAUNCHER([](const QString&) { return true; });
    form->SETCHOICEHOOK([this](const QString& question, const QStringList& choices) {
      asked << question;
      const QString a = answers.isEmpty() ? QStringLiteral("Cancel") : answers.takeFirst();
      if (!choices.contains(a)) qWarning("answer %s not offered", qPrintable(a));
      return a;
    });
    form->SETSAVEASHOOK([this] { return saveAs; });
    form->show();
  }
  void WRITE(const QString& path, const QByteArray& content) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
  }
  QStringList PREVIOUS() const {
    QDir d(dir->path() + "/state/quibelo");
    QStringList names = d.entryList({QStringLiteral("previous-*.quibelo")}, QDir::Files, QDir::Name);
    std::reverse(names.begin(), names.end());
    for (QString& n : names) n = d.filePath(n);
    return names;
  }
  void PLAY(const std::vector<ACT>& acts) {
    QRadioButton* plans[] = {ui().RadioButton1, ui().RadioButton2, ui().RadioButton3,
                             ui().RadioButton4};
    for (const ACT& a : acts) {
      switch (a.kind) {
        case ACT::NUMBER:
          form->SPEEDBUTTON(a.value == 0 ? 37 : a.value)->click();
          break;
        case ACT::RESETCN:
          ui().Button5->click();
          break;
        case ACT::RESETCARNET:
          ui().Button4->click();
          break;
        case ACT::PLAN:
          plans[a.value - 1]->click();
          break;
        case ACT::LOSE:
          ui().SpinEdit2->setValue(a.value);
          break;
      }
    }
    QCoreApplication::processEvents();  // painted, so journaled
  }
  // The boxes shown since the first `from` by a correction: a limit it made
  // reached where it was not, each once, and nothing the player has seen.
  bool NEWONLY(qsizetype from) const {
    const QStringList since = shown.mid(from);
    for (const QString& m : since)
      if (!m.startsWith(QLatin1String("STOP ")) || m.contains('\n') || since.count(m) > 1) return false;
    return true;
  }
  // A previous session's file as the journal was, without the order it
  // records.
  static QByteArray KEPT(const QString& path) {
    QByteArray text = READ(path);
    const QByteArray header("# QUIBELO session\n"), mark("# previous session ");
    if (text.startsWith(header + mark)) text.remove(header.size(), text.indexOf('\n', header.size()) + 1 - header.size());
    return text;
  }
  // The position in `acts` of number-list line `line`.
  static size_t ACTOFLINE(const std::vector<ACT>& acts, int line) {
    for (size_t i = 0; i < acts.size(); ++i)
      if (acts[i].kind == ACT::NUMBER && line-- == 0) return i;
    return acts.size();
  }

 private slots:
  void init() {
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    qputenv("XDG_STATE_HOME", (dir->path() + "/state").toUtf8());
    shown.clear();
    asked.clear();
    answers.clear();
    saveAs.clear();
    NEWFORM();
  }
  void cleanup() {
    form.reset();
    dir.reset();
  }

  // Played in the window, saved, replayed by quibelo-replay: the window's
  // own sheet; exported: the very same CSV; opened again: the same window.
  void roundTrip() {
    PLAY(GAME(types::AMERICANA, 5, 150));
    ui().SpinEdit4->setValue(4);  // Num.Step, then a typed Value
    ui().Edit13->setText(QStringLiteral("7"));
    ui().SpinEdit1->setValue(12);
    ui().Button2->click();  // a draw of 12
    PLAY({{ACT::NUMBER, 0}, {ACT::NUMBER, 14}});
    ui().SpinEdit3->setValue(9);  // changed after the last spin
    const QStringList before = STATE(*form);
    const QString file = dir->path() + "/game.quibelo";
    QVERIFY(form->SAVESESSION(file));

    QProcess replay;
    replay.start(QStringLiteral(QUIBELO_REPLAY), {file});
    QVERIFY(replay.waitForFinished(30000));
    QCOMPARE(replay.exitCode(), 0);
    const QByteArray csv = replay.readAllStandardOutput();
    const QList<QByteArray> lines = csv.trimmed().split('\n');
    // quibelo-replay prints every sheet; the window shows the last one.
    QStringList tail, sheet;
    for (qsizetype i = lines.size() - form->PIPE().YT; i < lines.size(); ++i)
      tail << QString::fromUtf8(lines[i]);
    for (int r = 1; r <= form->PIPE().YT; ++r) {
      QStringList row;
      for (int c = 0; c < 12; ++c) row << form->SHEET().CELL(c, r);
      sheet << row.join(',');
    }
    QVERIFY(form->PIPE().YT > 0);
    QCOMPARE(tail, sheet);

    const QString exported = dir->path() + "/game.csv";
    QVERIFY(form->EXPORTCSV(exported));
    QCOMPARE(READ(exported), csv);
    QCOMPARE(STATE(*form), before);  // exporting changed nothing

    NEWFORM();
    const int boxes = static_cast<int>(shown.size());
    QVERIFY(form->OPENSESSION(file));
    QCOMPARE(STATE(*form), before);
    QVERIFY2(shown.size() == boxes, qPrintable(shown.join('|')));  // its messages were seen
    // Playing on from the opened session is playing on from the original.
    PLAY({{ACT::NUMBER, 22}});
    NEWFORM();
    QVERIFY(form->OPENSESSION(file));
    PLAY({{ACT::NUMBER, 22}});
    QCOMPARE(form->SESSION().shownCount(), size_t(ui().Memo1->LINES().size()));
  }

  // Undo and each correction equal a fresh window that plays the corrected
  // actions, under each plan, across resets, zeros and plan switches; undo
  // shows no box, a correction only a limit it makes reached, once.
  void undoAndCorrections_data() {
    QTest::addColumn<int>("plan");
    QTest::newRow("hollandese") << int(types::HOLLANDESE);
    QTest::newRow("Martingala") << int(types::MARTINGALA);
    QTest::newRow("Imbattibile") << int(types::IMBATTIBILE);
    QTest::newRow("Americana") << int(types::AMERICANA);
  }
  void undoAndCorrections() {
    QFETCH(int, plan);
    const std::vector<ACT> game = GAME(plan, 100 + plan, 300);
    std::mt19937 rng(plan);
    for (int round = 0; round < 4; ++round) {
      NEWFORM();
      PLAY(game);
      std::vector<ACT> fixed = game;
      const int lines = static_cast<int>(ui().Memo1->LINES().size());
      const int line = static_cast<int>(rng() % static_cast<unsigned>(lines));
      const int num = static_cast<int>(rng() % 37);
      const qsizetype boxes = shown.size();
      switch (round) {
        case 0:  // undo three actions, whatever they were
          for (int i = 0; i < 3; ++i) {
            QVERIFY(form->UNDOSTEP());
            // Options are no actions: they stay as they were set.
            size_t last = fixed.size() - 1;
            while (fixed[last].kind == ACT::PLAN || fixed[last].kind == ACT::LOSE) --last;
            fixed.erase(fixed.begin() + static_cast<ptrdiff_t>(last));
          }
          break;
        case 1:
          QVERIFY(form->CHANGENUMBER(line, num) || game[ACTOFLINE(game, line)].value == num);
          fixed[ACTOFLINE(fixed, line)].value = num;
          break;
        case 2:
          QVERIFY(form->DELETENUMBER(line));
          fixed.erase(fixed.begin() + static_cast<ptrdiff_t>(ACTOFLINE(fixed, line)));
          break;
        case 3: {
          QVERIFY(form->INSERTNUMBER(line, num));
          // The inserted number is played under the options of the one after it.
          const size_t at = ACTOFLINE(fixed, line);
          fixed.insert(fixed.begin() + static_cast<ptrdiff_t>(at), ACT{ACT::NUMBER, num});
          break;
        }
      }
      QVERIFY2(round == 0 ? shown.size() == boxes : NEWONLY(boxes), qPrintable(shown.mid(boxes).join('|')));
      const QStringList corrected = STATE(*form);
      // The journal holds the corrected session.
      session::Session journaled;
      std::string error;
      QVERIFY(journaled.load(READ(JOURNAL()).toStdString(), session::Session::Source::kJournal,
                             error));
      QCOMPARE(journaled.serialize(), form->SESSION().serialize());

      NEWFORM();
      PLAY(fixed);
      QCOMPARE(STATE(*form), corrected);
    }
    // Redo puts back what undo took; a new correction ends what can be redone.
    NEWFORM();
    PLAY(game);
    const QStringList full = STATE(*form);
    QVERIFY(form->UNDOSTEP());
    const QStringList undone = STATE(*form);
    QVERIFY(form->REDOSTEP());
    QCOMPARE(STATE(*form), full);
    QVERIFY(form->UNDOSTEP());
    QVERIFY(form->DELETENUMBER(0));
    QVERIFY(!form->REDOSTEP());
    QVERIFY(form->UNDOSTEP());
    QCOMPARE(STATE(*form), undone);
    QVERIFY(form->REDOSTEP());
    QVERIFY(STATE(*form) != undone);
  }

  void fullSheetRefusesAnInsertion() {
    ui().SpinEdit1->setValue(100);
    for (int i = 0; i < 100; ++i) ui().Button2->click();  // 9990 after the last draw
    QCOMPARE(form->PIPE().YT, 9990);
    const QStringList before = STATE(*form);
    QVERIFY(!form->INSERTNUMBER(10, 5));
    QCOMPARE(shown.last(), QStringLiteral("The record sheet of that number is full (9990 numbers): "
                                          "no number can be inserted into it."));
    QCOMPARE(STATE(*form), before);
    // Undo from the full sheet takes back the last draw of 100 (silently).
    const qsizetype boxes = shown.size();
    // The last draw stopped at the capacity message, after 90 numbers.
    QVERIFY(form->UNDOSTEP());
    QCOMPARE(form->PIPE().YT, 9900);
    QCOMPARE(shown.size(), boxes);
  }

  // A window killed with SIGKILL while it plays leaves a journal that
  // resumes to at least every number it had shown, in order.
  void killedWindowResumes() {
    form.reset();  // the child's window is the only one on the state folder
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--play-until-killed")});
    QVERIFY(child.waitForStarted());
    QStringList seen;
    QByteArray pending;
    while (seen.size() < 400) {
      QVERIFY2(child.waitForReadyRead(20000), "the playing child stopped talking");
      pending += child.readAllStandardOutput();
      qsizetype nl;
      while ((nl = pending.indexOf('\n')) >= 0) {
        const QByteArray line = pending.left(nl).trimmed();
        pending.remove(0, nl + 1);
        for (const QByteArray& n : line.split(' '))
          if (!n.isEmpty()) seen << QString::fromUtf8(n);
      }
    }
    child.kill();  // SIGKILL
    QVERIFY(child.waitForFinished());
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    NEWFORM();
    QVERIFY(form->RESUMESESSION());
    const QStringList resumed = ui().Memo1->LINES();
    QVERIFY2(resumed.size() >= seen.size(), qPrintable(QString::number(resumed.size())));
    QCOMPARE(resumed.mid(0, seen.size()), seen);
    // The resumed state is the state of a replay of those numbers.
    const QStringList state = STATE(*form);
    const QString text = QString::fromStdString(form->SESSION().serialize());
    NEWFORM();
    QFile f(dir->path() + "/resumed.quibelo");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
    f.close();
    QVERIFY(form->OPENSESSION(f.fileName()));
    QCOMPARE(STATE(*form), state);
  }

  // A journal cut in the middle of a line resumes to its complete lines,
  // and the start of the next run offers it (it did not end normally).
  void cutJournalResumesToCompleteLines() {
    PLAY({{ACT::NUMBER, 7}, {ACT::NUMBER, 20}, {ACT::RESETCN, 0}, {ACT::NUMBER, 0}});
    ui().SpinEdit1->setValue(30);
    ui().Button2->click();
    QCoreApplication::processEvents();
    QByteArray journal = READ(JOURNAL());
    QVERIFY(journal.endsWith('\n'));
    const qsizetype lastLine = journal.lastIndexOf('\n', journal.size() - 2) + 1;
    journal.truncate(lastLine + 3);  // three characters of the draw's line
    form.reset();  // no normal end
    QFile f(JOURNAL());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(journal);
    f.close();

    NEWFORM();
    answers << QStringLiteral("Resume");
    form->STARTSESSION({QStringLiteral("quibelo")});
    QCOMPARE(asked, QStringList{QStringLiteral(
                        "The last session did not end normally. It holds 3 numbers.\nResume it?")});
    QCOMPARE(ui().Memo1->LINES(), (QStringList{"7", "20", "0"}));
    // The journal is whole again, and a normal end is marked at closing
    // (the resumed session is in no saved file: discarded, as asked).
    QVERIFY(!READ(JOURNAL()).contains(journal.mid(lastLine)));
    answers << QStringLiteral("Discard");
    form->close();
    QCOMPARE(asked.size(), 2);
    QVERIFY(session::Journal::read(JOURNAL().toStdString())->endedNormally);
    NEWFORM();
    form->STARTSESSION({QStringLiteral("quibelo")});
    QCOMPARE(asked.size(), 2);  // nothing offered after a normal end
    QVERIFY(ui().Memo1->LINES().isEmpty());
    // ...but the menu still resumes it.
    QVERIFY(form->RESUMESESSION());
    QCOMPARE(ui().Memo1->LINES(), (QStringList{"7", "20", "0"}));
  }

  void badFilesChangeNothing_data() {
    QTest::addColumn<QByteArray>("content");  // "<dir>" a directory, "<none>" no file
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << QByteArray() << "FILE: the file is empty";
    QTest::newRow("blank") << QByteArray(" \n\t\n") << "FILE: the file is empty";
    QTest::newRow("binary") << QByteArray("1 2\n\x7f" "ELF\x02\x01\x00\x00", 12)
                            << "FILE: line 2: binary data, not a QUIBELO session";
    QTest::newRow("bad token") << QByteArray("# QUIBELO session\n1 2\nprog:2 5 rouge\n")
                               << "FILE: line 3: unknown token \"rouge\"";
    QTest::newRow("out of range") << QByteArray("1\n37\n")
                                  << "FILE: line 2: \"37\": a number must be 0..36 in decimal digits";
    QTest::newRow("directory") << QByteArray("<dir>") << "FILE: is a directory, not a session file";
    QTest::newRow("missing") << QByteArray("<none>") << "FILE: No such file or directory";
  }
  void badFilesChangeNothing() {
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    PLAY({{ACT::NUMBER, 3}, {ACT::NUMBER, 30}, {ACT::RESETCN, 0}});
    const QStringList before = STATE(*form);
    const QByteArray journal = READ(JOURNAL());
    const QString file = dir->path() + "/bad.quibelo";
    if (content == "<dir>") {
      QVERIFY(QDir().mkdir(file));
    } else if (content != "<none>") {
      QFile f(file);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(content);
    }
    shown.clear();
    QVERIFY(!form->OPENSESSION(file));
    QCOMPARE(shown, QStringList{"Cannot open the session: " + QString(message).replace("FILE", file)});
    QCOMPARE(STATE(*form), before);
    QCOMPARE(READ(JOURNAL()), journal);
    QVERIFY(form->UNDOSTEP());  // the session is still the one played
    QCOMPARE(ui().Memo1->LINES(), (QStringList{"3", "30"}));
  }

  void savingIsAtomicAndReportsFailures() {
    PLAY({{ACT::NUMBER, 9}});
    const QString file = dir->path() + "/s.quibelo";
    QVERIFY(form->SAVESESSION(file));
    QCOMPARE(READ(file), QByteArray("# QUIBELO session\n9\n"));
    QVERIFY(!form->SAVESESSION(file + "/x.quibelo"));
    QCOMPARE(shown.last(), "Cannot save the session: " + file + ": not a directory");
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{"s.quibelo"});
  }

  // Digits then Enter enter a number; what is typed shows meanwhile; Escape
  // clears; a number off the wheel beeps and changes nothing; Space and
  // Enter never reach "RND".
  void typedNumbers() {
    QWidget* page = ui().Panel1;
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QCOMPARE(QApplication::focusWidget(), page);
    QTest::keyClicks(page, "17");
    QVERIFY(form->TYPEDLABEL()->isVisible());
    QCOMPARE(form->TYPEDLABEL()->text(), QStringLiteral("17"));
    QTest::keyClick(page, Qt::Key_Return);
    QCOMPARE(ui().Memo1->LINES(), QStringList{"17"});
    QVERIFY(!form->TYPEDLABEL()->isVisible());
    QTest::keyClicks(page, "0");
    QTest::keyClick(page, Qt::Key_Enter);
    QTest::keyClicks(page, "40");
    QTest::keyClick(page, Qt::Key_Return);  // refused
    QTest::keyClicks(page, "123");          // the third digit refused, with the first two
    QCOMPARE(form->TYPED(), QString());
    QVERIFY(form->REFUSEDLABEL()->isVisible());
    QTest::keyClick(page, Qt::Key_Escape);
    QCOMPARE(form->TYPED(), QString());
    QTest::keyClick(page, Qt::Key_Return);  // nothing typed: nothing
    QCOMPARE(ui().Memo1->LINES(), (QStringList{"17", "0"}));
    // After a click on "RND" the focus stays with the number entry.
    ui().SpinEdit1->setValue(3);
    QTest::mouseClick(ui().Button2, Qt::LeftButton);
    QCOMPARE(ui().Memo1->LINES().size(), 5);
    QCOMPARE(QApplication::focusWidget(), page);
    QTest::keyClick(page, Qt::Key_Space);
    QTest::keyClick(page, Qt::Key_Return);
    QCOMPARE(ui().Memo1->LINES().size(), 5);
    // The typed box does not move anything of the page.
    QCOMPARE(ui().Button2->geometry(), QRect(16, 160, 43, 25));
    QCOMPARE(ui().TabSheet1->height(), 217);
  }

  // The commands behind the corner button, with the standard shortcuts.
  void cornerMenu() {
    auto* button = qobject_cast<QToolButton*>(ui().PageControl1->cornerWidget(Qt::TopRightCorner));
    QVERIFY(button);
    QCOMPARE(button->menu(), form->SESSIONMENU());
    QStringList texts;
    QList<QKeySequence> keys;
    for (QAction* a : form->SESSIONMENU()->actions()) {
      if (a->isSeparator()) continue;
      texts << a->text();
      keys << a->shortcut();
    }
    // The session commands come first; the view's commands follow them.
    texts = texts.mid(0, 10);
    keys = keys.mid(0, 10);
    QCOMPARE(texts, (QStringList{"New session", "Open session…", "Save session", "Save session as…",
                                 "Export record sheet as CSV…", "Resume last session",
                                 "Resume a previous session", "Undo", "Redo", "Quit"}));
    QCOMPARE(keys, (QList<QKeySequence>{
                       QKeySequence("Ctrl+N"), QKeySequence("Ctrl+O"), QKeySequence("Ctrl+S"),
                       QKeySequence("Ctrl+Shift+S"),
                       QKeySequence(), QKeySequence(), QKeySequence(), QKeySequence("Ctrl+Z"),
                       QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Q")}));
    QCOMPARE(form->size(), QSize(456, 242));
    QCOMPARE(ui().TabSheet1->size().height(), 217);
    // Ctrl+Z and Ctrl+Shift+Z from the table page.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    PLAY({{ACT::NUMBER, 5}, {ACT::NUMBER, 6}});
    QTest::keyClick(ui().Panel1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(ui().Memo1->LINES(), QStringList{"5"});
    QTest::keyClick(ui().Panel1, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(ui().Memo1->LINES(), (QStringList{"5", "6"}));
    // New session: everything back to the start, the options kept.
    ui().RadioButton3->click();
    answers << QStringLiteral("Discard");
    form->NEWSESSION();
    QVERIFY(ui().Memo1->LINES().isEmpty());
    QCOMPARE(form->PIPE().YT, 0);
    QVERIFY(ui().RadioButton3->isChecked());
  }

  // "quibelo FILE" opens the file.
  void commandLineOpensAFile() {
    const QString file = dir->path() + "/cli.quibelo";
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("prog:3 1 2 3 0 4\nreset-carnet 5\n");
    f.close();
    form->STARTSESSION({QStringLiteral("quibelo"), file});
    QCOMPARE(ui().Memo1->LINES(), (QStringList{"1", "2", "3", "0", "4", "5"}));
    QVERIFY(ui().RadioButton3->isChecked());
    QCOMPARE(form->PIPE().YT, 1);
  }

  // New, Open, Resume and every way of closing ask before a session with
  // unsaved actions goes: Cancel changes nothing, Discard goes on, Save
  // writes the session first. The title names the file and marks unsaved.
  void unsavedSessionsAsk_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("answer");
    for (const char* c : {"new", "open", "resume", "quit", "CLOSE", "frame"})
      for (const char* a : {"Cancel", "Discard", "Save"}) QTest::newRow(QByteArray(c) + "/" + a) << c << a;
  }
  void unsavedSessionsAsk() {
    QFETCH(QString, command);
    QFETCH(QString, answer);
    const QString other = dir->path() + "/other.quibelo";
    WRITE(other, "1 2\n");
    // A kept session to resume.
    PLAY({{ACT::NUMBER, 33}});
    answers << QStringLiteral("Discard");
    form->NEWSESSION();
    QCOMPARE(PREVIOUS().size(), 1);
    asked.clear();

    QCOMPARE(form->windowTitle(), QStringLiteral("QUIBELO"));
    PLAY({{ACT::NUMBER, 7}, {ACT::NUMBER, 20}, {ACT::RESETCN, 0}});
    QCOMPARE(form->windowTitle(), QStringLiteral("*QUIBELO"));
    const QStringList before = STATE(*form);
    const QByteArray journal = READ(JOURNAL());
    saveAs = dir->path() + "/saved.quibelo";
    answers << answer;
    bool closing = false;
    if (command == "new") {
      form->NEWSESSION();
    } else if (command == "open") {
      form->OPENSESSION(other);
    } else if (command == "resume") {
      form->RESUMEKEPT(PREVIOUS().first());
    } else {
      closing = true;
      if (command == "quit") {
        for (QAction* a : form->SESSIONMENU()->actions())
          if (a->text() == "Quit") a->trigger();
      }
      else if (command == "CLOSE")
        QTest::mouseClick(ui().Button3, Qt::LeftButton);
      else
        form->close();  // as the window frame's close button does
    }
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.first().startsWith("The session has actions that are in no saved file.\nSave it before "),
             qPrintable(asked.first()));
    if (answer == "Cancel") {
      QCOMPARE(STATE(*form), before);
      QCOMPARE(READ(JOURNAL()), journal);
      QVERIFY(form->isVisible());
      QCOMPARE(form->windowTitle(), QStringLiteral("*QUIBELO"));
      QVERIFY(!QFile::exists(saveAs));
      return;
    }
    if (answer == "Save") QCOMPARE(READ(saveAs), QByteArray("# QUIBELO session\n7\n20\nreset-cn\n"));
    else QVERIFY(!QFile::exists(saveAs));
    QCOMPARE(form->isVisible(), !closing);
    if (command == "new") QVERIFY(ui().Memo1->LINES().isEmpty());
    if (command == "open") QCOMPARE(ui().Memo1->LINES(), (QStringList{"1", "2"}));
    if (command == "resume") QCOMPARE(ui().Memo1->LINES(), QStringList{"33"});
    // The session replaced is kept, whatever the answer.
    if (!closing) QCOMPARE(KEPT(PREVIOUS().first()), journal);
  }

  // A file's session is saved until it changes; the title follows.
  void titleNamesTheFileAndMarksUnsaved() {
    const QString file = dir->path() + "/game.quibelo";
    WRITE(file, "5 6\n");
    QVERIFY(form->OPENSESSION(file));
    QCOMPARE(form->windowTitle(), QStringLiteral("game.quibelo \u2014 QUIBELO"));
    form->NEWSESSION();  // nothing to ask: the session is in its file
    QVERIFY(asked.isEmpty());
    QVERIFY(form->OPENSESSION(file));
    PLAY({{ACT::NUMBER, 9}});
    QCOMPARE(form->windowTitle(), QStringLiteral("*game.quibelo \u2014 QUIBELO"));
    answers << QStringLiteral("Save");  // to the file it came from, without a dialog
    form->NEWSESSION();
    QCOMPARE(READ(file), QByteArray("# QUIBELO session\n5 6\n9\n"));
    QCOMPARE(form->windowTitle(), QStringLiteral("QUIBELO"));
    PLAY({{ACT::NUMBER, 4}});
    QVERIFY(form->SAVESESSION(dir->path() + "/b.quibelo"));
    QCOMPARE(form->windowTitle(), QStringLiteral("b.quibelo \u2014 QUIBELO"));
    ui().SpinEdit3->setValue(9);  // an option is written with the session too
    QCOMPARE(form->windowTitle(), QStringLiteral("*b.quibelo \u2014 QUIBELO"));
  }

  // Each session a new one replaces is kept (the newest five), and the
  // menu resumes any of them; the next run keeps the last run's journal
  // too.
  void previousSessionsAreKeptAndResumed() {
    const QList<QStringList> games{{"1"}, {"2", "3"}, {"4"}, {"5", "6", "7"}};
    for (const QStringList& g : games) {
      for (const QString& n : g) PLAY({{ACT::NUMBER, n.toInt()}});
      answers << QStringLiteral("Discard");
      form->NEWSESSION();
    }
    PLAY({{ACT::NUMBER, 8}});
    answers << QStringLiteral("Discard");
    form->close();
    NEWFORM();
    PLAY({{ACT::NUMBER, 9}});  // the first action of a run keeps the last run's session
    QStringList kept;
    for (const QString& p : PREVIOUS()) kept << QString::fromUtf8(KEPT(p)).split('\n').mid(1).join(' ').trimmed();
    QCOMPARE(kept, (QStringList{"8 # session closed", "5 6 7", "4", "2 3", "1"}));
    answers << QStringLiteral("Discard");
    form->NEWSESSION();
    QCOMPARE(PREVIOUS().size(), 5);  // the oldest went
    emit form->SESSIONMENU()->aboutToShow();
    const QList<QAction*> entries = form->PREVIOUSMENU()->actions();
    QCOMPARE(entries.size(), 5);
    QVERIFY(entries.first()->text().startsWith("Session of "));
    entries.at(2)->trigger();  // "5 6 7"
    QCOMPARE(ui().Memo1->LINES(), (QStringList{"5", "6", "7"}));
    QCOMPARE(PREVIOUS().size(), 4);  // in the journal now, not kept twice
    PLAY({{ACT::NUMBER, 10}});
    QCOMPARE(READ(JOURNAL()), QByteArray("# QUIBELO session\n5\n6\n7\n10\n"));
  }

  // A journal that cannot be read back is put aside untouched, the start
  // says why and offers what can be read of it.
  void unreadableJournalIsKeptAside_data() {
    QTest::addColumn<QByteArray>("journal");
    QTest::addColumn<QString>("why");
    QTest::addColumn<QStringList>("readable");
    const QByteArray head("# QUIBELO session\n7\n20 4\n");
    QTest::newRow("bad line") << head + "3 rouge\n5\n" << "line 4: unknown token \"rouge\"" << QStringList{"7", "20", "4"};
    QTest::newRow("NUL") << head + QByteArray("3\0\n5\n", 5) << "line 4: \"3\\x00\": a number must be 0..36 in decimal digits" << QStringList{"7", "20", "4"};
    QTest::newRow("too large") << head + "numstep:99999999999 5\n" << "line 4: \"numstep:99999999999\": Num.Step must be 2..100"
                               << QStringList{"7", "20", "4"};
  }
  void unreadableJournalIsKeptAside() {
    QFETCH(QByteArray, journal);
    QFETCH(QString, why);
    QFETCH(QStringList, readable);
    form.reset();
    WRITE(JOURNAL(), journal);
    NEWFORM();
    answers << QStringLiteral("Open");
    form->STARTSESSION({QStringLiteral("quibelo")});
    QCOMPARE(asked.size(), 1);
    const QStringList aside = QDir(dir->path() + "/state/quibelo").entryList({"unreadable-*.quibelo"});
    QCOMPARE(aside.size(), 1);
    const QString kept = dir->path() + "/state/quibelo/" + aside.first();
    QCOMPARE(READ(kept), journal);
    QVERIFY2(asked.first().contains(why), qPrintable(asked.first()));
    QVERIFY2(asked.first().contains("It is kept as " + kept), qPrintable(asked.first()));
    QVERIFY2(asked.first().endsWith(QStringLiteral("Open what can be read of it (%1 numbers)?").arg(readable.size())),
             qPrintable(asked.first()));
    QCOMPARE(ui().Memo1->LINES(), readable);
    PLAY({{ACT::NUMBER, 1}});
    answers << QStringLiteral("Discard");
    form->close();
    QCOMPARE(READ(kept), journal);  // never overwritten
    // Declined: a new session, the journal still aside.
    WRITE(JOURNAL(), journal);
    NEWFORM();
    answers << QStringLiteral("New session");
    form->STARTSESSION({QStringLiteral("quibelo")});
    PLAY({{ACT::NUMBER, 2}});
    QCOMPARE(ui().Memo1->LINES(), QStringList{"2"});
    QCOMPARE(QDir(dir->path() + "/state/quibelo").entryList({"unreadable-*.quibelo"}).size(), 2);
  }

  // "quibelo FILE" over an unfinished journal: the journal stays, the menu
  // resumes it, and closing without acting does not destroy it.
  void fileOverAnUnfinishedJournalKeepsIt() {
    PLAY({{ACT::NUMBER, 11}, {ACT::NUMBER, 12}});
    form.reset();  // killed: no normal end
    const QByteArray journal = READ(JOURNAL());
    const QString file = dir->path() + "/f.quibelo";
    WRITE(file, "3\n");
    NEWFORM();
    form->STARTSESSION({QStringLiteral("quibelo"), file});
    QVERIFY(asked.isEmpty());
    QCOMPARE(ui().Memo1->LINES(), QStringList{"3"});
    QCOMPARE(PREVIOUS().size(), 1);
    QCOMPARE(KEPT(PREVIOUS().first()), journal);
    form->close();  // the file's session is saved: nothing asked
    QVERIFY(asked.isEmpty());
    QCOMPARE(PREVIOUS().size(), 1);
    NEWFORM();
    emit form->SESSIONMENU()->aboutToShow();
    form->PREVIOUSMENU()->actions().first()->trigger();
    QCOMPARE(ui().Memo1->LINES(), (QStringList{"11", "12"}));
  }

  // A journal that cannot be written: told once, shown in the title, and
  // quitting asks to save, naming the problem.
  void unwritableJournalIsToldAndQuitAsksToSave() {
    form.reset();
    QVERIFY(QDir(dir->path() + "/state").removeRecursively());
    WRITE(dir->path() + "/state", "a file where the state folder should be");
    NEWFORM();
    PLAY({{ACT::NUMBER, 14}});
    const QString problem = dir->path() + "/state: not a directory";
    QCOMPARE(shown, QStringList{"The session journal cannot be written (" + problem +
                                "): this session is kept only if you save it."});
    PLAY({{ACT::NUMBER, 15}, {ACT::RESETCN, 0}});
    QCOMPARE(shown.size(), 1);
    QCOMPARE(form->windowTitle(), QStringLiteral("*QUIBELO (no journal: save the session)"));
    form->close();  // answered Cancel
    QVERIFY(form->isVisible());
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.first().startsWith("The session journal cannot be written (" + problem + ")"),
             qPrintable(asked.first()));
    answers << QStringLiteral("Save");
    saveAs = dir->path() + "/rescued.quibelo";
    form->close();
    QVERIFY(!form->isVisible());
    QCOMPARE(READ(saveAs), QByteArray("# QUIBELO session\n14\n15\nreset-cn\n"));
  }

  // Filling the sheet and ending as the program must is a normal end.
  void fullSheetEndIsANormalEnd() {
    form->PIPE().YT = pipeline::XTLIM - 1;
    PLAY({{ACT::NUMBER, 12}, {ACT::NUMBER, 13}});
    QCOMPARE(shown, QStringList{QString::fromStdString(std::string(pipeline::MSGLIMIT))});
    QVERIFY(!form->isVisible());
    QVERIFY(asked.isEmpty());
    QCoreApplication::processEvents();
    QVERIFY(session::Journal::read(JOURNAL().toStdString())->endedNormally);
    QStringList resumeAsked;
    NEWFORM();
    form->SETCHOICEHOOK([&](const QString& q, const QStringList&) {
      resumeAsked << q;
      return QStringLiteral("Resume");
    });
    form->STARTSESSION({QStringLiteral("quibelo")});
    QVERIFY(resumeAsked.isEmpty());
  }

  // A file longer than a sheet: said, and opened up to the full sheet only
  // if the player agrees.
  void fileLongerThanTheSheetAsks() {
    const QString file = dir->path() + "/long.quibelo";
    QByteArray text;
    for (int i = 0; i < session::kSheetCapacity + 25; ++i) text += "7\n";
    WRITE(file, text);
    PLAY({{ACT::NUMBER, 1}});
    const QStringList before = STATE(*form);
    QVERIFY(!form->OPENSESSION(file));  // Cancel
    QCOMPARE(asked, QStringList{file + " holds more numbers than a record sheet takes (9990): the 25 "
                                       "numbers after the full sheet cannot be played.\nOpen the "
                                       "session up to the full sheet?"});
    QCOMPARE(STATE(*form), before);
    answers << QStringLiteral("Open the first 9990 numbers") << QStringLiteral("Discard");
    QVERIFY(form->OPENSESSION(file));
    QCOMPARE(ui().Memo1->LINES().size(), 9990);
  }

  // A long file is read under a progress dialog, with the window's events
  // going on meanwhile.
  void longFileShowsProgress() {
    const QString file = dir->path() + "/padded.quibelo";
    QByteArray text = "1 2 3\n";
    const QByteArray comment = "# " + QByteArray(77, 'x') + "\n";
    while (text.size() < 3 << 20) text += comment;
    text += "4\n";
    WRITE(file, text);
    int ticks = 0;
    bool progressShown = false;
    QTimer tick;
    connect(&tick, &QTimer::timeout, [&] {
      ++ticks;
      for (QProgressDialog* p : form->findChildren<QProgressDialog*>()) progressShown = progressShown || p->isVisible();
    });
    tick.start(0);
    QVERIFY2(form->OPENSESSION(file), qPrintable(shown.join('\n')));
    tick.stop();
    QVERIFY(ticks > 0);
    QVERIFY(progressShown);
    QCOMPARE(ui().Memo1->LINES(), (QStringList{"1", "2", "3", "4"}));
  }

  // Two windows on one state folder: each its own journal, neither offered
  // the other's game, nothing of either lost or mixed.
  void twoWindowsKeepTheirOwnJournals() {
    PLAY({{ACT::NUMBER, 17}, {ACT::NUMBER, 4}, {ACT::NUMBER, 32}});
    TForm1 b;
    QStringList bAsked;
    b.SETCHOICEHOOK([&](const QString& q, const QStringList&) {
      bAsked << q;
      return QStringLiteral("Resume");
    });
    b.SETBOXHOOK([](TForm1::BOX, const QString&) {});
    b.show();
    b.STARTSESSION({QStringLiteral("quibelo")});
    QVERIFY(bAsked.isEmpty());
    QVERIFY(b.UI().Memo1->LINES().isEmpty());
    QCOMPARE(b.JOURNALPATH(), dir->path() + "/state/quibelo/last-session-2.quibelo");
    b.SPEEDBUTTON(5)->click();
    QCoreApplication::processEvents();
    PLAY({{ACT::NUMBER, 9}});
    QCOMPARE(READ(JOURNAL()), QByteArray("# QUIBELO session\n17\n4\n32\n9\n"));
    QCOMPARE(READ(b.JOURNALPATH()), QByteArray("# QUIBELO session\n5\n"));
    QCOMPARE(ui().Memo1->LINES(), (QStringList{"17", "4", "32", "9"}));
  }
};

// The child of killedWindowResumes: plays numbers and draws, telling its
// parent every number once the window has painted it, until it is killed.
static int PLAYUNTILKILLED(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  TForm1 form;
  form.SETBOXHOOK([](TForm1::BOX, const QString&) {});
  form.show();
  form.UI().SpinEdit3->setValue(1);  // STOP WIN: message boxes inside the draws
  std::mt19937 rng(3);
  qsizetype told = 0;
  for (int i = 0; i < 100000; ++i) {
    if (i % 5 == 4) {
      form.UI().SpinEdit1->setValue(static_cast<int>(rng() % 8) + 1);
      form.UI().Button2->click();
    } else if (i % 97 == 96) {
      form.UI().Button4->click();
    } else {
      const int n = static_cast<int>(rng() % 37);
      form.SPEEDBUTTON(n == 0 ? 37 : n)->click();
    }
    QCoreApplication::processEvents();  // the window paints what it was given
    const QStringList& lines = form.UI().Memo1->LINES();
    std::string out;
    for (; told < lines.size(); ++told) out += lines.at(told).toStdString() + ' ';
    out += '\n';
    std::fputs(out.c_str(), stdout);
    std::fflush(stdout);
    if (form.PIPE().YT > 9000) form.UI().Button4->click();
  }
  return 0;
}

int main(int argc, char* argv[]) {
  if (argc > 1 && std::strcmp(argv[1], "--play-until-killed") == 0)
    return PLAYUNTILKILLED(argc, argv);
  QApplication app(argc, argv);
  TestSession test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_session.moc"
