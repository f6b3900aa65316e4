// The units windows, the selection window and the input check report window, driven by mouse
// clicks on their controls; every question is answered by the scripted prompter.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "files/selection.h"
#include "recording_help.h"
#include "runs/input_check.h"
#include "scripted_prompter.h"
#include "sheet/state.h"
#include "shell/check_report_window.h"
#include "shell/help.h"
#include "shell/selection_window.h"
#include "shell/shell_state.h"
#include "shell/units_windows.h"
#include "support.h"

namespace vesk::test {
namespace {

using shell::Answer;

// Built with fromUtf8 so that the comparisons match the unit texts the windows list.
const QString DegreesC = QString::fromUtf8(
    "\xC2\xB0"
    "C");
const QString DegreesF = QString::fromUtf8(
    "\xC2\xB0"
    "F");

// Sets both the shown text and the numeric value of one parameter's cell. Row 2 is the first data
// row: row 0 holds the headings and row 1 the units.
void SetCell(sheet::SheetDocument& doc, int row, int id, const std::string& text, double value) {
  doc.ParamCell(row, id) = {text, value};
}

// Clicks the centre of the item's rectangle on the viewport, so the list's own mouse handling
// picks the item, as a user's click would. A failed ASSERT here returns from this helper only, and
// the test goes on.
void ClickItem(QListWidget* list, const QString& text) {
  const auto found = list->findItems(text, Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1) << text.toStdString();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(found.front()).center());
}

// Buttons are found by object name, so a renamed button fails here with its name in the message.
void ClickButton(QWidget* window, const char* name) {
  auto* button = window->findChild<QPushButton*>(name);
  ASSERT_NE(button, nullptr) << name;
  QTest::mouseClick(button, Qt::LeftButton);
}

QStringList Items(const QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

// findChildren searches all descendants, so labels inside group boxes are included.
QStringList LabelTexts(const QWidget* window) {
  QStringList out;
  for (const QLabel* label : window->findChildren<QLabel*>()) out << label->text();
  return out;
}

// One call to a window's undo recorder: the step's text and a single value taken from the sheet as
// it was before the change.
struct UndoStep {
  QString Text;
  std::string Before;  // the text the test follows, as it was before the step
};

// ---- SetUnits ----

class UnitsWindowTest : public ::testing::Test {
 protected:
  // Row 2 of the temperature column holds 20, so the conversion question has data to ask about.
  // prompter, help and steps are not reset here, which is why the tests that call SetUp again
  // clear them themselves.
  void SetUp() override {
    doc = DefaultDocument(state);
    SetCell(doc, 2, doc.Ids.ParTemp, "20", 20);
    window = std::make_unique<shell::SetUnitsWindow>(doc, prompter, &help);
    // The recorder captures only the temperature cell's text from the "before" sheet, enough to
    // show that the step saved the data as it was before the change.
    window->setUndoRecorder([this](const QString& text, const sheet::SheetDocument& before) {
      steps.push_back({text, before.ParamCell(2, before.Ids.ParTemp).Text});
    });
    window->openFromMenu();
    window->show();
  }

  QString TemperatureUnit() const {
    // Row 1 of the temperature column is its unit cell.
    return QString::fromStdString(doc.At(1, doc.Param(doc.Ids.ParTemp).Column).Text);
  }

  sheet::AppState state;
  sheet::SheetDocument doc;
  ScriptedPrompter prompter;
  RecordingHelp help;
  std::unique_ptr<shell::SetUnitsWindow> window;
  std::vector<UndoStep> steps;
};

TEST_F(UnitsWindowTest, OpensWithTheColumnsAndTheirUnits) {
  EXPECT_EQ(window->objectName(), "SetUnits");
  EXPECT_EQ(window->windowTitle(), "Vesk, Version 2.0.0");
  EXPECT_EQ(window->size(), QSize(305, 323));
  EXPECT_EQ(window->boxTitle(), "Select Units");
  EXPECT_TRUE(LabelTexts(window.get()).contains("Select Component:"));
  EXPECT_TRUE(LabelTexts(window.get()).contains("Select Units:"));
  const QStringList components = Items(window->componentList());
  ASSERT_FALSE(components.empty());
  EXPECT_EQ(components.front(), "Temperature");
  EXPECT_TRUE(components.contains("Alkalinity"));
  // No component is current when the window opens, so the unit list starts empty.
  EXPECT_EQ(window->componentList()->currentRow(), -1);
  EXPECT_EQ(window->unitList()->count(), 0);

  // Choosing a component lists its group and highlights the column's unit, without choosing it.
  ClickItem(window->componentList(), "Temperature");
  EXPECT_EQ(Items(window->unitList()), (QStringList{DegreesC, DegreesF,
                                                    QString::fromUtf8("\xC2\xB0"
                                                                      "K")}));
  // The highlight is the column's current unit, and DataUnitsChanged stays false because the
  // highlight is not a choice.
  EXPECT_EQ(window->unitList()->currentItem()->text(), DegreesC);
  EXPECT_TRUE(window->dialogState().NewUnits.empty());
  EXPECT_FALSE(doc.Carbon.DataUnitsChanged);

  ClickButton(window.get(), "cmdHelp");
  EXPECT_EQ(help.Topics, std::vector<int>{10202});
  // Help leaves this window open, unlike the carbon window's Help.
  EXPECT_TRUE(window->isVisible());
}

// Celsius to Fahrenheit with each answer to the conversion question (converted cells keep the
// point of the display template: "68.").
TEST_F(UnitsWindowTest, FahrenheitFollowsTheAnswer) {
  struct Case {
    Answer Reply;
    const char* Cell;
    QString Unit;
    double Low, High;
    bool UndoStep;
  };
  // 20 °C gives 68 °F, and the range 10 to 25 becomes 50 to 77 with either Yes or No: the ranges
  // follow the new unit even when the data is kept. Cancel keeps the old unit and records no undo
  // step.
  const Case cases[] = {
      {Answer::Yes, "68.", DegreesF, 50, 77, true},
      {Answer::No, "20", DegreesF, 50, 77, true},
      {Answer::Cancel, "20", DegreesC, 10, 25, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Cell);
    // Each case rebuilds the sheet and the window. The spy is made after the rebuild, so it
    // watches the new window.
    SetUp();
    QSignalSpy changed(window.get(), &shell::SetUnitsWindow::sheetChanged);
    ClickItem(window->componentList(), "Temperature");
    ClickItem(window->unitList(), DegreesF);
    // Clicking a unit already marks the data units as changed, before Ok.
    EXPECT_TRUE(doc.Carbon.DataUnitsChanged);
    prompter.expectAnswer(c.Reply);
    ClickButton(window.get(), "cmdOk");

    ASSERT_EQ(prompter.Prompts.size(), 1u);
    EXPECT_EQ(prompter.Prompts[0].Kind, "yesnocancel");
    EXPECT_EQ(prompter.Prompts[0].Title, "Vesk, Version 2.0.0");
    EXPECT_EQ(prompter.Prompts[0].Text, "Convert existing data to new units?");
    EXPECT_EQ(doc.ParamCell(2, doc.Ids.ParTemp).Text, c.Cell);
    EXPECT_EQ(TemperatureUnit(), c.Unit);
    EXPECT_DOUBLE_EQ(doc.Param(doc.Ids.ParTemp).RangeLow, c.Low);
    EXPECT_DOUBLE_EQ(doc.Param(doc.Ids.ParTemp).RangeHigh, c.High);
    EXPECT_FALSE(window->isVisible());
    // sheetChanged fires once even on Cancel, when the sheet keeps its values.
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(steps.size(), c.UndoStep ? 1u : 0u);
    if (c.UndoStep) {
      EXPECT_EQ(steps[0].Text, "Set Units");
      EXPECT_EQ(steps[0].Before, "20");
    }
    // The fixture's own vectors outlive SetUp, so they are cleared before the next case.
    steps.clear();
    prompter.Prompts.clear();
  }
}

TEST_F(UnitsWindowTest, CancelChangesNothing) {
  // A full copy of the sheet, compared afterwards by UnitsStateDiffers.
  const sheet::SheetDocument before = doc;
  ClickItem(window->componentList(), "Temperature");
  ClickItem(window->unitList(), DegreesF);
  ClickButton(window.get(), "cmdCancel");
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(prompter.Prompts.empty());
  EXPECT_FALSE(shell::UnitsStateDiffers(before, doc));
  EXPECT_EQ(TemperatureUnit(), DegreesC);
  EXPECT_TRUE(steps.empty());
}

// A unit chosen for an empty column changes the unit without a question.
TEST_F(UnitsWindowTest, EmptyColumnChangesWithoutQuestion) {
  // The default sheet has no Ca data, so choosing a new unit for it needs no question.
  ClickItem(window->componentList(), "Ca");
  ClickItem(window->unitList(), "mmol/L");
  ClickButton(window.get(), "cmdOk");
  EXPECT_TRUE(prompter.Prompts.empty());
  EXPECT_EQ(doc.At(1, doc.Param(doc.Ids.ParCa).Column).Text, "mmol/L");
  // An undo step is still recorded when there was no question.
  ASSERT_EQ(steps.size(), 1u);
}

// ---- SetDICInp ----

class CarbonWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    doc = DefaultDocument(state);
    // The default sheet's carbon input is alkalinity (option 1), so choosing another option
    // changes it.
    window = std::make_unique<shell::CarbonOptionWindow>(doc, prompter, &help);
    window->setUndoRecorder([this](const QString& text, const sheet::SheetDocument& before) {
      steps.push_back({text, before.Param(before.Ids.ParCarbon).Name});
    });
    window->show();
  }
  void TearDown() override {
    // unitsWindow() reads null once the units window has been deleted on close, so only a window
    // still open is deleted here.
    if (window->unitsWindow() != nullptr) delete window->unitsWindow();
  }
  QString CarbonHeading() const {
    // Row 0 of the carbon column is its heading.
    return QString::fromStdString(doc.At(0, doc.Param(doc.Ids.ParCarbon).Column).Text);
  }

