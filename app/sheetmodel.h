#pragma once
// The record sheet's content as the window's grid shows it.
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QSize>
#include <QString>
#include <array>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pipeline.h"

namespace unit1 {

using pipeline::SHEETLINE;
using pipeline::SHEETCOLS;

// StringGrid1's content: 9999 rows by 55 columns addressed as (col, row) like
// the grid itself, row 0 the headings and column 0 the row numbers. Only the
// rows the pipeline wrote are stored, as their figures: a cell's text is
// written when the grid asks for it, which it does only for the cells in
// view, so that a sheet of thousands of rows drawn anew writes a screenful.
// Every other cell reads empty. The view shows row 0 in its horizontal
// header and column 0 in its vertical header, so that both stay in place
// while the sheet scrolls.
class SHEETMODEL final : public QAbstractTableModel {
 public:
  static constexpr int COLCOUNT = 55;
  static constexpr int ROWCOUNT = 9999;

  using QAbstractTableModel::QAbstractTableModel;

  // The grid's own addressing, fixed row and column included.
  QString CELL(int col, int row) const;
  void SETCELL(int col, int row, std::string_view text);
  void SETROW(int row, const SHEETLINE& line);
  // Rows 1..9998 emptied; row 0 stays.
  void CLEARROWS();
  // The first `keep` data rows kept and the rows [first, last) put after
  // them, at once; the rows beyond emptied.
  void SETROWS(size_t keep, const SHEETLINE* first, const SHEETLINE* last);

  // Model rows and columns are the grid's data rows and columns, 1-based in
  // the grid, 0-based here.
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  std::array<std::string, COLCOUNT> head_;  // row 0
  std::vector<SHEETLINE> rows_;  // rows_[r - 1] is grid row r, up to the last row written
  // Cells of data rows given a text of their own (SETCELL): the pipeline
  // writes none, so they are kept apart, and read before the row's figures
  // only when there are any.
  std::map<std::pair<int, int>, std::string> far_;
};

// A header of the sheet whose thickness is fixed. The grid asks a header for
// its size hint every time it lays itself out, and the hint, once the model
// has changed, measures the texts of up to 200 sections through the style
// sheet; yet the grid only clamps the hint's thickness into the header's
// minimum and maximum, which are one value here. The hint is that value,
// measured no more; a header not fixed is measured as before.
class SHEETHEADER final : public QHeaderView {
 public:
  using QHeaderView::QHeaderView;

  QSize sizeHint() const override {
    if (orientation() == Qt::Vertical && minimumWidth() == maximumWidth())
      return {maximumWidth(), defaultSectionSize()};
    if (orientation() == Qt::Horizontal && minimumHeight() == maximumHeight())
      return {defaultSectionSize(), maximumHeight()};
    return QHeaderView::sizeHint();
  }
};

}  // namespace unit1
