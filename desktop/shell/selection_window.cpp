/*
 * Builds the dialog that picks one organism–metal pair, or a parameter file of the user's own, and
 * applies it on Ok. The constructor lays out a heading row of metal names, one row per organism
 * with one radio button per metal, then a "User Selected" button, all in one QButtonGroup whose
 * ids are the choice numbers. Clicks store the id in choice_, and each show made by the program
 * clears it. accept() hands choice_ and two prompt callbacks to files::ChangeSelection, shows its
 * messages and emits selectionChanged only when it reports a change.
 */
#include "selection_window.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "files/parameter_files.h"
#include "files/selection.h"
#include "help.h"
#include "prompter.h"
#include "sheet/state.h"
#include "shell_state.h"
#include "texts.h"
#include "units_windows.h"

namespace vesk::shell {

namespace {

// Loop bounds and grid sizes: four metal columns beside six organism rows.
constexpr int MetalCount = 4;
// Also the stride of the choice number: each metal takes a run of six consecutive ids.
constexpr int OrganismCount = 6;
constexpr int FirstCladoceran =
    2;  // Daphnia magna, Daphnia pulex and Ceriodaphnia dubia: in italics
// Together with FirstCladoceran, an inclusive range: organisms 2, 3 and 4.
constexpr int LastCladoceran = 4;

// A bold label for a heading; it is created as a child of `parent`.
QLabel* Heading(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

}  // namespace

SelectionWindow::SelectionWindow(ShellState& shell, sheet::SheetDocument& doc, Prompter& prompter,
                                 HelpViewer* help, QWidget* parent)
    : QDialog(parent), shell_(shell), doc_(doc), prompter_(prompter), help_(help) {
  setObjectName(SelectionWindowName);
  setWindowTitle(sheet::AppTitle);

  // The window is small for the longest organism name beside four metal columns: narrow
  // margins and spacing give the names their room.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  auto* box = new QGroupBox(SelectionBoxTitle, this);
  box->setObjectName("fraSelect");
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(4, 2, 4, 4);
  grid->setHorizontalSpacing(4);
  grid->setVerticalSpacing(7);
  // One group for every option button, so at most one is marked at a time, and each button is
  // mapped to its choice number.
  options_ = new QButtonGroup(this);

  grid->addWidget(Heading(OrganismHeading, box), 0, 0);
  // Row 0 of the grid: "Organism" over column 0, then the metal names in columns 1 to 4, in the
  // order of shell_.App.MetalNames.
  for (int metal = 0; metal < MetalCount; ++metal) {
    const QString name =
        QString::fromStdString(shell_.App.MetalNames[static_cast<std::size_t>(metal)]);
    grid->addWidget(Heading(name, box), 0, metal + 1, Qt::AlignHCenter);
  }
  for (int organism = 0; organism < OrganismCount; ++organism) {
    const QString organismName = sheet::OrganismNames[static_cast<std::size_t>(organism)];
    auto* label = new QLabel(organismName, box);
    if (organism >= FirstCladoceran && organism <= LastCladoceran) {
      QFont font = label->font();
      font.setItalic(true);
      label->setFont(font);
    }
    grid->addWidget(label, organism + 1, 0);
    for (int metal = 0; metal < MetalCount; ++metal) {
      // The id follows the 6 x metal + organism rule: metal 2 with organism 3 gives 6 x 2 + 3 =
      // 15, placed at grid row 4, column 3.
      const int number = 6 * metal + organism;
      auto* button = new QRadioButton(box);
      button->setObjectName(QStringLiteral("optSelect%1").arg(number));
      button->setAccessibleName(
          QString::fromStdString(shell_.App.MetalNames[static_cast<std::size_t>(metal)]) + ", " +
          organismName);
      // A pair that files::IsSelectablePair rejects still gets its button and id, but the button
      // cannot be clicked.
      button->setEnabled(files::IsSelectablePair(organism, metal));
      options_->addButton(button, number);
      grid->addWidget(button, organism + 1, metal + 1, Qt::AlignHCenter);
    }
  }
  auto* line = new QFrame(box);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  // The rule, after the last organism row, spans the label column and all four metal columns.
  grid->addWidget(line, OrganismCount + 1, 0, 1, MetalCount + 1);
  auto* userSelected = new QRadioButton(UserSelectedText, box);
  // Its id is files::UserSelectedChoice, so choice_ receives it through the same idClicked path as
  // the pairs.
  userSelected->setObjectName(QStringLiteral("optSelect%1").arg(files::UserSelectedChoice));
  options_->addButton(userSelected, files::UserSelectedChoice);
  grid->addWidget(userSelected, OrganismCount + 2, 0, 1, MetalCount + 1, Qt::AlignLeft);
  grid->setColumnStretch(0, 1);
  // The empty row after "User Selected" takes the spare height, keeping the options packed at the
  // top.
  grid->setRowStretch(OrganismCount + 3, 1);
  layout->addWidget(box);

  auto* row = new QHBoxLayout;
  auto* ok = new QPushButton(OkButtonText, this);
  auto* cancel = new QPushButton(CancelButtonText, this);
  auto* helpButton = new QPushButton(HelpButtonText, this);
  ok->setObjectName("cmdOk");
  cancel->setObjectName("cmdCancel");
  helpButton->setObjectName("cmdHelp");
  ok->setDefault(true);
  row->addWidget(ok);
  row->addWidget(cancel);
  row->addWidget(helpButton);
  layout->addLayout(row);

  FitFixedSize(this, SelectionWindowWidthTwips, SelectionWindowHeightTwips);

  // Only clicks set choice_; a button marked from code does not emit idClicked and leaves choice_
  // as it was.
  connect(options_, &QButtonGroup::idClicked, this, [this](int number) { choice_ = number; });
  connect(ok, &QPushButton::clicked, this, &SelectionWindow::accept);
  connect(cancel, &QPushButton::clicked, this, &SelectionWindow::reject);
  connect(helpButton, &QPushButton::clicked, this, [this] {
    // Help is optional: with no viewer the button does nothing.
    if (help_ != nullptr) help_->showTopic(SelectionHelpContext);
  });
}

// Returns null for an id the group does not hold.
QAbstractButton* SelectionWindow::optionButton(int choice) const {
  return options_->button(choice);
}

// Spontaneous show events, such as the window system restoring the window, keep the current marks
// and choice; only shows made by the program reset them.
void SelectionWindow::showEvent(QShowEvent* event) {
  // Each opening starts afresh: nothing marked, the choice copper with fathead minnow.
  if (!event->spontaneous()) {
    UnmarkOptions(options_);
    choice_ = 0;
  }
  QDialog::showEvent(event);
}

void SelectionWindow::accept() {
  // The questions and the file dialog of the change come without the window behind them.
  hide();
  // The dialog is hidden by now, so prompts are parented to its owner.
  QWidget* owner = parentWidget();
  files::SelectionEnvironment env;
  env.ModelFolder = shell_.Folders.ModelFolder;
  env.UnitsMasterPath = shell_.Folders.UnitsMasterPath();
  // Called by ChangeSelection when a file of the user's own is needed; an empty path from the
  // dialog means the user cancelled and is returned as no value.
  env.ChooseUserParameterFile = [this, owner]() -> std::optional<std::string> {
    const QString path =
        prompter_.openFileName(owner, texts::UserParameterFileTitle,
                               QString::fromStdString(shell_.Folders.ModelFolder.string()),
                               texts::ParameterFileFilter, texts::ParameterFileSelectedFilter);
    if (path.isEmpty()) return std::nullopt;
    return path.toStdString();
  };
  // Only Yes counts as consent; any other answer is returned as false.
  env.ConfirmLostColumns = [this, owner](const std::string& question) {
    return prompter_.askYesNo(owner, sheet::AppTitle, QString::fromStdString(question),
                              LostColumnsHelpContext) == Answer::Yes;
  };

  // The whole change happens here, using the choice held when Ok is pressed.
  const files::SelectionResult result = files::ChangeSelection(doc_, shell_.App, choice_, env);
  // Every message is shown before the signal, whether or not the selection changed.
  for (const auto& message : result.Messages)
    prompter_.inform(owner, sheet::AppTitle, QString::fromStdString(message));
  if (result.Changed)
    emit selectionChanged(QString::fromStdString(result.MetalLabel),
                          QString::fromStdString(result.OrganismLabel));
  // The dialog closes as accepted even when nothing changed.
  QDialog::accept();
}

}  // namespace vesk::shell