  sheet::AppState state;
  sheet::SheetDocument doc;
  ScriptedPrompter prompter;
  RecordingHelp help;
  std::unique_ptr<shell::CarbonOptionWindow> window;
  std::vector<UndoStep> steps;
};

TEST_F(CarbonWindowTest, OpensWithNoOptionMarkedAndPCO2Disabled) {
  EXPECT_EQ(window->objectName(), "SetDICInp");
  EXPECT_EQ(window->size(), QSize(305, 234));
  EXPECT_EQ(window->findChild<QGroupBox*>()->title(), "Select DIC input option");
  EXPECT_TRUE(
      LabelTexts(window.get()).contains("Inorganic carbon is assumed to be controlled as a :"));
  const char* labels[] = {"closed system, input DIC", "closed system, input alkalinity",
                          "open system, input pCO2"};
  for (int option = 0; option < 3; ++option) {
    QRadioButton* button = window->optionButton(option);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), labels[option]);
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(button->isEnabled(), option != 2);
  }
  // With nothing checked, choice() reads 0 (DIC).
  EXPECT_EQ(window->choice(), 0);
  // Option 2 is disabled, so clicking it leaves the choice at 0.
  QTest::mouseClick(window->optionButton(2), Qt::LeftButton);
  EXPECT_EQ(window->choice(), 0);
  QTest::mouseClick(window->optionButton(1), Qt::LeftButton);
  EXPECT_EQ(window->choice(), 1);

  // Opened again, it starts afresh.
  window->hide();
  window->show();
  EXPECT_EQ(window->choice(), 0);
  EXPECT_FALSE(window->optionButton(1)->isChecked());
}

