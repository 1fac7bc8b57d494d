/*
 * Answers the grid's questions about the record sheet from three stores: headings, the figures of
 * the written rows, and single texts that override them. Both data() and headerData() turn the
 * view's 0-based positions into (col, row) and end in CELL, where the order of lookup is decided.
 * The writing methods change a store and then signal the view, or wrap the whole change in a model
 * reset.
 */
#include "sheetmodel.h"

#include <algorithm>

namespace unit1 {

namespace {

QString QTEXT(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QString SHEETMODEL::CELL(int col, int row) const {
  if (col < 0 || col >= COLCOUNT || row < 0 || row >= ROWCOUNT) return {};
  if (row == 0) return QTEXT(head_[col]);
  if (!far_.empty()) {
    const auto it = far_.find({col, row});
    if (it != far_.end()) return QTEXT(it->second);
  }
  // Data rows start at 1, so row 5 lives in rows_[4] and exists only once five rows are stored.
  if (col >= SHEETCOLS || row > static_cast<int>(rows_.size())) return {};
  return QTEXT(pipeline::SHEETTEXT(rows_[row - 1], col).view());
}

void SHEETMODEL::SETCELL(int col, int row, std::string_view text) {
  if (col < 0 || col >= COLCOUNT || row < 0 || row >= ROWCOUNT) return;
  if (row == 0) {
    head_[col].assign(text);
    // The corner cell (0, 0) belongs to no header section, so it is stored without a signal.
    if (col > 0) emit headerDataChanged(Qt::Horizontal, col - 1, col - 1);
    return;
  }
  far_[{col, row}].assign(text);
  if (col == 0) {
    emit headerDataChanged(Qt::Vertical, row - 1, row - 1);
  } else {
    const QModelIndex i = index(row - 1, col - 1);
    emit dataChanged(i, i, {Qt::DisplayRole});
  }
}

void SHEETMODEL::SETROW(int row, const SHEETLINE& line) {
  if (row <= 0 || row >= ROWCOUNT) return;
  // Rows skipped over are filled with default figures.
  if (row > static_cast<int>(rows_.size())) rows_.resize(row);
  rows_[row - 1] = line;
  // Texts set by SETCELL would otherwise hide the new figures, since CELL reads far_ first.
  for (int c = 0; c < SHEETCOLS && !far_.empty(); ++c) far_.erase({c, row});
  emit headerDataChanged(Qt::Vertical, row - 1, row - 1);
  emit dataChanged(index(row - 1, 0), index(row - 1, SHEETCOLS - 2), {Qt::DisplayRole});
}

void SHEETMODEL::CLEARROWS() {
  beginResetModel();
  // The swap gives the memory back, which clear() need not do.
  std::vector<SHEETLINE>().swap(rows_);
  far_.clear();
  endResetModel();
}

void SHEETMODEL::SETROWS(size_t keep, const SHEETLINE* first, const SHEETLINE* last) {
  beginResetModel();
  // The minimum stops a large `keep` from padding the sheet with default rows. The range must not
  // point into rows_ itself, which changes here.
  rows_.resize(std::min(keep, rows_.size()));
  rows_.insert(rows_.end(), first, last);
  far_.clear();
  endResetModel();
}

int SHEETMODEL::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ROWCOUNT - 1;
}

int SHEETMODEL::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : COLCOUNT - 1;
}

QVariant SHEETMODEL::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  const int row = index.row() + 1, col = index.column() + 1;
  // A shortcut for the many unwritten rows: CELL would return the same empty text.
  if (col < SHEETCOLS && row > static_cast<int>(rows_.size()) && far_.empty()) return {};
  return CELL(col, row);
}

QVariant SHEETMODEL::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  return orientation == Qt::Horizontal ? CELL(section + 1, 0) : CELL(0, section + 1);
}

Qt::ItemFlags SHEETMODEL::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace unit1

