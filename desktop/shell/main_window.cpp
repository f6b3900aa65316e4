/*
 * Builds and runs the program's main window: the toolbar of picture buttons, the selections box,
 * the editing and description boxes, the sheet grid, the status line and the menus, all wired to
 * the sheet document doc_ and the shared state state_. The SheetModel shows doc_ in the grid, the
 * SheetEditor edits it and the RunController runs the model; all three refer to doc_, so the
 * destructor removes them first. New and open commands first settle unsaved changes and end in
 * refreshSheet, which brings the model, editor, labels and caption up to date. A single event
 * filter drives the buttons' hover pictures, the status texts, the grid's column layout on resize,
 * and help-pick mode, in which the next click on a control shows its help topic instead of acting.
 */
#include "main_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QUndoStack>
#include <QUrl>
#include <QVBoxLayout>

#include "check_report_window.h"
#include "files/parameter_files.h"
#include "files/selection.h"
#include "files/sheet_file.h"
#include "files/units_master.h"
#include "results_window.h"
#include "run_controller.h"
#include "runs/input_check.h"
#include "selection_window.h"
#include "sheet_editor.h"
#include "sheet_model.h"
#include "units_windows.h"
#include "user_folder.h"

// The pictures are compiled into the static library; its resource table is registered here,
// outside any namespace, as Qt's macro requires.
static void RegisterPictures() { Q_INIT_RESOURCE(pictures); }