TEST_F(CarbonWindowTest, OkWithoutClickChoosesDICAndOpensTheUnitsWindow) {
  QSignalSpy opened(window.get(), &shell::CarbonOptionWindow::unitsWindowOpened);
  ClickButton(window.get(), "cmdOk");
  EXPECT_FALSE(window->isVisible());
  ASSERT_EQ(opened.count(), 1);
  shell::SetUnitsWindow* units = window->unitsWindow();
  ASSERT_NE(units, nullptr);
  EXPECT_TRUE(units->isVisible());
  EXPECT_EQ(units->boxTitle(), "Select Units for DIC");
  ASSERT_NE(units->componentList()->currentItem(), nullptr);
  EXPECT_EQ(units->componentList()->currentItem()->text(), "DIC");
  // The column's unit is one of alkalinity, which DIC does not offer: nothing is highlighted.
  EXPECT_TRUE(Items(units->unitList()).contains("mmol C/L"));
  EXPECT_EQ(units->unitList()->currentRow(), -1);
  // The new option is already in the sheet while the units window is open, and that window's
  // Cancel undoes it.
  EXPECT_EQ(doc.Carbon.CarbonInput, 0);
  EXPECT_EQ(CarbonHeading(), "DIC");
}

// The carbon column holds data: the units window's Ok asks with the note of the new option
// even when no unit was chosen, and its Cancel returns to alkalinity.
TEST_F(CarbonWindowTest, UnitsWindowEndsTheChange) {
  for (const bool confirm : {true, false}) {
    SCOPED_TRACE(confirm);
    SetUp();
    // Row 2 has pH and row 3 has none. On Yes, row 3's carbon cell is emptied and row 2's value is
    // converted.
    SetCell(doc, 2, doc.Ids.ParPH, "7", 7);
    SetCell(doc, 2, doc.Ids.ParCarbon, "50", 50);
    SetCell(doc, 3, doc.Ids.ParCarbon, "40", 40);
    ClickButton(window.get(), "cmdOk");
    shell::SetUnitsWindow* units = window->unitsWindow();
    ASSERT_NE(units, nullptr);
    QSignalSpy changed(units, &shell::SetUnitsWindow::sheetChanged);
    if (confirm) {
      prompter.expectAnswer(Answer::Yes);
      ClickButton(units, "cmdOk");
      ASSERT_EQ(prompter.Prompts.size(), 1u);
      EXPECT_EQ(prompter.Prompts[0].Text,
                "Convert existing data to new units? (Please note that DIC for observations with "
                "alkalinity "
                "data but lacking pH will be set to 0)");
      EXPECT_EQ(CarbonHeading(), "DIC");
      EXPECT_EQ(doc.ParamCell(3, doc.Ids.ParCarbon).Text, "");
      EXPECT_NE(doc.ParamCell(2, doc.Ids.ParCarbon).Text, "50");
      ASSERT_EQ(steps.size(), 1u);
      EXPECT_EQ(steps[0].Text, "Inorganic Carbon");
      // The undo step saved the column name as it was before, "Alkalinity".
      EXPECT_EQ(steps[0].Before, "Alkalinity");
    } else {
      // Cancel asks nothing and restores the alkalinity option, its heading and its data.
      ClickButton(units, "cmdCancel");
      EXPECT_TRUE(prompter.Prompts.empty());
      EXPECT_EQ(doc.Carbon.CarbonInput, 1);
      EXPECT_EQ(CarbonHeading(), "Alkalinity");
      EXPECT_EQ(doc.ParamCell(3, doc.Ids.ParCarbon).Text, "40");
      EXPECT_TRUE(steps.empty());
    }
    EXPECT_EQ(changed.count(), 1);
    // Runs the pending deleteLater, so the closed units window is actually destroyed before the
    // check below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->unitsWindow(), nullptr);  // deleted on close
    steps.clear();
    prompter.Prompts.clear();
  }
}

