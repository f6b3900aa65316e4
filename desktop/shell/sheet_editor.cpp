/*
 * Connects a QTableView over SheetModel and a one-line text box to a SheetDocument, so that cells
 * are typed, pasted, cut, deleted and undone as in a spreadsheet. An event filter sends key
 * presses on the grid to gridKey and on the box to boxKey. Each cell change goes through writeCell
 * or a block command into recordChanges, which pushes a CellsCommand whose redo, run by the push,
 * calls applyCells to write the document and refresh the model. session_ counts the cursor's stays
 * in cells, so typing merges into one undo step per stay; inBlockCommand_ keeps cursor moves made
 * by commands from checking cells.
 */
#include "shell/sheet_editor.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QUndoCommand>
#include <QUndoStack>
#include <algorithm>
#include <optional>
#include <utility>

#include "sheet/text.h"
#include "sheet/validation.h"
#include "shell/prompter.h"
#include "shell/sheet_model.h"
#include "shell/shell_state.h"

namespace vesk::shell {
namespace {

// Shared by every typing step; QUndoStack only tries to merge a pushed step with the top one when
// their ids are equal.
constexpr int TypingMergeId = 1;
// QUndoStack never merges a step whose id is -1, so each block command stays a step of its own.
constexpr int NoMerge = -1;
// Applied in the constructor: once the stack holds this many steps, pushing a new one drops the
// oldest.
constexpr int UndoLimit = 200;

const char* const TypingStep = "Typing";
const char* const PasteStep = "Paste";
const char* const CutStep = "Cut";
const char* const DeleteStep = "Delete";

// Columns from sheet::FirstParamColumn on hold numbers that get checked; the columns before it do
// not.
bool IsParamColumn(int column) { return column >= sheet::FirstParamColumn; }
bool IsLabelColumn(int column) {
  return column == sheet::SiteColumn || column == sheet::SampleColumn;
}

// A character a user types into a cell: not a control code (the sheet takes codes above 30).
bool IsPrintable(const QString& text) {
  return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
    return c.unicode() > 30 && c != QChar(0x7F);
  });
}

// A key whose character is typed: Ctrl, Alt and Meta keep their meaning (shortcuts, menu keys).
bool TypesText(Qt::KeyboardModifiers mods) {
  return (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
}

// Two cells count as equal only when both text and value match; equal pairs are left out of steps.
bool SameCell(const sheet::Cell& a, const sheet::Cell& b) {
  return a.Text == b.Text && a.Value == b.Value;
}

}  // namespace

// One cell's contents on each side of a step; Row and Column are the arguments of doc_.At.
struct SheetEditor::CellChange {
  int Row = 0;
  int Column = 0;
  sheet::Cell Before;
  sheet::Cell After;
};

// One undo step over cells: their texts and values before and after. Typing in one cell makes
// one step that grows with every key (and takes the cell's check when the cursor leaves).
class SheetEditor::CellsCommand : public QUndoCommand {
 public:
  // `session` is the editor's session_ when the step was made; typesInto compares it with the
  // current one.
  CellsCommand(SheetEditor& editor, const QString& text, std::vector<CellChange> changes,
               int mergeId, int session)
      : QUndoCommand(text),
        editor_(editor),
        changes_(std::move(changes)),
        mergeId_(mergeId),
        session_(session) {}

