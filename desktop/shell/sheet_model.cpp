/*
 * Shows the sheet document to Qt views through a cache of QStrings, texts_[column][row], which
 * refreshCache rebuilds from the document's cell texts for a rectangle of cells. The constructor
 * and documentReset fill the whole cache. columnsChanged wraps a change of column count in the
 * insert or remove notifications, and cellsChanged orders and clips its rectangle before it
 * refreshes and signals. data and headerData read only the cache, except the red-colour check,
 * which asks the document on each paint. NaturalColumnWidths measures each column's sample text.
 */
#include "shell/sheet_model.h"

#include <QColor>
#include <algorithm>

#include "sheet/validation.h"

namespace vesk::shell {
namespace {

// The rows above the first observation row; data uses them for shading and to keep the range check
// out of the headings.
constexpr int HeadingRows = sheet::FirstObservationRow;  // headings and units
// Room left and right of a cell's text, so the sample text fits whole.
constexpr int CellPadding = 8;

// For example, row 0 of column 3 and row 5 of column 0 are both fixed, and row 5 of column 3 is
// not.
bool IsFixedCell(int row, int column) { return row < HeadingRows || column == 0; }

}  // namespace

SheetModel::SheetModel(sheet::SheetDocument& doc, QObject* parent)
    : QAbstractTableModel(parent), doc_(doc) {
  columns_ = doc_.ColumnCount();
  // The whole cache is filled before any view attaches, so cachedText never indexes an empty
  // vector.
  refreshCache(0, 0, sheet::SheetRowCount - 1, columns_ - 1);
}

int SheetModel::rowCount(const QModelIndex& parent) const {
  // The table is flat: a child index has no rows, and the top level always has SheetRowCount rows,
  // whatever the document holds.
  return parent.isValid() ? 0 : sheet::SheetRowCount;
}

int SheetModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : columns_;
}

// The column bound comes from the document passed in, not from columns_, so the check also works
// without a model.
bool SheetModel::isEditableCell(const sheet::SheetDocument& doc, int row, int column) {
  return row >= sheet::FirstObservationRow && row <= sheet::LastObservationRow &&
         column >= sheet::SiteColumn && column <= doc.LastColumn();
}

QVariant SheetModel::data(const QModelIndex& index, int role) const {
  const int row = index.row(), column = index.column();
  // Guards cachedText, which indexes the cache without checking.
  if (row < 0 || row >= sheet::SheetRowCount || column < 0 || column >= columns_) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return cachedText(row, column);
    case Qt::ForegroundRole:
      if (row >= HeadingRows && column >= sheet::FirstParamColumn &&
          sheet::IsOutOfRange(doc_, row, column))
        return QColor(Qt::red);
      return {};
    case Qt::TextAlignmentRole:
      return column <= sheet::SampleColumn ? int(Qt::AlignLeft | Qt::AlignVCenter)
                                           : int(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole:
      if (IsFixedCell(row, column)) return QColor(0xE4, 0xE4, 0xE4);
      return {};
    default: return {};
  }
}

// The horizontal header repeats the cached row-0 text of the column; the vertical header returns
// the 0-based section number itself.
QVariant SheetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) {
    if (section < 0 || section >= columns_) return {};
    return cachedText(0, section);
  }
  return section;
}

Qt::ItemFlags SheetModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // No ItemIsEditable: the editor takes the keys itself, the view opens no in-place editor.
  return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

void SheetModel::documentReset() {
  // The column count and the cache change between begin and end, so the view reads nothing stale
  // after the reset.
  beginResetModel();
  columns_ = doc_.ColumnCount();
  refreshCache(0, 0, sheet::SheetRowCount - 1, columns_ - 1);
  endResetModel();
}