TEST_F(CarbonWindowTest, SameOptionOrHelpCloseWithoutChange) {
  // Option 1 is the sheet's current option, so Ok closes the window without opening the units
  // window.
  QTest::mouseClick(window->optionButton(1), Qt::LeftButton);
  ClickButton(window.get(), "cmdOk");
  EXPECT_EQ(window->unitsWindow(), nullptr);
  EXPECT_EQ(CarbonHeading(), "Alkalinity");
  window->show();
  // This window's Help shows the topic and closes the window.
  ClickButton(window.get(), "cmdHelp");
  EXPECT_EQ(help.Topics, std::vector<int>{10202});
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(steps.empty());
}

// ---- ResOptions ----

class SelectionWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folders point at the shipped data, so the default copper and fathead minnow parameter
    // file can be found.
    shell.Folders.AppFolder = SourcePath("data");
    shell.Folders.ModelFolder = SourcePath("data/Model");
    doc = DefaultDocument(shell.App);
    shell.App.ParameterFilePath =
        (shell.Folders.ModelFolder / "Cu_Fathead_Minnow_1_1_01.dat").string();
    Open();
  }
  void Open() {
    // A new window, and a new spy that records each selectionChanged as its two label strings
    // (metal, organism). The spy's count therefore covers this window only.
    window = std::make_unique<shell::SelectionWindow>(shell, doc, prompter, &help);
    labels = std::make_unique<QSignalSpy>(window.get(), &shell::SelectionWindow::selectionChanged);
    window->show();
  }
  // Clicks an option (none when -1) and Ok.
  void Choose(int choice) {
    if (choice >= 0) QTest::mouseClick(window->optionButton(choice), Qt::LeftButton);
    ClickButton(window.get(), "cmdOk");
  }
  QStringList LastLabels() const {
    // An empty list when the selection never changed.
    if (labels->isEmpty()) return {};
    const QList<QVariant> last = labels->back();
    return {last[0].toString(), last[1].toString()};
  }
  // The heading of the sheet's last column, where the LA50 column is added.
  QString LastHeading() const { return QString::fromStdString(doc.At(0, doc.LastColumn()).Text); }

  shell::ShellState shell;
  sheet::SheetDocument doc;
  ScriptedPrompter prompter;
  RecordingHelp help;
  std::unique_ptr<shell::SelectionWindow> window;
  std::unique_ptr<QSignalSpy> labels;
};

