// Numbers typed on the "Table" page: digits, then Enter. The page itself
// takes the keyboard focus, and whichever control of the page has it, the
// number entry has the digits, Enter and Space, so a key never reaches "RND"
// by accident; what is typed shows in a small box over an empty part of the
// table while it is being typed, and nothing of the page moves.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "ui_unit1.h"
#include "unit1.h"

void TForm1::SETKEYPAD() {
  typedlabel_ = new QLabel(ui->Panel1);
  typedlabel_->setObjectName(QStringLiteral("TypedNumber"));
  // Below the strip of the even chances, between "RND" and "reset cn": no
  // control of the page lies there.
  typedlabel_->setGeometry(176, 150, 72, 34);
  typedlabel_->setAlignment(Qt::AlignCenter);
  QFont f = typedlabel_->font();
  f.setPixelSize(24);
  typedlabel_->setFont(f);
  typedlabel_->setStyleSheet(
      QStringLiteral("QLabel { background: black; color: yellow; border: 2px solid yellow; }"));
  typedlabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
  typedlabel_->hide();
  // A typed number off the wheel is refused in words under the typed box,
  // where the page is empty too, until the next key.
  refusedlabel_ = new QLabel(ui->Panel1);
  refusedlabel_->setObjectName(QStringLiteral("RefusedNumber"));
  refusedlabel_->setGeometry(76, 188, 272, 22);
  refusedlabel_->setContentsMargins(6, 0, 0, 0);
  refusedlabel_->setStyleSheet(QStringLiteral("QLabel { background: yellow; color: black; }"));
  refusedlabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
  refusedlabel_->hide();

  ui->Panel1->setFocusPolicy(Qt::StrongFocus);
  // A click on these buttons leaves the focus where it was (Tab still
  // reaches them, and a focused button shows its focus ring), so Space and
  // Enter stay with the number entry.
  for (QPushButton* b : {ui->Button2, ui->Button3, ui->Button5}) b->setFocusPolicy(Qt::TabFocus);
  // The draw count takes digits only when the player asks for it: a click
  // in it or its shortcut, never Tab; its focus frame shows while it has
  // them, and Enter or Escape hand the keyboard back to the number entry.
  ui->SpinEdit1->setFocusPolicy(Qt::ClickFocus);
  ui->SpinEdit1->setToolTip(QStringLiteral("RND count (Alt+C)"));
  connect(ui->PageControl1, &QTabWidget::currentChanged, this, [this](int page) {
    if (page == 0) ui->Panel1->setFocus();
  });
  // Whichever control of the page has the focus, and the tab bar while the
  // page is on show, digits and Enter go to the number entry.
  ui->Panel1->installEventFilter(this);
  for (QWidget* w : ui->TabSheet1->findChildren<QWidget*>()) w->installEventFilter(this);
  ui->PageControl1->tabBar()->installEventFilter(this);
  ui->Panel1->setFocus();
}

void TForm1::COUNTFOCUS() {
  ui->PageControl1->setCurrentIndex(0);
  ui->SpinEdit1->setFocus(Qt::ShortcutFocusReason);
  ui->SpinEdit1->selectAll();
}

// The keys of the "Table" page: those of the draw count while it has the
// focus, those of the number entry everywhere else on the page.
bool TForm1::TABLEKEY(QObject* watched, QKeyEvent* event) {
  if (ui->PageControl1->currentIndex() != 0) return false;
  auto* w = qobject_cast<QWidget*>(watched);
  if (!w || (w != ui->PageControl1->tabBar() && !ui->TabSheet1->isAncestorOf(w))) return false;
  if (w == ui->SpinEdit1 || ui->SpinEdit1->isAncestorOf(w)) {
    const int key = event->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape) return false;
    if (key != Qt::Key_Escape) ui->SpinEdit1->interpretText();
    ui->Panel1->setFocus(Qt::OtherFocusReason);
    return true;
  }
  return TYPEDKEY(event);
}

void TForm1::SHOWTYPED() {
  const QString typed = QString::fromStdString(keypad_.typed());
  typedlabel_->setText(typed);
  typedlabel_->setVisible(!typed.isEmpty());
  if (!typed.isEmpty()) typedlabel_->raise();
  // A typed number off the wheel is refused in the table's words until the
  // next key or action.
  const QString refused = QString::fromStdString(keypad_.refusal());
  refusedlabel_->setText(refused);
  refusedlabel_->setVisible(!refused.isEmpty());
  if (!refused.isEmpty()) refusedlabel_->raise();
}

// The keypad's rule is the table's; the window hands it the keys.
bool TForm1::TYPEDKEY(QKeyEvent* event) {
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  using Key = table::Keypad::Key;
  const int key = event->key();
  table::Keypad::Result r;
  if (key >= Qt::Key_0 && key <= Qt::Key_9)
    r = keypad_.press(Key::kDigit, static_cast<char>('0' + (key - Qt::Key_0)));
  else if (key == Qt::Key_Return || key == Qt::Key_Enter)
    r = keypad_.press(Key::kEnter);
  else if (key == Qt::Key_Backspace)
    r = keypad_.press(Key::kBackspace);
  else if (key == Qt::Key_Escape)
    r = keypad_.press(Key::kEscape);
  else
    return key == Qt::Key_Space;  // never a click of a button
  SHOWTYPED();
  if (r == table::Keypad::Result::kRefused) QApplication::beep();
  if (r == table::Keypad::Result::kPlay) SpeedButtonClick(keypad_.number());
  return true;
}