  int id() const override { return mergeId_; }
  void undo() override { editor_.applyCells(changes_, false); }
  void redo() override { editor_.applyCells(changes_, true); }
  // QUndoStack calls this with the step just pushed, after running its redo, when its id equals
  // this one's. Only a single-cell step into the same cell during the same stay merges: this step
  // keeps its Before and takes the new After. In a label cell, typing "a" then Backspace leaves
  // Before and After equal, so the step is marked obsolete and the stack drops it.
  bool mergeWith(const QUndoCommand* other) override {
    const auto* next = dynamic_cast<const CellsCommand*>(other);
    if (next == nullptr || next->changes_.size() != 1 ||
        !typesInto(next->changes_[0].Row, next->changes_[0].Column, next->session_))
      return false;
    changes_[0].After = next->changes_[0].After;
    setObsolete(SameCell(changes_[0].Before, changes_[0].After));
    return true;
  }
  // Whether this step is the typing in (row, column) during the cursor's current stay there.
  bool typesInto(int row, int column, int session) const {
    // Used by mergeWith and by validate; a NoMerge step or a step over several cells never counts
    // as typing.
    return mergeId_ == TypingMergeId && session_ == session && changes_.size() == 1 &&
           changes_[0].Row == row && changes_[0].Column == column;
  }

 private:
  SheetEditor& editor_;
  std::vector<CellChange> changes_;
  int mergeId_;
  int session_;
};

// One undo step over the whole document (a unit conversion), from copies before and after.
class SheetEditor::DocumentCommand : public QUndoCommand {
 public:
  // `before` and `after` are whole copies of the document, held for the life of the step.
  DocumentCommand(SheetEditor& editor, const QString& text, sheet::SheetDocument before,
                  sheet::SheetDocument after)
      : QUndoCommand(text), editor_(editor), before_(std::move(before)), after_(std::move(after)) {}
  void undo() override { restore(before_); }
  void redo() override {
    // Pushing the step follows a change already made.
    if (first_) {
      first_ = false;
      return;
    }
    restore(after_);
  }

 private:
  // Copies `doc` over the editor's document, marks its data changed, then refreshes the model's
  // columns, the box and listeners through edited().
  void restore(const sheet::SheetDocument& doc) {
    editor_.doc_ = doc;
    editor_.doc_.DataChanged = true;
    editor_.model_->columnsChanged();
    editor_.showBoxText();
    emit editor_.edited();
  }
  SheetEditor& editor_;
  sheet::SheetDocument before_;
  sheet::SheetDocument after_;
  bool first_ = true;
};

SheetEditor::SheetEditor(sheet::SheetDocument& doc, ShellState& state, Prompter& prompter,
                         QTableView* grid, QLineEdit* txtEdit, SheetModel* model, QObject* parent)
    : QObject(parent),
      doc_(doc),
      state_(state),
      prompter_(prompter),
      grid_(grid),
      box_(txtEdit),
      model_(model),
      undo_(new QUndoStack(this)) {
  // A whole-document step holds two copies of the sheet; a long session keeps the last steps.
  undo_->setUndoLimit(UndoLimit);
  // The model is only set when the view lacks it, since setModel gives the view a new selection
  // model; the currentChanged connection below uses whichever selection model the view ends with.
  if (grid_->model() != model_) grid_->setModel(model_);
  // The heading rows and the row-number column are cells of the model: the view's own headers
  // would repeat them.
  grid_->horizontalHeader()->hide();
  grid_->verticalHeader()->hide();
  grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Rows as tight as a spreadsheet's: the text's height and a small margin.
  grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
  // The view never opens its own editors: keys reach the cells through the event filter and the
  // text box.
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionMode(QAbstractItemView::ContiguousSelection);
  grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
  grid_->setWordWrap(false);
  grid_->setTabKeyNavigation(true);
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // One width per column, measured with the grid's font; columns beyond the returned list keep the
  // view's default width.
  const std::vector<int> widths = NaturalColumnWidths(doc_, grid_->fontMetrics());
  for (std::size_t c = 0; c < widths.size(); ++c)
    grid_->setColumnWidth(static_cast<int>(c), widths[c]);

  // Both widgets' events come to eventFilter, which tells them apart by `watched`.
  grid_->installEventFilter(this);
  box_->installEventFilter(this);
  connect(box_, &QLineEdit::textEdited, this, &SheetEditor::boxEdited);
  connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &SheetEditor::currentChanged);
  connect(grid_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { contextMenu(grid_->viewport()->mapToGlobal(pos)); });
  // Starts the cursor at the first observation row in the site column and fills the box from that
  // cell.
  setCurrentCell(sheet::FirstObservationRow, sheet::SiteColumn);
  showBoxText();
}