TEST_F(SelectionWindowTest, ShowsTheGridOfPairs) {
  EXPECT_EQ(window->objectName(), "ResOptions");
  EXPECT_EQ(window->windowTitle(), "Vesk, Version 2.0.0");
  EXPECT_EQ(window->size(), QSize(345, 273)) << window->width() << "x" << window->height();
  EXPECT_EQ(window->findChild<QGroupBox*>()->title(),
            "Select Organism and Metal for VESK Simulation");
  struct Pair {
    int Metal, Organism;
    bool Enabled;
  };
  // Buttons are indexed 6 * metal + organism. Metals 0 to 3 are copper, silver, cadmium and zinc.
  // Organism 4 is Ceriodaphnia dubia and organism 5 is user defined. For example, silver with
  // organism 4 is button 10 and is disabled.
  const Pair pairs[] = {{0, 0, true}, {0, 1, false}, {1, 4, false}, {1, 3, false}, {2, 2, false},
                        {2, 4, true}, {3, 2, true},  {3, 5, true},  {0, 5, true}};
  for (const Pair& p : pairs) {
    QAbstractButton* button = window->optionButton(6 * p.Metal + p.Organism);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->isEnabled(), p.Enabled) << p.Metal << " " << p.Organism;
  }
  // All 25 buttons exist and start unchecked. Button 24 (6 * 4 + 0) is the single user-selected
  // entry.
  for (int choice = 0; choice <= 24; ++choice)
    EXPECT_FALSE(window->optionButton(choice)->isChecked());
  EXPECT_EQ(window->optionButton(24)->text(), "User Selected");
  EXPECT_EQ(window->choice(), 0);

  // Bold headings, cladoceran names in italics.
  for (const QLabel* label : window->findChildren<QLabel*>()) {
    const QString t = label->text();
    const bool heading =
        t == "Organism" || t == "Copper" || t == "Silver" || t == "Cadmium" || t == "Zinc";
    const bool cladoceran =
        t == "Daphnia magna" || t == "Daphnia pulex" || t == "Ceriodaphnia dubia";
    EXPECT_EQ(label->font().bold(), heading) << t.toStdString();
    EXPECT_EQ(label->font().italic(), cladoceran) << t.toStdString();
  }

  // Silver with Ceriodaphnia dubia cannot be clicked.
  QTest::mouseClick(window->optionButton(6 * 1 + 4), Qt::LeftButton);
  EXPECT_EQ(window->choice(), 0);
  EXPECT_FALSE(window->optionButton(6 * 1 + 4)->isChecked());

  // Button 19 is zinc with organism 1.
  QTest::mouseClick(window->optionButton(6 * 3 + 1), Qt::LeftButton);
  EXPECT_EQ(window->choice(), 19);
  ClickButton(window.get(), "cmdHelp");
  EXPECT_EQ(help.Topics, std::vector<int>{10104});

  // Opened again, it starts afresh.
  window->hide();
  window->show();
  EXPECT_EQ(window->choice(), 0);
  EXPECT_FALSE(window->optionButton(19)->isChecked());
}

