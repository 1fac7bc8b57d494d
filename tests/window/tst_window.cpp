// The QUIBELO window driven as a player drives it: clicks on the pad and the
// buttons, values typed into the options page, with the message boxes
// recorded instead of shown.
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <vector>

#include "memo.h"
#include "rout.h"
#include "ui_unit1.h"
#include "unit1.h"
#include "xmodul.h"

namespace {

struct SHOWN {
  TForm1::BOX kind;
  QString text;
};

QStringList LINES(const QPlainTextEdit* memo) {
  const QString t = memo->toPlainText();
  return t.isEmpty() ? QStringList() : t.split(QLatin1Char('\n'));
}
QStringList LINES(const TMEMO* memo) { return memo->LINES(); }

QColor BASECOLOUR(const QWidget* w) { return w->palette().color(QPalette::Base); }

const QColor GREEN(0, 128, 0), YELLOW(255, 255, 0);

}  // namespace

class TestWindow : public QObject {
  Q_OBJECT

  std::unique_ptr<TForm1> form;
  std::vector<SHOWN> shown;

  Ui::TForm1& ui() { return form->UI(); }

  // Clicks the pad button that stands at (left, top) of Panel1.
  void CLICKAT(int left, int top) {
    auto* b = qobject_cast<QToolButton*>(ui().Panel1->childAt(left + 2, top + 2));
    QVERIFY2(b, "no pad button there");
    QTest::mouseClick(b, Qt::LeftButton);
  }
  void SPIN(int num) { QTest::mouseClick(form->SPEEDBUTTON(num == 0 ? 37 : num), Qt::LeftButton); }
  QString CELL(int col, int row) { return form->SHEET().CELL(col, row); }
  QStringList TEXTS() {
    QStringList l;
    for (const SHOWN& s : shown) l << s.text;
    return l;
  }
  // The six stake boxes as "text/colour" pairs, Edit7 first.
  QStringList BOXES() {
    QStringList l;
    for (QLineEdit* e : {ui().Edit7, ui().Edit8, ui().Edit9, ui().Edit10, ui().Edit11, ui().Edit12})
      l << e->text() + (BASECOLOUR(e) == GREEN    ? "/green"
                        : BASECOLOUR(e) == YELLOW ? "/yellow"
                                                  : "/?");
    return l;
  }

 private slots:
  void init() {
    xmodul::SETENGINECL();
    shown.clear();
    form = std::make_unique<TForm1>();
    form->SETBOXHOOK([this](TForm1::BOX kind, const QString& text) {
      shown.push_back({kind, text});
    });
    form->SETLAUNCHER([](const QString&) {
      qFatal("a test started the real browser");
      return false;
    });
    form->show();
  }
  void cleanup() { form.reset(); }

