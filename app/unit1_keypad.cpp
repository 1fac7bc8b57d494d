// Numbers typed on the "Table" page: digits, then Enter. The page itself
// takes the keyboard focus, so a key never reaches "RND" by accident; what
// is typed shows in a small box over an empty part of the table while it is
// being typed, and nothing of the page moves.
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

  ui->Panel1->setFocusPolicy(Qt::StrongFocus);
  // A click on these buttons leaves the focus where it was (Tab still
  // reaches them), so Space and Enter stay with the number entry.
  for (QPushButton* b : {ui->Button2, ui->Button3, ui->Button5}) b->setFocusPolicy(Qt::TabFocus);
  connect(ui->PageControl1, &QTabWidget::currentChanged, this, [this](int page) {
    if (page == 0) ui->Panel1->setFocus();
  });
  ui->Panel1->installEventFilter(this);
  ui->Panel1->setFocus();
}

void TForm1::SHOWTYPED() {
  typedlabel_->setText(typed_);
  typedlabel_->setVisible(!typed_.isEmpty());
  if (!typed_.isEmpty()) typedlabel_->raise();
}

bool TForm1::TYPEDKEY(QKeyEvent* event) {
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const int key = event->key();
  if (key >= Qt::Key_0 && key <= Qt::Key_9) {
    if (typed_.size() >= 2) {
      QApplication::beep();  // no number of the wheel has three digits
    } else {
      typed_ += QChar(u'0' + (key - Qt::Key_0));
      SHOWTYPED();
    }
    return true;
  }
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      if (typed_.isEmpty()) return true;
      const int32_t num = typed_.toInt();
      typed_.clear();
      SHOWTYPED();
      if (num > 36)
        QApplication::beep();
      else
        SpeedButtonClick(num);
      return true;
    }
    case Qt::Key_Backspace:
      typed_.chop(1);
      SHOWTYPED();
      return true;
    case Qt::Key_Escape:
      typed_.clear();
      SHOWTYPED();
      return true;
    case Qt::Key_Space:
      return true;  // never a click of a button
    default:
      return false;
  }
}