TEST_F(SelectionWindowTest, UserDefinedOrganismBringsTheLA50Column) {
  const int columns = doc.ColumnCount();
  // Choosing the user-defined organism adds one column at the end of the sheet. Going back to
  // fathead minnow removes it again.
  Choose(5);  // copper, user defined
  EXPECT_TRUE(prompter.Prompts.empty());
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(shell.App.OrganismIndex, 5);
  EXPECT_EQ(doc.ColumnCount(), columns + 1);
  EXPECT_EQ(LastHeading(), "LA50");
  EXPECT_EQ(LastLabels(), (QStringList{"Metal: Copper", "Organism: User Defined"}));

  Open();
  Choose(0);  // back to fathead minnow
  EXPECT_EQ(shell.App.OrganismIndex, 0);
  EXPECT_EQ(doc.ColumnCount(), columns);
  EXPECT_NE(LastHeading(), "LA50");
  EXPECT_EQ(LastLabels(), (QStringList{"Metal: Copper", "Organism: Fathead Minnow"}));
  // Every scripted answer was used.
  EXPECT_TRUE(prompter.allAnswered());
}

// Silver's files lack copper: the question decides.
TEST_F(SelectionWindowTest, LostCopperColumnsFollowTheAnswer) {
  // Each pass rebuilds the window and the spy through SetUp. The prompts left by the default setup
  // are cleared so that only this choice's question is counted.
  for (const Answer reply : {Answer::No, Answer::Yes}) {
    SCOPED_TRACE(reply == Answer::Yes ? "Yes" : "No");
    SetUp();
    prompter.Prompts.clear();
    prompter.expectAnswer(reply);
    Choose(6 * 1 + 0);  // silver, fathead minnow
    ASSERT_EQ(prompter.Prompts.size(), 1u);
    EXPECT_EQ(prompter.Prompts[0].Kind, "yesno");
    EXPECT_EQ(prompter.Prompts[0].Title, "Vesk, Version 2.0.0");
    EXPECT_EQ(prompter.Prompts[0].Text, "Delete Cu columns?");
    EXPECT_EQ(prompter.Prompts[0].HelpTopic, 1000);
    const std::string metalHeading = doc.Param(doc.Ids.ParMetal).Name;
    // With No, the copper columns and the selection stay, and selectionChanged is not emitted.
    if (reply == Answer::No) {
      EXPECT_EQ(shell.App.MetalIndex, 0);
      EXPECT_EQ(metalHeading, "Cu");
      EXPECT_EQ(labels->count(), 0);
    } else {
      EXPECT_EQ(shell.App.MetalIndex, 1);
      EXPECT_EQ(metalHeading, "Ag");
      EXPECT_EQ(LastLabels(), (QStringList{"Metal: Silver", "Organism: Fathead Minnow"}));
    }
  }
}

TEST_F(SelectionWindowTest, OkWithoutClickSelectsCopperWithFatheadMinnow) {
  // Indices left over from earlier; Ok with nothing clicked resets both to copper and fathead
  // minnow.
  shell.App.MetalIndex = 3;
  shell.App.OrganismIndex = 2;
  Choose(-1);
  EXPECT_EQ(shell.App.MetalIndex, 0);
  EXPECT_EQ(shell.App.OrganismIndex, 0);
  EXPECT_EQ(LastLabels(), (QStringList{"Metal: Copper", "Organism: Fathead Minnow"}));
}

