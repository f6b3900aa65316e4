#include "clipboard.h"

#include <algorithm>

#include "text.h"

namespace vesk::sheet {
namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Position just past the line end at `i` (CR LF counts as one).
std::size_t SkipLineEnd(std::string_view text, std::size_t i) {
  if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') return i + 2;
  return i + 1;
}

// Blanks removed at both ends, without a copy.
std::string_view TrimmedView(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  return text.substr(b, e - b);
}

bool IsParamColumn(int column) { return column >= FirstParamColumn; }

// The part of a selection that lies on editable cells; false when nothing does.
bool EditablePart(const SheetDocument& doc, const SheetSelection& selection, SheetSelection& part) {
  part =
      SelectionBetween(selection.RowStart, selection.ColStart, selection.RowEnd, selection.ColEnd);
  part.RowStart = std::max(part.RowStart, FirstObservationRow);
  part.RowEnd = std::min(part.RowEnd, LastObservationRow);
  part.ColStart = std::max(part.ColStart, SiteColumn);
  part.ColEnd = std::min(part.ColEnd, doc.LastColumn());
  return part.RowStart <= part.RowEnd && part.ColStart <= part.ColEnd;
}

// Empties the cells of an editable selection and marks the document changed when any was
// not empty already.
bool EmptyCells(SheetDocument& doc, const SheetSelection& part) {
  bool changed = false, paramChanged = false;
  for (int column = part.ColStart; column <= part.ColEnd; ++column) {
    for (int row = part.RowStart; row <= part.RowEnd; ++row) {
      Cell& cell = doc.At(row, column);
      if (cell.Text.empty() && cell.Value == 0.0) continue;
      cell.Text.clear();
      cell.Value = 0.0;
      changed = true;
      paramChanged = paramChanged || IsParamColumn(column);
    }
  }
  if (changed) doc.DataChanged = true;
  if (paramChanged) doc.InputChecked = false;
  return changed;
}

PasteResult Refused(PasteOutcome outcome, const char* message) {
  PasteResult result;
  result.Outcome = outcome;
  result.Message = message;
  result.Title = AppTitle;
  return result;
}

}  // namespace

std::string ClipboardText(const ClipboardBlock& block) {
  std::string text;
  if (block.Empty()) return text;
  std::size_t size = 0;
  for (const std::string& cell : block.Cells) size += cell.size() + 1;
  text.reserve(size + static_cast<std::size_t>(block.Rows));
  for (int row = 0; row < block.Rows; ++row) {
    for (int column = 0; column < block.Columns; ++column) {
      if (column > 0) text.push_back('\t');
      text += TrimmedView(block.At(row, column));
    }
    text += "\r\n";
  }
  return text;
}

ClipboardBlock ParseClipboardText(std::string_view text) {
  if (text.empty()) return {};
  // Spreadsheets end every line, the last one included; a value copied from a browser or an
  // editor often has no line break at all, and its last line still counts.
  int rows = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (IsLineEnd(text[i])) {
      ++rows;
      i = SkipLineEnd(text, i);
    } else {
      ++i;
    }
  }
  if (!IsLineEnd(text.back())) ++rows;
  int columns = 1;
  for (std::size_t i = 0; i < text.size() && !IsLineEnd(text[i]); ++i)
    if (text[i] == '\t') ++columns;

  ClipboardBlock block(rows, columns);
  std::size_t i = 0;
  for (int row = 0; row < rows; ++row) {
    int column = 0;
    std::size_t start = i;
    while (i < text.size() && !IsLineEnd(text[i])) {
      if (text[i] == '\t') {
        if (column < columns) block.At(row, column).assign(text.substr(start, i - start));
        ++column;
        start = i + 1;
      }
      ++i;
    }
    if (column < columns) block.At(row, column).assign(text.substr(start, i - start));
    if (i < text.size()) i = SkipLineEnd(text, i);
  }
  return block;
}

bool ClipboardHasText(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return c != ' ' && c != '\t' && !IsLineEnd(c); });
}

SheetSelection SelectionBetween(int row, int column, int otherRow, int otherColumn) {
  SheetSelection s;
  s.RowStart = std::min(row, otherRow);
  s.RowEnd = std::max(row, otherRow);
  s.ColStart = std::min(column, otherColumn);
  s.ColEnd = std::max(column, otherColumn);
  return s;
}

bool SelectionHasText(const SheetDocument& doc, const SheetSelection& selection) {
  SheetSelection part;
  if (!EditablePart(doc, selection, part)) return false;
  for (int column = part.ColStart; column <= part.ColEnd; ++column)
    for (int row = part.RowStart; row <= part.RowEnd; ++row)
      if (!IsBlank(doc.At(row, column).Text)) return true;
  return false;
}

