#include "unit1.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QTabBar>
#include <QToolButton>
#include <QUrl>
#include <cmath>

#include "journal.h"
#include "memo.h"
#include "rout.h"
#include "ui_unit1.h"

#ifndef QUIBELO_WEBSIT
#define QUIBELO_WEBSIT "https://quibelo.example.org/"
#endif

namespace {

const QString WEBSIT = QStringLiteral(QUIBELO_WEBSIT);
// The browser the program was made for; other systems use their default one.
const QString IEXPLORE = QStringLiteral("C:\\Program Files (x86)\\Internet Explorer\\iexplore.exe");

const QColor GREEN(0, 128, 0);
const QColor TEAL(0, 128, 128);
const QColor YELLOW(255, 255, 0);
const QColor RED(255, 0, 0);
const QColor PADRED(237, 28, 36);
const QColor PADGREEN(34, 177, 76);
const QColor CELLCOLOR(177, 237, 167);
const QColor ALTERNATECOLOR(241, 188, 173);
const QColor FIXEDCOLOR(231, 126, 163);

QFont FONT(const QString& family, int px, bool bold, bool italic) {
  QFont f(family);
  f.setPixelSize(px);
  f.setBold(bold);
  f.setItalic(italic);
  return f;
}

void PAINT(QWidget* w, QPalette::ColorRole role, const QColor& colour) {
  QPalette p = w->palette();
  p.setColor(role, colour);
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

QString QTEXT(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A number of the pad: yellow digits on the number's table colour.
QPixmap PADPICTURE(int32_t num) {
  QColor back = Qt::black;
  if (num == 0) back = PADGREEN;
  for (int i = 1; i <= 18; ++i)
    if (rout::TBRR[i] == num) back = PADRED;
  QPixmap pm(19, 19);
  pm.fill(back);
  QPainter p(&pm);
  p.setPen(YELLOW);
  p.setFont(FONT(QStringLiteral("Arial"), num >= 10 ? 11 : 12, true, false));
  p.drawText(pm.rect(), Qt::AlignCenter, QString::number(num));
  return pm;
}

// The program's icon: a roulette wheel seen from above.
QIcon WHEELICON() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF outer(0.5, 0.5, size - 1.0, size - 1.0);
    const QPointF c = outer.center();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(110, 60, 20));  // wooden rim
    p.drawEllipse(outer);
    const double r = size * 0.44;
    const QRectF pockets(c.x() - r, c.y() - r, 2 * r, 2 * r);
    for (int i = 0; i < 37; ++i) {
      const QColor colour = i == 0 ? PADGREEN : (i % 2 ? PADRED : QColor(Qt::black));
      p.setBrush(colour);
      // Qt angles are in sixteenths of a degree.
      p.drawPie(pockets, static_cast<int>(90 * 16 - (i + 0.5) * 360 * 16 / 37.0),
                static_cast<int>(std::ceil(360 * 16 / 37.0)));
    }
    const double hub = size * 0.22;
    p.setBrush(QColor(212, 175, 55));  // brass hub
    p.drawEllipse(c, hub, hub);
    p.setBrush(QColor(240, 240, 240));  // the ball
    const double ball = std::max(1.0, size * 0.06);
    p.drawEllipse(QPointF(c.x(), c.y() - size * 0.33), ball, ball);
    p.end();
    icon.addPixmap(pm);
  }
  return icon;
}

}  // namespace

// -------------------------------------------------------------------- TForm1