TEST_F(SelectionWindowTest, UserSelectedFileComesFromTheFileDialog) {
  // Cancelled: the sheet and the labels stay.
  prompter.expectFile("");
  Choose(24);
  ASSERT_EQ(prompter.Prompts.size(), 1u);
  EXPECT_EQ(prompter.Prompts[0].Kind, "open");
  EXPECT_EQ(prompter.Prompts[0].Title, "Choose User-Selected Parameter File:");
  EXPECT_EQ(labels->count(), 0);
  EXPECT_EQ(doc.Param(doc.Ids.ParMetal).Name, "Cu");

  Open();
  // The first answer is the file the dialog returns. The scripted Yes must also be used, as
  // allAnswered checks.
  prompter.expectFile(
      QString::fromStdString((shell.Folders.ModelFolder / "Zn_Rainbow_Trout_1_1_01.dat").string()));
  prompter.expectAnswer(Answer::Yes);
  Choose(24);
  EXPECT_TRUE(prompter.allAnswered());
  // After the zinc file is loaded, MetalIndex reads 4 and the metal column is renamed Zn.
  EXPECT_EQ(shell.App.MetalIndex, 4);
  EXPECT_EQ(doc.Param(doc.Ids.ParMetal).Name, "Zn");
  EXPECT_EQ(LastLabels(), (QStringList{"Metal: Zinc", "Organism: User Selected"}));
}

// A parameter file that is missing is told, and nothing changes.
TEST_F(SelectionWindowTest, MissingParameterFileIsTold) {
  // The model folder is swapped for an empty one before the window is built, so the cadmium
  // parameter file cannot be found.
  shell.Folders.ModelFolder = FreshFolder("empty-model");
  Open();
  Choose(6 * 2 + 0);  // cadmium, fathead minnow
  EXPECT_FALSE(prompter.Informed().empty());
  for (const auto& p : prompter.Prompts) EXPECT_EQ(p.Title, "Vesk, Version 2.0.0");
  EXPECT_EQ(shell.App.MetalIndex, 0);
  EXPECT_EQ(labels->count(), 0);
}

// ---- VESKInpChk ----

TEST(CheckReportWindow, RowsAreTheReportLines) {
  const auto folder = FreshFolder("report");
  {
    std::ofstream out(folder / "InpCheck.rep", std::ios::binary);
    out << "Input 1 has low Temperature (\xB0"
           "C)\r\n  Input 1 has missing pH  \r\nInput 2 has high Sulfide (mg/L)\r\n"
           "/*\r\nInput 9 after the end\r\n";
  }
  // The window is created with no parent. The QPointer turns null once deleteLater has run after
  // close, which the final check relies on.
  QPointer<shell::CheckReportWindow> window = shell::CheckReportWindow::showReport(nullptr, folder);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->objectName(), "VESKInpChk");
  EXPECT_EQ(window->windowTitle(), "Vesk, Version 2.0.0 - VESK Input Check Report");
  EXPECT_EQ(window->rows(),
            (QStringList{QString::fromUtf8("Input 1 has low Temperature (\xC2\xB0"
                                           "C)"),
                         "Input 1 has missing pH", "Input 2 has high Sulfide (mg/L)"}));
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->isModal());
  // Every row shows, and the widest line fits in the column.
  EXPECT_FALSE(window->grid()->verticalScrollBar()->isVisible());
  // The column is expected to be at least as wide as this measured sample text.
  const int widest = window->grid()->fontMetrics().horizontalAdvance(
      QString(25, '#') + "Vesk, Version 2.0.0 - VESK Input Check Report");
  EXPECT_GE(window->grid()->columnWidth(0), widest);
  window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(window, nullptr);
}

