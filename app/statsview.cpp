/*
 * Draws one set of figures as two heat pictures, a table of groups and some text. The figures come
 * from a callback and are kept in page_, to which both pictures hold a reference, so draw()
 * replaces the content and then asks them to repaint. A stale flag joins the triggers: refresh()
 * and a new window choice set it, and draw() does nothing unless it is set. A hidden page thus
 * asks for no figures on refresh(); showEvent() catches up.
 */
#include "statsview.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

namespace {

// The heat of a number as a colour: pale for what a fair wheel gives every
// day, deeper red the more it came, deeper blue the less.
QColor heatColour(double heat) {
  // A heat of 0.5 gives d = 95 and the colour (255, 160, 160); -0.5 gives (160, 160, 255). The
  // channels stay within 0..255 only while the heat's size is at most about 1.34.
  const int d = static_cast<int>(std::lround(std::fabs(heat) * 190));
  return heat >= 0 ? QColor(255, 255 - d, 255 - d) : QColor(255 - d, 255 - d, 255);
}

QColor numberColour(table::Colour c) {
  switch (c) {
    case table::Colour::kRed: return QColor(200, 0, 0);
    case table::Colour::kBlack: return QColor(0, 0, 0);
    // Green shares the final return, which also answers for a value outside the enumeration.
    case table::Colour::kGreen: break;
  }
  return QColor(0, 120, 0);
}

// One number's cell: the number, its hits, its Z-score, its sleeper count.
void drawNumber(QPainter& p, const QRectF& r, const table::NumberFigures& f) {
  p.fillRect(r, heatColour(f.heat));
  p.setPen(QColor(120, 120, 120));
  p.drawRect(r);
  QFont bold = p.font();
  bold.setBold(true);
  const QFont plain = p.font();
  // Four equal lines fill the cell whatever its height, so in the tall cell of 0 they stand three
  // times as far apart.
  const qreal line = r.height() / 4;
  const auto text = [&](int at, const QString& s) {
    p.drawText(QRectF(r.left(), r.top() + at * line, r.width(), line), Qt::AlignCenter, s);
  };
  p.setFont(bold);
  p.setPen(numberColour(f.colour));
  text(0, QString::number(f.number));
  p.setFont(plain);
  p.setPen(Qt::black);
  text(1, QString::number(f.hits));
  p.setPen(QColor(90, 90, 90));
  // Only the plus needs adding, as a negative figure brings its own sign: 1.5 reads "z+1.5" and
  // -1.5 reads "z-1.5".
  text(2, QStringLiteral("z%1%2").arg(f.z >= 0 ? QStringLiteral("+") : QString()).arg(f.z, 0, 'f', 1));
  text(3, QStringLiteral("s%1").arg(f.sleeper));
}

// The table layout: 0 on the left, then twelve columns of three.
class LayoutHeat final : public QWidget {
 public:
  explicit LayoutHeat(const table::StatsPage& page) : page_(page) {
    setObjectName(QStringLiteral("StatsLayout"));
    setMinimumSize(13 * 32, 3 * 56);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QFont f = font();
    f.setPixelSize(11);
    p.setFont(f);
    // An outline drawn by drawRect reaches one pixel past its rectangle, so one pixel is held back
    // to keep the right and bottom borders inside the widget.
    const qreal w = (width() - 1) / 13.0, h = (height() - 1) / 3.0;
    drawNumber(p, QRectF(0, 0, w, 3 * h), page_.numbers[0]);
    // The numbers rise from the bottom row to the top one: column 0 holds 3, 2, 1 from the top
    // down, and column 11 holds 36, 35, 34.
    for (int c = 0; c < 12; ++c)
      for (int row = 0; row < 3; ++row)
        drawNumber(p, QRectF((c + 1) * w, row * h, w, h), page_.numbers[static_cast<size_t>(3 * c + 3 - row)]);
  }