ClipboardBlock CopySelection(const SheetDocument& doc, const SheetSelection& selection,
                             ClipboardState& clipboard) {
  clipboard.LastBlockWasCut = false;
  SheetSelection part;
  if (!EditablePart(doc, selection, part)) return {};
  ClipboardBlock block(part.Rows(), part.Columns());
  for (int column = part.ColStart; column <= part.ColEnd; ++column) {
    for (int row = part.RowStart; row <= part.RowEnd; ++row) {
      // A parameter cell travels as its number, not as its shown text, so a value shown
      // rounded keeps all its digits.
      const Cell& cell = doc.At(row, column);
      block.At(row - part.RowStart, column - part.ColStart) =
          IsParamColumn(column) ? DecimalText(cell.Value) : cell.Text;
    }
  }
  return block;
}

ClipboardBlock CutSelection(SheetDocument& doc, const SheetSelection& selection,
                            ClipboardState& clipboard) {
  ClipboardBlock block = CopySelection(doc, selection, clipboard);
  clipboard.LastBlockWasCut = true;
  SheetSelection part;
  if (EditablePart(doc, selection, part)) EmptyCells(doc, part);
  return block;
}

bool DeleteSelection(SheetDocument& doc, const SheetSelection& selection) {
  SheetSelection part;
  if (!EditablePart(doc, selection, part)) return false;
  return EmptyCells(doc, part);
}

PasteResult PasteBlock(SheetDocument& doc, const SheetSelection& selection,
                       const ClipboardBlock& block, const ClipboardState& clipboard) {
  if (block.Empty()) return {};
  const SheetSelection sel =
      SelectionBetween(selection.RowStart, selection.ColStart, selection.RowEnd, selection.ColEnd);
  const int blockRows = block.Rows, blockColumns = block.Columns;
  const int selRows = sel.Rows(), selColumns = sel.Columns();

  if (sel.RowStart < FirstObservationRow || sel.ColStart < SiteColumn ||
      sel.RowStart + blockRows - 1 > LastObservationRow ||
      sel.ColStart + blockColumns - 1 > doc.LastColumn())
    return Refused(PasteOutcome::OutOfRange, PasteOutOfRangeMessage);

  const bool singleBlock = blockRows == 1 && blockColumns == 1;
  const bool sameSize = blockRows == selRows && blockColumns == selColumns;
  const bool columnAsTall = selColumns == 1 && selRows == blockRows;
  const bool rowAsWide = selRows == 1 && selColumns == blockColumns;
  if (!sameSize && !singleBlock && !sel.IsSingleCell() && blockRows > 1 && blockColumns > 1 &&
      !columnAsTall && !rowAsWide)
    return Refused(PasteOutcome::SizeMismatch,
                   clipboard.LastBlockWasCut ? CutSizeMismatchMessage : CopySizeMismatchMessage);

  // The written area. The whole block goes to the top left corner; a single cell fills the
  // selection; a one-row block runs down the selection's rows and a one-column block across
  // its columns. In every case cell (row, column) takes the block's cell at the offset from the
  // corner, wrapped by the block's size.
  int rowEnd = sel.RowStart + blockRows - 1;
  int colEnd = sel.ColStart + blockColumns - 1;
  const bool wholeBlock =
      !singleBlock && (sameSize || sel.IsSingleCell() || columnAsTall || rowAsWide);
  if (!wholeBlock) {
    if (blockRows == 1) rowEnd = sel.RowEnd;
    if (blockColumns == 1) colEnd = sel.ColEnd;
  }
  rowEnd = std::min(rowEnd, LastObservationRow);
  colEnd = std::min(colEnd, doc.LastColumn());

  PasteResult result;
  result.Outcome = PasteOutcome::Pasted;
  result.Cells.reserve(static_cast<std::size_t>(rowEnd - sel.RowStart + 1) *
                       static_cast<std::size_t>(colEnd - sel.ColStart + 1));
  bool paramPasted = false;
  for (int row = sel.RowStart; row <= rowEnd; ++row) {
    const int blockRow = (row - sel.RowStart) % blockRows;
    for (int column = sel.ColStart; column <= colEnd; ++column) {
      const std::string& text = block.At(blockRow, (column - sel.ColStart) % blockColumns);
      Cell& cell = doc.At(row, column);
      // A label holds at most 20 characters, however it arrives.
      cell.Text = IsParamColumn(column) ? text : Utf8Left(text, LabelLimit);
      if (IsParamColumn(column)) {
        cell.Value = NumberValue(text);
        paramPasted = true;
      }
      result.Cells.push_back({row, column});
    }
  }
  doc.DataChanged = true;
  if (paramPasted) doc.InputChecked = false;
  return result;
}

}  // namespace vesk::sheet