TEST(CheckReportWindow, SizeFollowsTheMainWindow) {
  struct Case {
    int Rows, Main;
    shell::ReportWindowSize Expected;
  };
  // Margins: 250 twips = 17 px beside the column, 400 twips = 27 px under the grid.
  const Case cases[] = {
      {200, 227, {317, 200, 317, 227}},  // exactly room for all rows
      {200, 600, {317, 200, 317, 227}},
      {200, 226, {317, 86, 317, 113}},  // one pixel short: half the main window
      {900, 600, {317, 273, 317, 300}},
  };
  for (const Case& c : cases) {
    const shell::ReportWindowSize s = shell::ReportSize(300, c.Rows, c.Main);
    EXPECT_EQ(s.GridWidth, c.Expected.GridWidth);
    EXPECT_EQ(s.GridHeight, c.Expected.GridHeight) << c.Rows << " " << c.Main;
    EXPECT_EQ(s.WindowWidth, c.Expected.WindowWidth);
    EXPECT_EQ(s.WindowHeight, c.Expected.WindowHeight) << c.Rows << " " << c.Main;
  }

  // A short main window halves the report window, which then scrolls.
  const auto folder = FreshFolder("long-report");
  runs::InputCheckReport report;
  for (int i = 1; i <= 60; ++i)
    report.Lines.push_back("Input " + std::to_string(i) + " has missing pH");
  // Written with the production writer, so the window reads a real report file.
  ASSERT_TRUE(runs::WriteReportFile(folder, report).Ok);
  QWidget main;
  main.resize(800, 400);
  shell::CheckReportWindow window(&main);
  window.loadReport(folder);
  window.show();
  EXPECT_EQ(window.rows().size(), 60);
  // The expected height follows the halving rule from the main window's frame height, and the
  // vertical scroll bar below shows that the 60 rows do not fit.
  EXPECT_EQ(window.height(), main.frameGeometry().height() / 2 - 27);
  EXPECT_TRUE(window.grid()->verticalScrollBar()->isVisible());
}

// Pictures of the windows, written where VESK_SCREENSHOT_DIR points (docs/desktop for the
// documentation), else into the test folder.
TEST(WindowPictures, RenderEveryWindow) {
  const char* target = std::getenv("VESK_SCREENSHOT_DIR");
  // Without the environment variable the pictures go to a fresh scratch folder, so the test also
  // runs in ordinary builds.
  const std::filesystem::path folder =
      target != nullptr ? std::filesystem::path(target) : FreshFolder("pictures");
  std::filesystem::create_directories(folder);
  auto save = [&](QWidget& w, const char* name) {
    w.show();
    // Processing events first lets layout and painting finish before grab() captures the widget.
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.grab().save(QString::fromStdString((folder / name).string()))) << name;
  };

  shell::ShellState state;
  state.Folders.AppFolder = SourcePath("data");
  state.Folders.ModelFolder = SourcePath("data/Model");
  sheet::SheetDocument doc = DefaultDocument(state.App);
  ScriptedPrompter prompter;

  // A null help object is passed, since no Help button is clicked here.
  shell::SetUnitsWindow units(doc, prompter, nullptr);
  units.openFromMenu();
  units.show();
  // Clicking a component fills the unit list, so the picture shows a populated window.
  ClickItem(units.componentList(), "Temperature");
  save(units, "SetUnits.png");

  shell::CarbonOptionWindow carbon(doc, prompter, nullptr);
  save(carbon, "SetDICInp.png");

  shell::SelectionWindow selection(state, doc, prompter, nullptr);
  save(selection, "ResOptions.png");

  const auto reportFolder = FreshFolder("picture-report");
  runs::InputCheckReport report;
  report.Lines = {
      "Input 1 has low Temperature (\xC2\xB0"
      "C)",
      "Input 1 has missing pH", "Input 2 has high Dissolved Copper  (ug/L)",
      "Input 3 has high Sulfide (mg/L)"};
  ASSERT_TRUE(runs::WriteReportFile(reportFolder, report).Ok);
  QWidget main;
  // The report window takes its size from this parent, so the main window's size sets the
  // picture's size.
  main.resize(900, 600);
  shell::CheckReportWindow check(&main);
  check.loadReport(reportFolder);
  save(check, "VESKInpChk.png");
}

}  // namespace
}  // namespace vesk::test
