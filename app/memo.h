#pragma once
// TMEMO: the read-only, line-by-line memo the window shows its number list
// and outcome memos in. A run appends a line to four memos at every spin and
// never removes one, so a memo keeps plain lines and paints only those in
// view: an append costs the same at line 40,000 as at line 1, where a text
// document would lay out and keep a text block for every line.
#include <QAbstractScrollArea>
#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class TMEMO final : public QAbstractScrollArea {
 public:
  explicit TMEMO(QWidget* parent = nullptr);
  // A new last line; the view follows it when it was showing the last line.
  void appendPlainText(const QString& line);
  // The first `keep` lines kept and, after them, the lines texts[*first]
  // .. texts[*(last - 1)], at once (a rebuilt session), the view at the last
  // line. A session's lines are few texts many times over: the number list
  // holds the numbers of the wheel, an outcome memo two texts.
  void SETLINES(qsizetype keep, const QStringList& texts, const uint8_t* first, const uint8_t* last);
  // The line shown at `y` of the viewport, or -1.
  int LINEAT(int y) const;
  // The lines, oldest first.
  const QStringList& LINES() const;
  QString toPlainText() const { return LINES().join(QLatin1Char('\n')); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  int LINEHEIGHT() const;
  void SETRANGE();
  uint32_t TEXTINDEX(const QString& text);

  // The lines as indexes into the memo's distinct texts.
  std::vector<uint32_t> lines_;
  QStringList texts_;
  QHash<QString, uint32_t> textindex_;
  // LINES() as far as it was last asked for: the lines before the first
  // changed since then stand in it still.
  mutable QStringList written_;
};
