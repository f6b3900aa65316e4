// The main window as a user meets it: start-up with and without a sheet file, the caption,
// menus and toolbar, the file commands and their questions, help-pick mode, hover texts and a
// dropped file. Questions are answered by the scripted prompter; no real dialog opens.
#include "shell/main_window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QUndoStack>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <numeric>

#include "recording_help.h"
#include "runs/engine_run.h"
#include "scripted_prompter.h"
#include "shell/results_window.h"
#include "shell/run_controller.h"
#include "shell/sheet_editor.h"
#include "shell/sheet_model.h"
#include "shell/texts.h"
#include "support.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace vesk::test {
namespace {

namespace fs = std::filesystem;
using shell::Answer;
using shell::MainWindow;
namespace texts = shell::texts;

const QString Caption = "Vesk, Version 2.0.0 - Research Mode: ";

QString Q(const fs::path& p) { return QString::fromStdString(p.string()); }

// A program folder of its own (units master file and the Model folder) for tests that write
// beside the program, and a copy of the example sheet under `sheetName`.
struct ProgramCopy {
  fs::path Folder;
  fs::path Sheet;
};
ProgramCopy CopyProgram(const std::string& sheetName = "Example.vesk") {
  ProgramCopy copy;
  copy.Folder = FreshFolder("program");
  fs::copy_file(SourcePath("data/Units_Master.prn"), copy.Folder / "Units_Master.prn");
  fs::copy(SourcePath("data/Model"), copy.Folder / "Model", fs::copy_options::recursive);
  fs::create_directories(copy.Folder / "Data");
  copy.Sheet = copy.Folder / "Data" / sheetName;
  fs::create_directories(copy.Sheet.parent_path());
  fs::copy_file(SourcePath("data/Data/Example.vesk"), copy.Sheet);
  return copy;
}

// Fixture for the window tests. Start() builds one window per test around the scripted prompter
// and the recording help. Those two members are declared before window_, so they are destroyed
// after the window that holds them.
class MainWindowTest : public ::testing::Test {
 protected:
  // The shipped data serves read-only cases; CopyProgram() the others.
  MainWindow& Start(const QStringList& arguments = {},
                    const fs::path& programFolder = SourcePath("data")) {
    // The window gets the folders derived from programFolder, the prompter that answers its
    // questions and the help recorder that logs the topics it shows.
    window_ = std::make_unique<MainWindow>(shell::FoldersOf(programFolder), prompter_, &help_);
    // The arguments are read as a command line: one path, quoted or not, loads that sheet at
    // start-up.
    window_->start(arguments);
    // Mouse moves and clicks need real widget geometry, so this waits until the window is on
    // screen. A failure here is only recorded, and the window is still returned.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    return *window_;
  }
  // The test in QuitWithUnsavedChangesFollowsTheAnswer calls this itself between cases, and gtest
  // calls it again at the end. Once window_ has been reset, the second call skips the close and
  // only repeats the prompter check.
  void TearDown() override {
    if (window_ && window_->isVisible()) {
      // Clearing the flag stops the close from asking the unsaved-changes question, which would
      // use up an answer no test queued.
      window_->document().DataChanged = false;
      window_->close();
    }
    window_.reset();
    // Fails when a queued answer or file name was never asked for, for example an expectFile()
    // whose dialog never opened.
    EXPECT_TRUE(prompter_.allAnswered());
  }

