#pragma once
// TMEMO: the read-only, line-by-line memo the window shows its number list
// and outcome memos in. A run appends a line to four memos at every spin and
// never removes one, so a memo keeps plain lines and paints only those in
// view: an append costs the same at line 40,000 as at line 1, where a text
// document would lay out and keep a text block for every line.
#include <QAbstractScrollArea>
#include <QString>
#include <QStringList>

class TMEMO final : public QAbstractScrollArea {
 public:
  explicit TMEMO(QWidget* parent = nullptr);
  // A new last line; the view follows it when it was showing the last line.
  void appendPlainText(const QString& line);
  // The first `keep` lines kept and `more` after them, at once (a rebuilt
  // session), the view at the last line.
  void SETLINES(qsizetype keep, const QStringList& more);
  // The line shown at `y` of the viewport, or -1.
  int LINEAT(int y) const;
  // The lines, oldest first.
  const QStringList& LINES() const { return lines_; }
  QString toPlainText() const { return lines_.join(QLatin1Char('\n')); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  int LINEHEIGHT() const;
  void SETRANGE();

  QStringList lines_;
};
