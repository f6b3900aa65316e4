// The sheet view and its editing, driven as a user would: keys into the grid and the editing
// box, block commands through the system clipboard, undo and redo.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdlib>
#include <memory>

#include "scripted_prompter.h"
#include "sheet/clipboard.h"
#include "sheet/text.h"
#include "sheet/validation.h"
#include "shell/sheet_editor.h"
#include "shell/sheet_model.h"
#include "shell/shell_state.h"
#include "support.h"

namespace vesk::test {
namespace {

using sheet::Cell;

// A window holding the grid and the editing box, as the main window lays them out, with the
// sheet built for the default parameter file (copper): Ca in column 8, Mg in 9, pH in 4.
struct SheetView {
  // Declared before doc because the constructor builds doc from state.App, and members are
  // initialized in declaration order.
  shell::ShellState state;
  sheet::SheetDocument doc;
  // No answers are queued, so any yes/no or file question fails the test; plain messages are only
  // recorded, which the tests read through Prompts and Informed().
  ScriptedPrompter prompter;
  // Parent of box, grid and model, so it deletes them; the three raw pointers below do not own
  // anything.
  QWidget window;
  QLineEdit* box = nullptr;
  QTableView* grid = nullptr;
  shell::SheetModel* model = nullptr;
  // Kept in a unique_ptr so the destructor can release it explicitly.
  std::unique_ptr<shell::SheetEditor> editor;

  // Fixed positions in the default layout: column 0 holds row numbers, columns 1 and 2 the labels,
  // and parameters follow.
  static constexpr int CaColumn = 8;
  static constexpr int MgColumn = 9;
  static constexpr int PHColumn = 4;

  SheetView() : doc(DefaultDocument(state.App)) {
    auto* layout = new QVBoxLayout(&window);
    box = new QLineEdit(&window);
    box->setObjectName("TxtEdit");
    grid = new QTableView(&window);
    grid->setObjectName("GrdTable");
    layout->addWidget(box);
    layout->addWidget(grid);
    // Built before the editor because the editor takes it as an argument, along with the grid and
    // the box.
    model = new shell::SheetModel(doc, &window);
    // The editor is given the document, the shell state, the prompter and the three widgets, so
    // all of them must outlive it.
    editor = std::make_unique<shell::SheetEditor>(doc, state, prompter, grid, box, model);
    window.resize(900, 400);
  }
  // The editor goes first, while the window, the grid, the box and the model it was given still
  // exist.
  ~SheetView() { editor.reset(); }

