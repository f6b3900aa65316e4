/*
 * Tests the clipboard layer of the sheet: turning blocks into tab and line-break text and back,
 * copying, cutting and deleting selections of a SheetDocument, and placing a pasted block against
 * a selection. Numbered builds blocks whose cells all differ, so each written cell can be traced
 * to its source cell. NonEmptyCells counts filled cells over the observation rows, so a test can
 * prove that nothing outside the expected area was written. Paste tests check the outcome,
 * message, title, the list of written cells, the text and number in each cell, and the DataChanged
 * and InputChecked flags. The ClipboardState passed to each call records whether the last block
 * came from a cut, and that choice changes the size mismatch message.
 */
#include "sheet/clipboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet/text.h"

namespace vesk::sheet {
namespace {

// A block whose cell (r, c) reads as the number 100 (r + 1) + c + 1, so every cell is told apart.
ClipboardBlock Numbered(int rows, int columns) {
  ClipboardBlock block(rows, columns);
  // For a 2 x 3 block, row 1 column 2 holds "203". Texts stay unique while the block has fewer
  // than 100 columns.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) block.At(r, c) = std::to_string(100 * (r + 1) + c + 1);
  return block;
}

// The arguments give rows first, then columns, with both ends inclusive: Sel(2, 3, 1, 4) covers
// rows 2 to 3 and columns 1 to 4.
SheetSelection Sel(int rowStart, int rowEnd, int colStart, int colEnd) {
  return SheetSelection{rowStart, rowEnd, colStart, colEnd};
}

// Only Text is looked at, so a cell that holds a Value but no text is not counted. Heading and
// unit rows are outside the scanned range.
int NonEmptyCells(const SheetDocument& doc) {
  int n = 0;
  for (int column = SiteColumn; column <= doc.LastColumn(); ++column)
    for (int row = FirstObservationRow; row <= LastObservationRow; ++row)
      if (!doc.At(row, column).Text.empty()) ++n;
  return n;
}

// ---- clipboard text ----------------------------------------------------------------------

TEST(ClipboardTextForm, WritesTrimmedCellsJoinedByTabEveryRowEndedByCrLf) {
  ClipboardBlock block(2, 3);
  block.At(0, 0) = " Lake A ";
  block.At(0, 1) = "";
  block.At(0, 2) = "1.5\t";
  block.At(1, 0) = "x";
  block.At(1, 1) = "0";
  block.At(1, 2) = " 2E-5";
  // Each cell is trimmed, including the trailing tab of "1.5\t". An empty cell still gets its
  // separator, and the last row also ends with CR LF.
  EXPECT_EQ(ClipboardText(block), "Lake A\t\t1.5\r\nx\t0\t2E-5\r\n");
  // A block with no cells gives empty text, with no line break at all.
  EXPECT_EQ(ClipboardText(ClipboardBlock{}), "");
}

TEST(ClipboardTextForm, ReadsSpreadsheetEditorAndBrowserText) {
  struct Case {
    const char* name;
    std::string text;
    int rows, columns;
    std::vector<std::string> cells;
  };
  // CR LF, LF alone and CR alone each end a row. A final line break adds no row, and a missing one
  // still closes the row. The first row fixes the width: in the last case, "4" is padded to "4",
  // "", "", and "8" is dropped from the third row.
  const Case cases[] = {
      {"spreadsheet CR LF", "1.5\t2\r\n3\t4\r\n", 2, 2, {"1.5", "2", "3", "4"}},
      {"LF only", "1.5\t2\n3\t4\n", 2, 2, {"1.5", "2", "3", "4"}},
      {"lone CR", "1\r2\r", 2, 1, {"1", "2"}},
      {"single value without line break", "7.25", 1, 1, {"7.25"}},
      {"last row without line break", "1\t2\r\n3\t45", 2, 2, {"1", "2", "3", "45"}},
      {"empty clipboard", "", 0, 0, {}},
      {"only a line break", "\r\n", 1, 1, {""}},
      {"empty line inside keeps its row", "1\r\n\r\n2\r\n", 3, 1, {"1", "", "2"}},
      {"cells kept untrimmed, empty cells kept", " a \t\tb\r\n", 1, 3, {" a ", "", "b"}},
      {"first row sets the width",
       "1\t2\t3\r\n4\r\n5\t6\t7\t8\r\n",
       3,
       3,
       {"1", "2", "3", "4", "", "", "5", "6", "7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ClipboardBlock block = ParseClipboardText(c.text);
    EXPECT_EQ(block.Rows, c.rows);
    EXPECT_EQ(block.Columns, c.columns);
    // Cells are compared row by row, left to right.
    EXPECT_EQ(block.Cells, c.cells);
  }
}

TEST(ClipboardTextForm, PasteIsOfferedOnlyForNonBlankText) {
  EXPECT_FALSE(ClipboardHasText(""));
  EXPECT_FALSE(ClipboardHasText(" \t\r\n\r\n"));
  EXPECT_TRUE(ClipboardHasText("0"));
  // Leading blank characters do not matter: the "x" makes this text offer paste.
  EXPECT_TRUE(ClipboardHasText("\r\n\tx"));
}

// ---- Copy, Cut, Delete ---------------------------------------------------------------------

// Row 2: site "Lake A", no sample label, a number shown rounded in column 3, column 4 empty.
SheetDocument SmallSheet() {
  SheetDocument doc;
  doc.At(2, 1).Text = "Lake A";
  // The Text is rounded for display while Value keeps full precision, so the copy test can show
  // which of the two a copy uses.
  doc.At(2, 3).Text = "1.2346E-4";
  doc.At(2, 3).Value = 0.000123456789;
  doc.At(3, 5).Text = "7.5";
  doc.At(3, 5).Value = 7.5;
  // Starting with InputChecked true lets the Cut and Delete tests see it cleared.
  doc.InputChecked = true;
  return doc;
}

TEST(ClipboardBlockEdit, CopyGivesLabelTextsAndTheFullNumberOfParameterCells) {
  const SheetDocument doc = SmallSheet();
  // The state starts marked as a cut, so the reset that CopySelection performs is visible in the
  // next check.
  ClipboardState clipboard{true};
  const ClipboardBlock block = CopySelection(doc, Sel(2, 3, 1, 4), clipboard);
  EXPECT_FALSE(clipboard.LastBlockWasCut);
  // Empty parameter cells travel as 0, an empty label as nothing.
  EXPECT_EQ(ClipboardText(block), "Lake A\t\t0.000123456789\t0\r\n\t\t0\t0\r\n");
  EXPECT_EQ(ClipboardText(CopySelection(doc, Sel(4, 4, 5, 5), clipboard)), "0\r\n");
  // Copying reads the document only and leaves it marked unchanged.
  EXPECT_FALSE(doc.DataChanged);
}

TEST(ClipboardBlockEdit, CutCopiesThenEmptiesTheSelectionOnly) {
  SheetDocument doc = SmallSheet();
  ClipboardState clipboard;
  const ClipboardBlock copied = CopySelection(doc, Sel(2, 2, 1, 3), clipboard);
  const ClipboardBlock cut = CutSelection(doc, Sel(2, 2, 1, 3), clipboard);
  // A cut returns exactly what a copy of the same selection would.
  EXPECT_EQ(cut.Cells, copied.Cells);
  EXPECT_TRUE(clipboard.LastBlockWasCut);
  for (int column = 1; column <= 3; ++column) {
    EXPECT_EQ(doc.At(2, column).Text, "");
    EXPECT_EQ(doc.At(2, column).Value, 0.0);
  }
  // The value at row 3 column 5 lies outside the cut rows and must survive.
  EXPECT_EQ(doc.At(3, 5).Text, "7.5");
  EXPECT_TRUE(doc.DataChanged);
  // The cut emptied parameter column 3, so the earlier input check no longer holds.
  EXPECT_FALSE(doc.InputChecked);

  // The size message of a later paste names the cut.
  const ClipboardBlock square = CutSelection(doc, Sel(2, 3, 4, 5), clipboard);
  // A 2 x 2 block against a 3 x 3 selection is neither a single cell, nor a single row or column,
  // nor the same size, so it mismatches. LastBlockWasCut selects the cut wording of the message.
  EXPECT_EQ(PasteBlock(doc, Sel(2, 4, 3, 5), square, clipboard).Message, CutSizeMismatchMessage);
}

TEST(ClipboardBlockEdit, DeleteEmptiesCellsAndMarksWhatChanged) {
  struct Case {
    const char* name;
    SheetSelection selection;
    bool changed, inputChecked;
  };
  // Deleting only label cells marks the data changed but keeps InputChecked. Clearing a parameter
  // cell resets it. Deleting cells that were already empty returns false and changes nothing.
  const Case cases[] = {
      {"parameter and label cells", Sel(2, 3, 1, 5), true, false},
      {"label cells only", Sel(2, 2, 1, 2), true, true},
      {"cells already empty", Sel(10, 20, 1, 15), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SheetDocument doc = SmallSheet();
    // The count taken before the delete, less the filled cells inside the selection, must equal
    // the count afterwards, which proves that no cell outside the selection was touched.
    const int before = NonEmptyCells(doc);
    int inside = 0;
    for (int column = c.selection.ColStart; column <= c.selection.ColEnd; ++column)
      for (int row = c.selection.RowStart; row <= c.selection.RowEnd; ++row)
        if (!doc.At(row, column).Text.empty()) ++inside;
    EXPECT_EQ(DeleteSelection(doc, c.selection), c.changed);
    EXPECT_EQ(NonEmptyCells(doc), before - inside);
    EXPECT_EQ(doc.DataChanged, c.changed);
    EXPECT_EQ(doc.InputChecked, c.inputChecked);
    EXPECT_FALSE(SelectionHasText(doc, c.selection));
  }
}

TEST(ClipboardBlockEdit, SelectionHasTextLooksForNonBlankEditableCells) {
  SheetDocument doc = SmallSheet();
  // Text made only of spaces counts as blank.
  doc.At(5, 2).Text = "  ";
  doc.At(6, 4).Value = 3.0;  // a number without text shows nothing
  EXPECT_TRUE(SelectionHasText(doc, Sel(2, 2, 1, 1)));
  // This range holds the "7.5" at row 3 column 5.
  EXPECT_TRUE(SelectionHasText(doc, Sel(3, 9, 4, 9)));
  // Row 5 column 2 holds only spaces and row 6 column 4 holds only a Value, so neither counts as
  // text.
  EXPECT_FALSE(SelectionHasText(doc, Sel(5, 6, 2, 4)));
  // The heading and unit rows are never part of a block.
  EXPECT_FALSE(SelectionHasText(doc, Sel(0, 1, 1, 15)));
}

// ---- Paste placement -----------------------------------------------------------------------

TEST(ClipboardPaste, PlacesBlockBySizesOfBlockAndSelection) {
  // The default sheet: columns 1 and 2 labels, 3 to 15 parameters, rows 2 to 1001.
  struct Case {
    const char* name;
    int blockRows, blockColumns;
    SheetSelection selection;
    bool cut;
    PasteOutcome outcome;
    const char* message;
    int rowEnd, colEnd;  // written area from the selection's top left corner
  };
  // Placement rules traced in these cases: a single cell repeats over the whole selection. A block
  // wins its own size where the selection is one row or one column: 3 x 1 onto rows 2-3, columns
  // 3-6 writes rows 2-4 in every column. A 1 x 3 block at column 14 would need column 16, past the
  // last column. Range is checked first: at column 15, a 2 x 2 block reports OutOfRange even
  // though its size also mismatches. Row 1 is the unit row, so it can never be pasted into.
  const Case cases[] = {
      {"row of three onto one cell runs to the right", 1, 3, Sel(5, 5, 4, 4), false,
       PasteOutcome::Pasted, "", 5, 6},
      {"one cell fills a 4 x 2 selection", 1, 1, Sel(3, 6, 4, 5), false, PasteOutcome::Pasted, "",
       6, 5},
      {"2 x 2 onto 3 x 3 after Copy", 2, 2, Sel(2, 4, 3, 5), false, PasteOutcome::SizeMismatch,
       CopySizeMismatchMessage, 0, 0},
      {"2 x 2 onto 3 x 3 after Cut", 2, 2, Sel(2, 4, 3, 5), true, PasteOutcome::SizeMismatch,
       CutSizeMismatchMessage, 0, 0},
      {"3 x 2 onto a row of three", 3, 2, Sel(2, 2, 3, 5), false, PasteOutcome::SizeMismatch,
       CopySizeMismatchMessage, 0, 0},
      {"right edge past the last column", 1, 3, Sel(2, 2, 14, 14), false, PasteOutcome::OutOfRange,
       PasteOutOfRangeMessage, 0, 0},
      {"bottom edge past the last row", 3, 1, Sel(1000, 1000, 3, 3), false,
       PasteOutcome::OutOfRange, PasteOutOfRangeMessage, 0, 0},
      {"range is checked before size", 2, 2, Sel(2, 4, 15, 15), true, PasteOutcome::OutOfRange,
       PasteOutOfRangeMessage, 0, 0},
      {"selection on the unit row", 1, 1, Sel(1, 1, 3, 3), false, PasteOutcome::OutOfRange,
       PasteOutOfRangeMessage, 0, 0},
      {"up to the last row and column", 2, 2, Sel(1000, 1001, 14, 15), false, PasteOutcome::Pasted,
       "", 1001, 15},
      {"same size", 2, 3, Sel(2, 3, 3, 5), false, PasteOutcome::Pasted, "", 3, 5},
      {"one column as tall as the block", 2, 3, Sel(2, 3, 3, 3), false, PasteOutcome::Pasted, "", 3,
       5},
      {"one row as wide as the block", 2, 3, Sel(2, 2, 3, 5), false, PasteOutcome::Pasted, "", 3,
       5},
      {"one row repeated down, over its own columns", 1, 2, Sel(2, 5, 3, 6), false,
       PasteOutcome::Pasted, "", 5, 4},
      {"one column repeated across, over its own rows", 3, 1, Sel(2, 3, 3, 6), false,
       PasteOutcome::Pasted, "", 4, 6},
      {"labels", 1, 2, Sel(7, 7, 1, 1), false, PasteOutcome::Pasted, "", 7, 2},
      {"empty clipboard", 0, 0, Sel(2, 2, 3, 3), false, PasteOutcome::Nothing, "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SheetDocument doc;
    doc.InputChecked = true;
    const ClipboardBlock block = Numbered(c.blockRows, c.blockColumns);
    // ClipboardState{c.cut} sets LastBlockWasCut, which picks the wording of the size message.
    const PasteResult result = PasteBlock(doc, c.selection, block, ClipboardState{c.cut});
    EXPECT_EQ(result.Outcome, c.outcome);
    EXPECT_EQ(result.Message, c.message);
    // A title is set only when the result shows a message.
    EXPECT_EQ(result.Title, result.ShowsMessage() ? AppTitle : "");

    // The expected cells run row by row from the selection's top left corner to (rowEnd, colEnd).
    // They are empty for any outcome other than Pasted.
    std::vector<SheetCell> expected;
    bool parameterWritten = false;
    if (c.outcome == PasteOutcome::Pasted) {
      for (int row = c.selection.RowStart; row <= c.rowEnd; ++row)
        for (int column = c.selection.ColStart; column <= c.colEnd; ++column) {
          expected.push_back({row, column});
          // Only a write into a parameter column clears InputChecked; writing labels alone keeps
          // it, as the "labels" case shows.
          parameterWritten = parameterWritten || column >= FirstParamColumn;
        }
    }
    EXPECT_EQ(result.Cells, expected);
    EXPECT_EQ(NonEmptyCells(doc), static_cast<int>(expected.size()));
    for (const SheetCell& cell : expected) {
      // The modulo maps each written cell back to its source. In "one row repeated down", row 4
      // column 4 maps to (2 % 1, 1 % 2) = (0, 1), which holds "102".
      const std::string& text = block.At((cell.Row - c.selection.RowStart) % c.blockRows,
                                         (cell.Column - c.selection.ColStart) % c.blockColumns);
      EXPECT_EQ(doc.At(cell.Row, cell.Column).Text, text) << cell.Row << "," << cell.Column;
      // Label columns keep Value 0. Parameter columns take the number read from the pasted text.
      EXPECT_EQ(doc.At(cell.Row, cell.Column).Value,
                cell.Column >= FirstParamColumn ? NumberValue(text) : 0.0);
    }
    EXPECT_EQ(doc.DataChanged, !expected.empty());
    EXPECT_EQ(doc.InputChecked, !parameterWritten);
  }
}

TEST(ClipboardPaste, LastColumnFollowsInsertedColumns) {
  SheetDocument doc;
  // After this insert the sheet has 16 columns, so the paste range grows by one.
  EditColumn(doc, ColumnAction::Insert, "Fe", "mg/L", 16, 14);
  ASSERT_EQ(doc.LastColumn(), 16);
  // A three-wide block at column 14 now fits columns 14 to 16. The third cell, "103", lands in
  // column 16.
  EXPECT_EQ(PasteBlock(doc, Sel(2, 2, 14, 14), Numbered(1, 3), {}).Outcome, PasteOutcome::Pasted);
  EXPECT_EQ(doc.At(2, 16).Text, "103");
  // From column 15 the block would need column 17, so the paste is refused.
  EXPECT_EQ(PasteBlock(doc, Sel(2, 2, 15, 15), Numbered(1, 3), {}).Outcome,
            PasteOutcome::OutOfRange);
}

TEST(ClipboardPaste, OtherProgramsTextPastesWhole) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<double> values;  // row 2, columns 3 onward, then row 3
  };
  const Case cases[] = {
      {"spreadsheet CR LF", "1.5\t2\r\n3\t4\r\n", {1.5, 2, 3, 4}},
      {"LF only", "1.5\t2\n3\t4\n", {1.5, 2, 3, 4}},
      {"single value without line break", "0.0125", {0.0125}},
      {"last row without line break", "1.5\t2\r\n3\t4", {1.5, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SheetDocument doc;
    // The block is pasted at one cell, so the block's own size decides the written area. Every
    // line-break form must give the same numbers.
    const PasteResult result = PasteBlock(doc, Sel(2, 2, 3, 3), ParseClipboardText(c.text), {});
    ASSERT_EQ(result.Cells.size(), c.values.size());
    for (std::size_t i = 0; i < c.values.size(); ++i)
      EXPECT_EQ(doc.At(result.Cells[i].Row, result.Cells[i].Column).Value, c.values[i]);
  }
}

TEST(ClipboardPaste, PastedLabelsHoldTwentyCharacters) {
  SheetDocument doc;
  PasteBlock(doc, Sel(2, 2, 1, 1), ParseClipboardText("Lake Constance, Upper Basin\t7.5\r\n"), {});
  // The site label is cut to its first 20 characters.
  EXPECT_EQ(doc.At(2, 1).Text, "Lake Constance, Uppe");
  EXPECT_EQ(doc.At(2, 2).Text, "7.5");  // the sample label column
}

TEST(ClipboardPaste, CopyTextParsePasteRestoresTheCells) {
  SheetDocument doc;
  const double values[] = {7.25, 0.000123456789, 1.0 / 3.0, 2.5e-9, 118.0, 0.0};
  for (int row = 2; row <= 4; ++row) {
    doc.At(row, 1).Text = "Site " + std::to_string(row);
    // The sample labels carry a UTF-8 degree sign, so non-ASCII text also makes the round trip.
    doc.At(row, 2).Text = "S" + std::to_string(row) +
                          " \xC2\xB0"
                          "C";
    for (int column = 3; column <= 4; ++column) {
      // Row r, column c takes values[(r - 2) * 2 + c - 3] times r. Row 4 column 4 uses the final
      // 0.0, which gives an empty parameter cell.
      const double v = values[(row - 2) * 2 + column - 3] * row;
      doc.At(row, column).Value = v;
      doc.At(row, column).Text = v == 0.0 ? "" : FormatCellValue(v);
    }
  }
  ClipboardState clipboard;
  const SheetSelection source = Sel(2, 4, 1, 4);
  // The text comes from a copy, so parameter cells carry their full Values rather than their
  // rounded display text.
  const std::string text = ClipboardText(CopySelection(doc, source, clipboard));

  // Into another place of the same sheet, and back over the cut cells.
  const PasteResult moved =
      PasteBlock(doc, Sel(500, 500, 1, 1), ParseClipboardText(text), clipboard);
  ASSERT_EQ(moved.Outcome, PasteOutcome::Pasted);
  // The snapshot is taken after the move and before the cut, so it holds both the source rows and
  // the moved rows.
  const SheetDocument original = doc;
  const std::string cutText = ClipboardText(CutSelection(doc, source, clipboard));
  EXPECT_EQ(cutText, text);
  // Pasting the cut text back over the emptied source must restore it.
  ASSERT_EQ(PasteBlock(doc, Sel(2, 2, 1, 1), ParseClipboardText(cutText), clipboard).Outcome,
            PasteOutcome::Pasted);
  for (int row = 2; row <= 4; ++row) {
    for (int column = 1; column <= 4; ++column) {
      SCOPED_TRACE(std::to_string(row) + "," + std::to_string(column));
      const Cell& was = original.At(row, column);
      EXPECT_EQ(doc.At(row, column).Value, was.Value);
      EXPECT_EQ(doc.At(row + 498, column).Value, was.Value);
      // Only label text is compared. Parameter cells are checked through their Value.
      if (column < FirstParamColumn) {
        EXPECT_EQ(doc.At(row, column).Text, was.Text);
        EXPECT_EQ(doc.At(row + 498, column).Text, was.Text);
      }
    }
  }
}

}  // namespace
}  // namespace vesk::sheet