SheetEditor::~SheetEditor() = default;

// Without a current index the cursor counts as the first observation row; currentColumn falls back
// to the site column the same way.
int SheetEditor::currentRow() const {
  const QModelIndex current = grid_->currentIndex();
  return current.isValid() ? current.row() : sheet::FirstObservationRow;
}

int SheetEditor::currentColumn() const {
  const QModelIndex current = grid_->currentIndex();
  return current.isValid() ? current.column() : sheet::SiteColumn;
}

// Out-of-range positions are clamped, not rejected: a row past the sheet goes to SheetRowCount -
// 1, column -1 to column 0.
void SheetEditor::setCurrentCell(int row, int column) {
  row = std::clamp(row, 0, sheet::SheetRowCount - 1);
  column = std::clamp(column, 0, doc_.LastColumn());
  grid_->setCurrentIndex(model_->index(row, column));
}

// Returns the bounding rectangle of every selected range: rows 1 to 2 in column 3 and rows 4 to 5
// in columns 1 to 2 give rows 1 to 5, columns 1 to 3. With nothing selected it is the current cell
// alone.
sheet::SheetSelection SheetEditor::selection() const {
  const QItemSelection ranges = grid_->selectionModel()->selection();
  if (ranges.isEmpty())
    return sheet::SelectionBetween(currentRow(), currentColumn(), currentRow(), currentColumn());
  int top = ranges.first().top(), bottom = ranges.first().bottom();
  int left = ranges.first().left(), right = ranges.first().right();
  for (const QItemSelectionRange& range : ranges) {
    top = std::min(top, range.top());
    bottom = std::max(bottom, range.bottom());
    left = std::min(left, range.left());
    right = std::max(right, range.right());
  }
  return sheet::SelectionBetween(top, left, bottom, right);
}

// Any of the actions may be null and is then skipped; the menu is shown by contextMenu.
void SheetEditor::setEditMenu(QMenu* menu, QAction* copy, QAction* cut, QAction* paste,
                              QAction* del) {
  menu_ = menu;
  copyAction_ = copy;
  cutAction_ = cut;
  pasteAction_ = paste;
  deleteAction_ = del;
  if (menu_ != nullptr) {
    // The menu may be the window's Edit menu too: once it closes, its commands work again
    // wherever their shortcuts are pressed.
    connect(menu_, &QMenu::aboutToHide, this, [this] {
      for (QAction* action : {copyAction_, cutAction_, pasteAction_, deleteAction_})
        if (action != nullptr) action->setEnabled(true);
    });
  }
}

// The clipboard and the selection are read afresh on each call, just before the context menu
// opens.
void SheetEditor::updateEditActions() {
  const bool pasteable =
      sheet::ClipboardHasText(QGuiApplication::clipboard()->text().toStdString());
  const bool hasText = sheet::SelectionHasText(doc_, selection());
  if (pasteAction_ != nullptr) pasteAction_->setEnabled(pasteable);
  for (QAction* action : {copyAction_, cutAction_, deleteAction_})
    if (action != nullptr) action->setEnabled(hasText);
}

// Turning editing off also makes the box read-only at once through showBoxText.
void SheetEditor::setEditingEnabled(bool enabled) {
  editingEnabled_ = enabled;
  showBoxText();
}

// The caller must already have changed doc_; `before` is its earlier copy and the current doc_ is
// copied as the step's after state.
void SheetEditor::pushDocumentSnapshot(const QString& text, const sheet::SheetDocument& before) {
  undo_->push(new DocumentCommand(*this, text, before, doc_));
}

