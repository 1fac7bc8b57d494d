#include "unit1.h"

#include <QAction>
#include <QCheckBox>
#include <QVBoxLayout>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "journal.h"
#include "chart.h"
#include "statsview.h"
#include "memo.h"
#include "ui_unit1.h"

#ifndef QUIBELO_VERSION
#define QUIBELO_VERSION ""
#endif

// The program's web page; a build that names none opens the player's guide.
#ifndef QUIBELO_WEBSIT
#define QUIBELO_WEBSIT ""
#endif

namespace {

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

// A number of the pad: yellow digits on the number's table colour, 19 x 19
// in the layout's pixels, drawn at the screen's pixel ratio so that the
// digits stay sharp on a scaled screen.
QPixmap PADPICTURE(int32_t num, qreal ratio) {
  const table::Colour colour = table::colourOf(num);
  const QColor back = colour == table::Colour::kGreen ? PADGREEN
                      : colour == table::Colour::kRed ? PADRED
                                                      : QColor(Qt::black);
  const int side = static_cast<int>(std::ceil(19 * ratio));
  QPixmap pm(side, side);
  pm.setDevicePixelRatio(ratio);
  pm.fill(back);
  QPainter p(&pm);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setPen(YELLOW);
  p.setFont(FONT(QStringLiteral("Arial"), num >= 10 ? 11 : 12, true, false));
  p.drawText(QRectF(0, 0, 19, 19), Qt::AlignCenter, QString::number(num));
  return pm;
}

QIcon PADICON(int32_t num) {
  QIcon icon;
  // Drawn for the screens there are (start-up draws all 37): on any other
  // ratio the icon scales the nearest picture.
  QList<qreal> ratios{1};
  for (const QScreen* screen : QGuiApplication::screens())
    if (!ratios.contains(screen->devicePixelRatio())) ratios << screen->devicePixelRatio();
  for (qreal r : ratios) icon.addPixmap(PADPICTURE(num, r));
  return icon;
}

// The heading cells' padding inside their border, left and right.
constexpr int HEADPADDING = 2;
constexpr int COLWIDTH = 35, ROWHEIGHT = 24;

// The program's icon: a roulette wheel seen from above, in the sizes a title
// bar and a task bar use; the menu and the software centre take the
// installed icon theme's larger ones.
QIcon WHEELICON() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64}) {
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

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TForm1>()), websit_(QStringLiteral(QUIBELO_WEBSIT)) {
  SETSUBSTITUTES();
  ui->setupUi(this);
  setWindowFlag(Qt::WindowStaysOnTopHint);
  move(529, 150);
  resize(456, 242);
  // The layout's size is the least the window takes: smaller, it would cut
  // off the pad and the buttons. More room goes to the grid and the chart.
  setMinimumSize(456, 242);
  FITONSCREEN();
  setWindowIcon(WHEELICON());
  stakeboxes_ = {ui->Edit7, ui->Edit8, ui->Edit9, ui->Edit10, ui->Edit11, ui->Edit12};
  stakeyellow_.fill(-1);
  outcomememos_ = {ui->Memo3, ui->Memo4, ui->Memo5};
  countlabels_ = {ui->Label11, ui->Label12, ui->Label13};
  SETFONTS();
  SETCOLOURS();
  SETGRID();
  SETCHART();
  SETSTATS();
  SETANCHORS();
  SETCORNERMENU();
  FormCreate();
  SETCOLUMNWIDTHS();  // the headings are written now
  for (int i = 0; i < 3; ++i) countwidth_[i] = windowfont_.width(countlabels_[i]->text());
  PLACECOUNTLABELS();
  SETPAD();

  connect(ui->Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
  connect(ui->Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
  connect(ui->Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
  connect(ui->Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
  connect(ui->Button6, &QPushButton::clicked, this, &TForm1::Button6Click);
  connect(ui->SpinEdit4, &QSpinBox::valueChanged, this, &TForm1::SpinEdit4Change);
  connect(ui->SpinEdit5, &QSpinBox::valueChanged, this, &TForm1::SpinEdit5Change);
  // The chart draws the stop limits as they are set, before the next spin.
  for (QSpinBox* limit : {ui->SpinEdit2, ui->SpinEdit3})
    connect(limit, &QSpinBox::valueChanged, this,
            [this] { chart_->setLimits(ui->SpinEdit3->value(), ui->SpinEdit2->value()); });

  // Sessions and typed numbers: additions around the specified pages.
  // The journal of this window alone: another window already open on the
  // same state folder keeps its own.
  NEWTABLE(table::FileShelf::inFolder(session::stateDirectory()));
  // A second window opens below and to the right of the first, not over it:
  // its journal's number tells which window it is.
  if (const int n = WINDOWNUMBER(); n > 1) move(pos() + QPoint(24, 24) * std::min(n - 1, 8));
  SETCORRECTIONMENU();
  SETOPTIONWATCH();
  SETKEYPAD();
}

void TForm1::SETSUBSTITUTES() {
  static bool done = false;
  if (done) return;
  done = true;
  static constexpr struct {
    const char* named;
    const char* free;
  } FAMILIES[] = {
      // Debian's fonts made with the very metrics of the named ones.
      {"Arial", "Liberation Sans"},
      {"Courier", "Liberation Mono"},
      {"Courier New", "Liberation Mono"},
      {"Times New Roman", "Liberation Serif"},
      // No free font has these metrics; the closest in look and width.
      {"Comic Sans MS", "Comic Neue"},
      {"Constantia", "Liberation Serif"},
      {"Franklin Gothic Medium", "Liberation Sans"},
      {"Microsoft YaHei", "Liberation Sans"},
      {"@Microsoft YaHei", "Liberation Sans"},
  };
  const QStringList installed = QFontDatabase::families();
  for (const auto& f : FAMILIES)
    if (!installed.contains(QLatin1String(f.named)))
      QFont::insertSubstitution(QLatin1String(f.named), QLatin1String(f.free));
}

TForm1::~TForm1() = default;

// The engine's part of window creation is the table's; the sheet's headings
// are its too.
void TForm1::FormCreate() {
  const auto& headings = table::sheetHeadings();
  for (int c = 1; c < pipeline::SHEETCOLS; ++c) sheet_.SETCELL(c, 0, headings[static_cast<size_t>(c)]);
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
  // The plan names fill their radio buttons to the pixel; the gap between
  // circle and name gives up two of its pixels so that "hollandese" ends
  // before the next column's circle.
  ui->Panel6->setStyleSheet(QStringLiteral("QRadioButton { spacing: 4px; }"));
  windowfont_ = AsciiWidths(font());
  boxfont_ = AsciiWidths(mono13);
  FITLABELS();

  // What a stake box takes from its width before its text: the frame the
  // style draws, and the line edit's own margin of 2 pixels on each side.
  QStyleOptionFrame o;
  o.initFrom(ui->Edit7);
  o.rect = QRect(0, 0, 100, 23);
  o.lineWidth = ui->Edit7->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, ui->Edit7);
  o.midLineWidth = 0;
  o.state |= QStyle::State_Sunken;
  editloss_ =
      100 - ui->Edit7->style()->subElementRect(QStyle::SE_LineEditContents, &o, ui->Edit7).width() +
      2 * 2;
  for (size_t i = 0; i < stakeboxes_.size(); ++i) stakerects_[i] = stakeboxes_[i]->geometry();
  // The page tabs take the height of the original tabs, so that the pages
  // keep the 217 pixels of height the layout was drawn for.
  ui->PageControl1->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { height: 23px; }"));
}

// Labels size themselves to their text. Their design widths fit the fonts
// named above; where a text still needs more, the label grows to the right
// and stays above its neighbour rather than cutting its text. A slanted first
// letter that reaches left of the text's start gets that much margin.
void TForm1::FITLABELS() {
  for (QLabel* l : findChildren<QLabel*>()) {
    const QFontMetrics fm(l->font());
    const QRect ink = fm.boundingRect(l->text());
    const int left = std::max(0, -ink.left());
    const int needed = left + std::max(fm.horizontalAdvance(l->text()), ink.right() + 1);
    l->setContentsMargins(left, 0, 0, 0);
    if (needed > l->width()) {
      l->resize(needed, l->height());
      l->raise();
    }
  }
}

// The three outcome counts stand under their memos. Label13 keeps its place
// and grows to the right; Label12 and Label11 keep theirs while their text
// ends before the next count begins, and otherwise move left, into the free
// space beside the American parameters, so that four- and five-digit counts
// never run into each other.
void TForm1::PLACECOUNTLABELS() {
  constexpr int LEFTS[3] = {260, 314, 372};
  constexpr int TOP = 127, HEIGHT = 17, GAP = 4;
  const int margin = windowfont_.leftOverhang();
  int limit = ui->TabSheet3->width();
  for (int i = 2; i >= 0; --i) {
    QLabel* l = countlabels_[i];
    const int w = margin + countwidth_[i];
    int x = LEFTS[i];
    if (i < 2 && x + w > limit) x = limit - w;
    const QRect r(x, TOP, std::max(w, 1), HEIGHT);
    if (l->geometry() != r) l->setGeometry(r);
    if (l->contentsMargins().left() != margin) l->setContentsMargins(margin, 0, 0, 0);
    limit = x - GAP;
  }
}

// A stake box shows its stake whole: a stake wider than the box widens it
// about its centre, above its neighbours, until the stake shrinks again.
void TForm1::FITSTAKEBOX(int i) {
  QLineEdit* e = stakeboxes_[i];
  const QRect home = stakerects_[i];
  const int needed = boxfont_.width(e->text()) + editloss_;
  QRect r = home;
  if (needed > home.width()) {
    r = QRect(home.x() - (needed - home.width()) / 2, home.y(), needed, home.height());
    e->raise();
  }
  if (e->geometry() != r) e->setGeometry(r);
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
    b->setIcon(PADICON(num));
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
  // Headers of fixed thickness (below), clickable as the grid's own are.
  for (const Qt::Orientation o : {Qt::Horizontal, Qt::Vertical}) {
    auto* hv = new unit1::SHEETHEADER(o, g);
    hv->setSectionsClickable(true);
    if (o == Qt::Horizontal)
      g->setHorizontalHeader(hv);
    else
      g->setVerticalHeader(hv);
  }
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
                            " background-color: %1; color: black; padding: 0 %2px;"
                            " border: none; border-right: 1px solid #808080;"
                            " border-bottom: 1px solid #808080; }")
                            .arg(FIXEDCOLOR.name())
                            .arg(HEADPADDING);
  g->setStyleSheet(fixed);
  // What a cell takes from its column's width before its text: the grid
  // line and the item margins the style puts on both sides; a heading
  // takes its padding and its border.
  cellloss_ = (g->showGrid() ? 1 : 0) +
              2 * (g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1);
  headloss_ = 2 * HEADPADDING + 1;
  SETCOLUMNWIDTHS();
}

// Every column is 35 pixels wide, as the sheet was drawn, unless its heading
// needs more; the fixed column holds the row numbers up to the sheet's
// capacity. A column widens later only for a longer text (FITCOLUMNS), and
// the first `keep` rows, kept from the last drawing, keep their texts' room.
void TForm1::SETCOLUMNWIDTHS(size_t keep) {
  QTableView* g = ui->StringGrid1;
  fitroom_.fill(-1);  // the font or the cells' margins may have changed
  colwidth_.fill(COLWIDTH);
  colwidth_[0] = std::max(
      COLWIDTH, windowfont_.width(std::to_string(pipeline::XTLIM)) + headloss_);
  for (int c = 1; c < pipeline::SHEETCOLS; ++c)
    colwidth_[c] = std::max(COLWIDTH, windowfont_.width(sheet_.CELL(c, 0)) + headloss_);
  for (int c = 1; c < pipeline::SHEETCOLS; ++c) colbase_[c] = static_cast<uint16_t>(std::min(colwidth_[c], 0xffff));
  rowneeds_.resize(std::min(keep, rowneeds_.size()));
  if (!rowneeds_.empty())
    for (int c = 1; c < pipeline::SHEETCOLS; ++c) colwidth_[c] = std::max<int>(colwidth_[c], rowneeds_.back()[c]);
  g->verticalHeader()->setFixedWidth(colwidth_[0]);
  QHeaderView* h = g->horizontalHeader();
  for (int c = 1; c < pipeline::SHEETCOLS; ++c)
    if (h->sectionSize(c - 1) != colwidth_[c]) h->resizeSection(c - 1, colwidth_[c]);
}

// Row `row` comes after the rows drawn before it, whose room it extends.
// A text too short to need more than that room is neither written nor
// measured: the row's figures say it is short enough.
void TForm1::FITCOLUMNS(size_t row, const pipeline::SHEETLINE& line) {
  rowneeds_.resize(row);
  // The row's room is worked out in a copy of its own and kept at the end:
  // read through the vector, it would be loaded again after every call.
  std::array<uint16_t, pipeline::SHEETCOLS> need = row > 0 ? rowneeds_[row - 1] : colbase_;
  const auto fit = [&]<int C>() {
    if (fitroom_[C] != need[C]) SETFIT(C, need[C]);
    const int32_t figure = pipeline::SHEETFIGURE<C>(line);
    if (figure >= fits_[C].first && figure <= fits_[C].second) return;
    const int needed = windowfont_.width(pipeline::SHEETTEXT(line, C).view()) + cellloss_;
    need[C] = std::max(need[C], static_cast<uint16_t>(std::min(needed, 0xffff)));
    if (needed > colwidth_[C]) {
      colwidth_[C] = needed;
      ui->StringGrid1->horizontalHeader()->resizeSection(C - 1, needed);
    }
  };
  // Each column by its own code: the figure is read without a branch on the
  // column.
  [&]<int... C>(std::integer_sequence<int, C...>) {
    (fit.template operator()<C + 1>(), ...);
  }(std::make_integer_sequence<int, pipeline::SHEETCOLS - 1>{});
  rowneeds_.push_back(need);
}

// The figures of column `col` whose text fits in `room` without being
// measured: those of no more characters than the widest text of that many
// leaves room for, a number's text being made of digits and a sign only.
void TForm1::SETFIT(int col, uint16_t room) {
  constexpr size_t LONGEST = 11;  // a whole number in decimal, sign included
  const bool letters = pipeline::SHEETLETTERS(col);
  const auto most = [&](size_t chars) {
    return (letters ? windowfont_.most(chars) : windowfont_.mostDecimal(chars)) + cellloss_;
  };
  int chars = -1;
  while (chars < static_cast<int>(LONGEST) && most(static_cast<size_t>(chars + 1)) <= room) ++chars;
  const auto c = static_cast<size_t>(col);
  if (chars < 0)
    fits_[c] = {1, 0};
  else if (letters)
    fits_[c] = {0, chars};
  else
    fits_[c] = pipeline::DECIMALRANGE(static_cast<size_t>(chars));
  fitroom_[c] = room;
}

// Was row `row` of the sheet (the newest before the one being written) in
// view? Then the sheet follows play; a player looking at older rows keeps
// them in view.
bool TForm1::NEWESTINVIEW(int row) const {
  if (row <= 0) return true;
  const QTableView* g = ui->StringGrid1;
  const int first = g->rowAt(0), last = g->rowAt(g->viewport()->height() - 1);
  return row - 1 >= first && (last < 0 || row - 1 <= last);
}

void TForm1::SETCHART() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("TabSheet4"));
  chart_ = new BalanceChart(page);
  chart_->setObjectName(QStringLiteral("Chart1"));
  chart_->setGeometry(0, 0, 452, 217);
  ui->PageControl1->addTab(page, QStringLiteral("chart"));
  // Over the chart's corner: the what-if, drawn only while it is ticked.
  whatifbox_ = new QCheckBox(QStringLiteral("what-if"), page);
  whatifbox_->setObjectName(QStringLiteral("WhatIfBox"));
  whatifbox_->setToolTip(QStringLiteral("The MG+MS course every plan would have had with the same numbers"));
  whatifbox_->setFocusPolicy(Qt::NoFocus);
  whatifbox_->adjustSize();
  whatifbox_->move(4, 2);
  whatifbox_->raise();
  connect(whatifbox_, &QCheckBox::toggled, this, [this] { DRAWWHATIF(); });
}

