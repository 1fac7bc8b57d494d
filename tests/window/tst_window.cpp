// The QUIBELO window driven as a player drives it: clicks on the pad and the
// buttons, values typed into the options page, with the message boxes
// recorded instead of shown.
#include <QAbstractButton>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QTableWidget>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStyleOptionHeader>
#include <QTabBar>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>
#include <QTimer>
#include <QToolButton>
#include <QApplication>
#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "chart.h"
#include "memo.h"
#include "rout.h"
#include "statsview.h"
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

// Where a text's pixels fall when it is drawn from x = 0: how far a slanted
// first glyph reaches to the left, and where the last pixel or the advance
// ends on the right, whichever is further.
struct INK {
  int left, right, height;
};
INK INKOF(const QFont& font, const QString& text) {
  const QFontMetrics fm(font);
  const QRect br = fm.boundingRect(text);
  return {std::max(0, -br.left()), std::max(fm.horizontalAdvance(text), br.right() + 1),
          fm.height()};
}

// A text drawn from the left of `room` (in its widget's coordinates) inside
// a widget of size `size`: every pixel of it lies within the widget, and
// the layout of the text (its advance) within the room the widget gives it.
QString FITS(const QString& what, const QString& text, const QFont& font, const QRect& room,
             const QSize& size, int slack = 0) {
  const INK ink = INKOF(font, text);
  QStringList faults;
  if (room.left() + slack - ink.left < 0) faults << "cut on the left";
  if (std::max(room.left() + ink.right, room.left() + QFontMetrics(font).horizontalAdvance(text)) >
      std::min(room.right() + 1 + slack, size.width()))
    faults << QStringLiteral("needs %1 px, has %2").arg(ink.right).arg(room.width());
  if (ink.height > room.height() + 2 * slack) faults << "too low";
  return faults.isEmpty() ? QString() : what + " \"" + text + "\": " + faults.join(", ");
}

// A text centred in `room`.
QString FITSCENTRED(const QString& what, const QString& text, const QFont& font, const QRect& room) {
  const INK ink = INKOF(font, text);
  if (ink.left + ink.right <= room.width() && ink.height <= room.height()) return {};
  return what + " \"" + text + QStringLiteral("\": needs %1 x %2, has %3 x %4")
                                     .arg(ink.left + ink.right)
                                     .arg(ink.height)
                                     .arg(room.width())
                                     .arg(room.height());
}

QRect LINEEDITROOM(const QLineEdit* e) {
  QStyleOptionFrame o;
  o.initFrom(e);
  o.rect = e->rect();
  o.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, e) : 0;
  o.midLineWidth = 0;
  o.state |= QStyle::State_Sunken;
  // QLineEdit keeps 2 px free on either side of its text.
  return e->style()->subElementRect(QStyle::SE_LineEditContents, &o, e).adjusted(2, 0, -2, 0);
}

QRect HEADERROOM(const QHeaderView* h, int section, int width, int height) {
  QStyleOptionHeader o;
  o.initFrom(h);
  o.rect = QRect(0, 0, width, height);
  o.section = section;
  o.orientation = h->orientation();
  o.text = h->model()->headerData(section, h->orientation()).toString();
  return h->style()->subElementRect(QStyle::SE_HeaderLabel, &o, h);
}