void SheetModel::columnsChanged() {
  const int wanted = doc_.ColumnCount();
  if (wanted > columns_) {
    // For example, going from 10 to 12 columns announces columns 10 to 11. The cache is refreshed
    // before endInsertColumns so the new columns already have texts.
    beginInsertColumns(QModelIndex(), columns_, wanted - 1);
    columns_ = wanted;
    refreshCache(0, 0, sheet::SheetRowCount - 1, columns_ - 1);
    endInsertColumns();
  } else if (wanted < columns_) {
    // For example, going from 12 to 10 columns announces columns 10 to 11 for removal.
    beginRemoveColumns(QModelIndex(), wanted, columns_ - 1);
    columns_ = wanted;
    refreshCache(0, 0, sheet::SheetRowCount - 1, columns_ - 1);
    endRemoveColumns();
  } else {
    refreshCache(0, 0, sheet::SheetRowCount - 1, columns_ - 1);
  }
  // Every cell is announced even after an insert or removal, because the headings and units of the
  // kept columns may have changed too.
  emit dataChanged(index(0, 0), index(sheet::SheetRowCount - 1, columns_ - 1));
  emit headerDataChanged(Qt::Horizontal, 0, columns_ - 1);
}

void SheetModel::cellsChanged(int rowFrom, int colFrom, int rowTo, int colTo) {
  // For example, corners (5,3) and (2,1) become rows 2 to 5 and columns 1 to 3. The result is then
  // clipped to the table, and a rectangle wholly outside it returns without a signal.
  if (rowFrom > rowTo) std::swap(rowFrom, rowTo);
  if (colFrom > colTo) std::swap(colFrom, colTo);
  rowFrom = std::max(rowFrom, 0);
  colFrom = std::max(colFrom, 0);
  rowTo = std::min(rowTo, sheet::SheetRowCount - 1);
  colTo = std::min(colTo, columns_ - 1);
  if (rowFrom > rowTo || colFrom > colTo) return;
  refreshCache(rowFrom, colFrom, rowTo, colTo);
  emit dataChanged(index(rowFrom, colFrom), index(rowTo, colTo),
                   {Qt::DisplayRole, Qt::EditRole, Qt::ForegroundRole});
  // Row 0 holds the headings that headerData returns, so a change there also refreshes the
  // horizontal header.
  if (rowFrom == 0) emit headerDataChanged(Qt::Horizontal, colFrom, colTo);
}

void SheetModel::refreshCache(int rowFrom, int colFrom, int rowTo, int colTo) {
  // Each call resizes the cache to columns_ by SheetRowCount. New slots start empty and existing
  // texts are kept.
  texts_.resize(static_cast<std::size_t>(columns_));
  for (auto& column : texts_) column.resize(sheet::SheetRowCount);
  const int lastDocColumn = static_cast<int>(doc_.Grid.size()) - 1;
  for (int column = colFrom; column <= std::min(colTo, columns_ - 1); ++column) {
    auto& texts = texts_[static_cast<std::size_t>(column)];
    for (int row = rowFrom; row <= rowTo; ++row) {
      QString& text = texts[static_cast<std::size_t>(row)];
      // A model column beyond the document's grid gets empty text instead of reading the document.
      if (column > lastDocColumn) {
        text.clear();
        continue;
      }
      const std::string& source = doc_.At(row, column).Text;
      if (source.empty())
        text = QString();
      else
        text = QString::fromStdString(source);
    }
  }
}

// Counts the document's columns, not the model's. For example, a sample text 100 pixels wide gives
// 116.
std::vector<int> NaturalColumnWidths(const sheet::SheetDocument& doc, const QFontMetrics& metrics) {
  std::vector<int> widths;
  widths.reserve(static_cast<std::size_t>(doc.ColumnCount()));
  for (int column = 0; column < doc.ColumnCount(); ++column)
    widths.push_back(
        metrics.horizontalAdvance(QString::fromStdString(sheet::ColumnSampleText(doc, column))) +
        2 * CellPadding);
  return widths;
}

}  // namespace vesk::shell