// Old steps are cleared because undoing them would write earlier contents into the new document.
// The session bump keeps the first cell from merging with anything, and inBlockCommand_ stops the
// move from checking the cell at the previous cursor position.
void SheetEditor::documentReplaced() {
  undo_->clear();
  ++session_;
  inBlockCommand_ = true;
  setCurrentCell(sheet::FirstObservationRow, sheet::SiteColumn);
  inBlockCommand_ = false;
  showBoxText();
}

// ---------------------------------------------------------------------------------------------
// Keys

bool SheetEditor::eventFilter(QObject* watched, QEvent* event) {
  // Only key presses and shortcut overrides are handled here; every other event goes on unchanged.
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
    return QObject::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (watched == grid_) {
    if (event->type() == QEvent::ShortcutOverride) {
      // The grid takes its editing keys before the window's shortcuts see them, so that the
      // same key press never runs a command twice.
      const bool plain =
          key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier;
      if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut) ||
          key->matches(QKeySequence::Paste) ||
          (plain && (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace)) ||
          (TypesText(key->modifiers()) && IsPrintable(key->text()))) {
        // Accepting the override makes Qt deliver the key to the grid as an ordinary KeyPress,
        // handled by gridKey, instead of firing a window shortcut.
        key->accept();
        return true;
      }
      return false;
    }
    // True consumes a key that gridKey handled; false lets the view navigate with it (arrows, Tab
    // and the like).
    return gridKey(key);
  }
  // Shortcut overrides in the box go on, so the line edit's own editing shortcuts keep working.
  if (watched == box_ && event->type() == QEvent::KeyPress) return boxKey(key);
  return QObject::eventFilter(watched, event);
}

bool SheetEditor::gridKey(QKeyEvent* key) {
  if (key->matches(QKeySequence::Copy)) {
    copy();
    return true;
  }
  if (key->matches(QKeySequence::Cut)) {
    cut();
    return true;
  }
  if (key->matches(QKeySequence::Paste)) {
    paste();
    return true;
  }
  // The keypad flag is dropped, so keypad Enter and keypad digits act like the main keys.
  const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
  // Ctrl with an arrow only shows a message; any other Ctrl key goes on to the view.
  if (mods == Qt::ControlModifier) {
    switch (key->key()) {
      case Qt::Key_Down:
      case Qt::Key_Up:
      case Qt::Key_Left:
      case Qt::Key_Right: arrowMessage(key->key()); return true;
      default: return false;
    }
  }
  if (mods == Qt::NoModifier) {
    switch (key->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter: enterInGrid(); return true;
      case Qt::Key_Delete: deleteSelection(); return true;
      case Qt::Key_Backspace: backspace(); return true;
      default: break;
    }
  }
  // Shift is allowed here, so capitals and shifted symbols are typed.
  if (TypesText(mods) && IsPrintable(key->text())) {
    typeCharacter(key->text());
    return true;
  }
  return false;
}

bool SheetEditor::boxKey(QKeyEvent* key) {
  const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
  // Only Enter without Shift, Ctrl or Alt (keypad Enter included) confirms the box; the others go
  // on to the line edit.
  if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
      (mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0) {
    enterInBox();
    return true;
  }
  // A full label takes no more characters.
  if (IsLabelColumn(currentColumn()) && TypesText(mods) && IsPrintable(key->text()) &&
      !box_->hasSelectedText() &&
      sheet::Utf8Length(box_->text().toStdString()) >= static_cast<std::size_t>(sheet::LabelLimit))
    return true;
  // Every other key goes on to the line edit, whose textEdited signal reaches boxEdited.
  return false;
}