  template <class T>
  T* Find(const char* name) {
    // findChild searches all descendants by object name. When the name is absent, a failure naming
    // it is recorded and null is returned.
    T* found = window_->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  QAction* Action(const char* name) { return Find<QAction>(name); }
  // index is the toolbar position, given as one of the texts::Tb constants.
  QAbstractButton* Button(int index) { return window_->toolButton(index); }
  // labMouseOver is the label that shows the hover text of the control under the mouse.
  QString Status() { return Find<QLabel>("labMouseOver")->text(); }
  // The third opLabel holds the prediction mode. Index 0 names the metal and index 1 the organism,
  // as the start-up test checks.
  QString ModeLabel() { return window_->findChildren<QLabel*>("opLabel").at(2)->text(); }

  // An edit as the user makes one: typing into the description box.
  void TypeDescription(const QString& text) {
    // Key clicks add to the text already in the box. With the example sheet loaded, " (edited)" is
    // appended to its description; on a new sheet, "typed" becomes the whole Description.
    QLineEdit* box = Find<QLineEdit>("FileDesc");
    box->setFocus();
    QTest::keyClicks(box, text);
  }

  ScriptedPrompter prompter_;
  RecordingHelp help_;
  std::unique_ptr<MainWindow> window_;
};

// Only one quote is removed from each end, and each end is handled on its own. An opening quote
// alone is stripped, and "\"\"twice\"\"" keeps its inner pair as "\"twice\"".
TEST(MainWindowHelpers, SheetArgumentLosesOneQuoteAtEachEnd) {
  const struct {
    const char* Argument;
    const char* Path;
  } cases[] = {
      {"\"/home/me/My Sheet.vesk\"", "/home/me/My Sheet.vesk"},
      {"/home/me/plain.vesk", "/home/me/plain.vesk"},
      {"\"only-open.vesk", "only-open.vesk"},
      {"only-close.vesk\"", "only-close.vesk"},
      {"\"\"twice\"\"", "\"twice\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(shell::SheetArgument(c.Argument), QString(c.Path)) << c.Argument;
}

// The help topic depends on both the row and the parameter in the column. Rows 0 to 2 of parameter
// columns give per-parameter topics, and several parameters share one (DOC and HA both give
// 10309). Row 3 gives 10302 in any column, and the site column in row 0 gives 0.
TEST(MainWindowHelpers, SheetHelpTopicsFollowTheColumnsParameter) {
  sheet::AppState state;
  // A default document from a fresh state has the default columns, so each parameter has a column
  // to look up.
  const sheet::SheetDocument doc = DefaultDocument(state);
  const sheet::ParamIds& ids = doc.Ids;
  const struct {
    int Row;
    int Id;  // 0: the column given below
    int Column;
    int Topic;
  } cases[] = {
      {0, ids.ParTemp, 0, 10307},
      {1, ids.ParPH, 0, 10308},
      {2, ids.ParDOC, 0, 10309},
      {0, ids.ParHA, 0, 10309},
      {0, ids.ParMetal, 0, 10310},
      {1, ids.ParK, 0, 10311},
      {0, ids.ParCa, 0, 10311},
      {2, ids.ParCl, 0, 10312},
      {0, ids.ParSO4, 0, 10312},
      {0, ids.ParCarbon, 0, 10313},
      {2, ids.ParS, 0, 10314},
      {0, 0, sheet::SiteColumn, 0},
      {1, 0, 0, 0},
      {3, ids.ParTemp, 0, 10302},
      {3, 0, sheet::SampleColumn, 10302},
  };
  for (const auto& c : cases) {
    // Parameter columns are looked up by id rather than fixed, so the cases follow whatever column
    // order the default layout has.
    const int column = c.Id != 0 ? doc.Param(c.Id).Column : c.Column;
    EXPECT_EQ(shell::SheetHelpTopic(doc, c.Row, column), c.Topic)
        << "row " << c.Row << " column " << column;
  }
}

// Start-up with no arguments: the default caption, the View menu and its criteria entries
// disabled, the three selection labels, the default headers and no question asked.
TEST_F(MainWindowTest, StartsWithoutArgumentsInResearchModeWithTheDefaultColumns) {
  MainWindow& w = Start();
  EXPECT_EQ(w.windowTitle(), Caption);
  EXPECT_EQ(w.objectName(), "EditableGrid");
  QMenu* view = Find<QMenu>("mnView");
  EXPECT_FALSE(view->menuAction()->isEnabled());
  for (const char* name : {"mnAnalytical", "mnProbabilistic"})
    EXPECT_FALSE(Action(name)->isEnabled()) << name;

  const QList<QLabel*> labels = w.findChildren<QLabel*>("opLabel");
  ASSERT_EQ(labels.size(), 3);
  EXPECT_EQ(labels[0]->text(), "Metal: Copper");
  EXPECT_EQ(labels[1]->text(), "Organism: Fathead Minnow");
  EXPECT_EQ(labels[2]->text(), texts::ToxicityModeLabel);
  EXPECT_EQ(Find<QGroupBox>("SelectionsBox")->title(), "Current Selections");

  const sheet::SheetDocument& doc = w.document();
  // Row 0 holds the column headings: "Temp." in column 3 and the copper column "Cu" in column 5.
  EXPECT_EQ(doc.At(0, 3).Text, "Temp.");
  EXPECT_EQ(doc.At(0, 5).Text, "Cu");
  EXPECT_FALSE(doc.DataChanged);
  EXPECT_EQ(w.state().App.OperatingMode, sheet::ResearchMode);
  // Without a loaded sheet, SheetFolder is the program folder's Data folder with no trailing
  // separator. After a sheet loads, a "/" is appended (see the next test).
  EXPECT_EQ(w.state().SheetFolder, Q(SourcePath("data") / "Data"));
  EXPECT_TRUE(prompter_.Prompts.empty());
}

TEST_F(MainWindowTest, StartsWithAQuotedPathWhoseNameHasABlank) {
  const ProgramCopy program = CopyProgram("with blank/My Example.vesk");
  // The path is wrapped in quotes, as a shell passes an argument containing a blank. SheetArgument
  // strips them before the load.
  MainWindow& w = Start({"\"" + Q(program.Sheet) + "\""}, program.Folder);
  EXPECT_EQ(w.windowTitle(), Caption + "My Example.vesk");
  EXPECT_EQ(w.state().SheetFileName, "My Example.vesk");
  EXPECT_EQ(w.state().SheetFolder, Q(program.Sheet.parent_path()) + "/");
  EXPECT_EQ(w.document().ObservationCount, 12);
  EXPECT_EQ(w.document().At(2, sheet::SiteColumn).Text, "very soft");
  // Only the first 20 characters are compared, so the check holds whatever follows them in the
  // example's description.
  EXPECT_EQ(Find<QLineEdit>("FileDesc")->text().left(20), "Copper and fathead m");
  EXPECT_FALSE(w.document().DataChanged);
  // StartupLoad is expected to be cleared once the command-line sheet has been read.
  EXPECT_FALSE(w.state().App.StartupLoad);
  EXPECT_FALSE(Find<QMenu>("mnView")->menuAction()->isEnabled());
  EXPECT_EQ(ModeLabel(), texts::ToxicityModeLabel);
}

TEST_F(MainWindowTest, AnUnreadableSheetOnTheCommandLineIsToldAndTheSheetStaysUsable) {
  const fs::path folder = FreshFolder("unreadable");
  const fs::path broken = folder / "broken.vesk";
  // A file that does not parse as a sheet, written so the load fails.
  std::ofstream(broken) << "not a sheet file\r\n";
  MainWindow& w = Start({Q(broken)});
  // Exactly one message is expected. It starts with the open-failed prefix and names the file.
  ASSERT_EQ(prompter_.Informed().size(), 1u);
  EXPECT_TRUE(prompter_.Informed()[0].startsWith(texts::OpenFailedPrefix));
  EXPECT_TRUE(prompter_.Informed()[0].contains("broken.vesk"));
  // The caption and the default heading stay as at a plain start, so the failed load left the
  // default sheet in place.
  EXPECT_EQ(w.windowTitle(), Caption);
  EXPECT_EQ(w.document().At(0, 3).Text, "Temp.");
  EXPECT_TRUE(w.isVisible());
}

TEST_F(MainWindowTest, MenusHoldTheirItemsShortcutsAndSeparators) {
  Start();
  const struct {
    const char* Menu;
    // A QAction with no shortcut reports an empty string here, so "" means no shortcut is bound.
    std::vector<std::pair<QString, QString>> Items;  // text and shortcut; "-" a separator
  } menus[] = {
      {"mnFile",
       {{"&New", "Ctrl+N"},
        {"&Open", "Ctrl+O"},
        {"-", ""},
        {"&Save", "Ctrl+S"},
        {"&Save As", "Ctrl+A"},
        {"-", ""},
        {"&Quit", "Ctrl+Q"}}},
      {"mnView",
       {{"&Analytical Criteria", ""}, {"&Probabilistic Criteria", ""}, {"&Research Mode", ""}}},
      {"mnInputs", {{"Set Units", ""}, {"Inorganic Carbon", ""}}},
      {"mnHelp",
       {{"&Contents...", ""},
        {"&Index", ""},
        {"&Search...", ""},
        {"-", ""},
        {"&Support", ""},
        {"-", ""},
        {"&About VESK", ""}}},
  };
  for (const auto& m : menus) {
    QMenu* menu = Find<QMenu>(m.Menu);
    std::vector<std::pair<QString, QString>> items;
    // Each menu entry is reduced to a (text, shortcut) pair, with separators as "-", so a whole
    // menu compares in one equality check, order included.
    for (QAction* a : menu->actions())
      items.emplace_back(a->isSeparator() ? "-" : a->text(), a->shortcut().toString());
    EXPECT_EQ(items, m.Items) << m.Menu;
  }
  QStringList bar;
  for (QAction* a : window_->menuBar()->actions()) bar << a->text();
  // Top-level menus in their bar order, mnemonics included.
  EXPECT_EQ(bar, QStringList({"&File", "&Edit", "&View", "&Inputs", "&Help"}));
  // The sheet's block commands and the undo steps.
  const std::pair<const char*, QKeySequence> edit[] = {
      {"mnCopy", QKeySequence("Ctrl+C")},  {"mnCut", QKeySequence("Ctrl+X")},
      {"mnPaste", QKeySequence("Ctrl+V")}, {"mnDelete", QKeySequence("Del")},
      {"mnUndo", QKeySequence::Undo},      {"mnRedo", QKeySequence::Redo}};
  for (const auto& [name, keys] : edit) EXPECT_EQ(Action(name)->shortcut(), keys) << name;
}

TEST_F(MainWindowTest, ToolbarButtonsCarryTooltipsAndShowStatusTextsAndPicturesOnHover) {
  Start();
  // The buttons are hovered in toolbar order. Hovering one sets its picture to "_up" and turns the
  // button hovered just before back to "_off"; only that one is checked, since the mouse came from
  // it.
  for (std::size_t i = 0; i < texts::ToolButtons.size(); ++i) {
    const auto& t = texts::ToolButtons[i];
    QAbstractButton* button = Find<QAbstractButton>(t.Name);
    EXPECT_EQ(button->toolTip(), t.Tooltip);
    // The "picture" property is the button's image name plus a state suffix: "_off" at rest, "_up"
    // under the mouse, "_dn" while pressed.
    EXPECT_EQ(button->property("picture").toString(), QString(t.Picture) + "_off");
    QTest::mouseMove(button);
    EXPECT_EQ(Status(), t.Status) << t.Name;
    EXPECT_EQ(window_->state().HoveredButton, t.Name);
    EXPECT_EQ(button->property("picture").toString(), QString(t.Picture) + "_up");
    if (i > 0) {
      EXPECT_EQ(Button(static_cast<int>(i) - 1)->property("picture").toString(),
                QString(texts::ToolButtons[i - 1].Picture) + "_off");
    }
  }
  const std::pair<const char*, const char*> controls[] = {
      {"TxtEdit", "Edit current spreadsheet cell."},
      {"FileDesc", "Description of this VESK file."},
      {"GrdTable", "Input chemistry"},
      {"SelectionsBox", "Displays current selections."},
  };
  // Hovering the other controls replaces the status text with each control's own description.
  for (const auto& [name, status] : controls) {
    QTest::mouseMove(Find<QWidget>(name));
    EXPECT_EQ(Status(), status) << name;
  }
  // Once the mouse leaves the toolbar, no button counts as hovered, and the help button is shown
  // at rest.
  EXPECT_TRUE(window_->state().HoveredButton.isEmpty());
  EXPECT_EQ(Button(texts::TbHelp)->property("picture").toString(), "help_off");
}

TEST_F(MainWindowTest, PressedButtonsShowTheirDownPictureAndSaveReturnsToItsUpPicture) {
  Start();
  QAbstractButton* mode = Button(texts::TbMode);
  // The picture changes on press, before the release triggers the command.
  QTest::mousePress(mode, Qt::LeftButton);
  EXPECT_EQ(mode->property("picture").toString(), "mode_dn");
  QTest::mouseRelease(mode, Qt::LeftButton);
  // After the mode command the picture is "_off" and the mode has toggled. Save's picture goes
  // back to "_up" instead, as the second half expects.
  EXPECT_EQ(mode->property("picture").toString(), "mode_off");
  EXPECT_EQ(ModeLabel(), texts::SpeciationModeLabel);

  prompter_.expectFile("");  // the save dialog of a new sheet, cancelled
  QAbstractButton* save = Button(texts::TbSave);
  QTest::mousePress(save, Qt::LeftButton);
  EXPECT_EQ(save->property("picture").toString(), "save_dn");
  QTest::mouseRelease(save, Qt::LeftButton);
  EXPECT_EQ(save->property("picture").toString(), "save_up");
}

// The mode button flips between the two prediction modes: one click gives Speciation, a second
// returns to Toxicity. The label text and the state change together.
TEST_F(MainWindowTest, ModeButtonTogglesThePredictionMode) {
  MainWindow& w = Start();
  QTest::mouseClick(Button(texts::TbMode), Qt::LeftButton);
  EXPECT_EQ(ModeLabel(), "Prediction Mode: Speciation");
  EXPECT_EQ(w.state().App.PredictionMode, sheet::SpeciationPrediction);
  QTest::mouseClick(Button(texts::TbMode), Qt::LeftButton);
  EXPECT_EQ(ModeLabel(), "Prediction Mode: Toxicity");
  EXPECT_EQ(w.state().App.PredictionMode, sheet::ToxicityPrediction);
}

TEST_F(MainWindowTest, HelpPickModeShowsTheClickedButtonsTopicInsteadOfActing) {
  Start();
  // Every button is tried, the help button included. Each round enters pick mode anew, because one
  // pick ends it.
  for (std::size_t i = 0; i < texts::ToolButtons.size(); ++i) {
    help_.Topics.clear();
    QTest::mouseClick(Button(texts::TbHelp), Qt::LeftButton);
    ASSERT_TRUE(window_->state().HelpPickMode);
    // Asserted first so the cursor shape below is never read through a null pointer.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WhatsThisCursor);
    // In pick mode this click records exactly that button's topic, ends pick mode and removes the
    // override cursor.
    QTest::mouseClick(Button(static_cast<int>(i)), Qt::LeftButton);
    EXPECT_EQ(help_.Topics, std::vector<int>{texts::ToolButtons[i].HelpTopic})
        << texts::ToolButtons[i].Name;
    EXPECT_FALSE(window_->state().HelpPickMode);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
  // Nothing acted: no dialog, no message (the Run placeholder among them), the mode unchanged.
  EXPECT_TRUE(prompter_.Prompts.empty());
  EXPECT_EQ(ModeLabel(), texts::ToxicityModeLabel);
}

TEST_F(MainWindowTest, HelpPickModeShowsTheTopicOfTheClickedControlOrSheetCell) {
  MainWindow& w = Start();
  QTableView* grid = Find<QTableView>("GrdTable");
  const sheet::ParamIds& ids = w.document().Ids;
  // Scrolling the cell into view first keeps the centre of its visual rectangle inside the
  // viewport, where a click can land on it.
  auto cellPoint = [&](int row, int column) {
    const QModelIndex index = grid->model()->index(row, column);
    grid->scrollTo(index);
    return grid->visualRect(index).center();
  };
  const struct {
    const char* Control;
    int Row;
    int Column;
    int Topic;
  } cases[] = {
      {"TxtEdit", 0, 0, 10303},
      {"FileDesc", 0, 0, 10304},
      {"SelectionsBox", 0, 0, 10305},
      {"StatusBox", 0, 0, 10306},
      {"ToolbarBox", 0, 0, 10201},
      {"GrdTable", 0, w.document().Param(ids.ParTemp).Column, 10307},
      {"GrdTable", 1, w.document().Param(ids.ParPH).Column, 10308},
      {"GrdTable", 2, w.document().Param(ids.ParCarbon).Column, 10313},
      {"GrdTable", 5, w.document().Param(ids.ParCa).Column, 10302},
  };
  for (const auto& c : cases) {
    help_.Topics.clear();
    QTest::mouseClick(Button(texts::TbHelp), Qt::LeftButton);
    // Sheet cells are clicked on the grid's viewport at the cell's centre; any other control is
    // clicked on the control itself.
    if (std::string(c.Control) == "GrdTable") {
      QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellPoint(c.Row, c.Column));
    } else {
      QWidget* control = Find<QWidget>(c.Control);
      // The point sits just inside the lower-left corner of the control. For a control 30 pixels
      // high it is (2, 27).
      QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(2, control->height() - 3));
    }
    EXPECT_EQ(help_.Topics, std::vector<int>{c.Topic}) << c.Control << " " << c.Row;
    EXPECT_FALSE(w.state().HelpPickMode);
  }
  // The help button pressed twice leaves pick mode with its own topic.
  help_.Topics.clear();
  QTest::mouseClick(Button(texts::TbHelp), Qt::LeftButton);
  QTest::mouseClick(Button(texts::TbHelp), Qt::LeftButton);
  EXPECT_EQ(help_.Topics, std::vector<int>{10108});
  EXPECT_FALSE(w.state().HelpPickMode);
}

// F5 runs as the Run button does; while the engine works, nothing may change the saved sheet
// or start another run, and everything comes back when it ends.
TEST_F(MainWindowTest, RunDisablesTheSheetsCommandsUntilTheEngineEnds) {
  const ProgramCopy program = CopyProgram();
  // The copied engine is a script that hangs until stopped. The added owner permissions let it
  // run, and its hanging keeps the run going until cancel().
  const fs::path engine = runs::EngineProgramPath(program.Folder / "Model");
  fs::copy_file(SourcePath("tests/data/desktop/fake_engine_hang.sh"), engine);
  fs::permissions(engine, fs::perms::owner_all, fs::perm_options::add);
  MainWindow& w = Start({Q(program.Sheet)}, program.Folder);
  // The spy is made before F5 so the finished signal cannot be missed.
  QSignalSpy finished(w.runController(), &shell::RunController::runFinished);

  QTest::keyClick(&w, Qt::Key_F5);
  ASSERT_TRUE(w.runController()->isRunning());
  for (int button : {texts::TbOpen, texts::TbSave, texts::TbSelect, texts::TbCheck, texts::TbRun})
    EXPECT_FALSE(Button(button)->isEnabled()) << button;
  for (const char* name :
       {"mnNew", "mnOpen", "mnSave", "mnSaveAs", "mnPaste", "mnSetUnits", "mnRun", "mnCheck"})
    EXPECT_FALSE(Action(name)->isEnabled()) << name;
  EXPECT_TRUE(Find<QLineEdit>("TxtEdit")->isReadOnly());
  // Were a second run to start, its own outcome would add to the single cancelled message checked
  // below.
  QTest::keyClick(&w, Qt::Key_F5);  // a second run does not start

  w.runController()->cancel();
  // Waits up to ten seconds for the cancelled run to finish.
  ASSERT_TRUE(finished.wait(10000));
  // The only message is the cancellation, which also shows that just one run happened.
  EXPECT_EQ(prompter_.Informed(), std::vector<QString>{runs::CancelledMessage});
  EXPECT_TRUE(Button(texts::TbRun)->isEnabled());
  EXPECT_TRUE(Action("mnNew")->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>("TxtEdit")->isReadOnly());
}

// Quit and closing the window with unsaved changes: the answer, the save dialog's answer (for
// a sheet without a name), and what must follow.
TEST_F(MainWindowTest, QuitWithUnsavedChangesFollowsTheAnswer) {
  // One row per case. With "yes, write failed", the dialog returns a path in a folder that does
  // not exist, the write fails, a message naming x.vesk appears, the window stays open and the
  // sheet stays marked changed.
  const struct {
    const char* Name;
    bool Named;  // the sheet has a file name (opened), else it is new
    Answer Reply;
    const char* SaveTo;  // the save dialog's answer for a new sheet: "" cancels, "bad" a folder
                         // that is not there
    bool Closes;
    bool FileWritten;
    bool Informed;  // a message tells why the save failed
  } cases[] = {
      {"cancel", true, Answer::Cancel, nullptr, false, false, false},
      {"no", true, Answer::No, nullptr, true, false, false},
      {"yes", true, Answer::Yes, nullptr, true, true, false},
      {"yes, dialog cancelled", false, Answer::Yes, "", false, false, false},
      {"yes, write failed", false, Answer::Yes, "bad", false, false, true},
      {"yes, new name", false, Answer::Yes, "new.vesk", true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const ProgramCopy program = CopyProgram();
    // Modification time and size are kept so the cases that must not write can show the file
    // untouched.
    const auto before = fs::last_write_time(program.Sheet);
    const auto size = fs::file_size(program.Sheet);
    MainWindow& w = Start(c.Named ? QStringList{Q(program.Sheet)} : QStringList{}, program.Folder);
    TypeDescription(" (edited)");
    ASSERT_TRUE(w.document().DataChanged);
    prompter_.expectAnswer(c.Reply);
    fs::path target = program.Sheet;
    if (c.SaveTo != nullptr) {
      // "bad" points into a missing folder; any other name is placed in the program folder.
      target = std::string(c.SaveTo) == "bad" ? program.Folder / "missing" / "x.vesk"
                                              : program.Folder / c.SaveTo;
      // An empty answer is given as a null QString, which is how a cancelled file dialog is
      // scripted.
      prompter_.expectFile(c.SaveTo[0] == '\0' ? QString() : Q(target));
    }
    // The help window is expected to be closed at least once by each quit attempt, even when the
    // answer cancels the quit.
    help_.Closed = 0;
    Action("mnQuit")->trigger();
    ASSERT_FALSE(prompter_.Prompts.empty());
    EXPECT_EQ(prompter_.Prompts[0].Kind, "yesnocancel");
    EXPECT_EQ(prompter_.Prompts[0].Text, texts::QuitQuestion);
    // The question's title is the window caption, which ends with the file name only when a sheet
    // was opened.
    EXPECT_EQ(prompter_.Prompts[0].Title, Caption + (c.Named ? "Example.vesk" : ""));
    EXPECT_EQ(w.isVisible(), !c.Closes);
    // The changed flag clears only when the save actually wrote a file.
    EXPECT_EQ(w.document().DataChanged, !c.FileWritten);
    EXPECT_GE(help_.Closed, 1);
    if (c.SaveTo == nullptr && !c.FileWritten) {
      EXPECT_EQ(fs::last_write_time(program.Sheet), before);
      EXPECT_EQ(fs::file_size(program.Sheet), size);
    }
    if (c.FileWritten) {
      EXPECT_GT(fs::file_size(target), 0u);
    }
    EXPECT_EQ(prompter_.Informed().size(), c.Informed ? 1u : 0u);
    if (c.Informed) {
      EXPECT_TRUE(prompter_.Informed()[0].startsWith(texts::SaveFailedPrefix));
      EXPECT_TRUE(prompter_.Informed()[0].contains("x.vesk"));
    }
    // Closes this case's window and checks its answers were all used before the next case starts
    // another. Prompts are cleared by hand because TearDown leaves them.
    TearDown();
    prompter_.Prompts.clear();
  }
}

TEST_F(MainWindowTest, QuitWithoutChangesAsksNothing) {
  MainWindow& w = Start();
  Action("mnQuit")->trigger();
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(prompter_.Prompts.empty());
}

// The prompts build up in order: 0 is the New question, 1 its save dialog, 2 the Open question,
// then its save dialog and the failure message.
TEST_F(MainWindowTest, NewAndOpenKeepTheSheetWhenTheirSaveDoesNotHappen) {
  const ProgramCopy program = CopyProgram();
  MainWindow& w = Start({}, program.Folder);
  TypeDescription("typed");
  // New: Yes, then the save dialog is cancelled.
  prompter_.expectAnswer(Answer::Yes);
  prompter_.expectFile("");
  Action("mnNew")->trigger();
  EXPECT_EQ(prompter_.Prompts[0].Text, texts::NewQuestion);
  EXPECT_EQ(prompter_.Prompts[0].Kind, "yesno");
  EXPECT_EQ(w.document().Description, "typed");
  EXPECT_TRUE(w.document().DataChanged);
  // Open: Yes, then the save fails; the open dialog never shows.
  prompter_.expectAnswer(Answer::Yes);
  // A path in a missing folder, so the save that Open asks for fails.
  prompter_.expectFile(Q(program.Folder / "missing" / "x.vesk"));
  Action("mnOpen")->trigger();
  EXPECT_EQ(prompter_.Prompts[2].Text, texts::OpenQuestion);
  // After the failed save, the last prompt is the failure message; no open dialog follows it.
  EXPECT_EQ(prompter_.Prompts.back().Kind, "inform");
  EXPECT_EQ(w.document().Description, "typed");
  EXPECT_TRUE(w.state().SheetFileName.isEmpty());
  // New: No discards.
  prompter_.expectAnswer(Answer::No);
  Action("mnNew")->trigger();
  EXPECT_EQ(w.document().Description, "");
  EXPECT_FALSE(w.document().DataChanged);
  EXPECT_EQ(w.document().At(0, 3).Text, "Temp.");
  EXPECT_EQ(w.windowTitle(), Caption);
}

TEST_F(MainWindowTest, OpenReadsTheChosenFileAndCancelLeavesTheSheet) {
  const ProgramCopy program = CopyProgram();
  MainWindow& w = Start({}, program.Folder);
  prompter_.expectFile("");
  // The toolbar's Open with a cancelled dialog leaves the new sheet and its caption as they were.
  QTest::mouseClick(Button(texts::TbOpen), Qt::LeftButton);
  EXPECT_EQ(prompter_.Prompts.back().Title, texts::OpenDialogTitle);
  EXPECT_EQ(w.windowTitle(), Caption);

  prompter_.expectFile(Q(program.Sheet));
  Action("mnOpen")->trigger();
  EXPECT_EQ(w.windowTitle(), Caption + "Example.vesk");
  EXPECT_EQ(w.document().ObservationCount, 12);
  // Read through the grid's model, so the view shows the loaded rows and not just the document.
  EXPECT_EQ(Find<QTableView>("GrdTable")->model()->index(2, sheet::SiteColumn).data().toString(),
            "very soft");
}

TEST_F(MainWindowTest, SaveAsAlwaysAsksAndKeepsTheNameWhenCancelled) {
  const ProgramCopy program = CopyProgram();
  MainWindow& w = Start({Q(program.Sheet)}, program.Folder);
  prompter_.expectFile("");
  // Save As asks for a name even when the sheet already has one. Cancelling keeps the old name.
  Action("mnSaveAs")->trigger();
  ASSERT_EQ(prompter_.Prompts.size(), 1u);
  EXPECT_EQ(prompter_.Prompts[0].Kind, "save");
  EXPECT_EQ(prompter_.Prompts[0].Title, texts::SaveDialogTitle);
  EXPECT_EQ(w.state().SheetFileName, "Example.vesk");

  const fs::path copy = program.Folder / "Data" / "Copy of example.vesk";
  prompter_.expectFile(Q(copy));
  Action("mnSaveAs")->trigger();
  EXPECT_TRUE(fs::exists(copy));
  EXPECT_EQ(w.windowTitle(), Caption + "Copy of example.vesk");
  // Save then writes to the new name without asking.
  TypeDescription("x");
  Action("mnSave")->trigger();
  // Still two prompts, both Save As dialogs: Save wrote to the name chosen by Save As without
  // asking.
  EXPECT_EQ(prompter_.Prompts.size(), 2u);
  EXPECT_FALSE(w.document().DataChanged);
}

TEST_F(MainWindowTest, DroppedSheetFileIsOpenedAfterTheUnsavedChangesQuestion) {
  const ProgramCopy program = CopyProgram();
  MainWindow& w = Start({}, program.Folder);
  // Each drop uses fresh mime data holding the sheet's file URL. The enter event must be accepted,
  // or the drop that follows would not be delivered as one.
  auto drop = [&] {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(Q(program.Sheet))});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent event(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
  };
  TypeDescription("typed");
  // Cancel at the unsaved-changes question leaves the typed sheet in place; answering No later
  // discards it and opens the dropped file.
  prompter_.expectAnswer(Answer::Cancel);
  drop();
  EXPECT_EQ(w.windowTitle(), Caption);
  EXPECT_EQ(w.document().Description, "typed");

  prompter_.expectAnswer(Answer::No);
  drop();
  EXPECT_EQ(w.windowTitle(), Caption + "Example.vesk");
  EXPECT_EQ(w.document().ObservationCount, 12);
  EXPECT_FALSE(w.document().DataChanged);
}

TEST_F(MainWindowTest, CheckOfAnEmptySheetSaysThereIsNothingToCheck) {
  const ProgramCopy program = CopyProgram();
  Start({}, program.Folder);
  // A new sheet has no observations, so checking it gives this single message.
  QTest::mouseClick(Button(texts::TbCheck), Qt::LeftButton);
  EXPECT_EQ(prompter_.Informed(), std::vector<QString>{"No VESK inputs to check."});
}

TEST_F(MainWindowTest, CheckSavesUnsavedChangesFirstAndShowsTheReportWindow) {
  const ProgramCopy program = CopyProgram();
  MainWindow& w = Start({Q(program.Sheet)}, program.Folder);
  TypeDescription(" (checked)");
  // Checking saves the changed sheet to its own file without a question, writes InpCheck.rep
  // beside the program and opens the report dialog.
  QTest::mouseClick(Button(texts::TbCheck), Qt::LeftButton);
  EXPECT_TRUE(prompter_.Prompts.empty());
  EXPECT_FALSE(w.document().DataChanged);
  EXPECT_TRUE(w.document().InputChecked);
  EXPECT_TRUE(fs::exists(program.Folder / "InpCheck.rep"));
  auto* report = w.findChild<QDialog*>("VESKInpChk");
  ASSERT_NE(report, nullptr);
  EXPECT_TRUE(report->isVisible());
  // The file is read as raw bytes, and the typed text is searched for in it to prove the save
  // happened.
  std::ifstream saved(program.Sheet, std::ios::binary);
  EXPECT_NE(std::string(std::istreambuf_iterator<char>(saved), {}).find("(checked)"),
            std::string::npos);
}

TEST_F(MainWindowTest, ToolbarAndInputsMenuOpenTheirWindows) {
  Start();
  const struct {
    const char* Window;
    std::function<void()> Open;
  } cases[] = {
      {"ResOptions", [this] { QTest::mouseClick(Button(texts::TbSelect), Qt::LeftButton); }},
      {"SetUnits", [this] { Action("mnSetUnits")->trigger(); }},
      {"SetDICInp", [this] { Action("mnCarbon")->trigger(); }},
  };
  for (const auto& c : cases) {
    c.Open();
    auto* window = window_->findChild<QDialog*>(c.Window);
    ASSERT_NE(window, nullptr) << c.Window;
    EXPECT_TRUE(window->isVisible()) << c.Window;
    EXPECT_TRUE(window->windowTitle().startsWith("Vesk, Version 2.0.0")) << c.Window;
    // Rejecting the dialog and processing events closes it before the next case opens another.
    window->reject();
    QApplication::processEvents();
  }
}

// The block commands reach the sheet once per key press, with the Edit menu's shortcuts in
// place: a second Cut would leave an empty clipboard, a second Paste a second undo step.
TEST_F(MainWindowTest, EditKeysOnTheSheetActOnceBesideTheMenuShortcuts) {
  MainWindow& w = Start({Q(SourcePath("data/Data/Example.vesk"))});
  QTableView* grid = Find<QTableView>("GrdTable");
  // Shortcuts need an active window, so the window is activated and the test waits for it before
  // any key is sent.
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  grid->setFocus();
  const QUndoStack* undo = w.editor()->undoStack();
  const int before = undo->count();
  auto site = [&] { return w.document().At(2, sheet::SiteColumn).Text; };
  ASSERT_EQ(site(), "very soft");

  // Ctrl+X on the grid cuts the selected site cell: the cell empties, its text goes to the
  // clipboard and one undo step is added.
  QTest::keyClick(grid, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(site(), "");
  EXPECT_EQ(QApplication::clipboard()->text().trimmed(), "very soft");
  EXPECT_EQ(undo->count(), before + 1);
  QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(site(), "very soft");
  EXPECT_EQ(undo->count(), before + 2);
  QTest::keyClick(grid, Qt::Key_Delete);
  EXPECT_EQ(site(), "");
  EXPECT_EQ(undo->count(), before + 3);
  // Undoing leaves the undo stack's count unchanged. The Cut that follows pushes a new step, which
  // drops the undone Delete (count before+3), and Paste brings it to before+4.
  Action("mnUndo")->trigger();
  EXPECT_EQ(site(), "very soft");
  Action("mnCut")->trigger();
  EXPECT_EQ(site(), "");
  Action("mnPaste")->trigger();
  EXPECT_EQ(site(), "very soft");
  EXPECT_EQ(undo->count(), before + 4);
  w.document().DataChanged = false;
}

TEST_F(MainWindowTest, AboutAndSupportBoxes) {
  Start();
  Action("mnAbout")->trigger();
  Action("mnSupport")->trigger();
  ASSERT_EQ(prompter_.Prompts.size(), 2u);
  EXPECT_EQ(prompter_.Prompts[0].Title, "About VESK Windows Interface");
  // The box text is split into lines. The ninth starts with ten blanks followed by a web address,
  // which is only checked by its "http" start.
  const QStringList about = prompter_.Prompts[0].Text.split('\n');
  ASSERT_EQ(about.size(), 9);
  EXPECT_EQ(about.mid(0, 8), QStringList({"", "The Vesk", "Windows Interface, Version 2.0.0", "",
                                          "", "Additional information including support details",
                                          "can be found in the User's Guide or online at:", ""}));
  EXPECT_TRUE(about[8].startsWith(QString(10, ' ') + "http"));
  EXPECT_EQ(prompter_.Prompts[1].Title, "Vesk, Version 2.0.0");
  const QStringList support = prompter_.Prompts[1].Text.split('\n');
  EXPECT_EQ(
      support.mid(0, 4),
      QStringList({"For questions or problems, including bug reports, relating to the use and",
                   "the application of the Vesk or the VESK Windows",
                   "Interface, please contact either:", ""}));
  EXPECT_TRUE(support.contains("  or:"));
}

TEST_F(MainWindowTest, ColumnsShareTheSheetsWidthAndFollowAResize) {
  MainWindow& w = Start();
  QTableView* grid = Find<QTableView>("GrdTable");
  auto total = [&] {
    int sum = 0;
    for (int c = 0; c < grid->model()->columnCount(); ++c) sum += grid->columnWidth(c);
    return sum;
  };
  // The natural widths come from the document and the grid's font metrics, one per column, as the
  // size assertion below requires before indexing.
  const std::vector<int> natural =
      shell::NaturalColumnWidths(w.document(), QFontMetrics(grid->font()));
  const int naturalTotal = std::accumulate(natural.begin(), natural.end(), 0);
  // Narrower than its columns: none is cut below its sample text, the sheet scrolls.
  ASSERT_EQ(static_cast<int>(natural.size()), grid->model()->columnCount());
  for (int c = 0; c < grid->model()->columnCount(); ++c)
    EXPECT_GE(grid->columnWidth(c), natural[c]) << c;
  EXPECT_GT(total(), grid->viewport()->width());
  // Wider: the spare width is shared out and every column is in sight.
  w.resize(naturalTotal + 300, 600);
  QApplication::processEvents();
  EXPECT_GT(grid->columnWidth(sheet::SiteColumn), natural[sheet::SiteColumn] + 10);
  EXPECT_LE(total(), grid->viewport()->width());
  EXPECT_GT(total(), grid->viewport()->width() - 40);  // the spare width is handed out
}

}  // namespace
}  // namespace vesk::test