// Where a text control's text falls, in its parent's coordinates.
// A label's text is its ink, centred on its height; another control is its
// whole geometry.
QRect TEXTAREA(const QWidget* w) {
  if (const auto* l = qobject_cast<const QLabel*>(w)) {
    const INK ink = INKOF(w->font(), l->text());
    const QRect c = l->contentsRect();
    return QRect(w->x() + c.left() - ink.left, w->y() + (w->height() - ink.height) / 2,
                 ink.left + ink.right, ink.height);
  }
  return w->geometry();
}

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
    QCOMPARE(tabs, (QStringList{"Table", "CARNET", "options", "chart", "stats"}));
    QVERIFY(form->STAYONTOP()->isChecked());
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
    // Every column is 35 pixels wide unless its heading needs more.
    QCOMPARE(ui().StringGrid1->horizontalHeader()->sectionSize(1), 35);  // "RN"
    for (int c = 0; c < 54; ++c) QVERIFY(ui().StringGrid1->horizontalHeader()->sectionSize(c) >= 35);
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
    // Each named family is drawn by itself or by its free twin of the same
    // metrics (the closest look where there is none).
    const QStringList installed = QFontDatabase::families();
    const struct {
      QWidget* w;
      const char* drawnby;
    } drawn[] = {{form.get(), "Liberation Sans"},    {ui().Button2, "Liberation Mono"},
                 {ui().Button3, "Comic Neue"},       {ui().Label5, "Liberation Serif"},
                 {ui().Button5, "Liberation Sans"},  {ui().Label1, "DejaVu Sans Mono"},
                 {ui().StringGrid1, "Liberation Sans"}};
    for (const auto& d : drawn) {
      const QString named = d.w->font().family();
      if (installed.contains(named)) continue;  // the real font is there
      QCOMPARE(QFontInfo(d.w->font()).family(), QString::fromLatin1(d.drawnby));
    }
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
    form->SHOWTABLE();
    QCOMPARE(BOXES(),
             (QStringList{"0/green", "0/green", "0/green", "0/green", "3/yellow", "0/green"}));
    // The next display puts the box back on green.
    xmodul::TBFG2.MMP.SETVLASTR("", k);
    form->PIPE().CLTEXTSE();
    form->PIPE().SETMISES();
    form->SHOWTABLE();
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
    const std::string bet = xmodul::TBFG2.MMP.GETVLASTR(k).str();
    QTest::mouseClick(ui().Button5, Qt::LeftButton);
    QCOMPARE(BOXES(), QStringList(6, "0/green"));
    QCOMPARE(xmodul::TBRN.SIT.GETCN(), 0);
    // The bet stays pending in the engine, and the sheet and memos stay.
    QCOMPARE(xmodul::TBFG2.MMP.GETVLASTR(k).str(), bet);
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
    form->PIPE().YT = pipeline::XTLIM - 1;
    SPIN(12);
    QCOMPARE(CELL(0, 9990), QStringLiteral("9990"));
    QVERIFY(shown.empty());
    QVERIFY(form->isVisible());
    ui().SpinEdit1->setValue(4);
    QTest::mouseClick(ui().Button2, Qt::LeftButton);
    // A draw is a command of many spins: the message says how many fired it.
    QCOMPARE(TEXTS(), QStringList{"limit of  progam is 9990 spin \nReached on 1 spin."});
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

  // "web site" opens the configured address; with none configured, and on
  // F1, the player's guide from the build tree.
  void webSite() {
    QStringList asked;
    bool works = false;
    form->SETLAUNCHER([&](const QString& address) {
      asked << address;
      return works;
    });
    const QString address = QStringLiteral("https://quibelo.test/");
    form->SETWEBSIT(address);
    QTest::mouseClick(ui().Button6, Qt::LeftButton);
    QCOMPARE(asked, QStringList{address});
    QCOMPARE(shown.size(), size_t{1});
    QCOMPARE(shown.front().kind, TForm1::BOX::ERROR);
    QVERIFY(shown.front().text.contains(address));
    shown.clear();
    works = true;
    QTest::mouseClick(ui().Button6, Qt::LeftButton);
    QVERIFY(shown.empty());
    QCOMPARE(asked.size(), 2);

    asked.clear();
    form->SETWEBSIT(QString());
    QTest::mouseClick(ui().Button6, Qt::LeftButton);
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_F1);
    QCOMPARE(asked.size(), 2);
    QVERIFY(shown.empty());
    for (const QString& a : asked) {
      const QUrl url(a);
      QVERIFY2(url.isLocalFile() && a.endsWith("share/doc/quibelo/guide.html"), qPrintable(a));
      QFile guide(url.toLocalFile());
      QVERIFY(guide.open(QIODevice::ReadOnly));
      const QString html = QString::fromUtf8(guide.readAll());
      for (const char* topic : {"hollandese", "Martingala", "Imbattibile", "Americana", "STOP LOSE",
                                "quibelo-replay", "quibelo-sim", "reset Carnet", "MG"})
        QVERIFY2(html.contains(QLatin1String(topic)), topic);
    }
  }

  // The two diagnostic controls are made with the window and stay hidden:
  // nothing a player can reach shows them.
  void diagnosticControlsStayHidden() {
    SPIN(1);
    SPIN(36);
    QVERIFY(ui().Memo2->isHidden());
    QVERIFY(ui().Button1->isHidden());
    QVERIFY(LINES(ui().Memo2).isEmpty());
  }

  // A whole record sheet of play through the window's pipeline, numbers
  // from a fixed seed, under `plan`.
  void FULLSHEET(QRadioButton* plan) {
    plan->setChecked(true);
    std::mt19937_64 rng(12);
    while (form->PIPE().YT < pipeline::XTLIM) form->TABLE().play(pipeline::DRAWNUMBER(rng));
    form->SHOWTABLE();
  }

  // The window draws every text in a real face of the fonts its layout was
  // measured with. The tests see exactly those fonts, whatever else the
  // machine has, and no control falls back to another family or to a slant
  // or a weight made up from another face of its own (a made-up bold oblique
  // is wider than the real one, and the layout was measured with the real).
  void realFaces() {
    QStringList required{"Comic Neue",      "DejaVu Sans",     "DejaVu Sans Mono", "DejaVu Serif",
                         "Liberation Mono", "Liberation Sans", "Liberation Serif"};
    QStringList faults;
    QSet<QString> seen;
    QList<QWidget*> widgets = form->findChildren<QWidget*>();
    widgets.prepend(form.get());
    for (const QWidget* w : widgets) {
      const QFont f = w->font();
      const QFontInfo info(f);
      const QString what = f.family() + QStringLiteral(" %1px").arg(f.pixelSize()) +
                           (f.bold() ? " bold" : "") + (f.italic() ? " italic" : "") + " drawn in " +
                           info.family() + " " + info.styleName();
      if (seen.contains(what)) continue;
      seen.insert(what);
      // The face the text is drawn in, as the font files name it.
      const QFont face = QFontDatabase::font(info.family(), info.styleName(), 12);
      if (!required.contains(info.family()) || (face.style() != QFont::StyleNormal) != f.italic() ||
          (face.weight() > QFont::Medium) != f.bold())
        faults << w->objectName() + " " + what;
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
    // Qt names the generic families besides the installed ones.
    QStringList families = QFontDatabase::families();
    families.removeIf([](const QString& f) { return f == "Sans Serif" || f == "Serif" || f == "Monospace"; });
    families.sort();
    QCOMPARE(families, required);
  }

  // The texts of the window that do not fit the room their geometry gives
  // them, or that run into a neighbour, on each of the four pages.
  QStringList UNFIT() {
    QStringList faults;
    const int shown = ui().PageControl1->currentIndex();
    for (int page = 0; page < ui().PageControl1->count(); ++page) {
      ui().PageControl1->setCurrentIndex(page);
      QApplication::processEvents();
      for (const QString& f : UNFITSHOWN())
        faults << ui().PageControl1->tabText(page) + ": " + f;
    }
    ui().PageControl1->setCurrentIndex(shown);
    return faults;
  }

  // The same for the page on show.
  QStringList UNFITSHOWN() {
    QStringList faults;
    auto note = [&](const QString& f) {
      if (!f.isEmpty()) faults << f;
    };
    for (QLabel* l : form->findChildren<QLabel*>()) {
      if (l->isHidden() || l->text().isEmpty() || l->inherits("QTipLabel")) continue;
      const QRect c = l->contentsRect();
      if ((l->alignment() & Qt::AlignHorizontal_Mask) > Qt::AlignLeft)
        faults << l->objectName() + " is not left-aligned";
      if (l->wordWrap()) {  // a text that wraps needs the height of its lines at the width it has
        if (l->heightForWidth(l->width()) > l->height())
          faults << QStringLiteral("%1: needs %2 px high, has %3").arg(l->objectName()).arg(l->heightForWidth(l->width())).arg(l->height());
        continue;
      }
      note(FITS(l->objectName(), l->text(), l->font(), QRect(c.left(), 0, c.width(), l->height()),
                l->size()));
    }
    for (QAbstractButton* b : form->findChildren<QAbstractButton*>()) {
      if (b->isHidden() || b->text().isEmpty() || !b->isVisibleTo(form.get())) continue;
      if (qobject_cast<QToolButton*>(b)) continue;  // the pad and the menu button show pictures
      QStyleOptionButton o;
      o.initFrom(b);
      o.text = b->text();
      o.rect = b->rect();
      if (qobject_cast<QRadioButton*>(b)) {
        const QRect room = b->style()->subElementRect(QStyle::SE_RadioButtonContents, &o, b);
        note(FITS(b->objectName(), b->text(), b->font(), room, b->size()));
      } else {
        const QRect room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &o, b);
        note(FITSCENTRED(b->objectName(), b->text(), b->font(), room));
      }
    }
    for (QLineEdit* e : form->findChildren<QLineEdit*>()) {
      if (!e->isVisibleTo(form.get()) || e->text().isEmpty()) continue;
      const QString name =
          e->parentWidget()->inherits("QSpinBox") ? e->parentWidget()->objectName() : e->objectName();
      note(FITS(name, e->text(), e->font(), LINEEDITROOM(e), e->size()));
    }
    for (TMEMO* m : {ui().Memo1, ui().Memo3, ui().Memo4, ui().Memo5}) {
      if (!m->isVisibleTo(form.get())) continue;
      const QRect room(4, 0, m->viewport()->width() - 8, QFontMetrics(m->font()).lineSpacing());
      QString widest;
      int widestright = 0;
      const QSet<QString> lines(m->LINES().begin(), m->LINES().end());
      for (const QString& line : lines) {
        const int right = INKOF(m->font(), line).right;
        if (right > widestright) {
          widestright = right;
          widest = line;
        }
      }
      note(FITS(m->objectName(), widest, m->font(), room, m->viewport()->size(), 4));
    }
    // The page tabs, and the menu button beside them.
    const QTabBar* bar = ui().PageControl1->tabBar();
    const int tabspace = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
    for (int i = 0; i < bar->count(); ++i) {
      const QRect r = bar->tabRect(i);
      note(FITSCENTRED("tab", bar->tabText(i), bar->font(),
                       QRect(0, 0, r.width() - tabspace / 2, r.height())));
    }
    if (bar->mapTo(form.get(), QPoint(bar->tabRect(bar->count() - 1).right(), 0)).x() >=
        form->CORNERBUTTON()->mapTo(form.get(), QPoint(0, 0)).x())
      faults << "the tabs run under the menu button";
    // No text runs into a neighbour of the same parent. (The outcome memos
    // overlap by the layout's own geometry; their lines are checked above.)
    QList<QWidget*> texts;
    for (QWidget* w : form->findChildren<QWidget*>())
      if ((qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
           (qobject_cast<QLineEdit*>(w) && !w->parentWidget()->inherits("QSpinBox")) ||
           qobject_cast<QSpinBox*>(w)) &&
          w->isVisibleTo(form.get()) && w->parentWidget() != form->CORNERBUTTON() &&
          !w->inherits("QTipLabel") && !w->parentWidget()->inherits("QTabBar") &&
          !w->parentWidget()->inherits("QTabWidget"))
        texts << w;
    for (QWidget* a : texts)
      for (QWidget* b : texts) {
        if (a == b || a->parentWidget() != b->parentWidget()) continue;
        if (TEXTAREA(a).intersects(TEXTAREA(b)))
          faults << a->objectName() + " runs into " + b->objectName();
      }
    return faults;
  }

  // The record sheet: headings, row numbers, and every cell written.
  QStringList UNFITSHEET() {
    QStringList faults;
    auto note = [&](const QString& f) {
      if (!f.isEmpty()) faults << f;
    };
    const QTableView* g = ui().StringGrid1;
    const QHeaderView* h = g->horizontalHeader();
    const QHeaderView* v = g->verticalHeader();
    const QAbstractItemModel* m = g->model();
    for (int c = 0; c < 11; ++c)
      note(FITS("heading", m->headerData(c, Qt::Horizontal).toString(), h->font(),
                HEADERROOM(h, c, h->sectionSize(c), h->height()), QSize(h->sectionSize(c), h->height())));
    const int rows = form->PIPE().YT;
    const int textmargin = g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1;
    std::array<QString, 11> widest;
    std::array<int, 11> widestright{};
    const QFontMetrics cellmetrics(g->font());
    QSet<QString> measured;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < 11; ++c) {
        const QString t = m->data(m->index(r, c)).toString();
        if (t.size() < widest[c].size() || measured.contains(t)) continue;
        measured.insert(t);
        const QRect br = cellmetrics.boundingRect(t);
        const int right = std::max(cellmetrics.horizontalAdvance(t), br.right() + 1);
        if (right > widestright[c]) {
          widestright[c] = right;
          widest[c] = t;
        }
      }
    for (int c = 0; c < 11; ++c) {
      const int w = g->columnWidth(c) - (g->showGrid() ? 1 : 0);
      note(FITS(QStringLiteral("cell of %1").arg(m->headerData(c, Qt::Horizontal).toString()),
                widest[c], g->font(), QRect(textmargin, 0, w - 2 * textmargin, g->rowHeight(0) - 1),
                QSize(w, g->rowHeight(0) - 1), textmargin));
    }
    const QString lastrow = rows > 0 ? m->headerData(rows - 1, Qt::Vertical).toString() : "1";
    note(FITS("row number", lastrow, v->font(), HEADERROOM(v, 0, v->width(), v->sectionSize(0)),
              QSize(v->width(), v->sectionSize(0))));
    return faults;
  }

  // Every text of every page is whole at the layout's geometry: at start,
  // and at the largest values a sheet of play gives, under each plan.
  void textsFit_data() {
    QTest::addColumn<int>("plan");
    QTest::newRow("start") << 0;
    QTest::newRow("hollandese") << 1;
    QTest::newRow("Martingala") << 2;
    QTest::newRow("Imbattibile") << 3;
    QTest::newRow("Americana") << 4;
  }
  void textsFit() {
    QFETCH(int, plan);
    QCOMPARE(form->size(), QSize(456, 242));
    QStringList faults = UNFIT() + UNFITSHEET();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
    if (plan == 0) return;
    QRadioButton* plans[] = {ui().RadioButton1, ui().RadioButton2, ui().RadioButton3,
                             ui().RadioButton4};
    // The stake boxes are watched through the run for the widest stake.
    QString widest = "0";
    for (QLineEdit* e : {ui().Edit7, ui().Edit8, ui().Edit9, ui().Edit10, ui().Edit11, ui().Edit12})
      connect(e, &QLineEdit::textChanged, this, [&widest](const QString& t) {
        if (t.size() > widest.size()) widest = t;
      });
    FULLSHEET(plans[plan - 1]);
    QCOMPARE(form->PIPE().YT, 9990);
    QVERIFY(ui().Label11->text().section(',', 0, 0).size() == 4 ||
            ui().Label11->text().section(',', 1, 1).size() == 4);
    faults = UNFITSHEET();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
    for (QSpinBox* sp : {ui().SpinEdit1, ui().SpinEdit2, ui().SpinEdit3, ui().SpinEdit4, ui().SpinEdit5})
      sp->setValue(sp->maximum());
    QCOMPARE(ui().Edit13->text(), QStringLiteral("10000"));
    // The widest stake of the run in each box in turn, the others at "0".
    ui().PageControl1->setCurrentIndex(0);
    for (int box = 7; box <= 12; ++box) {
      form->PIPE().CLTEXTSE();
      form->SHOWTABLE();
      form->setStakeBox(static_cast<pipeline::STAKEBOX>(box - 7), widest.toStdString(), true);
      QApplication::processEvents();
      faults = UNFITSHOWN();
      QVERIFY2(faults.isEmpty(), qPrintable(widest + ": " + faults.join("\n")));
    }
    faults = UNFIT();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
    // Counts of several sheets of play: five digits each.
    for (int pair = 0; pair < pipeline::PAIRCOUNT; ++pair)
      form->setCountLabel(static_cast<pipeline::PAIR>(pair), "12345,12345");
    faults = UNFIT();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
  }

  // The sheet follows play while its newest row is in view, stays where the
  // player scrolled to otherwise, and shows row 1 after "reset Carnet".
  void sheetFollows() {
    QTableView* g = ui().StringGrid1;
    ui().PageControl1->setCurrentIndex(1);
    auto inview = [g](int row) {  // grid row, 1-based
      QApplication::processEvents();
      const QRect r = g->visualRect(g->model()->index(row - 1, 0));
      return r.isValid() && r.top() >= 0 && r.bottom() < g->viewport()->height();
    };
    for (int i = 0; i < 40; ++i) SPIN(i % 37);
    QVERIFY(inview(40));
    ui().SpinEdit1->setValue(100);
    QTest::mouseClick(ui().Button2, Qt::LeftButton);  // from another page too
    ui().PageControl1->setCurrentIndex(1);
    QVERIFY(inview(140));
    g->scrollToTop();
    SPIN(5);
    QVERIFY(inview(1));
    QVERIFY(!inview(141));
    // Ctrl+End: the newest row, never the empty far end.
    g->setFocus();
    QTest::keyClick(g, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(g->currentIndex().row(), 140);
    QCOMPARE(g->currentIndex().column(), 10);
    QVERIFY(inview(141));
    SPIN(6);
    QVERIFY(inview(142));
    ui().PageControl1->setCurrentIndex(2);
    QTest::mouseClick(ui().Button4, Qt::LeftButton);
    ui().PageControl1->setCurrentIndex(1);
    QVERIFY(inview(1));
    QCOMPARE(g->verticalScrollBar()->value(), 0);
    SPIN(7);
    QVERIFY(inview(1));
  }

  // Keys as the keyboard sends them: to the control that has the focus.
  void TYPE(const QString& keys) {
    for (QChar c : keys) QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
  }
  void PRESS(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
  }

  // On the "Table" page digits and Enter enter a number whichever control
  // has the focus; the draw count takes digits only once asked for; a
  // number off the wheel is refused in words; Space never draws.
  void tableKeys() {
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QWidget* focusable[] = {ui().Panel1,  ui().Memo1, ui().Edit7, ui().Button2, ui().Button3,
                            ui().Button5, ui().PageControl1->tabBar()};
    int entered = 0;
    for (QWidget* w : focusable) {
      w->setFocus(Qt::TabFocusReason);
      QCOMPARE(QApplication::focusWidget(), w);
      const QString num = QString::number(entered + 10);
      TYPE(num);
      PRESS(Qt::Key_Return);
      ++entered;
      QVERIFY2(LINES(ui().Memo1).size() == entered && LINES(ui().Memo1).last() == num,
               qPrintable(w->objectName()));
      PRESS(Qt::Key_Space);  // never a click, never a draw
      QVERIFY2(LINES(ui().Memo1).size() == entered, qPrintable(w->objectName()));
    }
    QVERIFY(form->isVisible());  // Space on "CLOSE" did not close
    // Tab never brings the keyboard to the draw count; a click or Alt+C do,
    // and Enter hands it back.
    ui().Panel1->setFocus();
    for (int i = 0; i < 12; ++i) {
      PRESS(Qt::Key_Tab);
      QVERIFY(!ui().SpinEdit1->hasFocus());
    }
    ui().Panel1->setFocus();
    const QImage unfocused = ui().SpinEdit1->grab().toImage();
    PRESS(Qt::Key_C, Qt::AltModifier);
    QVERIFY(ui().SpinEdit1->hasFocus());
    QVERIFY(ui().SpinEdit1->grab().toImage() != unfocused);  // the focus shows
    TYPE("7");
    PRESS(Qt::Key_Return);
    QCOMPARE(ui().SpinEdit1->value(), 7);
    QCOMPARE(LINES(ui().Memo1).size(), entered);
    QVERIFY(ui().Panel1->hasFocus());
    QTest::mouseClick(ui().SpinEdit1->findChild<QLineEdit*>(), Qt::LeftButton);
    QVERIFY(ui().SpinEdit1->hasFocus());
    PRESS(Qt::Key_Escape);
    QVERIFY(ui().Panel1->hasFocus());
    // A focused "RND" shows its focus ring.
    const QImage plain = ui().Button2->grab().toImage();
    while (!ui().Button2->hasFocus()) PRESS(Qt::Key_Tab);
    QVERIFY(ui().Button2->grab().toImage() != plain);
    // Off the wheel: refused in words, nothing entered; the next key clears.
    struct {
      const char* keys;
      const char* said;
    } refused[] = {{"40", "40 is not on the wheel (0 to 36)"},
                   {"123", "123 is not on the wheel (0 to 36)"}};
    const QLabel* refusal = form->findChild<QLabel*>(QStringLiteral("RefusedNumber"));
    QVERIFY(refusal);
    for (const auto& r : refused) {
      TYPE(r.keys);
      PRESS(Qt::Key_Return);
      QVERIFY2(refusal->isVisible(), r.keys);
      QCOMPARE(refusal->text(), QString(r.said));
      const QStringList faults = UNFITSHOWN();  // the words whole, over no control
      QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
      QCOMPARE(LINES(ui().Memo1).size(), entered);  // "123" is not its first two digits
      TYPE("5");
      QVERIFY(!refusal->isVisible());
      PRESS(Qt::Key_Escape);
    }
    QVERIFY(shown.empty());
  }

  // Every key the README, the window's reference and the guide name for a
  // command works from the table page and is the one the menu shows beside
  // the command; and every command key of the menu is named there.
  void documentedShortcuts() {
    QStringList keys;
    const QRegularExpression keyword(QStringLiteral("\\b((?:Ctrl|Alt|Shift)(?:\\+(?:Ctrl|Alt|Shift))*\\+\\w+|F\\d+)\\b"));
    for (const char* doc : {"/README.md", "/doc/window.md", "/doc/guide.html"}) {
      QFile f(QStringLiteral(QUIBELO_SOURCEDIR) + doc);
      QVERIFY2(f.open(QIODevice::ReadOnly), doc);
      QString text = QString::fromUtf8(f.readAll());
      text.replace(QStringLiteral("</kbd>+<kbd>"), QStringLiteral("+"));
      for (const QRegularExpressionMatch& m : keyword.globalMatch(text)) {
        const QString key = m.captured(1);
        // Moves inside the record sheet, not commands.
        if (key.endsWith(QStringLiteral("+End")) || key.endsWith(QStringLiteral("+Home"))) continue;
        // The web page's key for a focused number's corrections, said of
        // the web alone; the window's number list has its context menu.
        if (key == QLatin1String("Shift+F10")) continue;
        if (!keys.contains(key)) keys << key;
      }
    }
    for (const char* key : {"Ctrl+N", "Ctrl+O", "Ctrl+S", "Ctrl+Shift+S", "Ctrl+Z", "Ctrl+Shift+Z", "Ctrl+Q", "F1"})
      QVERIFY2(keys.contains(QLatin1String(key)), key);
    QList<QAction*> actions;
    for (QAction* a : form->CORNERBUTTON()->menu()->actions())
      if (!a->isSeparator()) actions << a;
    for (QAction* a : actions) {
      const QString own = a->shortcut().toString(QKeySequence::PortableText);
      QVERIFY2(own.isEmpty() || keys.contains(own), qPrintable(own + " (" + a->text() + ") is documented nowhere"));
    }
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    for (const QString& key : keys) {
      const QKeySequence sequence(key);
      QAction* command = nullptr;
      for (QAction* a : actions)
        if (a->shortcut() == sequence) command = a;
      QVERIFY2(command, qPrintable(key + " is in no command of the menu"));
      // The command only tells that it ran (no dialog, no end of the window).
      QObject::disconnect(command, &QAction::triggered, nullptr, nullptr);
      command->setEnabled(true);
      QSignalSpy ran(command, &QAction::triggered);
      ui().PageControl1->setCurrentIndex(0);
      const QKeyCombination k = sequence[0];
      PRESS(k.key(), k.keyboardModifiers());
      QVERIFY2(ran.count() == 1, qPrintable(key + " does not run " + command->text()));
    }
  }

  // The layout's size is the least; a larger window gives the room to the
  // sheet and the chart, and the pad stays where it was.
  void sizes() {
    QCOMPARE(form->minimumSize(), QSize(456, 242));
    form->resize(300, 150);
    QCOMPARE(form->size(), QSize(456, 242));
    const QPoint pad = form->SPEEDBUTTON(1)->mapTo(form.get(), QPoint(0, 0));
    const QPoint close = ui().Button3->mapTo(form.get(), QPoint(0, 0));
    form->resize(800, 600);
    QApplication::processEvents();
    QCOMPARE(form->SPEEDBUTTON(1)->mapTo(form.get(), QPoint(0, 0)), pad);
    QCOMPARE(ui().Button3->mapTo(form.get(), QPoint(0, 0)), close);
    ui().PageControl1->setCurrentIndex(1);
    QApplication::processEvents();
    QCOMPARE(ui().StringGrid1->size(), ui().TabSheet2->size());
    QVERIFY(ui().StringGrid1->width() > 750);
    ui().PageControl1->setCurrentIndex(3);
    QApplication::processEvents();
    QCOMPARE(form->CHART()->size(), form->CHART()->parentWidget()->size());
    QVERIFY(form->CHART()->height() > 500);
  }

  void stayOnTop() {
    QToolButton* corner = form->CORNERBUTTON();
    QCOMPARE(ui().PageControl1->cornerWidget(Qt::TopRightCorner), corner);
    QCOMPARE(corner->popupMode(), QToolButton::InstantPopup);
    QVERIFY(corner->menu()->actions().contains(form->STAYONTOP()));
    QAction* top = form->STAYONTOP();
    QVERIFY(top->isCheckable());
    QVERIFY(top->isChecked());
    top->trigger();
    QVERIFY(!(form->windowFlags() & Qt::WindowStaysOnTopHint));
    QVERIFY(form->isVisible());
    top->trigger();
    QVERIFY(form->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(form->isVisible());
  }

  // The "stats" page draws the table's figures of the numbers played, over
  // the window chosen, and follows play; the chart's what-if draws the
  // table's course of each plan beside the player's own while it is ticked.
  void statsAndWhatIf() {
    for (int i = 0; i < 50; ++i) SPIN(i % 4 == 0 ? 17 : (i * 7) % 37);
    StatsView* stats = form->STATS();
    ui().PageControl1->setCurrentWidget(stats->parentWidget());
    QCOMPARE(ui().PageControl1->tabText(ui().PageControl1->currentIndex()), QStringLiteral("stats"));
    const table::StatsPage all = form->TABLE().stats(0);
    QCOMPARE(stats->page().report.spins, 50);
    QCOMPARE(stats->page().report.hits, all.report.hits);
    QCOMPARE(stats->groupTable()->item(0, 0)->text(), QString::number(all.groups[0].figures.hits));
    QCOMPARE(stats->groupTable()->verticalHeaderItem(6)->text(), QStringLiteral("1st dozen"));
    QCOMPARE(stats->verdict()->text(), QString::fromStdString(all.verdict));
    QVERIFY(stats->text()->toPlainText().contains(QString::fromStdString(all.tests[0])));
    QVERIFY(stats->text()->toPlainText().contains(QString::fromStdString(all.notes.back())));
    QCOMPARE(stats->groupTable()->item(0, 6)->text(),
             QStringLiteral("%1-%2%").arg(all.groups[0].interval.low * 100, 0, 'f', 1).arg(all.groups[0].interval.high * 100, 0, 'f', 1));
    stats->windowBox()->setCurrentIndex(0);  // the last 37
    QCOMPARE(stats->page().report.spins, 37);
    QCOMPARE(stats->page().report.sleepers, form->TABLE().stats(37).report.sleepers);
    ui().PageControl1->setCurrentIndex(0);
    SPIN(17);
    ui().PageControl1->setCurrentWidget(stats->parentWidget());
    QCOMPARE(stats->page().report.hits, form->TABLE().stats(37).report.hits);
    QCOMPARE(stats->page().numbers[17].sleeper, 0);

    BalanceChart* chart = form->CHART();
    ui().PageControl1->setCurrentWidget(chart->parentWidget());
    QApplication::processEvents();
    QVERIFY(!chart->whatIfShown());
    form->WHATIFBOX()->setChecked(true);
    chart->flush();
    const table::WhatIf want = form->TABLE().whatIf();
    for (size_t p = 0; p < want.size(); ++p) {
      QCOMPARE(chart->whatIfPoints(p).size(), qsizetype(want[p].points.size()));
      QCOMPARE(chart->whatIfPoints(p).last(), QPointF(want[p].points.back()[0], want[p].points.back()[1]));
      QVERIFY(chart->whatIfSeries(p)->isVisible());
    }
    QCOMPARE(chart->totalPoints().size(), qsizetype(form->TABLE().view().rows.size()));
    ui().PageControl1->setCurrentIndex(0);
    SPIN(3);  // the what-if follows play
    QCOMPARE(chart->whatIfPoints(0).size(), qsizetype(form->TABLE().view().rows.size()));
    ui().PageControl1->setCurrentWidget(chart->parentWidget());
    form->WHATIFBOX()->setChecked(false);
    chart->flush();
    for (size_t p = 0; p < want.size(); ++p) QVERIFY(!chart->whatIfSeries(p)->isVisible());
  }

  // The chart plots what the sheet shows, row by row, restarts with
  // "reset Carnet" and draws the stop limits while they are set.
  void chart() {
    BalanceChart* chart = form->CHART();
    ui().RadioButton2->setChecked(true);
    std::mt19937_64 rng(5);
    for (int i = 0; i < 300; ++i) form->TABLE().play(pipeline::DRAWNUMBER(rng));
    form->SHOWTABLE();
    QCOMPARE(chart->bankedPoints().size(), 300);
    bool banked = false, staked = false;
    for (int r = 1; r <= 300; ++r) {
      const int mg = CELL(11, r).toInt(), ms = CELL(10, r).toInt();
      const int stake = CELL(8, r).isEmpty() ? 0 : CELL(9, r).toInt();
      QCOMPARE(chart->bankedPoints()[r - 1], QPointF(r, mg));
      QCOMPARE(chart->totalPoints()[r - 1], QPointF(r, mg + ms));
      QCOMPARE(chart->stakePoints()[r - 1], QPointF(r, stake));
      banked |= mg != 0;
      staked |= stake != 0;
    }
    QVERIFY(banked && staked);
    // Hidden, the chart waits (it is not even built); shown, the series
    // take every point.
    QVERIFY(!chart->bankedSeries() || chart->bankedSeries()->count() == 0);
    ui().PageControl1->setCurrentIndex(3);
    QApplication::processEvents();
    // More points than the chart has pixels are thinned: every point drawn
    // is a point of the sheet, in order, and the highest and lowest of each
    // line are among them.
    const auto drawn = [](const QList<QPointF>& all, const QList<QPointF>& line, int width) {
      if (line.size() > std::max<qsizetype>(width + 2, 2 * 100 + 2)) return false;
      qsizetype at = 0;
      for (const QPointF& p : line) {
        while (at < all.size() && all[at] != p) ++at;
        if (at == all.size()) return false;
      }
      const auto below = [](QPointF a, QPointF b) { return a.y() < b.y(); };
      const auto [lo, hi] = std::minmax_element(all.begin(), all.end(), below);
      const auto [linelo, linehi] = std::minmax_element(line.begin(), line.end(), below);
      return linelo->y() == lo->y() && linehi->y() == hi->y();
    };
    QVERIFY(drawn(chart->bankedPoints(), chart->bankedSeries()->points(), chart->width()));
    QVERIFY(drawn(chart->totalPoints(), chart->totalSeries()->points(), chart->width()));
    QVERIFY(drawn(chart->stakePoints(), chart->stakeSeries()->points(), chart->width()));
    QVERIFY(chart->bankedSeries()->count() < 300);
    // Live: a spin with the page on show reaches the series.
    form->Button4Click();
    QApplication::processEvents();
    for (int n : {17, 4, 0, 22}) SPIN(n);
    QTRY_COMPARE(chart->bankedSeries()->points(), chart->bankedPoints());
    QCOMPARE(chart->bankedPoints().size(), 4);
    QVERIFY(!chart->winSeries()->isVisible());
    ui().SpinEdit3->setValue(20);
    ui().SpinEdit2->setValue(30);
    QTRY_VERIFY(chart->winSeries()->isVisible());
    QCOMPARE(chart->winSeries()->at(0).y(), 20.0);
    QCOMPARE(chart->loseSeries()->at(1).y(), -30.0);
    ui().SpinEdit3->setValue(0);
    QTRY_VERIFY(!chart->winSeries()->isVisible());
    form->Button4Click();
    QTRY_COMPARE(chart->bankedSeries()->count(), 0);
    SPIN(4);
    QTRY_COMPARE(chart->bankedSeries()->points(), (QList<QPointF>{QPointF(1, 0)}));
  }

  // The y of a drawn line at x, between its points.
  static qreal LINEAT(const QLineSeries* line, qreal x) {
    const QList<QPointF> p = line->points();
    for (qsizetype i = 1; i < p.size(); ++i)
      if (x <= p[i].x()) {
        const qreal t = p[i].x() == p[i - 1].x() ? 1 : (x - p[i - 1].x()) / (p[i].x() - p[i - 1].x());
        return p[i - 1].y() + t * (p[i].y() - p[i - 1].y());
      }
    return p.isEmpty() ? 0 : p.last().y();
  }

  // Each stop line is crossed by its curve exactly on the rows where the
  // STOP message fired: "STOP WIN" by MG, "STOP LOSE" by MG+MS (the message
  // looks at MS alone, so its line runs the limit below MG). The stake is
  // drawn over the balances, so a stake equal to one of them shows.
  void chartStopLines() {
    BalanceChart* chart = form->CHART();
    ui().PageControl1->setCurrentIndex(3);
    for (int n : {17, 4}) SPIN(n);  // no bet yet: stake, MG and MG+MS all 0
    chart->flush();
    QApplication::processEvents();
    QCOMPARE(chart->stakePoints().last(), QPointF(2, 0));
    const QImage picture = chart->grab().toImage();
    // The plot, with the pixel row of its axis line.
    const QRect plot = chart->bankedSeries()->chart()->plotArea().toRect().adjusted(0, 0, 0, 2);
    bool stakeshows = false;
    for (int y = plot.top(); y <= plot.bottom(); ++y)
      for (int x = plot.left(); x <= plot.right(); ++x)
        stakeshows |= picture.pixelColor(x, y) == chart->stakeSeries()->pen().color();
    QVERIFY(stakeshows);

    form->Button4Click();
    ui().RadioButton2->setChecked(true);
    ui().SpinEdit3->setValue(25);  // STOP WIN
    ui().SpinEdit2->setValue(6);   // STOP LOSE
    std::vector<std::pair<int, QString>> stops;  // row, message
    form->SETBOXHOOK([&](TForm1::BOX, const QString& text) { stops.push_back({form->PIPE().YT, text}); });
    std::mt19937_64 rng(3);
    for (int i = 0; i < 200; ++i) form->SpeedButtonClick(pipeline::DRAWNUMBER(rng));
    chart->flush();
    QCOMPARE(chart->bankedSeries()->count(), 200);  // every row drawn
    QStringList faults;
    int wins = 0, losses = 0, apart = 0;
    for (int r = 1; r <= 200; ++r) {
      auto fired = [&](const char* text) {
        return std::count(stops.begin(), stops.end(), std::pair<int, QString>{r, text}) == 1;
      };
      const qreal mg = chart->bankedPoints()[r - 1].y(), total = chart->totalPoints()[r - 1].y();
      const bool win = fired("STOP WIN  !!!!"), lose = fired("STOP LOSE  !!!!");
      wins += win;
      losses += lose;
      apart += (total <= -6) != lose;  // where the limit alone would tell otherwise
      if ((mg >= LINEAT(chart->winSeries(), r)) != win) faults << QStringLiteral("row %1: STOP WIN").arg(r);
      if ((total <= LINEAT(chart->loseSeries(), r)) != lose)
        faults << QStringLiteral("row %1: STOP LOSE").arg(r);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(", ")));
    QVERIFY(wins > 0 && losses > 0 && apart > 0);
  }

  // The axes a chart drawn afresh from the same rows and limits gives.
  static QList<qreal> AXES(const BalanceChart* chart) {
    QList<qreal> r;
    for (QAbstractAxis* a : chart->bankedSeries()->attachedAxes()) {
      const auto* v = qobject_cast<QValueAxis*>(a);
      r << v->min() << v->max();
    }
    return r;
  }
  QList<qreal> FRESHAXES() {
    const BalanceChart* chart = form->CHART();
    BalanceChart fresh;
    fresh.resize(chart->size());
    for (qsizetype i = 0; i < chart->bankedPoints().size(); ++i) {
      const qreal mg = chart->bankedPoints()[i].y();
      fresh.addRow(int(i) + 1, table::ChartRow{int32_t(chart->totalPoints()[i].y()), int32_t(mg),
                                               int32_t(chart->stakePoints()[i].y())});
    }
    fresh.setLimits(ui().SpinEdit3->value(), ui().SpinEdit2->value());
    fresh.show();
    fresh.flush();
    return AXES(&fresh);
  }

  // After every command that rebuilds the session, the chart's axes fit it
  // as if it had been drawn afresh, the record sheet shows its newest row,
  // and the options page shows the options the next spin takes (those the
  // session had when the command came, or those of the session opened).
  void viewsAfterRebuild() {
    QTemporaryDir dir;
    form->SETJOURNAL(dir.filePath("journal.quibelo"));
    BalanceChart* chart = form->CHART();
    QTableView* g = ui().StringGrid1;
    std::mt19937_64 rng(9);
    QString big = "# QUIBELO session\nprog:2 lose:40 numstep:7 valstep:3 value:25\n";
    for (int i = 0; i < 400; ++i) big += QString::number(pipeline::DRAWNUMBER(rng)) + "\n";
    QFile bigfile(dir.filePath("big.quibelo")), small(dir.filePath("small.quibelo"));
    QVERIFY(bigfile.open(QIODevice::WriteOnly) && bigfile.write(big.toUtf8()) > 0);
    bigfile.close();
    QVERIFY(small.open(QIODevice::WriteOnly) && small.write("prog:4 win:9\n17 4 32\n") > 0);
    small.close();
    const auto settings = [](const pipeline::SPINSETTINGS& s) {
      return QStringLiteral("prog %1 numstep %2 valstep %3 value %4 win %5 lose %6")
          .arg(s.PROGRESSION).arg(s.NUMSTEP).arg(s.VALSTEP).arg(QString::fromStdString(s.VALUETEXT))
          .arg(s.WINLIMIT).arg(s.LOSELIMIT);
    };
    QString expected;  // the options the next spin takes
    // The columns' widths, the row numbers' included.
    const auto widths = [&] {
      QList<int> w{g->verticalHeader()->width()};
      for (int c = 0; c < 11; ++c) w << g->columnWidth(c);
      return w;
    };
    auto check = [&](const char* what) {
      ui().PageControl1->setCurrentIndex(1);
      QApplication::processEvents();
      // What is drawn is the table's view, whatever a drawing kept of the
      // last one: every row of the sheet, the row after it empty, and every
      // line of the memos.
      const session::Rebuilt& v = form->TABLE().view();
      const QAbstractItemModel* m = g->model();
      for (size_t r = 0; r <= v.rows.size(); ++r) {
        const pipeline::SHEETROW cells =
            r < v.rows.size() ? pipeline::SHEETTEXTS(v.rows[r]) : pipeline::SHEETROW{};
        for (int c = 0; c < 11; ++c)
          QVERIFY2(m->data(m->index(static_cast<int>(r), c)).toString() ==
                       QString::fromStdString(std::string(cells[c + 1].view())),
                   qPrintable(QStringLiteral("%1: row %2 column %3").arg(what).arg(r + 1).arg(c + 1)));
      }
      QStringList numbers;
      for (int8_t n : v.numbers) numbers << QString::number(n);
      QVERIFY2(LINES(ui().Memo1) == numbers, what);
      const std::array<TMEMO*, 3> memos{ui().Memo3, ui().Memo4, ui().Memo5};
      for (size_t k = 0; k < 3; ++k) {
        QStringList lines;
        for (uint8_t i : v.outcomes[k]) lines << QString::fromStdString(v.outcomeTexts[k][i]);
        QVERIFY2(LINES(memos[k]) == lines, what);
      }
      const int newest = form->PIPE().YT;
      if (newest > 0) {
        const QRect r = g->visualRect(g->model()->index(newest - 1, 0));
        QVERIFY2(r.isValid() && r.top() >= 0 && r.bottom() < g->viewport()->height(), what);
      }
      ui().PageControl1->setCurrentIndex(3);
      QApplication::processEvents();
      chart->flush();
      QVERIFY2(AXES(chart) == FRESHAXES(), what);
      QVERIFY2(settings(form->SETTINGS()) == expected,
               qPrintable(QString(what) + ": " + settings(form->SETTINGS())));
      QVERIFY2(settings(form->SESSION().options()) == expected, what);
    };
    const QString bigoptions = "prog 2 numstep 7 valstep 3 value 25 win 0 lose 40";
    QVERIFY(form->OPENSESSION(bigfile.fileName()));
    expected = bigoptions;
    check("Open");
    QVERIFY(form->OPENSESSION(small.fileName()));  // a small sheet after a large one
    expected = "prog 4 numstep 2 valstep 1 value 2 win 9 lose 0";
    check("Open a smaller one");
    ui().RadioButton3->setChecked(true);  // options are no undo step
    expected = "prog 3 numstep 2 valstep 1 value 2 win 9 lose 0";
    ui().SpinEdit1->setValue(100);
    QTest::mouseClick(ui().Button2, Qt::LeftButton);
    QCOMPARE(form->PIPE().YT, 103);
    QVERIFY(form->UNDOSTEP());
    check("Undo");
    QVERIFY(form->REDOSTEP());
    check("Redo");
    QVERIFY(form->CHANGENUMBER(0, 0));
    check("Change");
    QVERIFY(form->DELETENUMBER(3));
    check("Delete");
    QVERIFY(form->INSERTNUMBER(1, 36));
    check("Insert");
    // The last run's journal, as a new start finds it.
    QFile::copy(bigfile.fileName(), dir.filePath("last.quibelo"));
    form->SETJOURNAL(dir.filePath("last.quibelo"));
    QVERIFY(form->RESUMESESSION());
    expected = bigoptions;
    check("Resume");
    const QList<int> whole = widths();  // drawn from nothing
    for (int i = 0; i < 300; ++i) QVERIFY(form->UNDOSTEP());
    check("Undo after Resume");
    // The sheet's widest texts are gone with the rows undone: the columns
    // are as narrow as a drawing of the hundred rows from nothing makes them,
    // and come back with the rows.
    const QList<int> undone = widths();
    QVERIFY(undone != whole);
    QString hundred = big.section('\n', 0, 101) + "\n";
    QFile first(dir.filePath("hundred.quibelo"));
    QVERIFY(first.open(QIODevice::WriteOnly) && first.write(hundred.toUtf8()) > 0);
    first.close();
    for (int i = 0; i < 300; ++i) QVERIFY(form->REDOSTEP());
    check("Redo after Resume");
    QCOMPARE(widths(), whole);
    form->SETJOURNAL(first.fileName());
    QVERIFY(form->RESUMESESSION());
    check("Resume of the first hundred");
    QCOMPARE(form->PIPE().YT, 100);
    QCOMPARE(widths(), undone);
  }

  // A file's name is text, whatever it holds: the boxes and the questions
  // that name it show it as it is, never as markup.
  void hostileNamesShowAsPlainText() {
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("<h1>Fine<\\h1><!--.quibelo"));
    const QString longer = dir.filePath(QStringLiteral("<font size=9>long.quibelo"));
    QFile b(bad), l(longer);
    QVERIFY(b.open(QIODevice::WriteOnly) && b.write("1 2 x7\n") > 0);
    b.close();
    QVERIFY(l.open(QIODevice::WriteOnly) && l.write(QByteArray("7\n").repeated(9991)) > 0);
    l.close();
    form->SETBOXHOOK({});  // the real boxes
    QList<QPair<Qt::TextFormat, QString>> boxes;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        boxes.append({box->textFormat(), box->text()});
        box->reject();
      }
    });
    poll.start(10);
    QVERIFY(!form->OPENSESSION(bad));
    QVERIFY(!form->OPENSESSION(longer));  // the question, cancelled
    poll.stop();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[0].first, Qt::PlainText);
    QVERIFY2(boxes[0].second.startsWith("Cannot open the session: " + bad + ": line 1: "), qPrintable(boxes[0].second));
    QCOMPARE(boxes[1].first, Qt::PlainText);
    QVERIFY2(boxes[1].second.startsWith(longer + " holds more numbers"), qPrintable(boxes[1].second));
  }

  // "quibelo --version", "--help" and "-h" answer and end as the other programs
  // do, without a window; "About QUIBELO" tells the version, the licence
  // and where the guide is.
  void versionAndAbout() {
    // A mistyped option is refused the same way, on the error stream, with
    // the exit status of a usage error.
    struct {
      const char* option;
      int status;
      const char* out;
      const char* err;
    } cases[] = {{"--version", 0, "quibelo " QUIBELO_VERSION "\n", ""},
                 {"--help", 0, "usage: quibelo ", ""},
                 {"-h", 0, "usage: quibelo ", ""},
                 {"--bogus", 2, "", "quibelo: unknown option \"--bogus\"\nTry 'quibelo --help' for more information.\n"}};
    for (const auto& c : cases) {
      QProcess program;
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.remove("QT_QPA_PLATFORM");
      env.remove("DISPLAY");
      env.remove("WAYLAND_DISPLAY");
      program.setProcessEnvironment(env);
      program.start(QStringLiteral(QUIBELO_WINDOW), {c.option});
      QVERIFY(program.waitForFinished(20000));
      QCOMPARE(program.exitStatus(), QProcess::NormalExit);
      QCOMPARE(program.exitCode(), c.status);
      const QString out = QString::fromUtf8(program.readAllStandardOutput());
      const QString err = QString::fromUtf8(program.readAllStandardError());
      QVERIFY2(*c.out ? out.startsWith(QLatin1String(c.out)) : out.isEmpty(), qPrintable(out));
      QVERIFY2(*c.err ? err.startsWith(QLatin1String(c.err)) : err.isEmpty(), qPrintable(err));
    }
    QAction* about = nullptr;
    for (QAction* a : form->CORNERBUTTON()->menu()->actions())
      if (a->text() == QStringLiteral("About QUIBELO")) about = a;
    QVERIFY(about);
    about->trigger();
    QCOMPARE(shown.size(), size_t{1});
    QCOMPARE(shown.front().kind, TForm1::BOX::MESSAGE);
    for (const QString& part : {QStringLiteral("QUIBELO " QUIBELO_VERSION),
                                QStringLiteral("GNU General Public License, version 3 or later"),
                                TForm1::GUIDEFILE()})
      QVERIFY2(shown.front().text.contains(part), qPrintable(part));
    QVERIFY(TForm1::GUIDEFILE().endsWith("share/doc/quibelo/guide.html"));
  }

  // The window opens wholly on its screen, at any scale (along a side that
  // does not fit at all, from the screen's edge).
  void onScreen() {
    const QRect room = form->screen()->availableGeometry();
    const QRect frame = form->frameGeometry();
    const QString where = QStringLiteral("%1,%2 %3x%4 on %5x%6")
                              .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                              .arg(room.width()).arg(room.height());
    // Along each side: within the screen where it fits, else from its start.
    const auto placed = [](int start, int length, int roomstart, int roomlength) {
      return length <= roomlength ? start >= roomstart && start + length <= roomstart + roomlength
                                  : start == roomstart;
    };
    QVERIFY2(placed(frame.x(), frame.width(), room.x(), room.width()), qPrintable(where));
    QVERIFY2(placed(frame.y(), frame.height(), room.y(), room.height()), qPrintable(where));
  }

  // Without a browser the guide and the web site say so; the page a
  // browser opens is not hidden under the window staying on top.
  void noBrowser() {
    QTemporaryDir bin;
    const QByteArray path = qgetenv("PATH");
    form->SETLAUNCHER(nullptr);  // the desktop's opener, here a stand-in
    form->SETWEBSIT(QStringLiteral("https://quibelo.test/"));
    struct {
      const char* opener;  // the stand-in xdg-open's script; none: no opener at all
      bool works;
    } cases[] = {{"exit 3", false}, {"exit 0", true}, {nullptr, false}};
    for (const auto& c : cases) {
      QFile::remove(bin.filePath("xdg-open"));
      QFile::remove(bin.filePath("asked"));
      if (c.opener) {
        QFile opener(bin.filePath("xdg-open"));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\necho \"$1\" >> '" + bin.filePath("asked").toUtf8() + "'\n" +
                     QByteArray(c.opener) + "\n");
        opener.close();
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
      }
      qputenv("PATH", bin.path().toUtf8());
      form->STAYONTOP()->setChecked(true);
      for (const bool guide : {true, false}) {
        shown.clear();
        if (guide)
          form->GUIDECLICK();
        else
          QTest::mouseClick(ui().Button6, Qt::LeftButton);
        if (c.works) {
          QTest::qWait(300);
          QVERIFY(shown.empty());
          QVERIFY(!form->STAYONTOP()->isChecked());
          QVERIFY(!(form->windowFlags() & Qt::WindowStaysOnTopHint));
          form->STAYONTOP()->setChecked(true);
        } else {
          QTRY_COMPARE(shown.size(), size_t{1});
          QCOMPARE(shown.front().kind, TForm1::BOX::ERROR);
          QVERIFY2(shown.front().text.startsWith("No web browser could be started for ") &&
                       shown.front().text.contains(guide ? "guide.html" : "https://quibelo.test/"),
                   qPrintable(shown.front().text));
          QVERIFY(form->STAYONTOP()->isChecked());
        }
      }
      if (c.opener) {
        QFile asked(bin.filePath("asked"));
        QVERIFY(asked.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = asked.readAll().trimmed().split('\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].startsWith("file://") && lines[0].endsWith("guide.html"));
        QCOMPARE(lines[1], QByteArray("https://quibelo.test/"));
      }
    }
    qputenv("PATH", path);
  }

  // The number list's context menu names the spin by place and number; a
  // correction leaves the list where it was.
  void correctionMenu() {
    for (int i = 0; i < 60; ++i) SPIN(i % 37);
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QApplication::processEvents();
    QStringList texts;
    const std::unique_ptr<QMenu> menu = form->CORRECTIONMENU(11);
    for (QAction* a : menu->actions()) texts << a->text();
    QCOMPARE(texts, (QStringList{"Change spin 12: 11…", "Delete spin 12: 11",
                                 "Insert a number before spin 12: 11…"}));
    QScrollBar* bar = ui().Memo1->verticalScrollBar();
    QVERIFY(bar->maximum() > 20);
    bar->setValue(10);
    QVERIFY(form->CHANGENUMBER(15, 3));
    QCOMPARE(bar->value(), 10);
    QVERIFY(form->DELETENUMBER(12));
    QCOMPARE(bar->value(), 10);
    QVERIFY(form->INSERTNUMBER(14, 36));
    QCOMPARE(bar->value(), 10);
    QCOMPARE(LINES(ui().Memo1).mid(12, 4), (QStringList{"13", "14", "36", "3"}));
  }

  // The pad's pictures are drawn for the screen's pixel ratio, not scaled.
  void sharpPictures() {
    const qreal ratio = form->devicePixelRatio();
    for (int n : {1, 17, 37}) {
      const QIcon icon = form->SPEEDBUTTON(n)->icon();
      const QPixmap pm = icon.pixmap(QSize(19, 19), ratio);
      QCOMPARE(pm.deviceIndependentSize().toSize(), QSize(19, 19));
      QVERIFY2(icon.availableSizes().contains(QSize(19, 19) * ratio),
               qPrintable(QString::number(ratio)));
      QCOMPARE(pm.size(), QSize(19, 19) * ratio);
    }
  }

  // Every page as a picture under the build folder, for a person to look
  // at: at start and after a whole sheet of play, at the screen's scale.
  void renderPages() {
    const qreal ratio = form->devicePixelRatio();
    const QString dir = QStringLiteral(QUIBELO_PNGDIR "/") +
                        (ratio == 1 ? QString("scale1") : QStringLiteral("scale%1").arg(ratio));
    QVERIFY(QDir().mkpath(dir));
    const char* names[] = {"table", "carnet", "options", "chart", "stats"};
    for (const char* when : {"start", "full"}) {
      if (QLatin1String(when) == QLatin1String("full")) {
        ui().SpinEdit2->setValue(40);
        ui().SpinEdit3->setValue(60);
        FULLSHEET(ui().RadioButton2);
      }
      for (int i = 0; i < 5; ++i) {
        ui().PageControl1->setCurrentIndex(i);
        QApplication::processEvents();
        const QImage img = form->grab().toImage();
        QCOMPARE(img.size(), QSize(456, 242) * ratio);
        if (i == 0) QCOMPARE(ui().TabSheet1->height(), 217);
        QVERIFY(img.save(dir + QStringLiteral("/%1-%2.png").arg(when, names[i])));
      }
    }
    // The chart with the what-if, and the stats page on a larger window.
    ui().PageControl1->setCurrentIndex(3);
    form->WHATIFBOX()->setChecked(true);
    form->CHART()->flush();
    QApplication::processEvents();
    QVERIFY(form->grab().toImage().save(dir + QStringLiteral("/full-chart-whatif.png")));
    form->resize(1000, 760);
    for (int i : {3, 4}) {
      ui().PageControl1->setCurrentIndex(i);
      QApplication::processEvents();
      form->CHART()->flush();
      QVERIFY(form->grab().toImage().save(dir + QStringLiteral("/large-%1.png").arg(names[i])));
    }
  }
};

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
