// Editing of the input sheet: keys typed into the grid and into the editing box, the selection,
// the block commands Copy, Cut, Paste and Delete through the system clipboard, the check of every
// entered value with its message, and undo and redo of every change.
//
// The grid has no in-place editor: a printable key appends its character to the current cell,
// Backspace removes the last one, Enter moves one row down. The editing box above the grid always
// shows the current cell's text and writes what is typed into it back to the cell. Site and
// sample labels hold at most 20 characters.
//
// Copy, Cut, Paste and Delete act once per request. While the grid has the focus it takes these
// keys itself (the window's shortcuts for them do not fire), and a menu command calls the slot
// directly, so a key press is never handled by both.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <vector>

#include "sheet/clipboard.h"
#include "sheet/document.h"

class QAction;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QTableView;
class QUndoStack;
class QModelIndex;

namespace vesk::shell {

class Prompter;
class SheetModel;
struct ShellState;

// Message boxes of Ctrl with an arrow key.
inline constexpr const char* ArrowDownText = "down";
inline constexpr const char* ArrowUpText = "up";
inline constexpr const char* ArrowLeftText = "left";
inline constexpr const char* ArrowRightText = "right";

class SheetEditor : public QObject {
  Q_OBJECT
 public:
  // Sets the model on the grid (when it has none yet), turns off the grid's own editing and
  // takes its keys and right mouse button, and follows the editing box.
  SheetEditor(sheet::SheetDocument& doc, ShellState& state, Prompter& prompter, QTableView* grid,
              QLineEdit* txtEdit, SheetModel* model, QObject* parent = nullptr);
  ~SheetEditor() override;

  // The block last selected, corners in ascending order (the current cell when nothing is
  // selected). It may reach into the heading rows; the block commands skip those.
  sheet::SheetSelection selection() const;

  QUndoStack* undoStack() const { return undo_; }

  // The Edit menu shown as a pop-up on the right mouse button, and its four commands, whose
  // enabled state is set before it opens (and restored when it closes, so that their shortcuts
  // keep working elsewhere). Without a menu the right button does nothing.
  void setEditMenu(QMenu* menu, QAction* copy, QAction* cut, QAction* paste, QAction* del);
  // Enables Paste when the system clipboard holds non-blank text and Copy, Cut and Delete when
  // the selection holds text.
  void updateEditActions();

  // Whether typing, Paste, Cut, Delete and undo may change the sheet (off during a run).
  void setEditingEnabled(bool enabled);
  bool editingEnabled() const { return editingEnabled_; }

  // A change of the whole document made elsewhere (a unit conversion), as one undo step named
  // `text`: `before` is the document as it was; the document as it is now is the step's result.
  void pushDocumentSnapshot(const QString& text, const sheet::SheetDocument& before);

  // After a new or opened sheet or rebuilt columns: forgets the undo history, puts the cursor
  // on the first observation's site label and shows its text in the editing box.
  void documentReplaced();

  // The current cell as the grid shows it.
  int currentRow() const;
  int currentColumn() const;
  // Moves the cursor (the selection becomes that cell).
  void setCurrentCell(int row, int column);

 public slots:
  void copy();
  void cut();
  void paste();
  void deleteSelection();

 signals:
  // The user changed the sheet (typing, a block command, undo or redo).
  void edited();
  // A text for the status line (the current cell's text after Cut).
  void statusText(const QString& text);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct CellChange;
  class CellsCommand;
  class DocumentCommand;
  friend class CellsCommand;
  friend class DocumentCommand;

  bool gridKey(QKeyEvent* key);
  bool boxKey(QKeyEvent* key);
  void typeCharacter(const QString& text);
  void backspace();
  void enterInGrid();
  void enterInBox();
  void boxEdited(const QString& text);
  void currentChanged(const QModelIndex& current, const QModelIndex& previous);
  void contextMenu(const QPoint& globalPos);
  void arrowMessage(int key);

  // Validates a parameter cell of an observation row and shows its message; the change it makes
  // joins the last typing step of that cell, or stands alone without an undo step.
  void validate(int row, int column);
  // Sets one cell, as typing does: one undo step per cell, merged while typing continues.
  void writeCell(int row, int column, const std::string& text);
  // Records the change of cells against their earlier state as one undo step.
  void recordChanges(const QString& text, std::vector<CellChange> changes, int mergeId);
  void applyCells(const std::vector<CellChange>& changes, bool after);
  void showBoxText();
  void setBoxText(const QString& text);
  void inform(const QString& text, const QString& title);

  sheet::SheetDocument& doc_;
  ShellState& state_;
  Prompter& prompter_;
  QTableView* grid_;
  QLineEdit* box_;
  SheetModel* model_;
  QUndoStack* undo_;
  sheet::ClipboardState clipboard_;
  QMenu* menu_ = nullptr;
  QAction* copyAction_ = nullptr;
  QAction* cutAction_ = nullptr;
  QAction* pasteAction_ = nullptr;
  QAction* deleteAction_ = nullptr;
  bool editingEnabled_ = true;
  bool settingBox_ = false;      // the box's text is being set from the cell, not typed
  bool inBlockCommand_ = false;  // the cursor moves of a block command validate nothing
  int session_ = 0;              // counts the cursor's stays in a cell; typing merges within one
};

}  // namespace vesk::shell