// The what-if as the table computes it, while the switch is on.
void TForm1::DRAWWHATIF() {
  if (whatifbox_->isChecked())
    chart_->setWhatIf(table_->whatIf());
  else
    chart_->clearWhatIf();
}

// The "stats" page after the chart: what the table says of the numbers.
void TForm1::SETSTATS() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("TabSheet5"));
  auto* box = new QVBoxLayout(page);
  box->setContentsMargins(0, 0, 0, 0);
  stats_ = new StatsView([this](size_t window) { return table_->stats(window); }, page);
  stats_->setObjectName(QStringLiteral("Stats1"));
  box->addWidget(stats_);
  ui->PageControl1->addTab(page, QStringLiteral("stats"));
}

// The window's menu, behind a button in the corner of the tab bar.
void TForm1::SETCORNERMENU() {
  cornerbutton_ = new QToolButton(ui->PageControl1);
  cornerbutton_->setObjectName(QStringLiteral("CornerButton"));
  cornerbutton_->setText(QStringLiteral("\u2630"));  // the trigram "heaven": a menu
  cornerbutton_->setToolTip(QStringLiteral("Menu"));
  cornerbutton_->setPopupMode(QToolButton::InstantPopup);
  cornerbutton_->setAutoRaise(true);
  cornerbutton_->setFocusPolicy(Qt::NoFocus);
  auto* menu = new QMenu(cornerbutton_);
  ADDSESSIONCOMMANDS(menu);  // unit1_session.cpp
  menu->addSeparator();
  ADDVIEWCOMMANDS(menu);
  cornerbutton_->setMenu(menu);
  ui->PageControl1->setCornerWidget(cornerbutton_, Qt::TopRightCorner);
}