  void show() {
    window.show();
    window.activateWindow();
    // Key clicks and focus need an active window; if it never becomes active, this expectation
    // fails rather than the later key checks.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    // Gives the grid focus, so that QTest::keyClicks on the grid types into the current cell.
    grid->setFocus();
  }
  // Clicks a cell (the left button selects it and makes it current).
  void click(int row, int column, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const QModelIndex index = model->index(row, column);
    // Brings the cell into the viewport first, so its visualRect lies on screen; without this, a
    // far row such as 900 would be clicked outside the view.
    grid->scrollTo(index);
    // The point is in viewport coordinates, which is what visualRect returns.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, mods, grid->visualRect(index).center());
  }
  void select(int row, int column, int toRow, int toColumn) {
    click(row, column);
    // A shift click extends the selection from the first cell, so select(2, 1, 3, 3) covers rows 2
    // to 3 and columns 1 to 3.
    click(toRow, toColumn, Qt::ShiftModifier);
  }
  // text() reads what the document stores, while shown() reads the model's display role; tests
  // compare the two to see that the view follows the document.
  std::string text(int row, int column) const { return doc.At(row, column).Text; }
  QString shown(int row, int column) const { return model->index(row, column).data().toString(); }
  bool red(int row, int column) const {
    const QVariant fg = model->index(row, column).data(Qt::ForegroundRole);
    // A cell with no foreground colour gives an invalid variant and counts as not red; only
    // exactly Qt::red counts.
    return fg.isValid() && fg.value<QColor>() == QColor(Qt::red);
  }
};

// This is the system clipboard, shared across tests, so each test sets it before it relies on it.
std::string ClipboardString() { return QGuiApplication::clipboard()->text().toStdString(); }
void SetClipboard(const std::string& text) {
  QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

TEST(SheetViewTest, ModelShowsHeadingsUnitsRowNumbersAndAlignments) {
  SheetView v;
  // There are 2 heading rows (names and units) plus 1000 observation rows; the 16 columns are the
  // row-number column, two labels and thirteen parameters.
  EXPECT_EQ(v.model->rowCount(), 1002);
  EXPECT_EQ(v.model->columnCount(), 16);
  EXPECT_EQ(v.shown(0, 1), "Site Label");
  EXPECT_EQ(v.shown(0, 2), "Sample Label");
  EXPECT_EQ(v.shown(0, SheetView::CaColumn), "Ca");
  EXPECT_EQ(v.shown(1, SheetView::CaColumn),
            QString::fromStdString(v.doc.Param(v.doc.Ids.ParCa).Units));
  // Row numbers start below the headings, so model row 2 shows "1" and row 1001 shows "1000".
  EXPECT_EQ(v.shown(2, 0), "1");
  EXPECT_EQ(v.shown(1001, 0), "1000");
  for (int column = 0; column < 16; ++column) {
    const int align = v.model->index(5, column).data(Qt::TextAlignmentRole).toInt();
    // Labels and row numbers (columns 0 to 2) are left aligned, parameter values right aligned,
    // and all are centred vertically.
    EXPECT_EQ(align & Qt::AlignHorizontal_Mask, column <= 2 ? Qt::AlignLeft : Qt::AlignRight)
        << column;
    EXPECT_EQ(align & Qt::AlignVertical_Mask, Qt::AlignVCenter) << column;
  }
  // The widths follow the sample texts: labels widest, then the scientific sample.
  const std::vector<int> widths = shell::NaturalColumnWidths(v.doc, v.grid->fontMetrics());
  EXPECT_GT(widths[1], widths[SheetView::CaColumn]);
  EXPECT_GT(widths[SheetView::CaColumn], widths[SheetView::PHColumn]);
  EXPECT_EQ(v.grid->columnWidth(1), widths[1]);
}

TEST(SheetViewTest, ColumnsFollowTheDocumentAndKeepTheCursor) {
  SheetView v;
  v.show();
  v.click(5, SheetView::CaColumn);
  QSignalSpy inserted(v.model, &QAbstractItemModel::columnsInserted);
  QSignalSpy removed(v.model, &QAbstractItemModel::columnsRemoved);
  // Column 16 is one past the last column, so this appends; columnsChanged() must then tell the
  // view, and the spy sees exactly one insert.
  sheet::InsertLA50Column(v.doc, 16);
  v.model->columnsChanged();
  EXPECT_EQ(inserted.count(), 1);
  EXPECT_EQ(v.model->columnCount(), 17);
  EXPECT_EQ(v.shown(0, 16), "LA50");
  EXPECT_EQ(v.shown(1, 16), "nmol/g wet");
  // The current cell stays at row 5 of the Ca column across the insert.
  EXPECT_EQ(v.editor->currentRow(), 5);
  EXPECT_EQ(v.editor->currentColumn(), SheetView::CaColumn);
  v.click(2, 16);
  QTest::keyClicks(v.grid, "31");
  EXPECT_TRUE(v.red(2, 16));  // above the copper limit of 30
  // The column is removed by its name and its position, 16.
  sheet::EditColumn(v.doc, sheet::ColumnAction::Delete, "LA50", "", 16, 0);
  v.model->columnsChanged();
  EXPECT_EQ(removed.count(), 1);
  EXPECT_EQ(v.model->columnCount(), 16);
}

TEST(SheetViewTest, TypingIntoCellsAndIntoTheEditingBox) {
  SheetView v;
  v.show();
  v.click(3, SheetView::CaColumn);
  // Typing into the grid writes the current cell at once, without an editor widget: text and value
  // both change, and the box mirrors the text.
  QTest::keyClicks(v.grid, "12.5");
  EXPECT_EQ(v.text(3, SheetView::CaColumn), "12.5");
  EXPECT_EQ(v.doc.At(3, SheetView::CaColumn).Value, 12.5);
  EXPECT_EQ(v.box->text(), "12.5");
  EXPECT_EQ(v.shown(3, SheetView::CaColumn), "12.5");
  EXPECT_TRUE(v.doc.DataChanged);
  QTest::keyClick(v.grid, Qt::Key_Backspace);
  EXPECT_EQ(v.text(3, SheetView::CaColumn), "12.");
  // Keys with Alt or Ctrl are menu keys and shortcuts, not text.
  QTest::keyClick(v.grid, Qt::Key_F, Qt::AltModifier);
  QTest::keyClick(v.grid, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(v.text(3, SheetView::CaColumn), "12.");

  // Moving to another cell shows its text in the box; typing there writes the cell.
  v.doc.InputChecked = true;
  v.click(4, SheetView::MgColumn);
  EXPECT_EQ(v.box->text(), "");
  v.click(3, SheetView::CaColumn);
  EXPECT_EQ(v.box->text(), "12.");
  v.click(4, SheetView::MgColumn);
  // The focus moves to the box, and the keys go to the box instead of the grid.
  v.box->setFocus();
  QTest::keyClicks(v.box, "3.25");
  EXPECT_EQ(v.text(4, SheetView::MgColumn), "3.25");
  EXPECT_FALSE(v.doc.InputChecked);
  // Enter in the box checks the value and moves down with an empty box.
  QTest::keyClick(v.box, Qt::Key_Return);
  EXPECT_EQ(v.editor->currentRow(), 5);
  EXPECT_EQ(v.text(4, SheetView::MgColumn), "3.25");
  EXPECT_EQ(v.box->text(), "");

  // The heading rows and the row numbers take no typing.
  v.click(0, SheetView::CaColumn);
  QTest::keyClicks(v.grid, "x");
  EXPECT_EQ(v.text(0, SheetView::CaColumn), "Ca");
  v.click(5, 0);
  QTest::keyClicks(v.grid, "x");
  // Row 5 of the number column holds "4", its row number less the heading rows, and stays so.
  EXPECT_EQ(v.text(5, 0), "4");
  // None of the typing above raised a message.
  EXPECT_TRUE(v.prompter.Prompts.empty());
}

TEST(SheetViewTest, LabelsHoldTwentyCharacters) {
  SheetView v;
  v.show();
  v.click(2, 1);
  // The 21 typed letters keep only the first 20, so the final U is dropped.
  QTest::keyClicks(v.grid, "ABCDEFGHIJKLMNOPQRSTU");
  EXPECT_EQ(v.text(2, 1), "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(v.box->text(), "ABCDEFGHIJKLMNOPQRST");
  // The same limit in the box, for keys and for a text set at once.
  v.click(2, 2);
  v.box->setFocus();
  QTest::keyClicks(v.box, "abcdefghijklmnopqrstu");
  EXPECT_EQ(v.text(2, 2), "abcdefghijklmnopqrst");
  // With all of the box selected, one key replaces the whole text.
  v.box->selectAll();
  QTest::keyClicks(v.box, "x");
  EXPECT_EQ(v.text(2, 2), "x");
  QApplication::clipboard()->setText("0123456789012345678901234");
  v.box->paste();
  // The box already holds "x", so a paste of 25 characters keeps only 19 of them and the total
  // stays at 20.
  EXPECT_EQ(v.text(2, 2), "x0123456789012345678");
  EXPECT_EQ(v.box->text(), "x0123456789012345678");
}

struct EnteredCase {
  const char* typed;
  int column;
  // Tested by its first character being zero.
  const char* message;  // "" when none
  const char* text;     // the cell afterwards
};

TEST(SheetViewTest, EnterChecksTheValueWithItsMessage) {
  // Rejected input leaves the cell empty with one message; accepted input may be rewritten, as
  // 12345 becomes "1.2345E+4" with no message.
  const EnteredCase cases[] = {
      {"1.2.3", SheetView::CaColumn, "Enter a numeric value for Ca", ""},
      {"-5", SheetView::CaColumn, "Enter a positive value for Ca", ""},
      {"0", SheetView::MgColumn, "Enter a non-zero value for Mg", ""},
      {"15", SheetView::PHColumn, "pH should be less than 14.", ""},
      {"12345", SheetView::CaColumn, "", "1.2345E+4"},
      {"2.5", SheetView::CaColumn, "", "2.5"},
  };
  for (const EnteredCase& c : cases) {
    SCOPED_TRACE(c.typed);
    // A fresh view for each case, so its prompts and document start empty.
    SheetView v;
    v.show();
    v.click(2, c.column);
    QTest::keyClicks(v.grid, c.typed);
    QTest::keyClick(v.grid, Qt::Key_Return);
    // Return moves down from row 2 to row 3 whether the value was accepted or not.
    EXPECT_EQ(v.editor->currentRow(), 3);
    EXPECT_EQ(v.text(2, c.column), c.text);
    if (*c.message == 0) {
      EXPECT_TRUE(v.prompter.Prompts.empty());
    } else {
      ASSERT_EQ(v.prompter.Prompts.size(), 1u);
      EXPECT_EQ(v.prompter.Prompts[0].Kind, "inform");
      // Every check message carries the program title.
      EXPECT_EQ(v.prompter.Prompts[0].Title, "Vesk, Version 2.0.0");
      EXPECT_EQ(v.prompter.Prompts[0].Text, c.message);
    }
  }
}

TEST(SheetViewTest, LeavingACellChecksItOnlyWhileMessagesAreOn) {
  SheetView v;
  v.show();
  v.click(2, SheetView::CaColumn);
  // Not a number; the check runs only on leaving the cell, here by clicking the Mg cell.
  QTest::keyClicks(v.grid, "1e2e3");
  v.click(2, SheetView::MgColumn);
  EXPECT_EQ(v.prompter.Informed(), std::vector<QString>{"Enter a numeric value for Ca"});
  EXPECT_EQ(v.text(2, SheetView::CaColumn), "");

  // With messages off, "abc" stays in the cell unchecked, and the prompt count stays at the single
  // earlier message.
  v.state.App.ShowValidationMessages = false;
  v.click(3, SheetView::CaColumn);
  QTest::keyClicks(v.grid, "abc");
  v.click(3, SheetView::MgColumn);
  EXPECT_EQ(v.text(3, SheetView::CaColumn), "abc");
  EXPECT_EQ(v.prompter.Prompts.size(), 1u);
}

TEST(SheetViewTest, OutOfRangeValuesAreRedWhileTyping) {
  SheetView v;
  v.show();
  // The default pH limit is 9.2: "9" is inside it, "9.5" above it, and after Backspace and "1" the
  // cell holds "9.1", inside again.
  const double high = v.doc.Param(v.doc.Ids.ParPH).RangeHigh;  // 9.2
  ASSERT_EQ(high, 9.2);
  v.click(2, SheetView::PHColumn);
  QTest::keyClicks(v.grid, "9");
  EXPECT_FALSE(v.red(2, SheetView::PHColumn));
  QTest::keyClicks(v.grid, ".5");
  EXPECT_TRUE(v.red(2, SheetView::PHColumn));
  QTest::keyClick(v.grid, Qt::Key_Backspace);
  QTest::keyClicks(v.grid, "1");
  EXPECT_FALSE(v.red(2, SheetView::PHColumn));
  // The number column and the heading row are never coloured.
  EXPECT_FALSE(v.red(2, 0));
  EXPECT_FALSE(v.red(0, SheetView::PHColumn));
}

TEST(SheetViewTest, DeleteEmptiesTheSelectionAndTheBox) {
  SheetView v;
  v.show();
  for (int row = 2; row <= 3; ++row)
    for (int column = 1; column <= SheetView::CaColumn; ++column)
      v.doc.At(row, column) = Cell{"7", 7};
  // The cells were written straight into the document, so the model must be told before the view
  // shows them.
  v.model->documentReset();
  // Rows 2 to 3 and columns 1 to 3 are emptied, text and value alike; column 4, outside the
  // selection, keeps "7".
  v.select(2, 1, 3, 3);
  QTest::keyClick(v.grid, Qt::Key_Delete);
  for (int row = 2; row <= 3; ++row)
    for (int column = 1; column <= 3; ++column)
      EXPECT_EQ(v.text(row, column), "") << row << "," << column;
  EXPECT_EQ(v.text(2, 4), "7");
  EXPECT_EQ(v.doc.At(3, 3).Value, 0.0);
  EXPECT_EQ(v.box->text(), "");
}

// The selection copied and pasted at another selection, by keys.
struct PasteCase {
  const char* name;
  // Copy area as first and last cell, then whether it is cut, then the paste area in the same
  // form.
  int copyRow, copyCol, copyToRow, copyToCol;
  bool cut;
  int pasteRow, pasteCol, pasteToRow, pasteToCol;
  const char* message;                      // "" when pasted
  std::vector<std::pair<int, int>> filled;  // cells holding a copied value afterwards
};

TEST(SheetViewTest, CopyCutAndPasteThroughTheClipboard) {
  // A copied block pastes at a single cell with its own size, or repeats a single cell over a
  // larger area; two blocks of different sizes are refused, and the message names Copy or Cut.
  const PasteCase cases[] = {
      {"three cells to one", 2, 3, 2, 5, false, 6, 8, 6, 8, "", {{6, 8}, {6, 9}, {6, 10}}},
      {"one cell to a 4x2 block",
       2,
       3,
       2,
       3,
       false,
       6,
       8,
       9,
       9,
       "",
       {{6, 8}, {7, 8}, {8, 8}, {9, 8}, {6, 9}, {7, 9}, {8, 9}, {9, 9}}},
      {"2x2 onto 3x3",
       2,
       3,
       3,
       4,
       false,
       6,
       8,
       8,
       10,
       "Copy and paste areas are not the same size",
       {}},
      {"2x2 cut onto 3x3",
       2,
       3,
       3,
       4,
       true,
       6,
       8,
       8,
       10,
       "Cut and paste areas are not the same size",
       {}},
      {"past the last column",
       2,
       3,
       2,
       5,
       false,
       6,
       14,
       6,
       14,
       "Cannot paste into a cell that is out of range",
       {}},
  };
  for (const PasteCase& c : cases) {
    SCOPED_TRACE(c.name);
    SheetView v;
    v.show();
    // Source values sit in rows 2 to 3 and columns 3 to 5, away from the paste area counted below.
    for (int row = 2; row <= 3; ++row)
      for (int column = 3; column <= 5; ++column) v.doc.At(row, column) = Cell{"7", 7};
    v.model->documentReset();
    v.select(c.copyRow, c.copyCol, c.copyToRow, c.copyToCol);
    QTest::keyClick(v.grid, c.cut ? Qt::Key_X : Qt::Key_C, Qt::ControlModifier);
    if (c.cut) {
      // A cut empties the source at once, before any paste.
      EXPECT_EQ(v.text(c.copyRow, c.copyCol), "");
    }
    v.select(c.pasteRow, c.pasteCol, c.pasteToRow, c.pasteToCol);
    QTest::keyClick(v.grid, Qt::Key_V, Qt::ControlModifier);
    if (*c.message != 0) {
      ASSERT_EQ(v.prompter.Prompts.size(), 1u);
      EXPECT_EQ(v.prompter.Prompts[0].Text, c.message);
      EXPECT_EQ(v.prompter.Prompts[0].Title, "Vesk, Version 2.0.0");
    } else {
      EXPECT_TRUE(v.prompter.Prompts.empty());
    }
    // Only rows 6 to 9 are counted, from column 6 to the last column, so any source cell falls
    // outside the count and a refused paste counts zero.
    int filled = 0;
    for (int row = 6; row <= 9; ++row)
      for (int column = 6; column <= v.doc.LastColumn(); ++column)
        if (!v.text(row, column).empty()) ++filled;
    EXPECT_EQ(filled, static_cast<int>(c.filled.size()));
    // Pasted values are checked, which writes a whole number with its point.
    for (auto [row, column] : c.filled) {
      EXPECT_EQ(v.text(row, column), "7.") << row << "," << column;
      EXPECT_EQ(v.shown(row, column), "7.");
    }
  }
}

TEST(SheetViewTest, SpreadsheetTextPastesAndCopiesBack) {
  // As spreadsheets put a block on the clipboard: CR LF on Windows, LF elsewhere.
  for (const char* block : {"1.5\t2\r\n3\t4\r\n", "1.5\t2\n3\t4\n"}) {
    SheetView v;
    v.show();
    SetClipboard(block);
    v.click(2, SheetView::CaColumn);
    QTest::keyClick(v.grid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(v.text(2, SheetView::CaColumn), "1.5");
    // Whole numbers gain their point once checked, while "1.5" stays as typed; the trailing line
    // end adds no third row, so row 4 stays empty.
    EXPECT_EQ(v.text(2, SheetView::MgColumn), "2.");
    EXPECT_EQ(v.text(3, SheetView::CaColumn), "3.");
    EXPECT_EQ(v.text(3, SheetView::MgColumn), "4.");
    EXPECT_EQ(v.text(4, SheetView::CaColumn), "");
    EXPECT_EQ(v.doc.At(3, SheetView::MgColumn).Value, 4.0);
    // Cleared so the check below sees only what the copy wrote.
    SetClipboard("");
    v.select(2, SheetView::CaColumn, 3, SheetView::MgColumn);
    QTest::keyClick(v.grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(ClipboardString(), "1.5\t2\r\n3\t4\r\n");
  }
  SheetView v;
  v.show();
  // Labels travel as text, an empty parameter cell as 0; a pasted text that is not a number is
  // emptied with its message.
  v.doc.At(2, 1).Text = "Lake 1";
  v.select(2, 1, 2, 3);
  QTest::keyClick(v.grid, Qt::Key_C, Qt::ControlModifier);
  // Copied row 2 of columns 1 to 3 gives "Lake 1", the empty sample label as nothing, and the
  // empty Ca cell (column 3) as 0.
  EXPECT_EQ(ClipboardString(), "Lake 1\t\t0\r\n");
  // "abc" lands in Ca and -1 in Mg; both are emptied, and the messages come in column order, while
  // 2 lands in column 10 as "2.".
  SetClipboard("abc\t-1\t2\r\n");
  v.click(5, SheetView::CaColumn);
  QTest::keyClick(v.grid, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(v.text(5, SheetView::CaColumn), "");
  EXPECT_EQ(v.text(5, SheetView::MgColumn), "");
  EXPECT_EQ(v.text(5, SheetView::MgColumn + 1), "2.");
  EXPECT_EQ(v.prompter.Informed(), (std::vector<QString>{"Enter a numeric value for Ca",
                                                         "Enter a positive value for Mg"}));
}

// A window whose Edit menu carries the usual shortcuts, as the main window's does.
struct EditMenu {
  QMenu menu;
  QAction* copy;
  QAction* cut;
  QAction* paste;
  QAction* del;
  explicit EditMenu(SheetView& v) {
    copy = menu.addAction("Copy");
    copy->setShortcut(QKeySequence::Copy);
    cut = menu.addAction("Cut");
    cut->setShortcut(QKeySequence::Cut);
    paste = menu.addAction("Paste");
    paste->setShortcut(QKeySequence::Paste);
    del = menu.addAction("Delete");
    del->setShortcut(QKeySequence::Delete);
    // Adding the actions to the window makes their shortcuts fire while the grid has focus, as in
    // the main window.
    for (QAction* a : {copy, cut, paste, del}) v.window.addAction(a);
    QObject::connect(copy, &QAction::triggered, v.editor.get(), &shell::SheetEditor::copy);
    QObject::connect(cut, &QAction::triggered, v.editor.get(), &shell::SheetEditor::cut);
    QObject::connect(paste, &QAction::triggered, v.editor.get(), &shell::SheetEditor::paste);
    QObject::connect(del, &QAction::triggered, v.editor.get(),
                     &shell::SheetEditor::deleteSelection);
    // Handed to the editor so it can enable the actions to suit the selection when its pop-up menu
    // opens.
    v.editor->setEditMenu(&menu, copy, cut, paste, del);
  }
};

TEST(SheetViewTest, EachCopyAndPasteRequestActsOnce) {
  SheetView v;
  EditMenu edit(v);
  v.show();
  v.doc.At(2, SheetView::CaColumn) = Cell{"5", 5};
  v.model->documentReset();
  QSignalSpy clipboardChanges(QGuiApplication::clipboard(), &QClipboard::dataChanged);
  v.click(2, SheetView::CaColumn);
  // The grid's own Ctrl+C and the window's Copy shortcut both exist here, yet one press must
  // change the clipboard once.
  QTest::keyClick(v.grid, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(clipboardChanges.count(), 1);
  edit.copy->trigger();
  EXPECT_EQ(clipboardChanges.count(), 2);
  EXPECT_EQ(ClipboardString(), "5\r\n");

  // A baseline; only the steps that each paste adds are counted, by keys and by the menu action.
  const int steps = v.editor->undoStack()->count();
  v.click(3, SheetView::CaColumn);
  QTest::keyClick(v.grid, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(v.editor->undoStack()->count(), steps + 1);
  v.click(4, SheetView::CaColumn);
  edit.paste->trigger();
  EXPECT_EQ(v.editor->undoStack()->count(), steps + 2);
  EXPECT_EQ(v.text(4, SheetView::CaColumn), "5.");
}

TEST(SheetViewTest, PopUpMenuEnablesWhatTheSelectionAndClipboardAllow) {
  struct Case {
    const char* clipboard;
    bool cellFilled;
    bool pasteEnabled;
    bool copyEnabled;
  };
  // An empty clipboard and cell enable nothing; a clipboard of blanks leaves Paste disabled while
  // the filled cell enables Copy, Cut and Delete; "1" enables only Paste for an empty cell.
  const Case cases[] = {
      {"", false, false, false}, {" \t\r\n", true, false, true}, {"1\r\n", false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clipboard);
    SheetView v;
    EditMenu edit(v);
    v.show();
    if (c.cellFilled) v.doc.At(2, SheetView::CaColumn) = Cell{"5", 5};
    SetClipboard(c.clipboard);
    v.click(2, SheetView::CaColumn);
    const QRect cell = v.grid->visualRect(v.model->index(2, SheetView::CaColumn));
    QSignalSpy shown(&edit.menu, &QMenu::aboutToShow);
    // The event goes straight to the viewport at the cell's centre, so the menu opens over that
    // cell exactly once.
    QContextMenuEvent event(QContextMenuEvent::Mouse, cell.center(),
                            v.grid->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(v.grid->viewport(), &event);
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(edit.paste->isEnabled(), c.pasteEnabled);
    EXPECT_EQ(edit.copy->isEnabled(), c.copyEnabled);
    EXPECT_EQ(edit.cut->isEnabled(), c.copyEnabled);
    EXPECT_EQ(edit.del->isEnabled(), c.copyEnabled);
    // Once the menu closes, the actions are enabled again, so their shortcuts keep working.
    edit.menu.hide();
    EXPECT_TRUE(edit.paste->isEnabled());
    EXPECT_TRUE(edit.copy->isEnabled());
  }
}

TEST(SheetViewTest, CtrlArrowsShowTheirDirection) {
  SheetView v;
  v.show();
  v.click(4, 4);
  for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Left, Qt::Key_Right})
    QTest::keyClick(v.grid, key, Qt::ControlModifier);
  // Ctrl with an arrow reports the direction as a message with an empty title, and the cursor
  // stays at row 4, column 4.
  EXPECT_EQ(v.prompter.Informed(), (std::vector<QString>{"down", "up", "left", "right"}));
  for (const auto& p : v.prompter.Prompts) EXPECT_EQ(p.Title, "");
  EXPECT_EQ(v.editor->currentRow(), 4);
  EXPECT_EQ(v.editor->currentColumn(), 4);
}

TEST(SheetViewTest, UndoAndRedo) {
  SheetView v;
  v.show();
  QUndoStack* undo = v.editor->undoStack();
  // A paste of four cells is one step.
  SetClipboard("1.5\t2\r\n3\t4\r\n");
  v.click(2, SheetView::CaColumn);
  QTest::keyClick(v.grid, Qt::Key_V, Qt::ControlModifier);
  // The four pasted cells make one step; its undo empties both the document and the display, and
  // its redo brings back text and value.
  ASSERT_EQ(undo->count(), 1);
  undo->undo();
  EXPECT_EQ(v.text(2, SheetView::CaColumn), "");
  EXPECT_EQ(v.text(3, SheetView::MgColumn), "");
  EXPECT_EQ(v.shown(3, SheetView::MgColumn), "");
  undo->redo();
  EXPECT_EQ(v.text(3, SheetView::MgColumn), "4.");
  EXPECT_EQ(v.doc.At(3, SheetView::MgColumn).Value, 4.0);

  // Typing in one cell, with the check that rewrites it on leaving, is one step.
  v.click(5, SheetView::CaColumn);
  QTest::keyClicks(v.grid, "12345");
  // Leaving the cell rewrites 12345 as "1.2345E+4"; typing and rewrite together make the second
  // step.
  v.click(6, SheetView::CaColumn);
  EXPECT_EQ(v.text(5, SheetView::CaColumn), "1.2345E+4");
  ASSERT_EQ(undo->count(), 2);
  undo->undo();
  EXPECT_EQ(v.text(5, SheetView::CaColumn), "");
  undo->redo();
  EXPECT_EQ(v.text(5, SheetView::CaColumn), "1.2345E+4");

  // Cut and Delete are a step each.
  v.select(2, SheetView::CaColumn, 3, SheetView::MgColumn);
  QTest::keyClick(v.grid, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(v.text(2, SheetView::CaColumn), "");
  v.select(5, SheetView::CaColumn, 5, SheetView::CaColumn);
  QTest::keyClick(v.grid, Qt::Key_Delete);
  // The cut makes step 3 and the delete step 4; undoing them in reverse restores the deleted text,
  // with the box, and then the cut "1.5".
  EXPECT_EQ(undo->count(), 4);
  undo->undo();
  EXPECT_EQ(v.text(5, SheetView::CaColumn), "1.2345E+4");
  EXPECT_EQ(v.box->text(), "1.2345E+4");
  undo->undo();
  EXPECT_EQ(v.text(2, SheetView::CaColumn), "1.5");

  // A conversion of the whole document, made elsewhere, is one step.
  const sheet::SheetDocument before = v.doc;
  v.doc.At(2, SheetView::CaColumn) = Cell{"0.0375", 0.0375};
  v.doc.Param(v.doc.Ids.ParCa).Units = "mol/L";
  v.doc.At(1, SheetView::CaColumn).Text = "mol/L";
  // Recording the step leaves the document as it now is, so the new value shows until undo brings
  // back the copy, heading units included.
  v.editor->pushDocumentSnapshot("Units", before);
  EXPECT_EQ(v.text(2, SheetView::CaColumn), "0.0375");
  undo->undo();
  EXPECT_EQ(v.text(2, SheetView::CaColumn), "1.5");
  EXPECT_EQ(v.shown(1, SheetView::CaColumn),
            QString::fromStdString(before.At(1, SheetView::CaColumn).Text));
  undo->redo();
  EXPECT_EQ(v.shown(1, SheetView::CaColumn), "mol/L");
  EXPECT_EQ(v.shown(2, SheetView::CaColumn), "0.0375");
}

TEST(SheetViewTest, DisabledEditingChangesNothing) {
  SheetView v;
  v.show();
  // Typing and pasting are both ignored, the box becomes read-only, and no undo step is recorded.
  v.editor->setEditingEnabled(false);
  SetClipboard("1\r\n");
  v.click(2, SheetView::CaColumn);
  QTest::keyClicks(v.grid, "5");
  QTest::keyClick(v.grid, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(v.text(2, SheetView::CaColumn), "");
  EXPECT_TRUE(v.box->isReadOnly());
  EXPECT_EQ(v.editor->undoStack()->count(), 0);
}

}  // namespace
}  // namespace vesk::test

namespace vesk::test {
namespace {

// Figures, not a check: how long a full sheet takes to come into the view and a key press to be
// handled with 1000 filled rows. Run with --gtest_also_run_disabled_tests.
TEST(SheetViewTest, DISABLED_FullSheetTimings) {
  SheetView v;
  v.show();
  for (int row = sheet::FirstObservationRow; row <= sheet::LastObservationRow; ++row) {
    v.doc.At(row, 1).Text = "Site " + std::to_string(row);
    v.doc.At(row, 2).Text = "Sample " + std::to_string(row);
    for (int column = sheet::FirstParamColumn; column <= v.doc.LastColumn(); ++column) {
      // Every cell gets a distinct value, for example row 2 in column 3 gives 3.52.
      const double value = 0.5 + row * 0.01 + column;
      v.doc.At(row, column) = Cell{sheet::FormatCellValue(value), value};
    }
  }
  // The opening time covers the model reset, the editor's documentReplaced, a full repaint and the
  // queued events.
  QElapsedTimer timer;
  timer.start();
  v.model->documentReset();
  v.editor->documentReplaced();
  v.grid->viewport()->repaint();
  QApplication::processEvents();
  const double openMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;

  // Only when the variable names a file is a picture saved, with one red pH cell and a selection
  // of rows 4 to 6, columns 1 to 3.
  if (const char* png = std::getenv("VESK_SHEET_PNG")) {
    v.doc.At(3, SheetView::PHColumn) = Cell{"9.5", 9.5};  // above the pH range: red
    v.model->cellsChanged(3, SheetView::PHColumn, 3, SheetView::PHColumn);
    v.select(4, 1, 6, 3);
    v.grid->grab().save(QString::fromLocal8Bit(png));
  }
  // A row far down, so the click scrolls the view there first.
  v.click(900, SheetView::CaColumn);
  constexpr int presses = 200;
  timer.restart();
  // Presses alternate 5 and Backspace.
  for (int i = 0; i < presses; ++i) {
    // The key, then the redraw of what it changed (the cell and the editing box).
    QTest::keyClick(v.grid, i % 2 == 0 ? Qt::Key_5 : Qt::Key_Backspace, Qt::NoModifier);
    // Processing events after each key counts the redraw it queued.
    QApplication::processEvents();
  }
  const double keyMs = static_cast<double>(timer.nsecsElapsed()) / 1e6 / presses;
  timer.restart();
  // The same presses without processing events, giving the handling time alone.
  for (int i = 0; i < presses; ++i)
    QTest::keyClick(v.grid, i % 2 == 0 ? Qt::Key_5 : Qt::Key_Backspace);
  const double keyOnlyMs = static_cast<double>(timer.nsecsElapsed()) / 1e6 / presses;
  timer.restart();
  // repaint() paints the whole viewport at once, so this times one full paint.
  for (int i = 0; i < presses; ++i) v.grid->viewport()->repaint();
  const double paintMs = static_cast<double>(timer.nsecsElapsed()) / 1e6 / presses;

  timer.restart();
  v.grid->scrollToBottom();
  v.grid->viewport()->repaint();
  const double scrollMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
  // Printed figures only; nothing is checked.
  std::printf(
      "full sheet into the view: %.2f ms\nkey press with its redraw: %.3f ms\n"
      "key press alone: %.3f ms\nwhole viewport repaint: %.3f ms\nscroll to the end: %.2f ms\n",
      openMs, keyMs, keyOnlyMs, paintMs, scrollMs);
}

}  // namespace
}  // namespace vesk::test
