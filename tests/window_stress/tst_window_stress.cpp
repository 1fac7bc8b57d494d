// The window under stress: thousands of random player actions on a TForm1
// (number buttons, "RND", both resets, progression, list parameters, stop
// limits, typing into "Value"), message boxes acknowledged through the
// window's hook, and the invariants checked after each action against what
// the window's own controls show.
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <random>
#include <string>

#include "invariants.h"
#include "ui_unit1.h"
#include "unit1.h"
#include "xmodul.h"

using quibelo_test::After;
using quibelo_test::Invariants;
using quibelo_test::Shown;

class TstWindowStress : public QObject {
  Q_OBJECT

 private:
  // Shown from the controls: the stake boxes' texts and colours, the record
  // sheet's newest row and whether the row after it is still empty.
  static void READ(TForm1& w, Shown& s) {
    Ui::TForm1& ui = w.UI();
    QLineEdit* boxes[] = {ui.Edit7, ui.Edit8, ui.Edit9, ui.Edit10, ui.Edit11, ui.Edit12};
    for (int b = Shown::kFirstBox; b <= Shown::kLastBox; ++b) {
      QLineEdit* e = boxes[b - Shown::kFirstBox];
      s.boxText[b] = e->text().toStdString();
      s.boxYellow[b] = e->palette().color(QPalette::Base) == QColor(255, 255, 0);
    }
    const int32_t yt = w.PIPE().YT;
    const unit1::SHEETMODEL& sheet = w.SHEET();
    // Rows 1..YT hold their numbers and the row after them is empty: the
    // newest and a few others are looked at, not all ten thousand each time.
    bool rows = sheet.CELL(0, yt + 1).isEmpty() && sheet.CELL(1, yt + 1).isEmpty();
    for (int32_t r : {yt, (yt + 1) / 2, 1})
      if (r >= 1 && r <= yt) rows = rows && sheet.CELL(0, r) == QString::number(r);
    s.rowsWritten = rows ? yt : -1;
    s.lastRowIndex = yt;
    for (int c = 0; c < pipeline::SHEETCOLS; ++c) s.lastRow[c] = sheet.CELL(c, yt).toStdString();
    s.ended = w.PIPE().ENDED();
  }

  // `actions` random actions; `plan` 0 lets the progression change.
  static void STRESS(int plan, uint64_t seed, int actions) {
    xmodul::SETENGINECL();
    TForm1 w;
    Shown shown;
    w.SETBOXHOOK([&](TForm1::BOX kind, const QString& text) {
      (kind == TForm1::BOX::MESSAGE ? shown.messages : shown.errors).push_back(text.toStdString());
    });
    w.show();
    Ui::TForm1& ui = w.UI();
    QRadioButton* radios[] = {ui.RadioButton1, ui.RadioButton2, ui.RadioButton3, ui.RadioButton4};
    if (plan) radios[plan - 1]->click();
    Invariants inv(plan);
    std::mt19937_64 r(seed);
    auto pick = [&](uint64_t n) { return static_cast<int32_t>(r() % n); };
    static const char* const TEXTS[] = {"", " ", "+", "-", "2147483648", "-2147483649", "0x10",
                                        "abc", "\xd9\xa3", "-5", "0", "7", "2147483647"};
    auto check = [&](After after, int32_t draws = 1) {
      READ(w, shown);
      const std::string f = inv.check(after, w.PIPE(), w.SETTINGS(), shown, draws);
      QVERIFY2(f.empty(), (QString("seed %1: ").arg(seed) + QString::fromStdString(f)).toUtf8());
    };
    check(After::kNothing);
    for (int a = 0; a < actions && !w.PIPE().ENDED() && !QTest::currentTestFailed(); ++a) {
      const int32_t x = pick(1000);
      if (x < 600) {
        const int32_t n = pick(10) == 0 ? 0 : 1 + pick(36);
        QTest::mouseClick(w.SPEEDBUTTON(n == 0 ? 37 : n), Qt::LeftButton);
        const auto s = w.SETTINGS();
        check(!shown.errors.empty() && !pipeline::TOINTEGER(s.VALUETEXT) ? After::kSpinAbandoned
              : w.PIPE().ENDED()                                     ? After::kSpinRefused
                                                                     : After::kSpinDone);
      } else if (x < 700) {
        const int32_t count = pick(3) == 0 ? pick(101) : 1;
        ui.SpinEdit1->setValue(count);
        ui.Button2->click();
        check(After::kDraw, count);
      } else if (x < 730) {
        ui.Button5->click();
        check(After::kResetCn);
      } else if (x < 740) {
        ui.Button4->click();
        check(After::kResetCarnet);
      } else if (x < 780) {
        if (plan == 0) radios[pick(4)]->click();
      } else if (x < 820) {
        (pick(2) ? ui.SpinEdit4 : ui.SpinEdit5)->setValue(pick(110) - 5);
      } else if (x < 850) {
        (pick(2) ? ui.SpinEdit2 : ui.SpinEdit3)->setValue(pick(4) == 0 ? 0 : pick(101));
      } else {
        // Typing into "Value": mostly whole numbers, sometimes not.
        ui.Edit13->selectAll();
        QTest::keyClick(ui.Edit13, Qt::Key_Delete);
        const QString t = pick(4) == 0 ? QString::fromUtf8(TEXTS[pick(std::size(TEXTS))])
                                       : QString::number(pick(300) - 20);
        bool ascii = true;
        for (QChar c : t) ascii = ascii && c.unicode() < 128;
        if (ascii)
          QTest::keyClicks(ui.Edit13, t);
        else
          ui.Edit13->insert(t);  // as an input method would (key events carry ASCII only)
        QCOMPARE(ui.Edit13->text(), t);
      }
    }
  }

 private slots:
  void tenThousandRandomActionsSwitchingPlans() { STRESS(0, 1, 10000); }
  void randomActionsUnderEachPlan() {
    for (int plan = 1; plan <= 4; ++plan) {
      STRESS(plan, 100 + plan, 1500);
      if (QTest::currentTestFailed()) return;
    }
  }
  // Draws of 100 until the sheet is full: the capacity message closes the
  // window and later clicks change nothing.
  void drawsUntilTheSheetIsFull() {
    xmodul::SETENGINECL();
    TForm1 w;
    Shown shown;
    w.SETBOXHOOK([&](TForm1::BOX, const QString& text) { shown.messages.push_back(text.toStdString()); });
    w.show();
    Invariants inv(1);
    w.UI().SpinEdit1->setValue(100);
    bool limit = false;
    for (int i = 0; i < 101; ++i) {
      w.UI().Button2->click();
      for (const auto& m : shown.messages) limit = limit || m.starts_with(pipeline::MSGLIMIT);
      READ(w, shown);
      const std::string f = inv.check(After::kDraw, w.PIPE(), w.SETTINGS(), shown, 100);
      QVERIFY2(f.empty(), f.c_str());
    }
    QCOMPARE(w.PIPE().YT, pipeline::XTLIM);
    QVERIFY(limit);
    QVERIFY(w.PIPE().ENDED());
    QVERIFY(!w.isVisible());
  }
};

QTEST_MAIN(TstWindowStress)
#include "tst_window_stress.moc"