// Typing in the grid appends to the cell's text rather than replacing it; a cell that is not
// editable, or editing turned off, makes the key do nothing.
void SheetEditor::typeCharacter(const QString& text) {
  const int row = currentRow(), column = currentColumn();
  if (!editingEnabled_ || !SheetModel::isEditableCell(doc_, row, column)) return;
  // A reference into the document, read before writeCell records the new text.
  const std::string& current = doc_.At(row, column).Text;
  if (IsLabelColumn(column)) {
    const std::size_t room = static_cast<std::size_t>(sheet::LabelLimit);
    const std::size_t length = sheet::Utf8Length(current);
    // A full label keeps its text: the box is refreshed and nothing is recorded. Otherwise key
    // text longer than the room left is cut: if LabelLimit were 10 and 9 characters were present,
    // only the first new character would stay.
    if (length >= room) {
      setBoxText(QString::fromStdString(current));
      return;
    }
    writeCell(row, column, sheet::Utf8Left(current + text.toStdString(), room));
  } else {
    writeCell(row, column, current + text.toStdString());
  }
  showBoxText();
}

// Removes the last character as counted by sheet::Utf8Length rather than the last byte; an empty
// cell is left alone.
void SheetEditor::backspace() {
  const int row = currentRow(), column = currentColumn();
  if (!editingEnabled_ || !SheetModel::isEditableCell(doc_, row, column)) return;
  const std::string& current = doc_.At(row, column).Text;
  if (current.empty()) return;
  writeCell(row, column, sheet::Utf8Left(current, sheet::Utf8Length(current) - 1));
  showBoxText();
}

// Enter in the grid clears the box and moves down one row; on the last row the cursor stays.
void SheetEditor::enterInGrid() {
  setBoxText(QString());
  if (currentRow() < sheet::SheetRowCount - 1) setCurrentCell(currentRow() + 1, currentColumn());
  showBoxText();
}

void SheetEditor::enterInBox() {
  setBoxText(QString());
  const int row = currentRow(), column = currentColumn();
  // Parameter cells are checked here even when ShowValidationMessages is off, unlike when the
  // cursor merely leaves a cell; label columns are not checked.
  if (IsParamColumn(column)) validate(row, column);
  grid_->setFocus();
  if (row < sheet::SheetRowCount - 1) setCurrentCell(row + 1, column);
  showBoxText();
}

// Runs for each edit made in the box; settingBox_ makes it ignore text set from code.
void SheetEditor::boxEdited(const QString& text) {
  if (settingBox_) return;
  const int row = currentRow(), column = currentColumn();
  // For a cell that cannot be edited, the cell's own text is put back in the box and nothing is
  // recorded.
  if (!editingEnabled_ || !SheetModel::isEditableCell(doc_, row, column)) {
    showBoxText();
    return;
  }
  std::string value = text.toStdString();
  if (IsLabelColumn(column)) {
    // Text in a label box beyond LabelLimit is cut, the box shows the cut text, and the sheet is
    // marked as not yet checked.
    const std::string cut = sheet::Utf8Left(value, static_cast<std::size_t>(sheet::LabelLimit));
    if (cut.size() != value.size()) {
      value = cut;
      doc_.InputChecked = false;
      setBoxText(QString::fromStdString(value));
    }
  }
  writeCell(row, column, value);
}

// Runs on every cursor move, including moves made by commands, which set inBlockCommand_ to skip
// the check.
void SheetEditor::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  // Leaving an observation's parameter cell checks what was entered there.
  if (!inBlockCommand_ && previous.isValid() && state_.App.ShowValidationMessages &&
      previous.row() >= sheet::FirstObservationRow && IsParamColumn(previous.column()))
    validate(previous.row(), previous.column());
  // The new stay begins after the check, so validate still finds the typing step of the cell just
  // left under the old session.
  ++session_;
  Q_UNUSED(current);
  showBoxText();
}

// Any key other than Down, Up and Left shows the right-arrow text.
void SheetEditor::arrowMessage(int key) {
  const char* text = key == Qt::Key_Down   ? ArrowDownText
                     : key == Qt::Key_Up   ? ArrowUpText
                     : key == Qt::Key_Left ? ArrowLeftText
                                           : ArrowRightText;
  inform(QString::fromLatin1(text), QString());
}