void TForm1::ADDVIEWCOMMANDS(QMenu* menu) {
  stayontop_ = menu->addAction(QStringLiteral("Stay on top"));
  stayontop_->setCheckable(true);
  stayontop_->setChecked(windowFlags() & Qt::WindowStaysOnTopHint);
  connect(stayontop_, &QAction::toggled, this, &TForm1::STAYONTOPCLICK);
  QAction* count = menu->addAction(QStringLiteral("RND count"));
  count->setShortcut(QKeySequence(Qt::ALT | Qt::Key_C));
  count->setShortcutContext(Qt::WindowShortcut);
  addAction(count);
  connect(count, &QAction::triggered, this, &TForm1::COUNTFOCUS);
  QAction* guide = menu->addAction(QStringLiteral("Player's guide"));
  guide->setShortcuts(COMMANDKEYS(QKeySequence(Qt::Key_F1), QKeySequence::HelpContents));
  guide->setShortcutContext(Qt::WindowShortcut);
  addAction(guide);  // F1 works with the menu closed
  connect(guide, &QAction::triggered, this, &TForm1::GUIDECLICK);
  QAction* about = menu->addAction(QStringLiteral("About QUIBELO"));
  about->setObjectName(QStringLiteral("About"));
  connect(about, &QAction::triggered, this, &TForm1::ABOUTCLICK);
}