 private:
  const table::StatsPage& page_;
};

// The wheel: 37 pockets in their order, clockwise from 0 at the top.
class WheelHeat final : public QWidget {
 public:
  explicit WheelHeat(const table::StatsPage& page) : page_(page) {
    setObjectName(QStringLiteral("StatsWheel"));
    setMinimumSize(280, 280);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = font();
    f.setPixelSize(10);
    p.setFont(f);
    const qreal side = std::min(width(), height()) - 4;
    const QPointF centre(width() / 2.0, height() / 2.0);
    const qreal outer = side / 2, inner = outer * 0.55;
    // With 37 pockets a step is about 9.73 degrees. Pocket 0 then runs from about 85.14 to 94.86,
    // centred on 90, the top; each later pocket starts one step lower, which goes clockwise.
    const qreal step = 360.0 / page_.wheelOrder.size();
    for (size_t i = 0; i < page_.wheelOrder.size(); ++i) {
      const table::NumberFigures& n = page_.numbers[static_cast<size_t>(page_.wheelOrder[i])];
      // Qt's angles run anticlockwise from three o'clock.
      const qreal start = 90 - (static_cast<qreal>(i) + 0.5) * step;
      QPainterPath path;
      // The ring segment is traced along the outer edge, then back along the inner one with a
      // negative sweep. arcTo joins the two arcs with a straight side, and closing the path adds
      // the other.
      path.arcMoveTo(QRectF(centre.x() - outer, centre.y() - outer, 2 * outer, 2 * outer), start);
      path.arcTo(QRectF(centre.x() - outer, centre.y() - outer, 2 * outer, 2 * outer), start, step);
      path.arcTo(QRectF(centre.x() - inner, centre.y() - inner, 2 * inner, 2 * inner), start + step, -step);
      path.closeSubpath();
      p.fillPath(path, heatColour(n.heat));
      p.setPen(QColor(120, 120, 120));
      p.drawPath(path);
      // In radians, for the standard cosine and sine; the path above takes degrees.
      const qreal mid = (start + step / 2) * std::numbers::pi / 180;
      const auto at = [&](qreal radius) {
        // The sine is subtracted because the widget's y grows downwards.
        return QPointF(centre.x() + radius * std::cos(mid), centre.y() - radius * std::sin(mid));
      };
      // Both radii lie between the inner edge at 0.55 and the rim, so number and hits stay on the
      // ring.
      const QPointF a = at(outer * 0.88), b = at(outer * 0.68);
      p.setPen(numberColour(n.colour));
      p.drawText(QRectF(a.x() - 12, a.y() - 7, 24, 14), Qt::AlignCenter, QString::number(n.number));
      p.setPen(Qt::black);
      p.drawText(QRectF(b.x() - 12, b.y() - 7, 24, 14), Qt::AlignCenter, QString::number(n.hits));
    }
    p.setPen(QColor(90, 90, 90));
    p.drawText(QRectF(centre.x() - inner, centre.y() - 10, 2 * inner, 20), Qt::AlignCenter,
               QStringLiteral("number / hits"));
  }

 private:
  const table::StatsPage& page_;
};

QString fixed(double v, int decimals) { return QString::number(v, 'f', decimals); }

}  // namespace