// With no menu set there is no context menu; otherwise the actions are brought up to date just
// before it pops up.
void SheetEditor::contextMenu(const QPoint& globalPos) {
  if (menu_ == nullptr) return;
  updateEditActions();
  menu_->popup(globalPos);
}

// ---------------------------------------------------------------------------------------------
// Block commands

void SheetEditor::copy() {
  const sheet::SheetSelection sel = selection();
  const sheet::ClipboardBlock block = sheet::CopySelection(doc_, sel, clipboard_);
  // An empty block leaves the system clipboard as it was.
  if (!block.Empty())
    QGuiApplication::clipboard()->setText(QString::fromStdString(sheet::ClipboardText(block)));
  // The cursor moves to the selection's top-left corner without changing the selection, and
  // without checking the cell it leaves.
  inBlockCommand_ = true;
  grid_->selectionModel()->setCurrentIndex(model_->index(sel.RowStart, sel.ColStart),
                                           QItemSelectionModel::NoUpdate);
  inBlockCommand_ = false;
}

void SheetEditor::cut() {
  if (!editingEnabled_) return;
  const sheet::SheetSelection sel = selection();
  const int row = currentRow(), column = currentColumn();
  // A copy of the grid, indexed [column][row], compared against the document after the cut.
  const auto before = doc_.Grid;
  const sheet::ClipboardBlock block = sheet::CutSelection(doc_, sel, clipboard_);
  if (!block.Empty())
    QGuiApplication::clipboard()->setText(QString::fromStdString(sheet::ClipboardText(block)));
  // The current cell is emptied with the block, even when it lies outside it.
  if (SheetModel::isEditableCell(doc_, row, column)) doc_.At(row, column) = sheet::Cell{};
  // Only cells whose text or value actually changed become part of the step.
  std::vector<CellChange> changes;
  auto collect = [&](int r, int c) {
    const sheet::Cell& was = before[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
    if (!SameCell(was, doc_.At(r, c))) changes.push_back({r, c, was, doc_.At(r, c)});
  };
  // The compared area is the selection limited to the observation rows and to columns 1 through
  // the last column.
  for (int c = std::max(sel.ColStart, 1); c <= std::min(sel.ColEnd, doc_.LastColumn()); ++c)
    for (int r = std::max(sel.RowStart, sheet::FirstObservationRow);
         r <= std::min(sel.RowEnd, sheet::LastObservationRow); ++r)
      collect(r, c);
  // A current cell outside the selection is compared on its own, as it was emptied above.
  if (SheetModel::isEditableCell(doc_, row, column) &&
      !(row >= sel.RowStart && row <= sel.RowEnd && column >= sel.ColStart && column <= sel.ColEnd))
    collect(row, column);
  // doc_ already holds the new cells; the push's redo writes the same After values again, which
  // marks the data changed and refreshes the model. An empty list records nothing.
  recordChanges(QString::fromLatin1(CutStep), std::move(changes), NoMerge);
  inBlockCommand_ = true;
  grid_->selectionModel()->setCurrentIndex(model_->index(sel.RowStart, sel.ColStart),
                                           QItemSelectionModel::NoUpdate);
  inBlockCommand_ = false;
  showBoxText();
  // Reports the text of the new current cell, which is now the selection's corner.
  emit statusText(QString::fromStdString(doc_.At(currentRow(), currentColumn()).Text));
}

void SheetEditor::deleteSelection() {
  if (!editingEnabled_) return;
  const sheet::SheetSelection sel = selection();
  const auto before = doc_.Grid;
  // The box is cleared even when nothing is deleted.
  setBoxText(QString());
  // No step is recorded when sheet::DeleteSelection returns false.
  if (!sheet::DeleteSelection(doc_, sel)) return;
  std::vector<CellChange> changes;
  for (int c = std::max(sel.ColStart, 1); c <= std::min(sel.ColEnd, doc_.LastColumn()); ++c)
    for (int r = std::max(sel.RowStart, sheet::FirstObservationRow);
         r <= std::min(sel.RowEnd, sheet::LastObservationRow); ++r) {
      const sheet::Cell& was = before[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
      if (!SameCell(was, doc_.At(r, c))) changes.push_back({r, c, was, doc_.At(r, c)});
    }
  recordChanges(QString::fromLatin1(DeleteStep), std::move(changes), NoMerge);
}

void SheetEditor::paste() {
  if (!editingEnabled_) return;
  const sheet::ClipboardBlock block =
      sheet::ParseClipboardText(QGuiApplication::clipboard()->text().toStdString());
  // Clipboard text that parses to no block does nothing.
  if (block.Empty()) return;
  const sheet::SheetSelection sel = selection();
  const auto before = doc_.Grid;
  const sheet::PasteResult result = sheet::PasteBlock(doc_, sel, block, clipboard_);
  // A paste that PasteBlock answers with a message shows it and records no step.
  if (result.ShowsMessage()) {
    inform(QString::fromStdString(result.Message), QString::fromStdString(result.Title));
    return;
  }
  if (result.Cells.empty()) return;
  // Every pasted parameter value is checked as if typed; its message names the parameter.
  std::vector<std::pair<sheet::SheetCell, QString>> messages;
  // Checking runs before the step is built, so any rewrite by ValidateCell is in the step's After
  // and is undone with the paste.
  for (const sheet::SheetCell& cell : result.Cells) {
    if (!IsParamColumn(cell.Column)) continue;
    if (auto message = sheet::ValidateCell(doc_, state_.App, cell.Row, cell.Column))
      messages.emplace_back(cell, QString::fromStdString(*message));
  }
  std::vector<CellChange> changes;
  changes.reserve(result.Cells.size());
  // Unlike cut and delete, each cell PasteBlock reports is recorded, even one whose contents did
  // not change.
  for (const sheet::SheetCell& cell : result.Cells) {
    const sheet::Cell& was =
        before[static_cast<std::size_t>(cell.Column)][static_cast<std::size_t>(cell.Row)];
    changes.push_back({cell.Row, cell.Column, was, doc_.At(cell.Row, cell.Column)});
  }
  recordChanges(QString::fromLatin1(PasteStep), std::move(changes), NoMerge);
  // Each message is shown with the cursor on its cell, then the cursor goes back to the corner.
  inBlockCommand_ = true;
  // The messages come after the step is recorded, each with the cursor on its cell;
  // inBlockCommand_ keeps these moves from checking cells again.
  for (const auto& [cell, message] : messages) {
    grid_->selectionModel()->setCurrentIndex(model_->index(cell.Row, cell.Column),
                                             QItemSelectionModel::NoUpdate);
    inform(message, QString::fromLatin1(sheet::AppTitle));
  }
  grid_->selectionModel()->setCurrentIndex(model_->index(sel.RowStart, sel.ColStart),
                                           QItemSelectionModel::NoUpdate);
  inBlockCommand_ = false;
  showBoxText();
}

// ---------------------------------------------------------------------------------------------
// Changes and undo

void SheetEditor::validate(int row, int column) {
  if (!SheetModel::isEditableCell(doc_, row, column) || !IsParamColumn(column)) return;
  // ValidateCell may rewrite the cell, so its contents are kept from before and after the call.
  const sheet::Cell before = doc_.At(row, column);
  const std::optional<std::string> message = sheet::ValidateCell(doc_, state_.App, row, column);
  const sheet::Cell after = doc_.At(row, column);
  if (!SameCell(before, after)) {
    // The check's rewrite belongs to the typing that led to it; a cell checked again without
    // being typed into only gets its standard number form, which is not an undo step.
    const QUndoCommand* top = undo_->index() > 0 && undo_->index() == undo_->count()
                                  ? undo_->command(undo_->index() - 1)
                                  : nullptr;
    // The top step is looked at only when nothing has been undone past it; otherwise top stays
    // null and the cast gives null.
    const auto* typing = dynamic_cast<const CellsCommand*>(top);
    if (typing != nullptr && typing->typesInto(row, column, session_)) {
      // The cell is put back as it was before the check, so that the pushed step's redo writes the
      // checked form and the stack merges it into the typing step.
      doc_.At(row, column) = before;
      recordChanges(QString::fromLatin1(TypingStep), {{row, column, before, after}}, TypingMergeId);
    } else {
      // The document keeps the rewrite; the model only redraws the one cell.
      model_->cellsChanged(row, column, row, column);
    }
  }
  // The message comes after the cell is rewritten and recorded.
  if (message) inform(QString::fromStdString(*message), QString::fromLatin1(sheet::AppTitle));
}

// Builds the cell's new contents without writing them; the push in recordChanges writes them
// through applyCells.
void SheetEditor::writeCell(int row, int column, const std::string& text) {
  const sheet::Cell& before = doc_.At(row, column);
  sheet::Cell after = before;
  after.Text = text;
  // A parameter cell's number follows its text; other cells keep their old value.
  if (IsParamColumn(column)) after.Value = sheet::NumberValue(text);
  // Nothing is recorded when neither text nor value changes.
  if (SameCell(before, after)) return;
  recordChanges(QString::fromLatin1(TypingStep), {{row, column, before, after}}, TypingMergeId);
}

void SheetEditor::recordChanges(const QString& text, std::vector<CellChange> changes, int mergeId) {
  // No changes means no step, so a command that changed nothing leaves the undo stack as it was.
  if (changes.empty()) return;
  undo_->push(new CellsCommand(*this, text, std::move(changes), mergeId, session_));
}

// `after` picks which side of each change is written: true for redo, false for undo. The rectangle
// starts empty (top past the last row, bottom -1) and grows to hold every written cell.
void SheetEditor::applyCells(const std::vector<CellChange>& changes, bool after) {
  int top = sheet::SheetRowCount, bottom = -1, left = doc_.ColumnCount(), right = -1;
  bool param = false;
  for (const CellChange& change : changes) {
    // A change for a column now past the document's last column is skipped.
    if (change.Column > doc_.LastColumn()) continue;
    doc_.At(change.Row, change.Column) = after ? change.After : change.Before;
    top = std::min(top, change.Row);
    bottom = std::max(bottom, change.Row);
    left = std::min(left, change.Column);
    right = std::max(right, change.Column);
    param = param || IsParamColumn(change.Column);
  }
  // bottom still -1 means no cell was written, so nothing is marked or signalled.
  if (bottom < 0) return;
  doc_.DataChanged = true;
  // A changed number makes any earlier check of the input out of date.
  if (param) doc_.InputChecked = false;
  model_->cellsChanged(top, left, bottom, right);
  const int row = currentRow(), column = currentColumn();
  // The box only follows when the current cell lies in the changed rectangle.
  if (row >= top && row <= bottom && column >= left && column <= right) showBoxText();
  emit edited();
}

void SheetEditor::showBoxText() {
  const int row = currentRow(), column = currentColumn();
  box_->setReadOnly(!editingEnabled_ || !SheetModel::isEditableCell(doc_, row, column));
  const QString text =
      column < doc_.ColumnCount() ? QString::fromStdString(doc_.At(row, column).Text) : QString();
  // Setting the text only when it differs leaves the box's cursor in place while the user types
  // there: boxEdited writes the cell, applyCells calls back here, and the texts already match.
  if (box_->text() != text) setBoxText(text);
}

// settingBox_ is true only while the text is set from code, and boxEdited returns at once during
// that time.
void SheetEditor::setBoxText(const QString& text) {
  settingBox_ = true;
  box_->setText(text);
  settingBox_ = false;
}

// Messages are parented to the grid's top-level window.
void SheetEditor::inform(const QString& text, const QString& title) {
  prompter_.inform(grid_->window(), title, text);
}

}  // namespace vesk::shell
