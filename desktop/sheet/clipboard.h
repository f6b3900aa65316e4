// Block editing of the sheet: the selection, Copy, Cut, Delete and Paste of rectangular blocks
// of cells, and the plain-text form in which a block travels through the system clipboard to
// and from other programs (spreadsheets, editors, browsers).
//
// Clipboard text: one line per block row, the cells of a line separated by TAB, every line
// ending with CR LF. Written cells are trimmed. Read text may end its lines with CR LF, LF or a
// lone CR, and the last line may lack its line break (a single value copied from a browser).
//
// Nothing here shows anything: the window puts the text on the system clipboard, shows the
// message of a paste result and validates and colours each pasted cell it is given.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "document.h"

namespace vesk::sheet {

inline constexpr const char* PasteOutOfRangeMessage =
    "Cannot paste into a cell that is out of range";
inline constexpr const char* CutSizeMismatchMessage = "Cut and paste areas are not the same size";
inline constexpr const char* CopySizeMismatchMessage = "Copy and paste areas are not the same size";

// A block of cell texts, Rows x Columns, stored row after row. Indexes are 0-based.
struct ClipboardBlock {
  int Rows = 0;
  int Columns = 0;
  std::vector<std::string> Cells;

  ClipboardBlock() = default;
  ClipboardBlock(int rows, int columns)
      : Rows(rows > 0 ? rows : 0),
        Columns(columns > 0 ? columns : 0),
        Cells(static_cast<std::size_t>(Rows) * static_cast<std::size_t>(Columns)) {}
  bool Empty() const { return Rows <= 0 || Columns <= 0; }
  std::string& At(int row, int column) { return Cells[Index(row, column)]; }
  const std::string& At(int row, int column) const { return Cells[Index(row, column)]; }

 private:
  std::size_t Index(int row, int column) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(Columns) +
           static_cast<std::size_t>(column);
  }
};

// The block as clipboard text: trimmed cells joined by TAB, every row followed by CR LF.
// An empty block gives an empty text.
std::string ClipboardText(const ClipboardBlock& block);

// Clipboard text as a block. The first line decides the number of columns (one more than its
// TABs); a shorter line is filled with empty cells, a longer line's extra cells are dropped.
// A final line break adds no row; an empty text gives zero rows.
ClipboardBlock ParseClipboardText(std::string_view text);

// Whether the clipboard text holds anything but blanks and line breaks (Paste enabled).
bool ClipboardHasText(std::string_view text);

// The block last selected in the sheet, corners in ascending order. Rows 2 to 1001 and columns 1
// to the last are the editable cells; the block operations never touch the heading rows, the
// unit row or the row-number column.
struct SheetSelection {
  int RowStart = FirstObservationRow;
  int RowEnd = FirstObservationRow;
  int ColStart = SiteColumn;
  int ColEnd = SiteColumn;

  int Rows() const { return RowEnd - RowStart + 1; }
  int Columns() const { return ColEnd - ColStart + 1; }
  bool IsSingleCell() const { return RowStart == RowEnd && ColStart == ColEnd; }
};

// The selection spanned by two corner cells given in any order.
SheetSelection SelectionBetween(int row, int column, int otherRow, int otherColumn);

// What Paste needs to remember between commands.
struct ClipboardState {
  bool LastBlockWasCut = false;  // the block on the clipboard came from Cut
};

// Whether some cell of the selection holds non-blank text (Copy, Cut and Delete enabled).
bool SelectionHasText(const SheetDocument& doc, const SheetSelection& selection);

// The selection as a block: a label cell gives its text, a parameter cell the plain decimal text
// of its number, so an empty parameter cell copies as "0". Clears LastBlockWasCut.
ClipboardBlock CopySelection(const SheetDocument& doc, const SheetSelection& selection,
                             ClipboardState& clipboard);

// As CopySelection, then empties every selected cell (text and number). Sets LastBlockWasCut.
// The window empties its current cell's text as well.
ClipboardBlock CutSelection(SheetDocument& doc, const SheetSelection& selection,
                            ClipboardState& clipboard);

// Empties every cell of the selection (text and number). Returns whether any cell changed.
bool DeleteSelection(SheetDocument& doc, const SheetSelection& selection);

enum class PasteOutcome {
  Pasted,        // cells were written
  Nothing,       // the clipboard held no block
  OutOfRange,    // the block would reach beyond the sheet
  SizeMismatch,  // block and selection do not fit each other
};

struct SheetCell {
  int Row = 0;
  int Column = 0;
  friend bool operator==(const SheetCell&, const SheetCell&) = default;
};

struct PasteResult {
  PasteOutcome Outcome = PasteOutcome::Nothing;
  std::string Message;  // shown with an OK button under Title when not empty
  std::string Title;
  // The written cells in the order they were written; the window validates and colours each
  // one with the cursor on it.
  std::vector<SheetCell> Cells;

  bool ShowsMessage() const { return !Message.empty(); }
};

// Pastes `block` at the selection. The block's top left corner goes to the selection's top left
// cell; a whole block is written when it matches the selection, when the selection is a single
// cell, or when the selection is one column as tall or one row as wide as the block. Otherwise a
// single cell fills the selection, a one-row block is repeated down the selection's rows and a
// one-column block across its columns; any other pair of sizes is refused with the size message
// (its wording follows `clipboard.LastBlockWasCut`). A block reaching past the last row or column
// is refused before anything else. Each written cell takes the block's text; in a parameter
// column its number becomes the number the text reads as.
PasteResult PasteBlock(SheetDocument& doc, const SheetSelection& selection,
                       const ClipboardBlock& block, const ClipboardState& clipboard);

}  // namespace vesk::sheet
