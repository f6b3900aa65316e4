// The input sheet as Qt sees it: a table model over the sheet document, one model row per sheet
// row and one model column per sheet column. Row 0 (headings), row 1 (units) and column 0 (row
// numbers) are ordinary model cells, drawn shaded like the fixed cells of a spreadsheet, so that
// observation n stands in row n + 1 and shows n in column 0, and the heading and unit cells can
// be clicked (help-pick mode asks for the topic of the clicked cell).
//
// The model only shows the document: every change goes to the document first and is announced
// here afterwards (cellsChanged, columnsChanged, documentReset), so the view redraws only what
// changed. The cell texts are kept as QStrings in step with the document, so painting a cell
// converts nothing.
#pragma once

#include <QAbstractTableModel>
#include <QFontMetrics>
#include <QString>
#include <vector>

#include "sheet/document.h"

namespace vesk::shell {

class SheetModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  SheetModel(sheet::SheetDocument& doc, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  // DisplayRole and EditRole: the cell text. ForegroundRole: red for a parameter value outside
  // its range. TextAlignmentRole: left for row numbers and labels, right for parameters.
  // BackgroundRole: shaded for the heading rows and the row-number column.
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  // Horizontal sections: the heading of the column; vertical sections: the sheet row's number.
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  sheet::SheetDocument& document() { return doc_; }
  const sheet::SheetDocument& document() const { return doc_; }

  // Whether the user may type into the cell: observation rows 2 to 1001, columns 1 to the last.
  static bool isEditableCell(const sheet::SheetDocument& doc, int row, int column);

 public slots:
  // The whole document changed (new sheet, opened file, rebuilt columns, undo of a conversion).
  void documentReset();
  // Columns were inserted or deleted (or the headings and units changed): the column count
  // follows the document and every cell is shown again, keeping the view's current cell.
  void columnsChanged();
  // The cells of a rectangle changed (corners in any order).
  void cellsChanged(int rowFrom, int colFrom, int rowTo, int colTo);

 private:
  void refreshCache(int rowFrom, int colFrom, int rowTo, int colTo);
  const QString& cachedText(int row, int column) const {
    return texts_[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)];
  }

  sheet::SheetDocument& doc_;
  int columns_ = 0;                          // the column count the view knows
  std::vector<std::vector<QString>> texts_;  // texts_[column][row], as the document's grid
};

// The natural width of every sheet column in pixels of `metrics`: the width of its sample text
// (row numbers "9999999", labels "ABCDEFGHIJKLMNOPQRSTUV", parameters by kind) plus the cell's
// margins. The window shares spare width out from these.
std::vector<int> NaturalColumnWidths(const sheet::SheetDocument& doc, const QFontMetrics& metrics);

}  // namespace vesk::shell