  void startState() {
    QCOMPARE(form->windowTitle(), QStringLiteral("QUIBELO"));
    QVERIFY(form->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(ui().PageControl1->currentWidget(), ui().TabSheet1);
    QStringList tabs;
    for (int i = 0; i < ui().PageControl1->count(); ++i) tabs << ui().PageControl1->tabText(i);
    QCOMPARE(tabs, (QStringList{"Table", "CARNET", "options"}));
    QCOMPARE(BOXES(), QStringList(6, "0/green"));
    QVERIFY(LINES(ui().Memo1).isEmpty());
    QVERIFY(ui().Memo2->isHidden());
    QVERIFY(ui().Button1->isHidden());
    QStringList head;
    for (int c = 0; c <= 12; ++c) head << CELL(c, 0);
    QCOMPARE(head, (QStringList{"", "perm", "RN", "PM", "EO", "SNR", "SPM", "SEO", "MP", "MT", "MS",
                                "MG", ""}));
    QCOMPARE(CELL(0, 1), QString());
    QCOMPARE(CELL(1, 1), QString());
    // The grid's fixed row and column are the view's headers.
    const QAbstractItemModel* m = ui().StringGrid1->model();
    QCOMPARE(m->rowCount() + 1, 9999);
    QCOMPARE(m->columnCount() + 1, 55);
    QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("perm"));
    QVERIFY(!(m->flags(m->index(0, 0)) & Qt::ItemIsEditable));
    QCOMPARE(ui().StringGrid1->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(ui().StringGrid1->horizontalHeader()->sectionSize(5), 35);
    // Ranges and initial values of every spin field, and the other settings.
    struct RANGE {
      QSpinBox* s;
      int lo, hi, v;
    };
    for (const RANGE& r : {RANGE{ui().SpinEdit1, 0, 100, 1}, RANGE{ui().SpinEdit2, 0, 100, 0},
                           RANGE{ui().SpinEdit3, 0, 100, 0}, RANGE{ui().SpinEdit4, 2, 100, 2},
                           RANGE{ui().SpinEdit5, 1, 100, 1}}) {
      QCOMPARE(r.s->minimum(), r.lo);
      QCOMPARE(r.s->maximum(), r.hi);
      QCOMPARE(r.s->value(), r.v);
    }
    QCOMPARE(ui().Edit13->text(), QStringLiteral("2"));
    QVERIFY(ui().RadioButton1->isChecked());
    for (QLabel* l : {ui().Label11, ui().Label12, ui().Label13})
      QCOMPARE(l->text(), QStringLiteral("0"));
    QCOMPARE(form->SETTINGS().PROGRESSION, 1);
  }

  // Where each control stands: the layout is fixed, pixel for pixel.
  void layout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("rect");
    const struct {
      const char *name, *parent;
      int x, y, w, h;
    } rows[] = {
        {"Memo1", "Panel1", 16, 8, 48, 128},         {"Panel2", "Panel1", 72, 80, 340, 58},
        {"Label1", "Panel2", 8, 8, 33, 16},          {"Label4", "Panel2", 292, 8, 41, 16},
        {"SpinEdit1", "Panel1", 16, 136, 56, 23},    {"Button2", "Panel1", 16, 160, 43, 25},
        {"Button5", "Panel1", 360, 136, 75, 25},     {"Button3", "Panel1", 360, 184, 75, 25},
        {"Panel4", "TabSheet1", 188, 88, 48, 38},    {"Panel5", "TabSheet1", 237, 89, 48, 38},
        {"Edit7", "TabSheet1", 196, 96, 33, 23},     {"Edit8", "TabSheet1", 244, 96, 33, 23},
        {"Edit9", "TabSheet1", 308, 103, 33, 23},    {"Edit10", "TabSheet1", 132, 104, 33, 23},
        {"Edit11", "TabSheet1", 76, 103, 33, 23},    {"Edit12", "TabSheet1", 364, 103, 33, 23},
        {"Memo2", "TabSheet1", 4, 264, 150, 90},     {"Button1", "TabSheet1", 164, 329, 48, 25},
        {"SpeedButton37", "Panel1", 72, 32, 23, 22}, {"SpeedButton1", "Panel1", 96, 56, 23, 22},
        {"SpeedButton36", "Panel1", 360, 8, 23, 22}, {"SpeedButton17", "Panel1", 216, 32, 23, 22},
        {"Label5", "TabSheet3", 3, 8, 61, 14},       {"SpinEdit2", "TabSheet3", 68, 1, 50, 23},
        {"SpinEdit3", "TabSheet3", 188, 1, 50, 23},  {"Panel6", "TabSheet3", 3, 33, 209, 63},
        {"RadioButton4", "Panel6", 105, 31, 87, 20}, {"Panel7", "TabSheet3", 12, 104, 200, 96},
        {"SpinEdit4", "Panel7", 72, 30, 50, 23},     {"SpinEdit5", "Panel7", 72, 56, 50, 23},
        {"Edit13", "Panel7", 128, 48, 56, 23},       {"Memo5", "TabSheet3", 372, 1, 59, 122},
        {"Button4", "TabSheet3", 340, 152, 99, 25},  {"Button6", "TabSheet3", 228, 185, 120, 25},
    };
    for (const auto& r : rows)
      QTest::newRow(r.name) << r.name << r.parent << QRect(r.x, r.y, r.w, r.h);
  }
  void layout() {
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, rect);
    auto* w = form->findChild<QWidget*>(name);
    QVERIFY(w);
    QCOMPARE(w->parentWidget()->objectName(), parent);
    if (qobject_cast<QLabel*>(w)) {
      // A label may grow to the right to fit a substituted font.
      QCOMPARE(w->pos(), rect.topLeft());
      QCOMPARE(w->height(), rect.height());
      QVERIFY(w->width() >= rect.width());
    } else {
      QCOMPARE(w->geometry(), rect);
    }
  }

  void fontsAndColours() {
    auto font = [](QWidget* w) {
      const QFont f = w->font();
      return QStringLiteral("%1 %2 %3%4")
          .arg(f.family())
          .arg(f.pixelSize())
          .arg(f.bold() ? "b" : "")
          .arg(f.italic() ? "i" : "");
    };
    QCOMPARE(font(form.get()), QStringLiteral("Arial 13 bi"));
    QCOMPARE(font(ui().Label1), QStringLiteral("DejaVu Sans Mono 13 bi"));  // Panel1's, inherited
    QCOMPARE(font(ui().Button3), QStringLiteral("Comic Sans MS 16 b"));
    QCOMPARE(font(ui().Button6), QStringLiteral("DejaVu Sans Mono 19 bi"));
    QCOMPARE(font(ui().Label5), QStringLiteral("Constantia 11 bi"));
    QCOMPARE(font(ui().Label7), QStringLiteral("Arial 13 bi"));  // the window's
    QCOMPARE(ui().Panel1->palette().color(QPalette::Window), QColor(0, 128, 128));
    QCOMPARE(ui().Panel4->palette().color(QPalette::Window), QColor(255, 0, 0));
    QCOMPARE(ui().Panel6->palette().color(QPalette::Window), QColor(183, 158, 216));
    QCOMPARE(BASECOLOUR(ui().Memo1), YELLOW);
    QCOMPARE(BASECOLOUR(ui().StringGrid1), QColor(177, 237, 167));
    QCOMPARE(ui().StringGrid1->palette().color(QPalette::AlternateBase), QColor(241, 188, 173));
    QVERIFY(ui().StringGrid1->alternatingRowColors());
  }

  // The pad's pictures: yellow digits on the number's table colour.
  void padPictures() {
    const struct {
      int button;
      QColor back;
    } cases[] = {{37, QColor(34, 177, 76)},
                 {1, QColor(237, 28, 36)},
                 {2, Qt::black},
                 {32, QColor(237, 28, 36)},
                 {10, Qt::black}};
    for (const auto& c : cases) {
      QToolButton* b = form->SPEEDBUTTON(c.button);
      QCOMPARE(b->cursor().shape(), Qt::PointingHandCursor);
      const QImage img = b->icon().pixmap(19, 19).toImage();
      QCOMPARE(img.size(), QSize(19, 19));
      QCOMPARE(img.pixelColor(0, 0), c.back);
      bool yellow = false;
      for (int y = 0; y < 19 && !yellow; ++y)
        for (int x = 0; x < 19; ++x)
          if (img.pixelColor(x, y) == YELLOW) yellow = true;
      QVERIFY2(yellow, qPrintable(b->objectName()));
    }
  }

  void padPositions_data() {
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::addColumn<QString>("entered");
    QTest::newRow("zero") << 72 << 32 << "0";
    QTest::newRow("36") << 360 << 8 << "36";
    QTest::newRow("1") << 96 << 56 << "1";
    QTest::newRow("17") << 216 << 32 << "17";
  }
  void padPositions() {
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(QString, entered);
    CLICKAT(left, top);
    QCOMPARE(LINES(ui().Memo1), QStringList{entered});
    QCOMPARE(CELL(0, 1), QStringLiteral("1"));
  }

  void memosAndLabels() {
    SPIN(7);
    QCOMPARE(LINES(ui().Memo3), QStringList{"   R"});
    QCOMPARE(LINES(ui().Memo4), QStringList{"   M"});
    QCOMPARE(LINES(ui().Memo5), QStringList{"   O"});
    for (QLabel* l : {ui().Label11, ui().Label12, ui().Label13})
      QCOMPARE(l->text(), QStringLiteral("0,1"));
    SPIN(20);
    QCOMPARE(LINES(ui().Memo3), (QStringList{"   R", "N"}));
    QCOMPARE(LINES(ui().Memo4), (QStringList{"   M", "P"}));
    QCOMPARE(LINES(ui().Memo5), (QStringList{"   O", "E"}));
    for (QLabel* l : {ui().Label11, ui().Label12, ui().Label13})
      QCOMPARE(l->text(), QStringLiteral("1,1"));
    SPIN(0);
    QCOMPARE(LINES(ui().Memo1), (QStringList{"7", "20", "0"}));
    QCOMPARE(LINES(ui().Memo3).size(), 2);
    QCOMPARE(ui().Label11->text(), QStringLiteral("1,1"));
    // The zero's sheet row repeats the number of the last engine spin.
    QCOMPARE(CELL(0, 3), QStringLiteral("3"));
    QCOMPARE(CELL(1, 3), QStringLiteral("20"));
    QVERIFY(shown.empty());
  }

  void pendingStake() {
    SPIN(7);
    SPIN(20);
    const int32_t k = xmodul::GETK();
    QCOMPARE(k, 2);
    xmodul::TBFG2.MMP.SETVLASTR("M", k);
    xmodul::TBFG2.MMT.SETVLAINT(3, k);
    form->PIPE().CLTEXTSE();
    form->PIPE().SETMISES();
    QCOMPARE(BOXES(),
             (QStringList{"0/green", "0/green", "0/green", "0/green", "3/yellow", "0/green"}));
    // The next display puts the box back on green.
    xmodul::TBFG2.MMP.SETVLASTR("", k);
    form->PIPE().CLTEXTSE();
    form->PIPE().SETMISES();
    QCOMPARE(BOXES(), QStringList(6, "0/green"));
  }

  void randomDraw() {
    ui().SpinEdit1->setValue(0);
    QTest::mouseClick(ui().Button2, Qt::LeftButton);
    QVERIFY(LINES(ui().Memo1).isEmpty());
    QCOMPARE(CELL(0, 1), QString());
    ui().SpinEdit1->setValue(3);
    QTest::mouseClick(ui().Button2, Qt::LeftButton);
    const QStringList drawn = LINES(ui().Memo1);
    QCOMPARE(drawn.size(), 3);
    for (const QString& n : drawn) {
      bool ok = false;
      const int v = n.toInt(&ok);
      QVERIFY(ok && v >= 0 && v <= 36);
    }
    for (int r = 1; r <= 3; ++r) QCOMPARE(CELL(0, r), QString::number(r));
    QCOMPARE(CELL(0, 4), QString());
    QCOMPARE(form->PIPE().YT, 3);
  }

  // Enters 1, 2, 3, ... until the engine proposes a bet; returns the spins made.
  int UNTILBET() {
    for (int n = 1; n <= 36; ++n) {
      SPIN(n);
      if (BOXES().filter("/yellow").size() == 1) return n;
    }
    return 0;
  }

  void resetCn() {
    const int spins = UNTILBET();
    QVERIFY2(spins > 0, "no bet was proposed");
    const int32_t k = xmodul::GETK();
    const std::string bet(xmodul::TBFG2.MMP.GETVLASTR(k));
    QTest::mouseClick(ui().Button5, Qt::LeftButton);
    QCOMPARE(BOXES(), QStringList(6, "0/green"));
    QCOMPARE(xmodul::TBRN.SIT.GETCN(), 0);
    // The bet stays pending in the engine, and the sheet and memos stay.
    QCOMPARE(std::string(xmodul::TBFG2.MMP.GETVLASTR(k)), bet);
    QCOMPARE(LINES(ui().Memo1).size(), spins);
    QCOMPARE(CELL(0, spins), QString::number(spins));
  }

  void resetCarnet() {
    const int spins = UNTILBET();
    QVERIFY(spins > 0);
    SPIN(0);
    const QStringList memo3 = LINES(ui().Memo3);
    const QString label = ui().Label11->text();
    ui().PageControl1->setCurrentIndex(2);
    QTest::mouseClick(ui().Button4, Qt::LeftButton);
    QCOMPARE(BOXES(), QStringList(6, "0/green"));
    for (int r = 1; r <= spins + 1; ++r)
      for (int c = 0; c <= 11; ++c) QVERIFY(CELL(c, r).isEmpty());
    QCOMPARE(CELL(1, 0), QStringLiteral("perm"));
    QCOMPARE(CELL(11, 0), QStringLiteral("MG"));
    QCOMPARE(LINES(ui().Memo1).size(), spins + 1);
    QCOMPARE(LINES(ui().Memo3), memo3);
    QCOMPARE(ui().Label11->text(), label);
    QCOMPARE(form->PIPE().YT, 0);
    QCOMPARE(xmodul::GETK(), 0);
    // The next spin writes row 1 and is the engine's spin 1.
    SPIN(5);
    QCOMPARE(CELL(0, 1), QStringLiteral("1"));
    QCOMPARE(CELL(1, 1), QStringLiteral("5"));
    QCOMPARE(CELL(0, 2), QString());
    QCOMPARE(xmodul::GETK(), 1);
  }

  void valueField() {
    ui().SpinEdit4->setValue(3);
    QCOMPARE(ui().Edit13->text(), QStringLiteral("3"));
    ui().SpinEdit5->setValue(2);
    QCOMPARE(ui().Edit13->text(), QStringLiteral("6"));
    ui().SpinEdit4->setValue(100);
    ui().SpinEdit5->setValue(100);
    QCOMPARE(ui().Edit13->text(), QStringLiteral("10000"));
    // A typed value stands, spins included, until a spin field changes.
    ui().Edit13->clear();
    QTest::keyClicks(ui().Edit13, "9");
    SPIN(4);
    QCOMPARE(ui().Edit13->text(), QStringLiteral("9"));
    QCOMPARE(xmodul::NVSTEP.GETVLINT(), 9);
    QCOMPARE(xmodul::NSTEP.GETVLINT(), 100);
    ui().SpinEdit5->setValue(1);
    QCOMPARE(ui().Edit13->text(), QStringLiteral("100"));
  }

  void radioButtons() {
    QTest::mouseClick(ui().RadioButton2, Qt::LeftButton);
    QVERIFY(ui().RadioButton2->isChecked());
    QVERIFY(!ui().RadioButton1->isChecked());
    QTest::mouseClick(ui().RadioButton4, Qt::LeftButton);
    int checked = 0;
    for (QRadioButton* r :
         {ui().RadioButton1, ui().RadioButton2, ui().RadioButton3, ui().RadioButton4})
      checked += r->isChecked();
    QCOMPARE(checked, 1);
    QCOMPARE(form->SETTINGS().PROGRESSION, 4);
    QTest::mouseClick(ui().RadioButton2, Qt::LeftButton);
    SPIN(9);
    QCOMPARE(xmodul::PROGR.GETVLINT(), 2);
  }

  // The limits typed on the options page against a cycle balance and a banked
  // total; a zero, with no bet pending, leaves both as they are.
  void stopMessages_data() {
    QTest::addColumn<int>("lose");
    QTest::addColumn<int>("win");
    QTest::addColumn<int>("balance");
    QTest::addColumn<int>("banked");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("both, win first")
        << 5 << 5 << -5 << 5 << QStringList{"STOP WIN  !!!!", "STOP LOSE  !!!!"};
    QTest::newRow("just short") << 5 << 5 << -4 << 4 << QStringList{};
    QTest::newRow("lose only") << 3 << 0 << -7 << 100 << QStringList{"STOP LOSE  !!!!"};
    QTest::newRow("win only") << 0 << 2 << -50 << 2 << QStringList{"STOP WIN  !!!!"};
    QTest::newRow("limits off") << 0 << 0 << -100 << 100 << QStringList{};
  }
  void stopMessages() {
    QFETCH(int, lose);
    QFETCH(int, win);
    QFETCH(int, balance);
    QFETCH(int, banked);
    QFETCH(QStringList, messages);
    ui().SpinEdit2->setValue(lose);
    ui().SpinEdit3->setValue(win);
    xmodul::TBFG2.SIT.SETVLINT(balance);
    xmodul::TBFG2.SITG.SETVLINT(banked);
    SPIN(0);
    QCOMPARE(TEXTS(), messages);
    for (const SHOWN& s : shown) QCOMPARE(s.kind, TForm1::BOX::MESSAGE);
    // Advice only: play goes on and the advice comes again.
    shown.clear();
    ui().SpinEdit1->setValue(2);
    QTest::mouseClick(ui().Button2, Qt::LeftButton);
    QCOMPARE(LINES(ui().Memo1).size(), 3);
  }

  void invalidValue_data() {
    QTest::addColumn<QString>("value");
    QTest::newRow("empty") << "";
    QTest::newRow("letters") << "abc";
    QTest::newRow("too large") << "2147483648";
  }
  void invalidValue() {
    QFETCH(QString, value);
    ui().Edit13->setText(value);
    SPIN(7);
    ui().SpinEdit1->setValue(5);
    QTest::mouseClick(ui().Button2, Qt::LeftButton);  // stops at its first draw
    const QString error = '"' + value + "\" is an invalid integer";
    QCOMPARE(TEXTS(), (QStringList{error, error}));
    for (const SHOWN& s : shown) QCOMPARE(s.kind, TForm1::BOX::ERROR);
    QVERIFY(LINES(ui().Memo1).isEmpty());
    QCOMPARE(CELL(0, 1), QString());
    QCOMPARE(rout::GETCN(), 0);
    // A whole number again, and the next spin goes through.
    ui().Edit13->setText("-4");
    SPIN(7);
    QCOMPARE(LINES(ui().Memo1), QStringList{"7"});
    QCOMPARE(xmodul::NVSTEP.GETVLINT(), -4);
  }

  void capacityEnd() {
    QSignalSpy closed(form.get(), &QObject::destroyed);  // must not fire: close only hides
    form->PIPE().YT = unit1::XTLIM - 1;
    SPIN(12);
    QCOMPARE(CELL(0, 9990), QStringLiteral("9990"));
    QVERIFY(shown.empty());
    QVERIFY(form->isVisible());
    ui().SpinEdit1->setValue(4);
    QTest::mouseClick(ui().Button2, Qt::LeftButton);
    QCOMPARE(TEXTS(), QStringList{"limit of  progam is 9990 spin "});
    QCOMPARE(shown.front().kind, TForm1::BOX::MESSAGE);
    QVERIFY(!form->isVisible());
    QCOMPARE(LINES(ui().Memo1), QStringList{"12"});
    QCOMPARE(CELL(0, 9991), QString());
    QCOMPARE(closed.count(), 0);
  }

  void closeButton() {
    QTest::mouseClick(ui().Button3, Qt::LeftButton);
    QVERIFY(!form->isVisible());
  }

  void webSite() {
    QStringList asked;
    bool works = false;
    form->SETLAUNCHER([&](const QString& address) {
      asked << address;
      return works;
    });
    QTest::mouseClick(ui().Button6, Qt::LeftButton);
    QCOMPARE(asked, QStringList{QStringLiteral(QUIBELO_WEBSIT)});
    QCOMPARE(shown.size(), size_t{1});
    QCOMPARE(shown.front().kind, TForm1::BOX::ERROR);
    QVERIFY(shown.front().text.contains(QStringLiteral(QUIBELO_WEBSIT)));
    shown.clear();
    works = true;
    QTest::mouseClick(ui().Button6, Qt::LeftButton);
    QVERIFY(shown.empty());
    QCOMPARE(asked.size(), 2);
  }

  void diagnosticLine() {
    SPIN(1);
    form->Button1Click();
    SPIN(36);
    form->Button1Click();
    QCOMPARE(LINES(ui().Memo2), (QStringList{"C1 test  D1", "C3 test  D3"}));
    QVERIFY(ui().Memo2->isHidden());
  }

  // Every page as a picture under the build folder, for a person to look at.
  void renderPages() {
    for (int n : {7, 20, 0, 3, 11, 26, 8, 31, 14, 2, 33, 19}) SPIN(n);
    QVERIFY(QDir().mkpath(QUIBELO_PNGDIR));
    const char* names[] = {"table.png", "carnet.png", "options.png"};
    for (int i = 0; i < 3; ++i) {
      ui().PageControl1->setCurrentIndex(i);
      const QImage img = form->grab().toImage();
      QCOMPARE(img.size(), QSize(456, 242) * img.devicePixelRatio());
      if (i == 0) QCOMPARE(ui().TabSheet1->height(), 217);
      const QString path = QStringLiteral(QUIBELO_PNGDIR "/") + names[i];
      QVERIFY(img.save(path));
    }
  }
};

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