namespace vesk::shell {

namespace {

namespace fs = std::filesystem;

// Sizes of the window in twips, 15 to the pixel.
constexpr int Twips = 15;
// Integer division by 15: 13635 gives 909 pixels and 7260 gives 484.
constexpr int WindowWidth = 13635 / Twips;
constexpr int WindowHeight = 7260 / Twips;
// The division truncates: 10000 / 15 gives 666, and 3300 / 15 gives 220.
constexpr int MinimumWidth = 10000 / Twips;
constexpr int MinimumHeight = 3300 / Twips;
constexpr int ButtonSize = 480 / Twips;
// The step equals the 32-pixel button size, so each button starts where the one before ends.
constexpr int ButtonStep = 480 / Twips;  // buttons stand side by side
constexpr int ToolbarWidth = 3400 / Twips;
// 2275 / 15 gives 151, less 12 gives 139 pixels.
constexpr int EditBoxWidth = 2275 / Twips - 12;

QString Title() { return QString::fromUtf8(sheet::AppTitle); }

// encodeName gives the file name in the local 8-bit encoding, and the path is built from those
// bytes; FromPath below turns such bytes back into text.
fs::path ToPath(const QString& path) { return fs::path(QFile::encodeName(path).toStdString()); }

QString FromPath(const fs::path& path) {
  return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

// The folder part of a path, ending with its separator, and the file name.
struct SplitPath {
  QString Folder;
  QString Name;
};
// Either separator counts, whichever comes last. "C:/Sheets/a.vsk" gives "C:/Sheets/" and "a.vsk";
// a path with no separator gives an empty folder and the whole path as the name. The folder keeps
// its separator so that folder plus name forms the path again.
SplitPath SplitAtLastSeparator(const QString& path) {
  const int cut = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  if (cut < 0) return {QString(), path};
  return {path.left(cut + 1), path.mid(cut + 1)};
}

// A toolbar button that shows one of its three pictures and nothing else.
class PictureButton : public QAbstractButton {
 public:
  explicit PictureButton(QWidget* parent) : QAbstractButton(parent) {
    // Clicking a button leaves the keyboard focus where it was, for example in the sheet.
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(ButtonSize, ButtonSize);
    // Mouse tracking delivers MouseMove events without a pressed button; the event filter uses
    // them to light the button and set the status text.
    setMouseTracking(true);
  }
  QSize sizeHint() const override { return {ButtonSize, ButtonSize}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // Only the icon is painted, over the whole button, with no frame or text; pressed and hovered
    // states show because setToolbarImage swaps the icon.
    icon().paint(&painter, rect());
  }
};

}  // namespace

ProgramFolders FoldersOf(const fs::path& programFolder) {
  ProgramFolders folders;
  folders.AppFolder = programFolder;
  folders.DataFolder = programFolder / "Data";
  folders.ModelFolder = programFolder / "Model";
  return folders;
}

// One quote is taken from each end if present: "\"C:/a.vsk\"" gives C:/a.vsk. A quote found only
// at the start is still removed.
QString SheetArgument(const QString& argument) {
  QString path = argument;
  if (path.startsWith('"')) path.remove(0, 1);
  if (path.endsWith('"')) path.chop(1);
  return path;
}

// With no file name the caption ends with the mode text.
QString WindowCaption(const QString& sheetFileName) {
  return Title() + texts::ResearchModeCaption + sheetFileName;
}

// Rows below FirstObservationRow all share the general sheet topic. Header rows take a topic from
// the parameter of their column. A column with no parameter id, or with an id not listed here,
// gives 0, which means no topic is shown.
int SheetHelpTopic(const sheet::SheetDocument& doc, int row, int column) {
  if (row > sheet::FirstObservationRow) return texts::HelpSheet;
  const int id = doc.IdOfColumn(column);
  if (id == 0) return 0;
  const sheet::ParamIds& ids = doc.Ids;
  if (id == ids.ParTemp) return texts::HelpTemperature;
  if (id == ids.ParPH) return texts::HelpPH;
  if (id == ids.ParHA || id == ids.ParDOC) return texts::HelpOrganicCarbon;
  if (id == ids.ParMetal) return texts::HelpMetal;
  if (id == ids.ParCa || id == ids.ParMg || id == ids.ParNa || id == ids.ParK)
    return texts::HelpCations;
  if (id == ids.ParSO4 || id == ids.ParCl) return texts::HelpAnions;
  if (id == ids.ParCarbon) return texts::HelpInorganicCarbon;
  if (id == ids.ParS) return texts::HelpSulfide;
  return 0;
}

void PlaceholderHelpViewer::say(const QString& text) {
  // status_ may be null, in which case the text goes nowhere.
  if (status_ != nullptr) status_->setText(text);
}
void PlaceholderHelpViewer::showTopic(int contextNumber) {
  say(texts::HelpTopicPrefix + QString::number(contextNumber));
}
void PlaceholderHelpViewer::showContents() {
  // The '&' of the menu text marks its access key and is dropped for the status line.
  say(QString::fromUtf8(texts::MenuContents).remove('&'));
}
void PlaceholderHelpViewer::showIndex() { say(QString::fromUtf8(texts::MenuIndex).remove('&')); }
void PlaceholderHelpViewer::showSearch() { say(QString::fromUtf8(texts::MenuSearch).remove('&')); }

MainWindow::MainWindow(ProgramFolders folders, Prompter& prompter, HelpViewer* help,
                       QWidget* parent)
    : QMainWindow(parent), prompter_(prompter) {
  // The compiled-in pictures must be registered before the window icon and the button pictures are
  // loaded from them.
  RegisterPictures();
  setObjectName("EditableGrid");
  setWindowIcon(QIcon(":/pictures/VESKICO.svg"));
  setAcceptDrops(true);

  state_.Folders = std::move(folders);
  state_.SheetFolder = FromPath(state_.Folders.DataFolder);
  doc_.DataChanged = false;
  doc_.InputChecked = false;

  // The central widgets come first: the placeholder viewer writes into status_, and the editor
  // below needs grid_ and txtEdit_.
  buildCentral();
  if (help == nullptr) {
    ownHelp_ = std::make_unique<PlaceholderHelpViewer>(status_);
    help = ownHelp_.get();
  }
  help_ = help;
  if (auto* dialogs = dynamic_cast<DialogPrompter*>(&prompter_))
    dialogs->ShowHelp = [this](int topic) { help_->showTopic(topic); };

  model_ = new SheetModel(doc_, this);
  editor_ = new SheetEditor(doc_, state_, prompter_, grid_, txtEdit_, model_, this);
  connect(editor_, &SheetEditor::statusText, this, &MainWindow::setStatus);
  connect(model_, &QAbstractItemModel::modelReset, this, &MainWindow::layoutSheet);
  connect(model_, &QAbstractItemModel::columnsInserted, this, &MainWindow::layoutSheet);
  connect(model_, &QAbstractItemModel::columnsRemoved, this, &MainWindow::layoutSheet);
  connect(model_, &QAbstractItemModel::headerDataChanged, this, &MainWindow::layoutSheet);
  // The menus come after the editor because the Edit menu takes its undo and redo actions from the
  // editor's undo stack.
  buildMenus();

  run_ = new RunController(
      doc_, state_, prompter_, *help_, [this] { return saveSheet(); }, this);
  connect(run_, &RunController::runStarted, this, [this] { setRunning(true); });
  connect(run_, &RunController::runFinished, this, [this] { setRunning(false); });

  // Pick-mode clicks and status texts of the controls; installed after the editor's filters
  // so that a click in pick mode never reaches the sheet's own handling.
  for (QObject* watched :
       std::initializer_list<QObject*>{centralWidget(), toolbarBox_, selectionsBox_, txtEdit_,
                                       fileDesc_, grid_, grid_->viewport(), statusBox_})
    watched->installEventFilter(this);
  // Each toolbar button is watched as well, for its hover, press and release pictures.
  for (QAbstractButton* b : buttons_) b->installEventFilter(this);

  resize(WindowWidth, WindowHeight);
  setMinimumSize(MinimumWidth, MinimumHeight);
  // Centres the window on the primary screen's available area.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());

  refreshLabels();
  refreshCaption();
}

MainWindow::~MainWindow() {
  // The override cursor set for pick mode is removed, so the cursor does not stay in that form
  // after the window is gone.
  if (state_.HelpPickMode) QApplication::restoreOverrideCursor();
  if (auto* dialogs = dynamic_cast<DialogPrompter*>(&prompter_)) dialogs->ShowHelp = nullptr;
  // The run, the editor and the model refer to the document, a member that dies before the
  // window's children would: they go first (a run still going is stopped).
  delete run_;
  delete editor_;
  // The grid is detached from the model before the model is deleted.
  grid_->setModel(nullptr);
  delete model_;
}

void MainWindow::buildCentral() {
  auto* central = new QWidget(this);
  central->setObjectName("Background");
  setCentralWidget(central);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(6, 4, 6, 4);
  column->setSpacing(4);

  // Toolbar box and "Current Selections" side by side.
  auto* top = new QHBoxLayout;
  top->setSpacing(6);
  toolbarBox_ = new QFrame(central);
  toolbarBox_->setObjectName("ToolbarBox");
  toolbarBox_->setFrameShape(QFrame::StyledPanel);
  // 3400 / 15 gives a toolbar box 226 pixels wide.
  toolbarBox_->setFixedWidth(ToolbarWidth);
  buildToolbar(toolbarBox_);
  top->addWidget(toolbarBox_, 0, Qt::AlignBottom);

  selectionsBox_ = new QGroupBox(texts::SelectionsBoxTitle, central);
  selectionsBox_->setObjectName("SelectionsBox");
  auto* labels = new QHBoxLayout(selectionsBox_);
  labels->setContentsMargins(8, 2, 8, 4);
  labels->setSpacing(24);
  for (std::size_t i = 0; i < opLabels_.size(); ++i) {
    opLabels_[i] = new QLabel(selectionsBox_);
    opLabels_[i]->setObjectName("opLabel");
    opLabels_[i]->setProperty("index", static_cast<int>(i));
    // The box answers for its labels: hover text and help topic are the box's.
    opLabels_[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
    labels->addWidget(opLabels_[i]);
  }
  labels->addStretch(1);
  top->addWidget(selectionsBox_, 1);
  column->addLayout(top);

  // The editing box and the description box above the sheet.
  auto* boxes = new QHBoxLayout;
  boxes->setSpacing(6);
  txtEdit_ = new QLineEdit(central);
  txtEdit_->setObjectName("TxtEdit");
  txtEdit_->setFixedWidth(EditBoxWidth);
  boxes->addWidget(txtEdit_);
  fileDesc_ = new QLineEdit(central);
  fileDesc_->setObjectName("FileDesc");
  boxes->addWidget(fileDesc_, 1);
  column->addLayout(boxes);
  connect(fileDesc_, &QLineEdit::textEdited, this, [this](const QString& text) {
    doc_.Description = text.toStdString();
    doc_.DataChanged = true;
    // textEdited fires only when the user types, so setText in refreshSheet does not mark the
    // sheet as changed. Any edit here also means the sheet needs a new input check.
    doc_.InputChecked = false;
  });

  grid_ = new QTableView(central);
  grid_->setObjectName("GrdTable");
  grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  column->addWidget(grid_, 1);

  statusBox_ = new QFrame(central);
  statusBox_->setObjectName("StatusBox");
  statusBox_->setFrameShape(QFrame::StyledPanel);
  statusBox_->setFrameShadow(QFrame::Sunken);
  auto* statusLine = new QHBoxLayout(statusBox_);
  statusLine->setContentsMargins(6, 2, 6, 2);
  status_ = new QLabel(statusBox_);
  status_->setObjectName("labMouseOver");
  // The label lets mouse events through, so entering, leaving and clicking land on the status box,
  // which the event filter watches.
  status_->setAttribute(Qt::WA_TransparentForMouseEvents);
  statusLine->addWidget(status_);
  column->addWidget(statusBox_);
}

void MainWindow::buildToolbar(QWidget* box) {
  // The box is the button height plus 8 pixels, 40 in all.
  box->setFixedHeight(ButtonSize + 8);
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    const texts::ToolButtonText& t = texts::ToolButtons[i];
    auto* button = new PictureButton(box);
    button->setObjectName(t.Name);
    button->setToolTip(t.Tooltip);
    // Buttons start at x = 20 / 15 = 1 and move right by 32 each, 4 pixels from the top: the third
    // button (index 2) sits at x 65.
    button->move(20 / Twips + static_cast<int>(i) * ButtonStep, 4);
    buttons_[i] = button;
    setToolbarImage(static_cast<int>(i), texts::PictureOff);
  }
  auto onClick = [this](int index, auto command) {
    // Connects a button's click to a command by its toolbar index.
    connect(buttons_[static_cast<std::size_t>(index)], &QAbstractButton::clicked, this, command);
  };
  onClick(texts::TbOpen, [this] { openSheet(); });
  onClick(texts::TbSave, [this] { save(); });
  onClick(texts::TbSelect, [this] { selectMetalAndOrganism(); });
  onClick(texts::TbMode, [this] { toggleMode(); });
  onClick(texts::TbCheck, [this] { checkInputs(); });
  onClick(texts::TbRun, [this] { runModel(); });
  onClick(texts::TbHelp, [this] { helpButton(); });
}

void MainWindow::buildMenus() {
  QMenuBar* bar = menuBar();
  // Adds a menu command; a null shortcut leaves the command without a key.
  auto item = [this](QMenu* menu, const char* text, const char* shortcut, auto slot) {
    QAction* action = menu->addAction(QString::fromUtf8(text));
    if (shortcut != nullptr) action->setShortcut(QKeySequence(QString::fromUtf8(shortcut)));
    connect(action, &QAction::triggered, this, slot);
    return action;
  };

  QMenu* file = bar->addMenu(texts::MenuFile);
  file->setObjectName("mnFile");
  item(file, texts::MenuNew, texts::ShortcutNew, [this] { newSheet(); })->setObjectName("mnNew");
  item(file, texts::MenuOpen, texts::ShortcutOpen, [this] {
    openSheet();
  })->setObjectName("mnOpen");
  file->addSeparator();
  item(file, texts::MenuSave, texts::ShortcutSave, [this] { save(); })->setObjectName("mnSave");
  item(file, texts::MenuSaveAs, texts::ShortcutSaveAs, [this] {
    saveAs();
  })->setObjectName("mnSaveAs");
  file->addSeparator();
  item(file, texts::MenuQuit, texts::ShortcutQuit, [this] { quit(); })->setObjectName("mnQuit");

  // The sheet's block commands. While the grid has the focus the editor takes these keys
  // itself and the shortcuts stay silent, so a key press acts once.
  QMenu* edit = bar->addMenu(texts::MenuEdit);
  edit->setObjectName("mnEdit");
  QAction* undo =
      editor_->undoStack()->createUndoAction(this, QString::fromUtf8(texts::MenuUndo).remove('&'));
  undo->setObjectName("mnUndo");
  undo->setShortcut(QKeySequence::Undo);
  QAction* redo =
      editor_->undoStack()->createRedoAction(this, QString::fromUtf8(texts::MenuRedo).remove('&'));
  redo->setObjectName("mnRedo");
  redo->setShortcut(QKeySequence::Redo);
  edit->addAction(undo);
  edit->addAction(redo);
  edit->addSeparator();
  QAction* copy = item(edit, texts::MenuCopy, texts::ShortcutCopy, [this] { editor_->copy(); });
  copy->setObjectName("mnCopy");
  QAction* cut = item(edit, texts::MenuCut, texts::ShortcutCut, [this] { editor_->cut(); });
  cut->setObjectName("mnCut");
  QAction* paste = item(edit, texts::MenuPaste, texts::ShortcutPaste, [this] { editor_->paste(); });
  paste->setObjectName("mnPaste");
  QAction* del =
      item(edit, texts::MenuDelete, texts::ShortcutDelete, [this] { editor_->deleteSelection(); });
  del->setObjectName("mnDelete");
  // The editor receives its actions so that it can enable and disable them as the selection
  // changes.
  editor_->setEditMenu(edit, copy, cut, paste, del);

  // Only Research Mode is offered: the menu that would choose another stays disabled.
  viewMenu_ = bar->addMenu(texts::MenuView);
  viewMenu_->setObjectName("mnView");
  viewMenu_->addAction(texts::MenuAnalytical)->setObjectName("mnAnalytical");
  viewMenu_->addAction(texts::MenuProbabilistic)->setObjectName("mnProbabilistic");
  viewMenu_->addAction(texts::MenuResearch)->setObjectName("mnResearch");
  for (QAction* a : viewMenu_->actions()) a->setEnabled(false);
  viewMenu_->setEnabled(false);
  viewMenu_->menuAction()->setEnabled(false);

  // The two commands repeated most, on keys of their own.
  auto key = [this](const char* name, QKeySequence sequence, auto slot) {
    auto* action = new QAction(this);
    action->setObjectName(name);
    action->setShortcut(sequence);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, slot);
    addAction(action);
  };
  key("mnRun", QKeySequence(Qt::Key_F5), [this] { runModel(); });
  key("mnCheck", QKeySequence(Qt::Key_F7), [this] { checkInputs(); });