TForm1::TForm1(QWidget* parent) : QMainWindow(parent), ui(new Ui::TForm1) {
  ui->setupUi(this);
  setWindowFlag(Qt::WindowStaysOnTopHint);
  move(529, 150);
  resize(456, 242);
  setWindowIcon(WHEELICON());
  stakeboxes_ = {ui->Edit7, ui->Edit8, ui->Edit9, ui->Edit10, ui->Edit11, ui->Edit12};
  stakeyellow_.fill(-1);
  outcomememos_ = {ui->Memo3, ui->Memo4, ui->Memo5};
  countlabels_ = {ui->Label11, ui->Label12, ui->Label13};
  SETFONTS();
  SETCOLOURS();
  SETGRID();
  SETANCHORS();
  FormCreate();
  SETPAD();  // after FormCreate: the pictures take their colours from the red table

  connect(ui->Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
  connect(ui->Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
  connect(ui->Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
  connect(ui->Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
  connect(ui->Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
  connect(ui->Button6, &QPushButton::clicked, this, &TForm1::Button6Click);
  connect(ui->SpinEdit4, &QSpinBox::valueChanged, this, &TForm1::SpinEdit4Change);
  connect(ui->SpinEdit5, &QSpinBox::valueChanged, this, &TForm1::SpinEdit5Change);

  // Sessions and typed numbers: additions around the specified pages.
  SETJOURNAL(QString::fromStdString(session::journalPath()));
  SETCORNERMENU();
  SETCORRECTIONMENU();
  SETOPTIONWATCH();
  SETKEYPAD();
}

TForm1::~TForm1() {
  if (journalpending_) JOURNALFLUSH();
  delete ui;
}

void TForm1::FormCreate() {
  pipe_.FORMCREATE();  // red and black tables, stake boxes, sheet headings
  ui->Memo2->hide();
  ui->Button1->hide();
  ui->PageControl1->setCurrentIndex(0);
}

void TForm1::SETFONTS() {
  const QString MONO = QStringLiteral("DejaVu Sans Mono");
  const QFont mono13 = FONT(MONO, 13, true, true);
  setFont(FONT(QStringLiteral("Arial"), 13, true, true));
  ui->Panel1->setFont(mono13);
  ui->Memo1->setFont(FONT(QStringLiteral("@Microsoft YaHei"), 13, false, false));
  ui->Button2->setFont(FONT(QStringLiteral("Courier"), 13, true, true));
  ui->Button5->setFont(FONT(QStringLiteral("Franklin Gothic Medium"), 13, true, true));
  ui->Button3->setFont(FONT(QStringLiteral("Comic Sans MS"), 16, true, false));
  for (QLineEdit* e : stakeboxes_) e->setFont(mono13);
  const QFont constantia = FONT(QStringLiteral("Constantia"), 11, true, true);
  ui->Label5->setFont(constantia);
  ui->Label6->setFont(constantia);
  for (QWidget* w : {static_cast<QWidget*>(ui->SpinEdit2), static_cast<QWidget*>(ui->SpinEdit3),
                     static_cast<QWidget*>(ui->SpinEdit4), static_cast<QWidget*>(ui->SpinEdit5),
                     static_cast<QWidget*>(ui->Edit13)})
    w->setFont(mono13);
  ui->Button6->setFont(FONT(MONO, 19, true, true));

  // Labels size themselves to their text. Their design widths fit the fonts
  // named above; where the machine substitutes a wider font, the label grows
  // to the right and stays above its neighbour rather than cutting its text.
  for (QLabel* l : findChildren<QLabel*>()) {
    const int needed = l->sizeHint().width();
    if (needed > l->width()) {
      l->resize(needed, l->height());
      l->raise();
    }
  }
  // The page tabs take the height of the original tabs, so that the pages
  // keep the 217 pixels of height the layout was drawn for.
  ui->PageControl1->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { height: 23px; }"));
}

void TForm1::SETCOLOURS() {
  PAINT(ui->Panel1, QPalette::Window, TEAL);
  PAINT(ui->Panel2, QPalette::Window, GREEN);
  PAINT(ui->Panel4, QPalette::Window, RED);
  // The desktop-background colour of the system the program was made for
  // was black on its standard scheme; Qt has no such role, so black it is.
  PAINT(ui->Panel5, QPalette::Window, Qt::black);
  PAINT(ui->Panel6, QPalette::Window, QColor(183, 158, 216));
  PAINT(ui->Panel7, QPalette::Window, QColor(217, 211, 196));
  PAINT(ui->Memo1, QPalette::Base, YELLOW);
  PAINT(ui->Memo1, QPalette::Text, Qt::black);
}

void TForm1::SETPAD() {
  speedbuttons_.reserve(37);
  for (int32_t n = 1; n <= 37; ++n) {
    const int32_t num = n == 37 ? 0 : n;
    int left = 72, top = 32;  // 0, left of the middle row
    if (num > 0) {
      left = 96 + 24 * ((num - 1) / 3);
      top = num % 3 == 0 ? 8 : (num % 3 == 2 ? 32 : 56);
    }
    auto* b = new QToolButton(ui->Panel1);
    b->setObjectName(QStringLiteral("SpeedButton%1").arg(n));
    b->setGeometry(left, top, 23, 22);
    b->setIcon(QIcon(PADPICTURE(num)));
    b->setIconSize(QSize(19, 19));
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    b->setProperty("NUMBER", num);
    connect(b, &QToolButton::clicked, this, [this, num] { SpeedButtonClick(num); });
    speedbuttons_.push_back(b);
  }
}

void TForm1::SETGRID() {
  QTableView* g = ui->StringGrid1;
  g->setModel(&sheet_);
  g->setFont(FONT(QStringLiteral("Arial"), 13, true, true));
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->setAlternatingRowColors(true);
  g->setWordWrap(false);
  QPalette p = g->palette();
  p.setColor(QPalette::Base, CELLCOLOR);
  p.setColor(QPalette::AlternateBase, ALTERNATECOLOR);
  p.setColor(QPalette::Text, Qt::black);
  g->setPalette(p);
  constexpr int COLWIDTH = 35, ROWHEIGHT = 24;
  QHeaderView* h = g->horizontalHeader();
  QHeaderView* v = g->verticalHeader();
  for (QHeaderView* hv : {h, v}) {
    hv->setSectionResizeMode(QHeaderView::Fixed);
    hv->setHighlightSections(false);
    hv->setFont(g->font());
  }
  h->setMinimumSectionSize(COLWIDTH);
  h->setDefaultSectionSize(COLWIDTH);
  h->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  h->setFixedHeight(ROWHEIGHT);
  v->setMinimumSectionSize(ROWHEIGHT);
  v->setDefaultSectionSize(ROWHEIGHT);
  v->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  v->setFixedWidth(COLWIDTH);
  // The fixed row and column: flat, in the grid's fixed colour.
  const QString fixed = QStringLiteral(
                            "QHeaderView::section, QTableCornerButton::section {"
                            " background-color: %1; color: black; padding: 0 2px;"
                            " border: none; border-right: 1px solid #808080;"
                            " border-bottom: 1px solid #808080; }")
                            .arg(FIXEDCOLOR.name());
  g->setStyleSheet(fixed);
}

void TForm1::SETANCHORS() {
  ui->TabSheet1->installEventFilter(this);
  ui->TabSheet2->installEventFilter(this);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui->Panel1 && event->type() == QEvent::KeyPress &&
      TYPEDKEY(static_cast<QKeyEvent*>(event)))
    return true;
  if (event->type() == QEvent::Resize) {
    // Panel1 and the record sheet keep their distances to the four sides of
    // their page: Panel1 sits 4 px left of the page, 6 px short of its right
    // side and 2 px short of its foot; the sheet fills its page.
    if (watched == ui->TabSheet1) {
      const QSize s = ui->TabSheet1->size();
      ui->Panel1->setGeometry(-4, 0, s.width() - 2, s.height() - 2);
    } else if (watched == ui->TabSheet2) {
      ui->StringGrid1->setGeometry(ui->TabSheet2->rect());
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

unit1::SPINSETTINGS TForm1::SETTINGS() const {
  unit1::SPINSETTINGS s;
  s.PROGRESSION = ui->RadioButton1->isChecked()   ? 1
                  : ui->RadioButton2->isChecked() ? 2
                  : ui->RadioButton3->isChecked() ? 3
                  : ui->RadioButton4->isChecked() ? 4
                                                  : 0;
  s.NUMSTEP = ui->SpinEdit4->value();
  s.VALSTEP = ui->SpinEdit5->value();
  s.VALUETEXT = ui->Edit13->text().toStdString();
  s.WINLIMIT = ui->SpinEdit3->value();
  s.LOSELIMIT = ui->SpinEdit2->value();
  return s;
}

// ------------------------------------------------------------------ commands

// Each command that acts on the engine is one player action of the session:
// recorded as the pipeline shows it, journaled before any message box.
void TForm1::SpeedButtonClick(int32_t NUM) {
  const unit1::SPINSETTINGS settings = SETTINGS();
  STEPBEGIN(settings);
  // A spin abandoned for its "Value" is kept all the same: it set the
  // engine's options.
  if (pipe_.SETTEXT(NUM, settings) == unit1::SPINPIPE::SPIN::ABANDONED) session_.addSpin(NUM);
  STEPEND();
}

void TForm1::Button1Click() {
  const int32_t cn = rout::GETCN();
  ui->Memo2->appendPlainText(QTEXT(rout::GETCOL(cn)) + QStringLiteral(" test  ") +
                             QTEXT(rout::GETDOZZ(cn)));
}

void TForm1::Button2Click() {
  std::mt19937_64 rng(unit1::TICKCOUNT());  // a fresh seed at every click
  const std::mt19937_64 start = rng;
  const unit1::SPINSETTINGS settings = SETTINGS();
  const int32_t count = ui->SpinEdit1->value();
  STEPBEGIN(settings);
  const int32_t done = pipe_.DRAW(count, rng, settings);
  if (done < count && !pipe_.ENDED()) {
    // Draw number done + 1 was abandoned: the same generator again names it.
    std::mt19937_64 again = start;
    int32_t abandoned = 0;
    for (int32_t i = 0; i <= done; ++i) abandoned = unit1::DRAWNUMBER(again);
    session_.addSpin(abandoned);
  }
  STEPEND();
}

void TForm1::Button3Click() { close(); }

void TForm1::Button4Click() {
  STEPBEGIN(SETTINGS());
  pipe_.RESETCARNET();
  session_.addReset(session::EntryKind::kResetCarnet);
  STEPEND();
}

void TForm1::Button5Click() {
  STEPBEGIN(SETTINGS());
  pipe_.RESETCN();
  session_.addReset(session::EntryKind::kResetCn);
  STEPEND();
}

bool TForm1::STARTBROWSER(const QString& address) {
#ifdef Q_OS_WIN
  if (QFileInfo::exists(IEXPLORE) && QProcess::startDetached(IEXPLORE, {address})) return true;
#endif
  return QDesktopServices::openUrl(QUrl(address));
}

void TForm1::Button6Click() {
  const bool started = launcher_ ? launcher_(WEBSIT) : STARTBROWSER(WEBSIT);
  if (!started)
    BOXSHOW(BOX::ERROR, QStringLiteral("No web browser could be started for ") + WEBSIT);
}

void TForm1::SpinEdit4Change() {
  ui->Edit13->setText(
      QString::fromStdString(unit1::VALUEPRODUCT(ui->SpinEdit4->value(), ui->SpinEdit5->value())));
}

void TForm1::SpinEdit5Change() { SpinEdit4Change(); }

// ------------------------------------------------------------------- DISPLAY

// While a session is rebuilt, what the pipeline shows goes to the rebuild,
// which the window then takes over in one piece.
void TForm1::appendNumber(int32_t num) {
  if (rebuild_) return rebuild_->appendNumber(num);
  if (recording_) session_.addSpin(num);
  ui->Memo1->appendPlainText(QString::number(num));
}

void TForm1::appendOutcome(int memo, std::string_view line) {
  if (rebuild_) return rebuild_->appendOutcome(memo, line);
  if (memo >= 3 && memo <= 5) outcomememos_[memo - 3]->appendPlainText(QTEXT(line));
}

void TForm1::setCountLabel(int label, std::string_view text) {
  if (rebuild_) return rebuild_->setCountLabel(label, text);
  if (label >= 11 && label <= 13) countlabels_[label - 11]->setText(QTEXT(text));
}

void TForm1::writeCell(int col, int row, std::string_view text) {
  if (rebuild_) return rebuild_->writeCell(col, row, text);
  sheet_.SETCELL(col, row, text);
}

void TForm1::writeRow(int row, const unit1::SHEETLINE& line) {
  if (rebuild_) return rebuild_->writeRow(row, line);
  sheet_.SETROW(row, unit1::SHEETTEXTS(line));
}

void TForm1::clearSheet() {
  if (rebuild_) return rebuild_->clearSheet();
  sheet_.CLEARROWS();
}

void TForm1::setStakeBox(int box, std::string_view text, bool yellow) {
  if (rebuild_) return rebuild_->setStakeBox(box, text, yellow);
  if (box < rout::XR || box > rout::XP) return;
  const int i = box - rout::XR;
  QLineEdit* e = stakeboxes_[i];
  const QString t = QTEXT(text);
  if (e->text() != t) e->setText(t);
  // Every spin repaints all six boxes; a palette change costs a restyle, so
  // only a box whose colour really changes gets one.
  if (stakeyellow_[i] != static_cast<signed char>(yellow)) {
    PAINT(e, QPalette::Base, yellow ? YELLOW : GREEN);
    stakeyellow_[i] = static_cast<signed char>(yellow);
  }
}

// A rebuild is silent: no message box for a past spin, no end of program.
void TForm1::showMessage(std::string_view text) {
  if (!rebuild_) BOXSHOW(BOX::MESSAGE, QTEXT(text));
}

void TForm1::showError(std::string_view text) {
  if (!rebuild_) BOXSHOW(BOX::ERROR, QTEXT(text));
}

void TForm1::endProgram() {
  if (!rebuild_) close();
}

void TForm1::BOXSHOW(BOX kind, const QString& text) {
  // What the player has seen so far is in the journal before a box waits
  // for them.
  if (recording_ || journalpending_) JOURNALFLUSH();
  if (boxhook_) {
    boxhook_(kind, text);
    return;
  }
  QMessageBox box(kind == BOX::ERROR ? QMessageBox::Critical : QMessageBox::NoIcon, windowTitle(),
                  text, QMessageBox::Ok, this);
  box.exec();
}