// Builds the page without calling `figures`: TForm1 creates this view before it calls NEWTABLE,
// and the callback reads that table. The first draw() comes with the first showing.
StatsView::StatsView(Figures figures, QWidget* parent) : QWidget(parent), figures_(std::move(figures)) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("StatsScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  outer->addWidget(scroll);
  // Made without a parent because setWidget hands it to the scroll area, which then owns it.
  auto* content = new QWidget;
  scroll->setWidget(content);
  auto* column = new QVBoxLayout(content);

  auto* top = new QHBoxLayout;
  auto* numbersLabel = new QLabel(QStringLiteral("numbers:"), content);
  numbersLabel->setObjectName(QStringLiteral("StatsWindowLabel"));
  window_ = new QComboBox(content);
  window_->setObjectName(QStringLiteral("StatsWindow"));
  for (size_t w : table::kStatsWindows)
    window_->addItem(QString::fromStdString(table::windowLabel(w)), QVariant::fromValue<qulonglong>(w));
  // Chosen before the signal is connected below, so that it does not set off a draw.
  window_->setCurrentIndex(window_->count() - 1);  // all
  numbersLabel->setBuddy(window_);
  summary_ = new QLabel(content);
  summary_->setObjectName(QStringLiteral("StatsSummary"));
  top->addWidget(numbersLabel);
  top->addWidget(window_);
  top->addWidget(summary_, 1);
  column->addLayout(top);

  auto* pictures = new QHBoxLayout;
  // The pictures get their parent when their row is added to the content's layout.
  layout_ = new LayoutHeat(page_);
  wheel_ = new WheelHeat(page_);
  pictures->addWidget(layout_, 3);
  pictures->addWidget(wheel_, 2);
  column->addLayout(pictures);

  verdict_ = new QLabel(this);
  verdict_->setObjectName(QStringLiteral("StatsVerdict"));
  verdict_->setWordWrap(true);
  verdict_->setTextFormat(Qt::PlainText);
  verdict_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QFont strong = verdict_->font();
  strong.setBold(true);
  verdict_->setFont(strong);
  // Above the scrolling page, wrapped to the window's width: whole and in
  // sight whatever the page's scroll.
  verdict_->setContentsMargins(9, 4, 9, 0);
  outer->insertWidget(0, verdict_);

  groups_ = new QTableWidget(wheelstats::kGroups, 7, content);
  groups_->setObjectName(QStringLiteral("StatsGroups"));
  groups_->setHorizontalHeaderLabels({QStringLiteral("hits"), QStringLiteral("expected"), QStringLiteral("Z"),
                                      QStringLiteral("sleeper"), QStringLiteral("run"), QStringLiteral("longest"),
                                      QStringLiteral("chance (95%)")});
  groups_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  groups_->setSelectionMode(QAbstractItemView::NoSelection);
  groups_->verticalHeader()->setDefaultSectionSize(20);
  groups_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  groups_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // With the scroll bar off, the rows must fit: 20 pixels for each, as much again for the
  // headings, and 6 to spare.
  groups_->setMinimumHeight(20 * (wheelstats::kGroups + 1) + 6);
  column->addWidget(groups_);

  text_ = new QPlainTextEdit(content);
  text_->setObjectName(QStringLiteral("StatsText"));
  text_->setReadOnly(true);
  text_->setMinimumHeight(190);
  column->addWidget(text_);

  // The same spins give other figures under another window, so the page is marked stale or draw()
  // would return at once.
  connect(window_, &QComboBox::currentIndexChanged, this, [this] {
    stale_ = true;
    draw();
  });
}

void StatsView::refresh() {
  stale_ = true;
  if (isVisible()) draw();
}

void StatsView::showEvent(QShowEvent* event) {
  // Drawn before the page appears; when nothing changed since the last showing this costs nothing.
  draw();
  QWidget::showEvent(event);
}

void StatsView::draw() {
  if (!stale_) return;
  stale_ = false;
  // The box's item data carries the window's size, 0 for all. Assigning into page_ keeps the
  // pictures' references valid.
  page_ = figures_(static_cast<size_t>(window_->currentData().toULongLong()));
  const wheelstats::Report& r = page_.report;
  summary_->setText(QStringLiteral("%1 spins").arg(r.spins));
  for (size_t g = 0; g < page_.groups.size(); ++g) {
    const table::GroupLine& line = page_.groups[g];
    const int row = static_cast<int>(g);
    // The table owns its items and deletes the one it replaces, so making new ones at each draw
    // does not pile them up.
    groups_->setVerticalHeaderItem(row, new QTableWidgetItem(QString::fromUtf8(line.label.data(),
                                                                               static_cast<qsizetype>(line.label.size()))));
    const wheelstats::GroupFigures& f = line.figures;
    // The order must match the seven headings set in the constructor. The interval comes as
    // fractions: 0.412 and 0.561 read "41.2-56.1%".
    const QString cells[] = {QString::number(f.hits),       fixed(f.expected, 1),
                             fixed(f.z, 2),                 QString::number(f.sleeper),
                             QString::number(f.currentRun), QString::number(f.longestRun),
                             QStringLiteral("%1-%2%").arg(fixed(100 * line.interval.low, 1), fixed(100 * line.interval.high, 1))};
    for (int c = 0; c < 7; ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      if (c == 6)
        item->setToolTip(QStringLiteral("a bet on it pays only above %1%").arg(fixed(100 * line.breakEven, 1)));
      groups_->setItem(row, c, item);
    }
  }
  verdict_->setText(QString::fromStdString(page_.verdict));
  QStringList words;
  for (const std::string& line : page_.tests) words << QString::fromStdString(line);
  for (const std::string& line : page_.notes) words << QString::fromStdString(line);
  text_->setPlainText(words.join(QStringLiteral("\n\n")));
  // The pictures cannot tell that page_ changed, so each is asked to repaint.
  layout_->update();
  wheel_->update();
}