  QMenu* inputs = bar->addMenu(texts::MenuInputs);
  inputs->setObjectName("mnInputs");
  item(inputs, texts::MenuSetUnits, nullptr, [this] { setUnits(); })->setObjectName("mnSetUnits");
  item(inputs, texts::MenuInorganicCarbon, nullptr, [this] {
    inorganicCarbon();
  })->setObjectName("mnCarbon");

  QMenu* help = bar->addMenu(texts::MenuHelp);
  help->setObjectName("mnHelp");
  item(help, texts::MenuContents, nullptr, [this] {
    help_->showContents();
  })->setObjectName("mnContents");
  item(help, texts::MenuIndex, nullptr, [this] { help_->showIndex(); })->setObjectName("mnIndex");
  item(help, texts::MenuSearch, nullptr, [this] {
    help_->showSearch();
  })->setObjectName("mnSearch");
  help->addSeparator();
  item(help, texts::MenuSupport, nullptr, [this] { showSupport(); })->setObjectName("mnSupport");
  help->addSeparator();
  item(help, texts::MenuAbout, nullptr, [this] { showAbout(); })->setObjectName("mnAbout");

  // A click on a top-level menu leaves the toolbar's hover state.
  for (QMenu* menu : {file, edit, inputs, help})
    connect(menu, &QMenu::aboutToShow, this, &MainWindow::leaveButton);
}

// ---- start-up --------------------------------------------------------------------------------

void MainWindow::loadDefaultColumns() {
  sheet::AppState& app = state_.App;
  // Looks for the parameter file of the selected metal and organism in the Model folder; its
  // messages are shown even when a file is found.
  const files::ParameterFileSearch search =
      files::FindParameterFile(files::ListFolder(state_.Folders.ModelFolder),
                               state_.Folders.ModelFolder, app.MetalIndex, app.OrganismIndex);
  for (const std::string& message : search.Messages) prompter_.inform(this, Title(), Utf8(message));
  // The path is stored even when it is empty, so newSheet later knows that there is no file to
  // rebuild columns from.
  app.ParameterFilePath = search.Path;
  // Without a parameter file, or when it cannot be read, the sheet keeps the columns it already
  // has.
  if (search.Path.empty()) return;
  const files::ComponentsRead read = files::ReadParameterComponentsFile(search.Path);
  if (!read.Result.Ok) {
    prompter_.inform(this, Title(), Utf8(read.Result.Error));
    return;
  }
  sheet::LoadParameterColumns(doc_, read.Components,
                              files::ReadUnitsMasterFile(state_.Folders.UnitsMasterPath()), app);
}

void MainWindow::start(const QStringList& arguments) {
  sheet::AppState& app = state_.App;
  app.PredictionMode = sheet::ToxicityPrediction;
  app.OperatingMode = sheet::ResearchMode;
  QString failure;
  // With no argument, or an empty one, the sheet starts from the first metal and organism in the
  // Data folder.
  if (arguments.isEmpty() || arguments.front().isEmpty()) {
    state_.SheetFolder = FromPath(state_.Folders.DataFolder);
    app.MetalIndex = 0;
    app.OrganismIndex = 0;
    loadDefaultColumns();
  } else {
    // The flag is set only while the startup file is being opened and is cleared afterwards.
    app.StartupLoad = true;
    const QString path = SheetArgument(arguments.front());
    const SplitPath split = SplitAtLastSeparator(path);
    // The folder and name are set before the open and set again by openPath if it succeeds.
    state_.SheetFolder = split.Folder;
    state_.SheetFileName = split.Name;
    if (!openPath(path)) {
      // The sheet stays usable: the default selection's columns, and no file name that a
      // later Save would write over the unreadable file with.
      state_.SheetFileName.clear();
      state_.SheetFolder = FromPath(state_.Folders.DataFolder);
      loadDefaultColumns();
    }
    // The modes are set again after the open, so the window starts in Research Mode with toxicity
    // prediction whatever the opened file left in them.
    app.OperatingMode = sheet::ResearchMode;
    app.PredictionMode = sheet::ToxicityPrediction;
    app.StartupLoad = false;
  }
  refreshSheet();
  show();
}

// ---- caption, labels, status line ------------------------------------------------------------

void MainWindow::refreshCaption() { setWindowTitle(WindowCaption(state_.SheetFileName)); }

void MainWindow::refreshLabels() {
  opLabels_[0]->setText(Utf8(files::MetalLabel(state_.App)));
  opLabels_[1]->setText(Utf8(files::OrganismLabel(state_.App)));
  opLabels_[2]->setText(state_.App.PredictionMode == sheet::SpeciationPrediction
                            ? texts::SpeciationModeLabel
                            : texts::ToxicityModeLabel);
}

void MainWindow::setStatus(const QString& text) { status_->setText(text); }

void MainWindow::refreshSheet() {
  // The model is reset first, so that the editor, the labels and the column layout all work on the
  // new document's columns.
  model_->documentReset();
  editor_->documentReplaced();
  fileDesc_->setText(Utf8(doc_.Description));
  fileDesc_->setCursorPosition(0);  // a long description shows its beginning
  refreshLabels();
  refreshCaption();
  layoutSheet();
  emit sheetReset();
}

void MainWindow::layoutSheet() {
  if (grid_ == nullptr || model_ == nullptr) return;
  // Each column's natural width comes from its contents in the grid's font; ShareColumnWidths then
  // shares out the grid's width.
  const std::vector<int> natural = NaturalColumnWidths(doc_, QFontMetrics(grid_->font()));
  // The room beside the columns for the row header, the frame and the scroll bar: the sheet's
  // margin in twips, or what the style really takes when that is more.
  int margin = 2 * grid_->frameWidth() + grid_->verticalScrollBar()->sizeHint().width();
  if (!grid_->verticalHeader()->isHidden()) margin += grid_->verticalHeader()->width();
  sheet::LayoutMetrics metrics;
  // The layout metrics are in twips and are turned into pixels here; the margin is the larger of
  // the sheet's margin and what the frame, scroll bar and row header really take.
  metrics.Margin = std::max(metrics.Margin / Twips, margin);
  metrics.Slack = metrics.Slack / Twips;
  // The step is at least one pixel, so a step smaller than 15 twips does not become zero.
  metrics.Step = std::max(1, metrics.Step / Twips);
  const std::vector<int> widths = sheet::ShareColumnWidths(natural, grid_->width(), metrics);
  // Only columns present in both the widths and the model are set.
  const int columns = std::min(static_cast<int>(widths.size()), model_->columnCount());
  for (int c = 0; c < columns; ++c) grid_->setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
}

// ---- toolbar pictures and hover texts --------------------------------------------------------

void MainWindow::setToolbarImage(int button, const char* ending) {
  // The picture is ":/pictures/" + Picture + ending + ".svg". The "picture" property records which
  // picture is now shown.
  const texts::ToolButtonText& t = texts::ToolButtons[static_cast<std::size_t>(button)];
  buttons_[static_cast<std::size_t>(button)]->setIcon(
      QIcon(QStringLiteral(":/pictures/") + t.Picture + ending + QStringLiteral(".svg")));
  buttons_[static_cast<std::size_t>(button)]->setProperty("picture", QString(t.Picture) + ending);
}

void MainWindow::hoverButton(int button) {
  const QString name = texts::ToolButtons[static_cast<std::size_t>(button)].Name;
  // The status text is set on every move, but the picture changes only on entering a different
  // button.
  setStatus(texts::ToolButtons[static_cast<std::size_t>(button)].Status);
  if (state_.HoveredButton == name) return;
  // The button lit before goes back to its off picture first.
  leaveButton();
  setToolbarImage(button, texts::PictureUp);
  state_.HoveredButton = name;
}

void MainWindow::leaveButton() {
  // The button whose name is stored as hovered goes back to its off picture; then no button counts
  // as hovered.
  for (std::size_t i = 0; i < buttons_.size(); ++i)
    if (state_.HoveredButton == texts::ToolButtons[i].Name)
      setToolbarImage(static_cast<int>(i), texts::PictureOff);
  state_.HoveredButton.clear();
}

// ---- help-pick mode --------------------------------------------------------------------------

void MainWindow::setHelpPickMode(bool on) {
  // Asking for the mode already in force does nothing, so each override cursor set is matched by a
  // single restore.
  if (on == state_.HelpPickMode) return;
  state_.HelpPickMode = on;
  if (on)
    QApplication::setOverrideCursor(Qt::WhatsThisCursor);
  else
    QApplication::restoreOverrideCursor();
}

void MainWindow::showTopicAndLeavePickMode(int topic) {
  setHelpPickMode(false);
  // Topic 0 leaves pick mode without showing any help.
  if (topic != 0) help_->showTopic(topic);
}

// Commands call this first: in pick mode the click shows the command's help topic and the command
// itself does not run.
bool MainWindow::pickModeTakes(int topic) {
  if (!state_.HelpPickMode) return false;
  showTopicAndLeavePickMode(topic);
  return true;
}

void MainWindow::helpButton() {
  // A second click on Help while picking shows the Help button's own topic and ends pick mode;
  // otherwise the click starts pick mode.
  if (pickModeTakes(texts::ToolButtons[texts::TbHelp].HelpTopic)) return;
  setHelpPickMode(true);
}

bool MainWindow::pickClick(QObject* watched, QMouseEvent* event) {
  // The central widget and any other watched object give the window's general topic.
  int topic = texts::HelpWindow;
  if (watched == toolbarBox_)
    topic = texts::HelpToolbarBox;
  else if (watched == selectionsBox_)
    topic = texts::HelpSelections;
  else if (watched == txtEdit_)
    topic = texts::HelpEditBox;
  else if (watched == fileDesc_)
    topic = texts::HelpDescription;
  else if (watched == statusBox_)
    topic = texts::HelpStatusBox;
  else if (watched == grid_)
    topic = texts::HelpSheet;
  else if (watched == grid_->viewport()) {
    // A click on the grid's viewport picks by cell: a header cell gives its parameter's topic, and
    // a click outside every cell gives the sheet topic.
    const QModelIndex index = grid_->indexAt(event->position().toPoint());
    topic = index.isValid() ? SheetHelpTopic(doc_, index.row(), index.column()) : texts::HelpSheet;
  }
  showTopicAndLeavePickMode(topic);
  // The click is consumed, so the control under it does not act on it.
  return true;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  const auto buttonIndex = [this](QObject* o) {
    for (std::size_t i = 0; i < buttons_.size(); ++i)
      if (buttons_[i] == o) return static_cast<int>(i);
    return -1;
  };
  // -1 for anything that is not a toolbar button.
  const int button = buttonIndex(watched);
  switch (event->type()) {
    case QEvent::Enter:
    case QEvent::MouseMove:
      if (button >= 0) {
        hoverButton(button);
      } else if (event->type() == QEvent::Enter) {
        leaveButton();
        if (watched == txtEdit_)
          setStatus(texts::StatusEditBox);
        else if (watched == fileDesc_)
          setStatus(texts::StatusDescription);
        else if (watched == grid_)
          setStatus(texts::StatusSheet);
        else if (watched == selectionsBox_)
          setStatus(texts::StatusSelections);
      }
      break;
    case QEvent::Leave:
      // Back on the bare window surface: no button is lit and the status line is empty.
      if (button >= 0) leaveButton();
      if (watched != centralWidget()) setStatus(QString());
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      if (button >= 0) {
        // The pressed picture is shown while the mouse button is down.
        setToolbarImage(button, texts::PictureDown);
      } else if (state_.HelpPickMode && watched != grid_) {
        return pickClick(watched, static_cast<QMouseEvent*>(event));
      }
      break;
    case QEvent::Resize:
      // The columns are shared out again whenever the grid's width changes.
      if (watched == grid_) layoutSheet();
      break;
    case QEvent::MouseButtonRelease:
      if (button >= 0)
        setToolbarImage(button, button == texts::TbSave ? texts::PictureUp : texts::PictureOff);
      break;
    default: break;
  }
  return QMainWindow::eventFilter(watched, event);
}

// ---- file commands ---------------------------------------------------------------------------

bool MainWindow::settleUnsavedChanges(const char* question, bool withCancel) {
  // An unchanged sheet goes ahead without a question.
  if (!doc_.DataChanged) return true;
  const Answer answer = withCancel ? prompter_.askYesNoCancel(this, windowTitle(), question)
                                   : prompter_.askYesNo(this, windowTitle(), question, 0);
  if (answer == Answer::Cancel) return false;
  // A "Yes" whose save does not happen (dialog cancelled, write failed) keeps the sheet.
  if (answer == Answer::Yes) return saveSheet();
  // A "No" goes ahead and drops the changes.
  return true;
}

bool MainWindow::newSheet() {
  if (!settleUnsavedChanges(texts::NewQuestion, false)) return false;
  // An empty sheet keeps the columns of the current selection: the full clearing empties the
  // parameters' headings and factors, so the columns are built again from the parameter file.
  const bool hadLA50 = doc_.LA50Column != 0;
  sheet::ClearSheet(doc_, sheet::ClearForm::Full);
  // With no parameter file, or one that fails to read, the sheet stays fully cleared with no
  // columns rebuilt.
  if (!state_.App.ParameterFilePath.empty()) {
    const files::ComponentsRead read =
        files::ReadParameterComponentsFile(state_.App.ParameterFilePath);
    if (read.Result.Ok) {
      sheet::ClearSheet(doc_, sheet::ClearForm::Columns);
      sheet::LoadParameterColumns(doc_, read.Components,
                                  files::ReadUnitsMasterFile(state_.Folders.UnitsMasterPath()),
                                  state_.App);
      // The LA50 column goes back at column ExtraParamCount + 16.
      if (hadLA50) sheet::InsertLA50Column(doc_, doc_.ExtraParamCount + 16);
    }
  }
  doc_.Description.clear();
  doc_.DataChanged = false;
  doc_.InputChecked = false;
  state_.SheetFileName.clear();
  // A new sheet has no file, and its later Save starts in the start folder.
  state_.SheetFolder = FromPath(state_.Folders.SheetStartFolder());
  txtEdit_->clear();
  refreshSheet();
  return true;
}

bool MainWindow::openSheet() {
  if (pickModeTakes(texts::ToolButtons[texts::TbOpen].HelpTopic)) return false;
  if (!settleUnsavedChanges(texts::OpenQuestion, true)) return false;
  const QString path =
      prompter_.openFileName(this, texts::OpenDialogTitle, state_.SheetFolder,
                             texts::SheetFileFilter, texts::SheetFileSelectedFilter);
  // A cancelled dialog returns an empty path and nothing is opened.
  if (path.isEmpty()) return false;
  return openPath(path);
}

bool MainWindow::openSheetFile(const QString& path) {
  if (!settleUnsavedChanges(texts::OpenQuestion, true)) return false;
  return openPath(path);
}

bool MainWindow::openPath(const QString& path) {
  files::SheetEnvironment env;
  env.ModelFolder = state_.Folders.ModelFolder;
  env.UnitsMasterPath = state_.Folders.UnitsMasterPath();
  // OpenSheetFile can ask the user for a parameter file through this; a cancelled dialog gives no
  // file.
  env.ChooseUserParameterFile = [this]() -> std::optional<std::string> {
    const QString chosen = prompter_.openFileName(
        this, texts::UserParameterFileTitle, FromPath(state_.Folders.ModelFolder),
        texts::ParameterFileFilter, texts::ParameterFileSelectedFilter);
    if (chosen.isEmpty()) return std::nullopt;
    return QFile::encodeName(chosen).toStdString();
  };
  const files::OpenResult result = files::OpenSheetFile(doc_, state_.App, ToPath(path), env);
  // The name, folder and screen change only after a successful open; the remembered folder moves
  // to the opened file's folder.
  if (result.Result.Ok) {
    const SplitPath split = SplitAtLastSeparator(path);
    state_.SheetFolder = split.Folder;
    state_.SheetFileName = split.Name;
    if (!split.Folder.isEmpty()) state_.Folders.DataFolder = ToPath(split.Folder);
    txtEdit_->clear();
    refreshSheet();
  }
  // Messages from the open are shown on success and on failure, after the sheet on screen has been
  // refreshed.
  for (const std::string& message : result.Messages) prompter_.inform(this, Title(), Utf8(message));
  if (!result.Result.Ok) {
    prompter_.inform(this, Title(), texts::OpenFailedPrefix + Utf8(result.Result.Error));
    return false;
  }
  // An open that rewrote the file but could not save the rewrite still counts as a success; only a
  // message is shown.
  if (result.Rewritten && !result.RewriteResult.Ok)
    prompter_.inform(this, Title(), texts::SaveFailedPrefix + Utf8(result.RewriteResult.Error));
  // After every successful open the run controller is asked about the opened sheet's earlier
  // results.
  if (run_ != nullptr) run_->offerEarlierResults();
  return true;
}

bool MainWindow::saveTo(const QString& path) {
  const files::FileResult result = files::SaveSheetFile(doc_, state_.App, ToPath(path));
  if (!result.Ok) {
    prompter_.inform(this, Title(), texts::SaveFailedPrefix + Utf8(result.Error));
    return false;
  }
  return true;
}

bool MainWindow::saveSheet() {
  QString dialogFolder = state_.SheetFolder;
  if (!state_.SheetFileName.isEmpty()) {
    // An installed program's example opened from its own "Data" folder cannot be written back:
    // the save dialog offers the user's folder under the same name instead of failing.
    const bool readOnly =
        !state_.Folders.UserFolder.empty() && !FolderTakesFiles(ToPath(state_.SheetFolder));
    if (!readOnly) {
      // The folder ends with its separator, so "C:/Sheets/" + "a.vsk" forms the path.
      if (!saveTo(state_.SheetFolder + state_.SheetFileName)) return false;
      refreshCaption();
      return true;
    }
    // The dialog opens in the start folder with the sheet's present name.
    dialogFolder = FromPath(state_.Folders.SheetStartFolder() / ToPath(state_.SheetFileName));
  }
  const QString path =
      prompter_.saveFileName(this, texts::SaveDialogTitle, dialogFolder, texts::SheetFileFilter,
                             texts::SheetFileSelectedFilter);
  // A cancelled dialog keeps the sheet's name and folder.
  if (path.isEmpty()) return false;
  if (!saveTo(path)) return false;
  const SplitPath split = SplitAtLastSeparator(path);
  state_.SheetFolder = split.Folder;
  state_.SheetFileName = split.Name;
  if (!split.Folder.isEmpty()) state_.Folders.DataFolder = ToPath(split.Folder);
  refreshCaption();
  return true;
}

bool MainWindow::save() {
  if (pickModeTakes(texts::ToolButtons[texts::TbSave].HelpTopic)) return false;
  return saveSheet();
}

bool MainWindow::saveAs() {
  // Always asks for a name; a cancelled or failed save keeps the sheet's present name.
  const QString name = state_.SheetFileName;
  const QString folder = state_.SheetFolder;
  // With no name, saveSheet always goes to the save dialog, which starts in the start folder.
  state_.SheetFileName.clear();
  state_.SheetFolder = FromPath(state_.Folders.SheetStartFolder());
  if (saveSheet()) return true;
  state_.SheetFileName = name;
  state_.SheetFolder = folder;
  return false;
}

// close() runs closeEvent, which may refuse to close; the result tells whether the window closed.
bool MainWindow::quit() { return close(); }

void MainWindow::closeEvent(QCloseEvent* event) {
  // The help window closes first, whether or not the quit goes ahead.
  help_->closeAll();
  if (!settleUnsavedChanges(texts::QuitQuestion, true)) {
    event->ignore();
    return;
  }
  event->accept();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  // Only a single local file is accepted; several files or a web link are refused.
  if (urls.size() == 1 && urls.front().isLocalFile()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return;
  event->acceptProposedAction();
  const QString path = urls.front().toLocalFile();
  // Dropping a file ends pick mode and puts the normal cursor back.
  if (state_.HelpPickMode) setHelpPickMode(false);
  // Unsaved changes are settled before the dropped file is opened, with Cancel keeping the present
  // sheet.
  openSheetFile(path);
}

// ---- the other commands ----------------------------------------------------------------------

void MainWindow::toggleMode() {
  if (pickModeTakes(texts::ToolButtons[texts::TbMode].HelpTopic)) return;
  // Switches between toxicity and speciation prediction; only the label changes here.
  state_.App.PredictionMode = state_.App.PredictionMode == sheet::ToxicityPrediction
                                  ? sheet::SpeciationPrediction
                                  : sheet::ToxicityPrediction;
  refreshLabels();
}

void MainWindow::checkInputs() {
  if (pickModeTakes(texts::ToolButtons[texts::TbCheck].HelpTopic)) return;
  // A changed sheet is saved first; a cancelled or failed save stops the check.
  if (doc_.DataChanged && !saveSheet()) return;
  const runs::CheckResult result =
      runs::RunInputCheck(doc_, state_.App, state_.Folders.WorkFolder());
  model_->columnsChanged();  // the red of out-of-range cells
  // Depending on the check's outcome, the report opens in its own window or a single message is
  // shown.
  if (result.Outcome == runs::CheckOutcome::ReportWindow)
    CheckReportWindow::showReport(this, state_.Folders.WorkFolder());
  else
    prompter_.inform(this, Title(), Utf8(result.Message));
}

void MainWindow::runModel() {
  if (pickModeTakes(texts::ToolButtons[texts::TbRun].HelpTopic)) return;
  // A second run is not started while one is going.
  if (run_->isRunning()) return;
  run_->run();
}

void MainWindow::setRunning(bool running) {
  // Help stays enabled during a run, and Copy is not in the menu list, so help and copying stay
  // available.
  for (int button :
       {texts::TbOpen, texts::TbSave, texts::TbSelect, texts::TbMode, texts::TbCheck, texts::TbRun})
    buttons_[static_cast<std::size_t>(button)]->setEnabled(!running);
  for (const char* name : {"mnNew", "mnOpen", "mnSave", "mnSaveAs", "mnUndo", "mnRedo", "mnCut",
                           "mnPaste", "mnDelete", "mnSetUnits", "mnCarbon", "mnRun", "mnCheck"})
    if (auto* action = findChild<QAction*>(name)) action->setEnabled(!running);
  editor_->setEditingEnabled(!running);
  txtEdit_->setReadOnly(running);
  fileDesc_->setReadOnly(running);
  setAcceptDrops(!running);
  // After a run the editor sets its edit actions again from the current selection.
  if (!running) editor_->updateEditActions();
}

void MainWindow::selectMetalAndOrganism() {
  if (pickModeTakes(texts::ToolButtons[texts::TbSelect].HelpTopic)) return;
  // The selection window is deleted when closed; open() shows it as a window-modal dialog.
  auto* window = new SelectionWindow(state_, doc_, prompter_, help_, this);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowTitle(Title());
  connect(window, &SelectionWindow::selectionChanged, this,
          [this](const QString& metal, const QString& organism) {
            // The sheet is refreshed first, then the selection labels take the texts the selection
            // window sent, over the ones refreshLabels set.
            refreshSheet();
            opLabels_[0]->setText(metal);
            opLabels_[1]->setText(organism);
          });
  window->open();
}

void MainWindow::setUnits() {
  auto* window = new SetUnitsWindow(doc_, prompter_, help_, this);
  window->setAttribute(Qt::WA_DeleteOnClose);
  // The window hands over a copy of the document from before each change; pushed onto the editor's
  // undo stack, it lets Undo reverse the units change.
  window->setUndoRecorder([this](const QString& text, const sheet::SheetDocument& before) {
    editor_->pushDocumentSnapshot(text, before);
  });
  // A change of units repaints the sheet's columns.
  connect(window, &SetUnitsWindow::sheetChanged, model_, &SheetModel::columnsChanged);
  window->openFromMenu(state_.Folders.UnitsMasterPath());
  window->open();
}

void MainWindow::inorganicCarbon() {
  auto* window = new CarbonOptionWindow(doc_, prompter_, help_, this);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setUndoRecorder([this](const QString& text, const sheet::SheetDocument& before) {
    editor_->pushDocumentSnapshot(text, before);
  });
  // The carbon window may open a units window of its own; that window's changes also repaint the
  // sheet's columns.
  connect(window, &CarbonOptionWindow::unitsWindowOpened, this, [this](SetUnitsWindow* units) {
    connect(units, &SetUnitsWindow::sheetChanged, model_, &SheetModel::columnsChanged);
  });
  window->open();
}

QString AboutText(const ProgramFolders& folders) {
  QString text = QString::fromUtf8(texts::AboutText);
  // The user-folder note is added only when a user folder is set; it names that folder and the
  // sheet start folder.
  if (!folders.UserFolder.empty())
    text += QString::fromUtf8(texts::AboutUserFolder)
                .arg(FromPath(folders.UserFolder), FromPath(folders.SheetStartFolder()));
  return text;
}

void MainWindow::showAbout() {
  prompter_.inform(this, texts::AboutTitle, AboutText(state_.Folders));
}

void MainWindow::showSupport() { prompter_.inform(this, Title(), texts::SupportText); }

}  // namespace vesk::shell