QString TForm1::ABOUTTEXT() {
  const QString guide = GUIDEFILE();
  return QStringLiteral("QUIBELO " QUIBELO_VERSION "\n"
                        "An assistant for roulette players who bet the even chances.\n\n"
                        "Free software under the GNU General Public License, version 3 or "
                        "later: you may share and change it under its terms. It comes with "
                        "no warranty.\n\n") +
         (guide.isEmpty() ? QStringLiteral("The player's guide is not installed.")
                          : QStringLiteral("The player's guide (F1): ") + guide);
}

void TForm1::ABOUTCLICK() { BOXSHOW(BOX::MESSAGE, ABOUTTEXT()); }

// The window's place on the screen it opens on: wholly on it, as far as it
// fits (a scaled screen has fewer points than the layout's place assumes).
void TForm1::FITONSCREEN() {
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!s) return;
  const QRect room = s->availableGeometry();
  const QRect frame = frameGeometry();
  const QPoint inside(frame.x() - x(), frame.y() - y());  // the frame's share left and above
  int left = std::min(frame.left(), room.right() + 1 - frame.width());
  int top = std::min(frame.top(), room.bottom() + 1 - frame.height());
  left = std::max(left, room.left());
  top = std::max(top, room.top());
  if (left != frame.left() || top != frame.top()) move(left - inside.x(), top - inside.y());
}

