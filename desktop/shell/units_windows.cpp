/*
 * Builds the two unit windows: SetUnitsWindow lists components and the units each may take, and
 * CarbonOptionWindow offers the ways of entering inorganic carbon. Both change the shared
 * SheetDocument only through sheet functions and show what a sheet::UnitsDialog holds. A units
 * window keeps a copy of the document from before it opened. On Ok, after conversion, it passes
 * that copy to the undo recorder only when UnitsStateDiffers finds a change. The carbon window
 * applies the chosen option and, when the result asks for units, opens a units window holding the
 * document as it was before the option, so a later Ok records option and conversion as one step.
 */
#include "units_windows.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "files/units_master.h"
#include "help.h"
#include "prompter.h"
#include "sheet/state.h"

namespace vesk::shell {

namespace {

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

// Ok, Cancel and Help in a row at the foot of a window, Ok the default.
struct FootButtons {
  QPushButton* Ok;
  QPushButton* Cancel;
  QPushButton* Help;
};
// The buttons are parented to the window and their row is added to the caller's layout. Making Ok
// the default lets Enter press it.
FootButtons AddFootButtons(QDialog* window, QBoxLayout* layout) {
  auto* row = new QHBoxLayout;
  FootButtons buttons{new QPushButton(OkButtonText, window),
                      new QPushButton(CancelButtonText, window),
                      new QPushButton(HelpButtonText, window)};
  buttons.Ok->setObjectName("cmdOk");
  buttons.Cancel->setObjectName("cmdCancel");
  buttons.Help->setObjectName("cmdHelp");
  buttons.Ok->setDefault(true);
  row->addWidget(buttons.Ok);
  row->addWidget(buttons.Cancel);
  row->addWidget(buttons.Help);
  layout->addLayout(row);
  return buttons;
}

void NameWindow(QDialog* window, const char* name) {
  window->setObjectName(name);
  window->setWindowTitle(sheet::AppTitle);
}

// Any answer other than Yes or No becomes Cancel.
sheet::Answer SheetAnswer(Answer answer) {
  switch (answer) {
    case Answer::Yes: return sheet::Answer::Yes;
    case Answer::No: return sheet::Answer::No;
    default: return sheet::Answer::Cancel;
  }
}

// NaN differs from itself, so the second test counts two NaN values as equal; a cell that holds
// NaN before and after is then unchanged.
bool SameCell(const sheet::Cell& a, const sheet::Cell& b) {
  return a.Text == b.Text && (a.Value == b.Value || (a.Value != a.Value && b.Value != b.Value));
}

bool SameParam(const sheet::ParamInfo& a, const sheet::ParamInfo& b) {
  return a.Column == b.Column && a.Name == b.Name && a.Units == b.Units && a.Factor == b.Factor &&
         a.RangeLow == b.RangeLow && a.RangeHigh == b.RangeHigh;
}

}  // namespace

// Each dimension takes the larger of the twips size and the layout's minimum; for example, 300
// pixels against a minimum of 340 gives 340. Without a layout, QSize() is (-1,-1), so the twips
// size wins.
void FitFixedSize(QWidget* window, int widthTwips, int heightTwips) {
  const QSize needed = window->layout() != nullptr ? window->layout()->minimumSize() : QSize();
  window->setFixedSize(std::max(PixelsOfTwips(widthTwips), needed.width()),
                       std::max(PixelsOfTwips(heightTwips), needed.height()));
}

// An exclusive group will not uncheck its checked button, so exclusivity is lifted while every
// button is cleared.
void UnmarkOptions(QButtonGroup* group) {
  group->setExclusive(false);
  for (QAbstractButton* button : group->buttons()) button->setChecked(false);
  group->setExclusive(true);
}

bool UnitsStateDiffers(const sheet::SheetDocument& a, const sheet::SheetDocument& b) {
  // Any difference in carbon input or in the number of columns or parameters counts at once; after
  // that the grid is compared cell by cell and the parameters field by field.
  if (a.Carbon.CarbonInput != b.Carbon.CarbonInput || a.Grid.size() != b.Grid.size() ||
      a.Params.size() != b.Params.size())
    return true;
  for (std::size_t c = 0; c < a.Grid.size(); ++c) {
    if (a.Grid[c].size() != b.Grid[c].size()) return true;
    for (std::size_t r = 0; r < a.Grid[c].size(); ++r)
      if (!SameCell(a.Grid[c][r], b.Grid[c][r])) return true;
  }
  for (std::size_t id = 0; id < a.Params.size(); ++id)
    if (!SameParam(a.Params[id], b.Params[id])) return true;
  return false;
}

// ---- SetUnits ----

SetUnitsWindow::SetUnitsWindow(sheet::SheetDocument& doc, Prompter& prompter, HelpViewer* help,
                               QWidget* parent)
    : QDialog(parent), doc_(doc), prompter_(prompter), help_(help) {
  NameWindow(this, UnitsWindowName);

  auto* layout = new QVBoxLayout(this);
  box_ = new QGroupBox(sheet::UnitsBoxTitle, this);
  box_->setObjectName("fraUnits");
  auto* grid = new QGridLayout(box_);
  auto* componentHeading = new QLabel(sheet::UnitsComponentListHeading, box_);
  auto* unitHeading = new QLabel(sheet::UnitsUnitListHeading, box_);
  components_ = new QListWidget(box_);
  components_->setObjectName("lstComponents");
  units_ = new QListWidget(box_);
  units_->setObjectName("lstUnits");
  componentHeading->setBuddy(components_);
  unitHeading->setBuddy(units_);
  grid->addWidget(componentHeading, 0, 0);
  grid->addWidget(unitHeading, 0, 1);
  grid->addWidget(components_, 1, 0);
  grid->addWidget(units_, 1, 1);
  layout->addWidget(box_);
  const FootButtons buttons = AddFootButtons(this, layout);

  // Sized after the layout is filled, so the layout's minimum accounts for every widget.
  FitFixedSize(this, UnitsWindowWidthTwips, UnitsWindowHeightTwips);

  connect(components_, &QListWidget::currentRowChanged, this, &SetUnitsWindow::showEntry);
  connect(units_, &QListWidget::currentRowChanged, this, &SetUnitsWindow::chooseUnit);
  connect(buttons.Ok, &QPushButton::clicked, this, &SetUnitsWindow::accept);
  connect(buttons.Cancel, &QPushButton::clicked, this, &SetUnitsWindow::reject);
  connect(buttons.Help, &QPushButton::clicked, this, &SetUnitsWindow::showHelp);
}

void SetUnitsWindow::openFromMenu(const std::filesystem::path& unitsMasterPath) {
  // Copied before the dialog is opened; this is the state the undo step returns to.
  const sheet::SheetDocument before = doc_;
  // The window reads its own copy of the units master file each time it opens.
  const sheet::UnitsDialog dialog =
      unitsMasterPath.empty()
          ? sheet::OpenUnitsDialog(doc_, false)
          : sheet::OpenUnitsDialog(doc_, files::ReadUnitsMasterFile(unitsMasterPath), false);
  load(dialog, before, UnitsUndoText);
}

void SetUnitsWindow::openForCarbon(const sheet::UnitsDialog& dialog,
                                   const sheet::SheetDocument& before) {
  load(dialog, before, CarbonUndoText);
}

void SetUnitsWindow::load(const sheet::UnitsDialog& dialog, const sheet::SheetDocument& before,
                          const char* undoText) {
  dialog_ = dialog;
  before_ = before;
  undoText_ = undoText;
  box_->setTitle(Text(dialog_.BoxTitle));
  // While filling_ is set, showEntry ignores the row changes that clearing the lists emits. The
  // setCurrentRow after it starts from row -1, so it fires showEntry for the selected entry. With
  // SelectedEntry -1, no row is chosen and the focus stays where it was.
  filling_ = true;
  units_->clear();
  components_->clear();
  for (const auto& entry : dialog_.Entries) components_->addItem(Text(entry.Label));
  filling_ = false;
  components_->setCurrentRow(dialog_.SelectedEntry);
  if (dialog_.SelectedEntry >= 0) components_->setFocus();
}

QString SetUnitsWindow::boxTitle() const { return box_->title(); }

void SetUnitsWindow::showEntry(int entry) {
  if (filling_) return;
  // Clearing and selecting in the unit list emit currentRowChanged; chooseUnit returns while
  // filling_ is set.
  filling_ = true;
  units_->clear();
  if (entry >= 0 && entry < static_cast<int>(dialog_.Entries.size())) {
    int current = -1;
    // UnitChoices writes the index of the column's present unit into current; if it writes none,
    // current stays -1 and nothing is highlighted.
    for (const auto& unit : sheet::UnitChoices(doc_, dialog_, entry, &current))
      units_->addItem(Text(unit));
    // Highlighting the column's unit is not a choice of unit.
    units_->setCurrentRow(current);
  }
  filling_ = false;
}

void SetUnitsWindow::chooseUnit(int row) {
  // Row -1 comes from a cleared list. A choice goes into the document at once through ChooseUnit;
  // the conversion of values waits for Ok.
  if (filling_ || row < 0) return;
  const int entry = components_->currentRow();
  if (entry < 0 || entry >= static_cast<int>(dialog_.Entries.size())) return;
  sheet::ChooseUnit(doc_, dialog_, entry, units_->item(row)->text().toStdString());
}

void SetUnitsWindow::accept() {
  hide();
  // An empty question is never asked and counts as No. The question box is owned by the parent
  // widget, because this window is already hidden.
  const std::string question = sheet::ConversionQuestion(doc_);
  sheet::Answer answer = sheet::Answer::No;
  if (!question.empty())
    answer = SheetAnswer(prompter_.askYesNoCancel(parentWidget(), sheet::AppTitle, Text(question)));
  sheet::ConvertUnits(doc_, dialog_, answer);
  // Nothing is recorded without a recorder or a snapshot, or when the units state is unchanged.
  // Clearing before_ keeps a later accept from reusing an old snapshot.
  if (recorder_ && before_ && UnitsStateDiffers(*before_, doc_)) recorder_(undoText_, *before_);
  before_.reset();
  emit sheetChanged();
  QDialog::accept();
}

void SetUnitsWindow::reject() {
  // A carbon option changed on the way in returns to the previous one.
  sheet::CancelUnitsDialog(doc_);
  before_.reset();
  emit sheetChanged();
  QDialog::reject();
}

void SetUnitsWindow::showHelp() {
  if (help_ != nullptr) help_->showTopic(sheet::UnitsHelpContext);
}

// ---- SetDICInp ----

CarbonOptionWindow::CarbonOptionWindow(sheet::SheetDocument& doc, Prompter& prompter,
                                       HelpViewer* help, QWidget* parent)
    : QDialog(parent), doc_(doc), prompter_(prompter), help_(help) {
  NameWindow(this, CarbonWindowName);

  auto* layout = new QVBoxLayout(this);
  auto* box = new QGroupBox(sheet::CarbonOptionBoxTitle, this);
  box->setObjectName("fraDICInp");
  auto* boxLayout = new QVBoxLayout(box);
  auto* text = new QLabel(sheet::CarbonOptionText, box);
  text->setWordWrap(true);
  boxLayout->addWidget(text);
  options_ = new QButtonGroup(this);
  // The button id is the label's index, so idClicked hands choice_ that index. CarbonOptionEnabled
  // decides which options can be picked.
  for (int option = 0; option < static_cast<int>(sheet::CarbonOptionLabels.size()); ++option) {
    auto* button =
        new QRadioButton(sheet::CarbonOptionLabels[static_cast<std::size_t>(option)], box);
    button->setObjectName(QStringLiteral("optDICInp%1").arg(option));
    button->setEnabled(sheet::CarbonOptionEnabled(option));
    options_->addButton(button, option);
    boxLayout->addWidget(button);
  }
  boxLayout->addStretch();
  layout->addWidget(box);
  const FootButtons buttons = AddFootButtons(this, layout);

  FitFixedSize(this, CarbonWindowWidthTwips, CarbonWindowHeightTwips);

  connect(options_, &QButtonGroup::idClicked, this, [this](int option) { choice_ = option; });
  connect(buttons.Ok, &QPushButton::clicked, this, &CarbonOptionWindow::accept);
  connect(buttons.Cancel, &QPushButton::clicked, this, &CarbonOptionWindow::reject);
  // Every button of this window closes it, Help too.
  connect(buttons.Help, &QPushButton::clicked, this, [this] {
    if (help_ != nullptr) help_->showTopic(sheet::UnitsHelpContext);
    reject();
  });
}

QRadioButton* CarbonOptionWindow::optionButton(int option) const {
  // Null when no button has that id.
  return qobject_cast<QRadioButton*>(options_->button(option));
}

void CarbonOptionWindow::showEvent(QShowEvent* event) {
  // Each opening starts afresh: nothing marked, the choice DIC.
  if (!event->spontaneous()) {
    UnmarkOptions(options_);
    choice_ = sheet::InitialCarbonChoice;
  }
  QDialog::showEvent(event);
}

void CarbonOptionWindow::accept() {
  // Copied before ApplyCarbonOption, so the units window's undo step also covers the option
  // change.
  const sheet::SheetDocument before = doc_;
  sheet::CarbonOptionResult result = sheet::ApplyCarbonOption(doc_, choice_);
  QDialog::accept();
  // When the option needs no units window, the accept ends here and records no undo step.
  if (!result.ShowUnits) return;
  // The units window ends the change (its Cancel returns to the old option), so it lives on
  // after this window, over the same parent.
  auto* units = new SetUnitsWindow(doc_, prompter_, help_, parentWidget());
  // The window deletes itself on close and gets the same undo recorder. open() is window-modal and
  // returns at once, so this accept ends while the units window is still open.
  units->setAttribute(Qt::WA_DeleteOnClose);
  units->setUndoRecorder(recorder_);
  units->openForCarbon(result.Dialog, before);
  unitsWindow_ = units;
  emit unitsWindowOpened(units);
  units->open();
}

}  // namespace vesk::shell