void TForm1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!placed_) {
    placed_ = true;
    FITONSCREEN();
  }
}

// The window manager adds its frame after the first showing: the window is
// fitted again once, with the title bar counted, so that nothing of it hangs
// below the screen at a large scale.
void TForm1::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  if (placed_ && !framed_ && frameGeometry() != geometry()) {
    framed_ = true;
    FITONSCREEN();
  }
}

void TForm1::SETANCHORS() {
  ui->TabSheet1->installEventFilter(this);
  ui->TabSheet2->installEventFilter(this);
  chart_->parentWidget()->installEventFilter(this);
  ui->StringGrid1->installEventFilter(this);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && TABLEKEY(watched, static_cast<QKeyEvent*>(event)))
    return true;
  if (watched == ui->StringGrid1 && event->type() == QEvent::KeyPress) {
    // End and Ctrl+End go to the last cell written, "MG" of the newest row
    // (or of the current row), not to the empty far end of the grid.
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_End && table_->pipe().YT > 0) {
      QTableView* g = ui->StringGrid1;
      const int row = key->modifiers() & Qt::ControlModifier
                          ? table_->pipe().YT - 1
                          : std::max(0, g->currentIndex().row());
      const QModelIndex last = sheet_.index(row, pipeline::SHEETCOLS - 2);
      g->setCurrentIndex(last);
      g->scrollTo(last);
      return true;
    }
  }
  if (event->type() == QEvent::Resize) {
    // Panel1 and the record sheet keep their distances to the four sides of
    // their page: Panel1 sits 4 px left of the page, 6 px short of its right
    // side and 2 px short of its foot; the sheet fills its page.
    if (watched == ui->TabSheet1) {
      const QSize s = ui->TabSheet1->size();
      ui->Panel1->setGeometry(-4, 0, s.width() - 2, s.height() - 2);
    } else if (watched == ui->TabSheet2) {
      ui->StringGrid1->setGeometry(ui->TabSheet2->rect());
    } else if (watched == chart_->parentWidget()) {
      chart_->setGeometry(chart_->parentWidget()->rect());
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

pipeline::SPINSETTINGS TForm1::SETTINGS() const {
  pipeline::SPINSETTINGS s;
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

// Each command that acts on the engine is one player action of the
// session: the table plays it with the options as they stand, journals it,
// and the window then draws what it shows.
void TForm1::SpeedButtonClick(int32_t NUM) {
  BEFOREACTION();
  table_->setOptions(SETTINGS());
  table_->play(NUM);
  SHOWTABLE();
}

void TForm1::Button2Click() {
  BEFOREACTION();
  table_->setOptions(SETTINGS());
  table_->draw(ui->SpinEdit1->value());
  SHOWTABLE();
}

void TForm1::Button3Click() { close(); }

void TForm1::Button4Click() {
  BEFOREACTION();
  table_->resetCarnet();
  SHOWTABLE();
}

void TForm1::Button5Click() {
  BEFOREACTION();
  table_->resetCn();
  SHOWTABLE();
}

// Whatever the player does next, a refused typed number is old news.
void TForm1::BEFOREACTION() {
  if (keypad_.refusal().empty()) return;
  keypad_.clearRefusal();
  refusedlabel_->hide();
}

bool TForm1::STARTBROWSER(const QString& address) { return QDesktopServices::openUrl(QUrl(address)); }

// Opens `address` in a browser. The page comes up above the window: a
// window that stays on top would hide it, so it stops staying on top (the
// menu shows it) unless no browser could be started, which the player is
// told.
void TForm1::OPENADDRESS(const QString& address) {
  const bool ontop = stayontop_ && stayontop_->isChecked();
  auto failed = [this, address, ontop] {
    if (ontop) stayontop_->setChecked(true);
    BOXSHOW(BOX::ERROR, QStringLiteral("No web browser could be started for ") + address);
  };
  if (ontop) stayontop_->setChecked(false);
  if (launcher_) {
    if (!launcher_(address)) failed();
    return;
  }
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
  // The desktop's opener says whether it found a browser: 0 when it did,
  // another status when it found none or the browser would not start
  // (Qt's own call reports only that the opener itself started).
  auto* opener = new QProcess(this);
  opener->setProgram(QStringLiteral("xdg-open"));
  opener->setArguments({address});
  opener->setStandardInputFile(QProcess::nullDevice());
  opener->setStandardOutputFile(QProcess::nullDevice());
  opener->setStandardErrorFile(QProcess::nullDevice());
  connect(opener, &QProcess::errorOccurred, this, [opener, failed](QProcess::ProcessError e) {
    if (e != QProcess::FailedToStart) return;
    failed();
    opener->deleteLater();
  });
  connect(opener, &QProcess::finished, this, [opener, failed](int code, QProcess::ExitStatus how) {
    if (how != QProcess::NormalExit || code != 0) failed();
    opener->deleteLater();
  });
  opener->start();
#else
  if (!STARTBROWSER(address)) failed();
#endif
}

void TForm1::Button6Click() {
  if (websit_.isEmpty()) {
    GUIDECLICK();
    return;
  }
  OPENADDRESS(websit_);
}

QString TForm1::GUIDEFILE() {
  // Installed, the program is <prefix>/bin/quibelo and the guide
  // <prefix>/share/doc/quibelo/guide.html; the build tree keeps a copy at
  // the same place under its root, one or two folders above its programs.
  QDir dir(QCoreApplication::applicationDirPath());
  for (int up = 0; up < 3; ++up) {
    const QString file = dir.absoluteFilePath(QStringLiteral("share/doc/quibelo/guide.html"));
    if (QFileInfo::exists(file)) return QFileInfo(file).canonicalFilePath();
    if (!dir.cdUp()) break;
  }
  return {};
}

void TForm1::GUIDECLICK() {
  const QString file = GUIDEFILE();
  if (file.isEmpty()) {
    BOXSHOW(BOX::ERROR, QStringLiteral("The player's guide is not installed."));
    return;
  }
  OPENLOCAL(file);
}

void TForm1::OPENLOCAL(const QString& file) { OPENADDRESS(QUrl::fromLocalFile(file).toString()); }

void TForm1::STAYONTOPCLICK(bool on) {
  if (bool(windowFlags() & Qt::WindowStaysOnTopHint) == on) return;
  const bool shown = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, on);  // hides the window
  if (shown) show();
}

void TForm1::SpinEdit4Change() {
  ui->Edit13->setText(
      QString::fromStdString(table::valueAfterSteps(ui->SpinEdit4->value(), ui->SpinEdit5->value())));
}

void TForm1::SpinEdit5Change() { SpinEdit4Change(); }

// ---------------------------------------------------------------- drawing

// What the table reports, drawn: whole when its displays were made anew,
// otherwise only what the last command added. Then the messages it holds,
// each in its box, and the end of the program on a full sheet.
void TForm1::SHOWTABLE() {
  if (table_->generation() != drawngeneration_)
    DRAWALL();
  else
    DRAWNEW();
  stats_->refresh();
  if (whatifbox_->isChecked()) DRAWWHATIF();
  // The title first: a box that says the journal is lost has it behind it.
  UPDATEACTIONS();
  for (const table::Message& m : table_->takeMessages())
    BOXSHOW(m.error ? BOX::ERROR : BOX::MESSAGE, QTEXT(m.text));
  if (table_->ended() && !forcedend_) {
    // The end the full sheet imposes: nothing to ask, the journal ends
    // normally.
    forcedend_ = true;
    close();
  }
}

void TForm1::DRAWALL() {
  const session::Rebuilt& v = table_->view();
  // What is drawn is kept as far as it is alike in the new displays, when
  // it was drawn from the generation just before.
  session::Rebuilt::Common same;
  if (drawngeneration_ != NOTDRAWN && drawngeneration_ + 1 == table_->generation())
    same = table_->unchanged();
  drawngeneration_ = table_->generation();
  APPLYOPTIONS(table_->options());
  // The memos take the lines as the table keeps them, indexes into a few
  // texts: one text per number of the wheel and per outcome, however long
  // the session.
  static const QStringList NUMBERTEXTS = [] {
    QStringList texts;
    for (int n = 0; n < 37; ++n) texts.append(QString::number(n));
    return texts;
  }();
  static_assert(sizeof(v.numbers[0]) == 1, "the number list's lines are read as indexes of a byte");
  const size_t keepnumbers = std::min(same.numbers, drawnnumbers_);
  // The numbers of the wheel, 0..36, read as the indexes of their texts.
  const auto* numbers = reinterpret_cast<const uint8_t*>(v.numbers.data());
  ui->Memo1->SETLINES(static_cast<qsizetype>(keepnumbers), NUMBERTEXTS, numbers + keepnumbers,
                      numbers + v.numbers.size());
  drawnnumbers_ = v.numbers.size();
  for (size_t m = 0; m < 3; ++m) {
    QStringList outcome;
    for (const std::string& t : v.outcomeTexts[m]) outcome.append(QString::fromStdString(t));
    const size_t keep = std::min(same.outcomes[m], drawnoutcomes_[m]);
    const std::vector<uint8_t>& lines = v.outcomes[m];
    outcomememos_[m]->SETLINES(static_cast<qsizetype>(keep), outcome, lines.data() + std::min(keep, lines.size()),
                               lines.data() + lines.size());
    drawnoutcomes_[m] = v.outcomes[m].size();
  }
  CLEARSHEET(std::min(same.rows, drawnrows_));
  DRAWNEW(true);
  // The sheet shows its newest row, and follows play from there on.
  if (drawnrows_ > 0 && !follow_) {
    follow_ = true;
    QMetaObject::invokeMethod(this, &TForm1::FOLLOW, Qt::QueuedConnection);
  }
}

void TForm1::DRAWNEW(bool anew) {
  const session::Rebuilt& v = table_->view();
  for (size_t i = drawnnumbers_; i < v.numbers.size(); ++i)
    ui->Memo1->appendPlainText(QString::number(v.numbers[i]));
  drawnnumbers_ = v.numbers.size();
  for (size_t m = 0; m < 3; ++m) {
    for (size_t i = drawnoutcomes_[m]; i < v.outcomes[m].size(); ++i)
      outcomememos_[m]->appendPlainText(QTEXT(v.outcomeTexts[m][v.outcomes[m][i]]));
    drawnoutcomes_[m] = v.outcomes[m].size();
    setCountLabel(static_cast<pipeline::PAIR>(m), v.labels[m]);
  }
  for (int b = 0; b < pipeline::STAKEBOXCOUNT; ++b) {
    const session::Rebuilt::Box& box = v.boxes[static_cast<size_t>(b)];
    setStakeBox(static_cast<pipeline::STAKEBOX>(b), box.text, box.yellow);
  }
  // "reset Carnet" empties the sheet: it is drawn again from its first row.
  if (v.rows.size() < drawnrows_) CLEARSHEET();
  if (v.rows.size() > drawnrows_) FITSHEET(drawnrows_, anew);
  drawnrows_ = v.rows.size();
}

// The sheet and the chart without rows past the first `keep`, their view
// back at the start.
void TForm1::CLEARSHEET(size_t keep) {
  drawnrows_ = keep;
  follow_ = false;
  if (keep == 0)
    sheet_.CLEARROWS();
  else
    sheet_.SETROWS(keep, nullptr, nullptr);
  SETCOLUMNWIDTHS(keep);
  ui->StringGrid1->scrollToTop();
  ui->StringGrid1->horizontalScrollBar()->setValue(0);
  if (keep == 0)
    chart_->restart();
  else
    chart_->keepRows(static_cast<int>(keep));
}

// Rows from `from` (0-based) on: the sheet, its column widths and the chart;
// `anew`: all at once, the displays being drawn anew.
void TForm1::FITSHEET(size_t from, bool anew) {
  const session::Rebuilt& v = table_->view();
  // The view moves once the spins of a command are all written: scrolling
  // at every row of a burst would lay the grid out again at every row.
  if (!anew && !follow_ && from > 0 && NEWESTINVIEW(static_cast<int>(from))) {
    follow_ = true;
    QMetaObject::invokeMethod(this, &TForm1::FOLLOW, Qt::QueuedConnection);
  }
  if (anew) {
    rowneeds_.reserve(v.rows.size());
    for (size_t i = from; i < v.rows.size(); ++i) {
      FITCOLUMNS(i, v.rows[i]);
      const table::ChartRow r = table::chartRow(v.rows[i]);
      chart_->addRow(static_cast<int>(i) + 1, r);
    }
    sheet_.SETROWS(from, v.rows.data() + from, v.rows.data() + v.rows.size());
    return;
  }
  for (size_t i = from; i < v.rows.size(); ++i) {
    sheet_.SETROW(static_cast<int>(i) + 1, v.rows[i]);
    FITCOLUMNS(i, v.rows[i]);
    chart_->addRow(static_cast<int>(i) + 1, table::chartRow(v.rows[i]));
  }
}

void TForm1::FOLLOW() {
  if (!follow_) return;
  follow_ = false;
  QTableView* g = ui->StringGrid1;
  const int32_t yt = table_->pipe().YT;
  if (yt > 0) g->scrollTo(sheet_.index(yt - 1, std::max(0, g->columnAt(0))));
}

void TForm1::setCountLabel(pipeline::PAIR pair, std::string_view text) {
  const auto i = static_cast<size_t>(pair);
  const QString t = QTEXT(text);
  if (countlabels_[i]->text() == t) return;
  countlabels_[i]->setText(t);
  const int w = windowfont_.width(text);
  if (w != countwidth_[i]) {
    countwidth_[i] = w;
    PLACECOUNTLABELS();
  }
}

void TForm1::setStakeBox(pipeline::STAKEBOX box, std::string_view text, bool yellow) {
  const int i = static_cast<int>(box);
  QLineEdit* e = stakeboxes_[i];
  const QString t = QTEXT(text);
  if (e->text() != t) {
    e->setText(t);
    FITSTAKEBOX(i);
  }
  // Every spin repaints all six boxes; a palette change costs a restyle, so
  // only a box whose colour really changes gets one.
  if (stakeyellow_[i] != static_cast<signed char>(yellow)) {
    PAINT(e, QPalette::Base, yellow ? YELLOW : GREEN);
    stakeyellow_[i] = static_cast<signed char>(yellow);
  }
}

// The table has journalled what the player has seen before any box waits
// for them. A box's title is the program's name: the window's own title,
// with a long file name, would be cut by the window manager.
void TForm1::BOXSHOW(BOX kind, const QString& text) {
  if (boxhook_) {
    boxhook_(kind, text);
    return;
  }
  QMessageBox box(kind == BOX::ERROR ? QMessageBox::Critical : QMessageBox::NoIcon,
                  QTEXT(std::string(table::kProgramTitle)), text, QMessageBox::Ok, this);
  // Its text names files and repeats what a file says: shown as it is,
  // never read as markup.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}
