// The Run command against small fake engines and the real one: what the user is told, the
// script file, the progress window and its Cancel, a window that keeps answering while the
// engine works, and the results window's figures against the engine's ".sim" file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

#include "files/sheet_file.h"
#include "recording_help.h"
#include "runs/engine_run.h"
#include "runs/engine_script.h"
#include "runs/result_files.h"
#include "scripted_prompter.h"
#include "sheet/state.h"
#include "shell/help.h"
#include "shell/main_window.h"
#include "shell/progress_window.h"
#include "shell/results_window.h"
#include "shell/run_controller.h"
#include "support.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;
using shell::Answer;

// Converts a path to a QString through QFile::decodeName, which decodes the bytes of the path in
// the local 8-bit file name encoding.
QString Q(const fs::path& path) { return QFile::decodeName(path.string().c_str()); }

// Three waters typed into the default copper sheet.
void TypeWaters(sheet::SheetDocument& doc) {
  // Parameter column ids of the sheet, used to address each water's cells by parameter rather than
  // by column number.
  const auto& ids = doc.Ids;
  // Rows 2 to 4 hold the three waters, named "sample 1" to "sample 3" because the sample number is
  // the row less one.
  for (int row = 2; row <= 4; ++row) {
    doc.At(row, sheet::SiteColumn) = {"river", 0};
    doc.At(row, sheet::SampleColumn) = {"sample " + std::to_string(row - 1), 0};
    // Every water gets the same chemistry except pH, which rises with the row: 7.4, 7.6 and 7.8.
    const std::pair<int, double> values[] = {
        {ids.ParTemp, 20}, {ids.ParHA, 10},     {ids.ParPH, 7.0 + 0.2 * row},
        {ids.ParDOC, 2},   {ids.ParCa, 10},     {ids.ParMg, 5},
        {ids.ParNa, 10},   {ids.ParK, 1},       {ids.ParSO4, 20},
        {ids.ParCl, 10},   {ids.ParCarbon, 50}, {ids.ParS, 0.0001}};
    for (const auto& [id, value] : values) {
      // Each cell keeps both the typed text and its number; the text is the number as
      // ostringstream prints it by default, so 0.0001 becomes "0.0001" and 7.4 becomes "7.4".
      std::ostringstream text;
      text << value;
      doc.ParamCell(row, id) = {text.str(), value};
    }
  }
}

// A program folder with the copper parameter files and an engine (a fake script, the real
// program, or none), a sheet and a controller over them.
class RunFixture : public ::testing::Test {
 protected:
  // Must run before anything touches controller_. "real" copies the built engine, any other name
  // copies that fake script from tests/data/desktop, and nullptr leaves the Model folder without
  // an engine so the run cannot start.
  void SetUpFolder(const char* engineScript) {
    root_ = FreshFolder("program");
    fs::create_directories(root_ / "Model");
    fs::create_directories(root_ / "Data");
    for (const char* name : {"Cu_Fathead_Minnow_1_1_01.dat", "VESK_Organic.db"})
      fs::copy_file(SourcePath(std::string("data/Model/") + name), root_ / "Model" / name);
    fs::copy_file(SourcePath("data/Units_Master.prn"), root_ / "Units_Master.prn");
    // The engine is placed where EngineProgramPath says the Model folder keeps it.
    const fs::path engine = runs::EngineProgramPath(root_ / "Model");
    if (engineScript != nullptr) {
      const fs::path from = std::string(engineScript) == "real"
                                ? fs::path(VESK_ENGINE_EXE)
                                : SourcePath(std::string("tests/data/desktop/") + engineScript);
      fs::copy_file(from, engine);
      // Adds owner read, write and execute to the copy so it can be started as a program.
      fs::permissions(engine, fs::perms::owner_all, fs::perm_options::add);
    }
    state_.Folders = shell::FoldersOf(root_);
    // The sheet folder is kept with a trailing slash.
    state_.SheetFolder = Q(root_ / "Data") + "/";
    state_.SheetFileName = "waters.vesk";
    // Starts from the default copper sheet so every test begins with the same columns before the
    // waters are typed.
    doc_ = DefaultDocument(state_.App);
    TypeWaters(doc_);
    // The save callback goes through the fixture, so tests can count saves and make them fail;
    // window_ is the parent whose cursor the tests check.
    controller_ = std::make_unique<shell::RunController>(
        doc_, state_, prompter_, help_, [this] { return save(); }, &window_);
  }

  // The window's Save command as the run sees it.
  bool save() {
    // Counts every attempt, including the ones that fail.
    ++saves_;
    // An empty file name stands for a save dialog the user cancelled; either case reports failure
    // without writing anything.
    if (failSave_ || state_.SheetFileName.isEmpty()) return false;
    return files::SaveSheetFile(doc_, state_.App, sheetPath()).Ok;
  }
  fs::path sheetPath() const { return root_ / "Data" / state_.SheetFileName.toStdString(); }

  // Runs and waits for the end; false when the run did not end in time.
  bool runToEnd(int timeoutMs = 20000) {
    // The spy exists before run() so a finish emitted inside run() itself, as when no engine is
    // found, is already counted and the wait is skipped.
    QSignalSpy finished(controller_.get(), &shell::RunController::runFinished);
    controller_->run();
    return finished.count() > 0 || finished.wait(timeoutMs);
  }

  // A fresh folder for each test, made by SetUpFolder.
  fs::path root_;
  // Gives the queued answers and file names to the controller and records what it was told.
  ScriptedPrompter prompter_;
  RecordingHelp help_;
  // Stands in for the main window: parent of the controller's windows and the widget whose cursor
  // shows a run in progress.
  QWidget window_;
  shell::ShellState state_;
  sheet::SheetDocument doc_;
  std::unique_ptr<shell::RunController> controller_;
  int saves_ = 0;
  // Makes save() fail even when the sheet has a name.
  bool failSave_ = false;
};

// One row per outcome of a run, driving the TellWhatHappened test.
struct RunCase {
  const char* Name;
  const char* Engine;  // nullptr: no engine in the Model folder
  // When true, Cancel is clicked on the progress window after the engine's first progress report.
  bool Cancel;
  // Expected value of runFinished's first argument.
  bool Completed;
  std::vector<std::string> Told;  // parts of the one message shown; none for a completed run
};

// Adds the RunCase parameter to the folder fixture.
class RunOutcomes : public RunFixture, public ::testing::WithParamInterface<RunCase> {};

// Runs once per RunCase and checks the run's signals, the progress window, the cursor, the single
// message and whether results are shown.
TEST_P(RunOutcomes, TellWhatHappened) {
  const RunCase& c = GetParam();
  SetUpFolder(c.Engine);
  // Both spies are made before run() so signals emitted during the call are not missed.
  QSignalSpy started(controller_.get(), &shell::RunController::runStarted);
  QSignalSpy finished(controller_.get(), &shell::RunController::runFinished);
  controller_->run();
  EXPECT_EQ(started.count(), 1);
  // Taken while the run is on, so its visibility can be checked again after the end.
  auto* popUp = controller_->progressWindow();
  if (c.Cancel) {
    // Waits for the first progress report so Cancel lands while the engine is working; at that
    // point the bar reads 1.
    QSignalSpy progress(&controller_->engineRun(), &runs::EngineRun::progress);
    ASSERT_TRUE(progress.wait(10000));
    EXPECT_TRUE(popUp->isVisible());
    EXPECT_EQ(popUp->text(), runs::RunningMessage);
    EXPECT_EQ(popUp->findChild<QProgressBar*>("ProgressBar")->value(), 1);
    EXPECT_EQ(window_.cursor().shape(), Qt::WaitCursor);
    QTest::mouseClick(popUp->findChild<QPushButton*>("CmdCancel"), Qt::LeftButton);
  }
  // A finish may already have been counted while run() or the Cancel click was handled; otherwise
  // waits up to 20 s, naming the case on failure.
  ASSERT_TRUE(finished.count() > 0 || finished.wait(20000)) << c.Name;
  // The first argument of the first runFinished emission tells whether the run completed.
  EXPECT_EQ(finished.front().front().toBool(), c.Completed);
  EXPECT_FALSE(controller_->isRunning());
  EXPECT_FALSE(popUp->isVisible());
  EXPECT_EQ(window_.cursor().shape(), Qt::ArrowCursor);

  // Every message the prompter was asked to show during the run.
  const auto told = prompter_.Informed();
  if (c.Completed) {
    EXPECT_TRUE(told.empty());
    ASSERT_NE(controller_->resultsWindow(), nullptr);
    EXPECT_TRUE(controller_->resultsWindow()->isVisible());
    return;
  }
  // A failed run is reported in exactly one message, which must contain every listed part.
  ASSERT_EQ(told.size(), 1u) << c.Name;
  for (const std::string& part : c.Told)
    EXPECT_TRUE(told.front().contains(QString::fromStdString(part)))
        << told.front().toStdString() << "\n  lacks " << part;
  // A run that did not complete is never shown as a result.
  EXPECT_TRUE(controller_->resultsWindow() == nullptr ||
              !controller_->resultsWindow()->isVisible());
}

// Each case's Name becomes the test's name, so a failure reads as RunOutcomes/exit1 and so on.
INSTANTIATE_TEST_SUITE_P(
    FakeEngines, RunOutcomes,
    ::testing::Values(
        RunCase{"completed", "fake_engine_ok.sh", false, true, {}},
        RunCase{"exit1",
                "fake_engine_fail.sh",
                false,
                false,
                {"The engine ended with exit status 1.", "Failed at observation 2 of 3.",
                 "Observation 2 (soft / pH 6.5): singular matrix", runs::NoResultsShown}},
        RunCase{"crash",
                "fake_engine_crash.sh",
                false,
                false,
                {runs::CrashedMessage, "Failed at observation 1 of 3."}},
        RunCase{"missing", nullptr, false, false, {runs::NotStartedMessage, "VESK_ROV8"}},
        // Exits 0 after the first observation: fewer result rows than observations.
        RunCase{"short",
                "fake_engine_short.sh",
                false,
                false,
                {"The result files do not hold a row for every observation: 1 of 3.",
                 "Failed at observation 2 of 3.", "Observation 2 could not be read"}},
        RunCase{"cancelled", "fake_engine_hang.sh", true, false, {runs::CancelledMessage}}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.Name); });

// A script left from before, with an extra line, must be replaced whole, and the results window
// must give the LC50 in the sheet's metal unit.
TEST_F(RunFixture, ScriptReplacesAStaleOneAndResultsFollowTheSheetUnits) {
  SetUpFolder("fake_engine_ok.sh");
  WriteBytes(root_ / "Data" / "vesk.scr", "old.dat\r\nold.vesk\r\n/w /q\r\nleft over\r\n");
  ASSERT_TRUE(runToEnd());
  const std::string parameterFile = (root_ / "Model" / "Cu_Fathead_Minnow_1_1_01.dat").string();
  // The new script is three CRLF lines: parameter file, sheet file, options; nothing of the four
  // old lines remains.
  EXPECT_EQ(ReadBytes(root_ / "Data" / "vesk.scr"),
            parameterFile + "\r\n" + sheetPath().string() + "\r\n/w /q /L /A4\r\n");
  // The run also records which parameter file it used.
  EXPECT_EQ(state_.App.ParameterFilePath, parameterFile);

  // The fake engine's LC50 of 1E-7 mol/L of copper in the sheet's ug/L.
  auto* results = controller_->resultsWindow();
  ASSERT_NE(results, nullptr);
  const shell::ResultTable& table = results->table();
  ASSERT_EQ(table.Rows.size(), 3u);
  // Column 5 is the LC50 in the unit of the sheet's metal column.
  EXPECT_EQ(table.Headings[5],
            "LC50 Cu (" + QString::fromStdString(doc_.Param(doc_.Ids.ParMetal).Units) + ")");
  // The fake LC50 of 1e-7 mol/L times the metal column's factor; the next check pins it to 6.355,
  // so the factor is about 6.355e7.
  EXPECT_NEAR(table.Rows[0][5].toDouble(), 1e-7 * doc_.Param(doc_.Ids.ParMetal).Factor, 0.01);
  EXPECT_NEAR(table.Rows[0][5].toDouble(), 6.355, 0.001);
  // The fake engine's third row, shown with three decimals in E notation.
  EXPECT_EQ(table.Rows[2][4], "3.000E-07");
  auto* grid = results->findChild<QTableWidget*>("GrdResults");
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->rowCount(), 3);
  // Row 1 of the grid is the second water typed by TypeWaters, and column 1 holds its sample name.
  EXPECT_EQ(grid->item(1, 1)->text(), "sample 2");

  // Copy, CSV and chart exports as the user clicks them.
  QTest::mouseClick(results->findChild<QPushButton*>("CmdCopy"), Qt::LeftButton);
  // The copy puts one tab-separated line per table row on the clipboard, headings first.
  const QStringList copied = QApplication::clipboard()->text().split('\n');
  EXPECT_EQ(copied[0], table.Headings.join('\t'));
  EXPECT_EQ(copied[1], table.Rows[0].join('\t'));
  const fs::path csv = root_ / "results.csv";
  // Queues the file name the save dialog will hand back when the export asks for one.
  prompter_.expectFile(Q(csv));
  QTest::mouseClick(results->findChild<QPushButton*>("CmdExportCsv"), Qt::LeftButton);
  const std::string csvText = ReadBytes(csv);
  // Only the heading line of the CSV, up to its first CRLF, is compared.
  EXPECT_EQ(csvText.substr(0, csvText.find("\r\n")),
            "Site,Sample,Mode,pH,LC50 Cu (mol/L),LC50 Cu (ug/L),Free Cu (mol/L),Organic Cu "
            "(mol/L),Gill Cu (nmol/g wet)");
  // The same Chart button serves both formats; as the checks below show, the ending of the chosen
  // name decides what is written.
  for (const char* ending : {"png", "svg"}) {
    const fs::path picture = root_ / (std::string("chart.") + ending);
    prompter_.expectFile(Q(picture));
    QTest::mouseClick(results->findChild<QPushButton*>("CmdExportChart"), Qt::LeftButton);
    ASSERT_TRUE(fs::exists(picture)) << ending;
    // Over 1000 bytes, so the file holds more than an empty picture.
    EXPECT_GT(fs::file_size(picture), 1000u);
  }
  // A PNG file begins with one byte and then the letters "PNG".
  EXPECT_EQ(ReadBytes(root_ / "chart.png").substr(1, 3), "PNG");
  EXPECT_NE(ReadBytes(root_ / "chart.svg").find("<svg"), std::string::npos);
  // Every queued file name was used and nothing was reported to the user.
  EXPECT_TRUE(prompter_.allAnswered());
  EXPECT_TRUE(prompter_.Informed().empty());
}

// Three refused runs: an unnamed sheet, a failed save and help-pick mode. None may start the
// engine, touch the script or leave a ".sim" file.
TEST_F(RunFixture, NoRunWithoutASavedSheetOrInHelpPickMode) {
  SetUpFolder("fake_engine_ok.sh");
  const fs::path script = root_ / "Data" / "vesk.scr";
  WriteBytes(script, "stale\r\n");
  QSignalSpy started(controller_.get(), &shell::RunController::runStarted);

  // A cancelled save dialog: no file name.
  state_.SheetFileName.clear();
  controller_->run();
  // A save that failed on a sheet with a name.
  state_.SheetFileName = "waters.vesk";
  failSave_ = true;
  controller_->run();
  // Both refused runs still tried to save once each.
  EXPECT_EQ(saves_, 2);
  // Help-pick mode: the Run button's topic, nothing saved.
  state_.HelpPickMode = true;
  // The override cursor stands for help-pick mode; the run must clear both the mode and the
  // cursor.
  QApplication::setOverrideCursor(Qt::WhatsThisCursor);
  controller_->run();
  EXPECT_EQ(saves_, 2);
  EXPECT_FALSE(state_.HelpPickMode);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // Exactly one help topic was asked for, and nothing else was shown.
  EXPECT_EQ(help_.Topics, std::vector<int>{10107});

  EXPECT_EQ(started.count(), 0);
  EXPECT_EQ(ReadBytes(script), "stale\r\n");
  EXPECT_FALSE(fs::exists(root_ / "Data" / "waters.sim"));
}

// The window's event loop must keep running while the fake engine hangs, and waiting must not burn
// CPU.
TEST_F(RunFixture, WindowKeepsAnsweringWhileTheEngineWorks) {
  SetUpFolder("fake_engine_hang.sh");
  // A 20 ms timer fires about 50 times in a second if the loop runs freely; more than 10 ticks
  // shows events are being handled.
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
  timer.start(20);
  QSignalSpy finished(controller_.get(), &shell::RunController::runFinished);
  // std::clock counts this process's CPU time, so a loop polling the engine would exceed the 0.3 s
  // limit.
  const std::clock_t cpuBefore = std::clock();
  controller_->run();
  ASSERT_TRUE(controller_->isRunning());
  QTest::qWait(1000);
  const double cpuSeconds = double(std::clock() - cpuBefore) / CLOCKS_PER_SEC;
  EXPECT_TRUE(controller_->isRunning());
  EXPECT_GT(ticks, 10);
  // Waiting for the engine costs the desktop next to nothing.
  EXPECT_LT(cpuSeconds, 0.3);
  // Cancels directly, without the button, and still expects only the cancelled message.
  controller_->cancel();
  ASSERT_TRUE(finished.wait(10000));
  EXPECT_EQ(prompter_.Informed(), std::vector<QString>{runs::CancelledMessage});
}

// ---- the real engine ---------------------------------------------------------------------

// The figures of the window's table, compared with the numbers at their places in the
// ".sim" rows: characters 61 to 71 hold the dissolved metal (the LC50 in toxicity mode).
void ExpectTableMatchesSim(const shell::ResultTable& table, const fs::path& sim,
                           double metalFactor) {
  // All lines of the ".sim" file, kept for reading fixed-position fields.
  std::vector<std::string> lines;
  std::istringstream in(ReadBytes(sim));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Three heading lines come before one line per table row.
  ASSERT_EQ(lines.size(), table.Rows.size() + 3);
  // ReadSimFile supplies the column index of each figure, so the positions below follow the file's
  // own layout.
  const runs::SimRead read = runs::ReadSimFile(sim);
  ASSERT_TRUE(read.Ok);
  const auto& ix = read.File.Index;
  for (std::size_t r = 0; r < table.Rows.size(); ++r) {
    const std::string& line = lines[r + 3];
    const QStringList& cells = table.Rows[r];
    // Reads the 11-character field of a given column, starting at character 60 (zero based);
    // column 0 is characters 61 to 71, column 2 starts at character 82.
    auto at = [&line](int column) {
      return std::stod(line.substr(60 + 11 * static_cast<std::size_t>(column), 11));
    };
    // Characters 43 to 52 hold the mode; an Incomplete row shows the not-computed text in every
    // figure column from 4 on.
    if (line.substr(42, 10) == "Incomplete") {
      EXPECT_EQ(cells[2], "Incomplete");
      for (int c = 4; c < cells.size(); ++c)
        EXPECT_EQ(cells[c], shell::results_texts::NotComputedText);
      continue;
    }
    // The pH is read from characters 54 to 60.
    EXPECT_EQ(cells[3].toDouble(), std::stod(line.substr(53, 7)));
    EXPECT_EQ(cells[4].toDouble(), at(ix.Dissolved)) << r;
    double gill = 0;
    // Gill metal is the sum of every gill column the index lists.
    for (int g : ix.GillMetal) gill += at(g);
    // In toxicity mode column 5 is the dissolved metal in the sheet's unit; in speciation mode
    // column 7 is the gill metal times GillSiteTotal over 1e6, in mol/L. Converted figures are
    // allowed a relative difference of 1e-3.
    if (table.Toxicity) {
      EXPECT_NEAR(cells[5].toDouble(), at(ix.Dissolved) * metalFactor,
                  at(ix.Dissolved) * metalFactor * 1e-3);
      EXPECT_EQ(cells[6].toDouble(), at(ix.Free));
      EXPECT_EQ(cells[7].toDouble(), at(ix.TotalOrganic));
      EXPECT_NEAR(cells[8].toDouble(), gill, gill * 1e-3);
    } else {
      EXPECT_EQ(cells[5].toDouble(), at(ix.Free));
      EXPECT_EQ(cells[6].toDouble(), at(ix.TotalOrganic));
      EXPECT_NEAR(cells[7].toDouble(), gill * runs::GillSiteTotal / 1e6,
                  gill * runs::GillSiteTotal / 1e6 * 1e-3);
      EXPECT_NEAR(cells[8].toDouble(), gill, gill * 1e-3);
    }
  }
}

// Runs the built engine on the shipped example sheet.
class RealEngine : public RunFixture {
 protected:
  // Loads Example.vesk over doc_, replacing the typed waters, and names it as the sheet, so the
  // save before the run writes Example.vesk and the engine writes Example.sim.
  void openExample() {
    SetUpFolder("real");
    fs::copy_file(SourcePath("data/Data/Example.vesk"), root_ / "Data" / "Example.vesk");
    files::SheetEnvironment env;
    env.ModelFolder = state_.Folders.ModelFolder;
    env.UnitsMasterPath = state_.Folders.UnitsMasterPath();
    const files::OpenResult open =
        files::OpenSheetFile(doc_, state_.App, root_ / "Data" / "Example.vesk", env);
    ASSERT_TRUE(open.Result.Ok) << open.Result.Error;
    state_.SheetFileName = "Example.vesk";
  }
};

// The example's twelve waters in toxicity mode, checked figure by figure against the engine's own
// file.
TEST_F(RealEngine, ExampleSheetInToxicityMode) {
  openExample();
  state_.App.PredictionMode = sheet::ToxicityPrediction;
  ASSERT_TRUE(runToEnd());
  // gtest builds the failure message only when the check fails, so front() is only read when a
  // message exists.
  EXPECT_TRUE(prompter_.Informed().empty()) << prompter_.Informed().front().toStdString();
  auto* results = controller_->resultsWindow();
  ASSERT_NE(results, nullptr);
  EXPECT_TRUE(results->table().Toxicity);
  ASSERT_EQ(results->table().Rows.size(), 12u);
  EXPECT_EQ(results->table().Rows[0][0], "very soft");
  ExpectTableMatchesSim(results->table(), root_ / "Data" / "Example.sim",
                        doc_.Param(doc_.Ids.ParMetal).Factor);
}

// Speciation mode with a fixed copper level, where one water without calcium must come back
// Incomplete.
TEST_F(RealEngine, ExampleSheetInSpeciationModeWithAWaterLeftOut) {
  openExample();
  state_.App.PredictionMode = sheet::SpeciationPrediction;
  // 50 nmol/L of copper in every water (in the sheet's metal unit); the third lacks its calcium.
  const double factor = doc_.Param(doc_.Ids.ParMetal).Factor;
  for (int row = 2; row <= 13; ++row) {
    std::ostringstream text;
    // 5e-8 mol/L expressed in the sheet's metal unit, as both text and number.
    text << 5e-8 * factor;
    doc_.ParamCell(row, doc_.Ids.ParMetal) = {text.str(), 5e-8 * factor};
  }
  // Sheet row 4 is the third water, so table row 2 is the one left incomplete.
  doc_.ParamCell(4, doc_.Ids.ParCa) = {"", 0};
  ASSERT_TRUE(runToEnd());
  EXPECT_TRUE(prompter_.Informed().empty()) << prompter_.Informed().front().toStdString();
  auto* results = controller_->resultsWindow();
  ASSERT_NE(results, nullptr);
  const shell::ResultTable& table = results->table();
  EXPECT_FALSE(table.Toxicity);
  ASSERT_EQ(table.Rows.size(), 12u);
  EXPECT_EQ(table.Rows[2][2], "Incomplete");
  EXPECT_FALSE(table.Computed[2]);
  EXPECT_EQ(table.Rows[0][2], "Dissolved");
  ExpectTableMatchesSim(table, root_ / "Data" / "Example.sim", factor);
  // In CSV a figure not computed is an empty field, never a zero.
  const QStringList csv = shell::TableAsCsv(table).split("\r\n");
  EXPECT_EQ(csv[3], "soft,pH 6.5 DOC 1,Incomplete," + table.Rows[2][3] + ",,,,,");
  EXPECT_EQ(
      csv[0],
      "Site,Sample,Mode,pH,Dissolved Cu (mol/L),Free Cu (mol/L),Organic Cu (mol/L),Gill Cu (mol/L),"
      "Gill accumulation (nmol/g wet)");
}

// Before any run there is nothing to offer; after a run, the results are newer than the sheet
// until the sheet is touched after them.
TEST_F(RealEngine, ResultsNewerThanTheSheetAreOffered) {
  openExample();
  EXPECT_FALSE(controller_->hasNewerResults());
  ASSERT_TRUE(runToEnd());
  controller_->resultsWindow()->close();
  ASSERT_TRUE(controller_->hasNewerResults());
  prompter_.expectAnswer(Answer::No);
  // Answering No keeps the results window hidden and returns false; Yes shows it.
  EXPECT_FALSE(controller_->offerEarlierResults());
  EXPECT_FALSE(controller_->resultsWindow()->isVisible());
  prompter_.expectAnswer(Answer::Yes);
  EXPECT_TRUE(controller_->offerEarlierResults());
  EXPECT_TRUE(controller_->resultsWindow()->isVisible());
  EXPECT_EQ(prompter_.Prompts.back().Text, shell::ShowEarlierResultsQuestion);
  // A sheet saved after the run is newer than its results.
  const auto later = fs::last_write_time(root_ / "Data" / "Example.sim") + std::chrono::seconds(2);
  fs::last_write_time(sheetPath(), later);
  EXPECT_FALSE(controller_->hasNewerResults());
  EXPECT_TRUE(prompter_.allAnswered());
}

// ---- timing and pictures, run by hand ------------------------------------------------------
//   test_desktop_shell --gtest_also_run_disabled_tests --gtest_filter='*RunTiming*'
// prints what the desktop adds to the engine's own time for the example sheet and how long the
// results window takes to open for 1000 observations, and renders the progress window and the
// results window into docs/desktop.

double Median(std::vector<double> v) {
  // Takes a copy and returns its middle element after sorting: index 3 of 7, and the upper middle
  // for an even count. An empty vector has no middle.
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Disabled by default and run by hand: prints timings and writes pictures into the source tree.
TEST_F(RealEngine, DISABLED_RunTiming) {
  openExample();
  // Saves the sheet and writes the script first, so the engine alone starts on the same files the
  // Run command uses.
  ASSERT_TRUE(files::SaveSheetFile(doc_, state_.App, sheetPath()).Ok);
  ASSERT_TRUE(runs::WriteScriptFile(
                  root_ / "Data",
                  runs::ScriptFileText((root_ / "Model" / "Cu_Fathead_Minnow_1_1_01.dat").string(),
                                       sheetPath().string(), "/w /q /L /A4"))
                  .Ok);
  std::vector<double> engineAlone, fromDesktop;
  // Seven rounds, each timing the engine alone and then the full Run command.
  for (int i = 0; i < 7; ++i) {
    // The engine by itself, started the same way.
    QElapsedTimer clock;
    clock.start();
    QProcess engine;
    engine.setWorkingDirectory(Q(root_ / "Data"));
    // Started from the Data folder with "/s vesk.scr".
    engine.start(Q(runs::EngineProgramPath(root_ / "Model")), {"/s", "vesk.scr"});
    ASSERT_TRUE(engine.waitForFinished(20000));
    engineAlone.push_back(clock.nsecsElapsed() / 1e9);
    // The Run command up to the results window on the screen.
    clock.restart();
    ASSERT_TRUE(runToEnd());
    // Lets the results window paint before the clock stops.
    QApplication::processEvents();
    fromDesktop.push_back(clock.nsecsElapsed() / 1e9);
  }
  std::printf(
      "engine alone %.3f s, Run command to results window %.3f s, added %.3f s (medians of 7)\n",
      Median(engineAlone), Median(fromDesktop), Median(fromDesktop) - Median(engineAlone));

  // The pictures are written into the source tree's docs/desktop folder.
  const fs::path docs = SourcePath("docs/desktop");
  auto* results = controller_->resultsWindow();
  auto* tabs = results->findChild<QTabWidget*>("TabResults");
  const char* pictures[] = {"Results.png", "Results_Chart.png", "Results_Distribution.png"};
  // One picture per results tab, switching tabs and handling events before each grab.
  for (int tab = 0; tab < 3; ++tab) {
    tabs->setCurrentIndex(tab);
    QApplication::processEvents();
    EXPECT_TRUE(results->grab().save(Q(docs / pictures[tab])));
  }
  // Speciation with a water left out.
  state_.App.PredictionMode = sheet::SpeciationPrediction;
  const double factor = doc_.Param(doc_.Ids.ParMetal).Factor;
  for (int row = 2; row <= 13; ++row)
    doc_.ParamCell(row, doc_.Ids.ParMetal) = {"5E-8", 5e-8 * factor};
  doc_.ParamCell(4, doc_.Ids.ParCa) = {"", 0};
  ASSERT_TRUE(runToEnd());
  tabs->setCurrentIndex(0);
  QApplication::processEvents();
  EXPECT_TRUE(results->grab().save(Q(docs / "Results_Speciation.png")));
  tabs->setCurrentIndex(2);
  QApplication::processEvents();
  EXPECT_TRUE(results->grab().save(Q(docs / "Results_Speciation_Distribution.png")));

  // The progress window is filled and shown by hand, at 5 of 12, just for its picture.
  auto* popUp = controller_->progressWindow();
  popUp->setText(runs::RunningMessage);
  popUp->setProgress(5, 12);
  popUp->showCentred();
  QApplication::processEvents();
  EXPECT_TRUE(popUp->grab().save(Q(docs / "PopUpBox.png")));
  popUp->hide();

  // 1000 observations: the example's rows over and over.
  const fs::path sim = root_ / "Data" / "Example.sim";
  // A ".sim" file of 1000 observations: the three heading lines, then the twelve example rows
  // cycled by i % 12.
  std::vector<std::string> lines;
  {
    std::istringstream in(ReadBytes(sim));
    for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
  }
  std::string big = lines[0] + lines[1] + lines[2];
  for (int i = 0; i < 1000; ++i) big += lines[3 + static_cast<std::size_t>(i % 12)];
  WriteBytes(sim, big);
  std::vector<double> opening;
  // Five openings from a closed window; the row count checked afterwards shows showResults read
  // the enlarged file.
  for (int i = 0; i < 5; ++i) {
    results->close();
    QApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(controller_->showResults());
    QApplication::processEvents();
    results->repaint();
    opening.push_back(clock.nsecsElapsed() / 1e9);
    // Rotates the tab so the openings do not all start on the same one.
    tabs->setCurrentIndex(i % 3);
  }
  ASSERT_EQ(results->table().Rows.size(), 1000u);
  QElapsedTimer clock;
  clock.start();
  // Times the chart tab and then the distribution tab, each including one repaint.
  tabs->setCurrentIndex(1);
  results->repaint();
  const double chart = clock.nsecsElapsed() / 1e9;
  clock.restart();
  tabs->setCurrentIndex(2);
  results->repaint();
  std::printf(
      "results window for 1000 observations opens in %.3f s (median of 5); charts paint in %.3f "
      "and %.3f s\n",
      Median(opening), chart, clock.nsecsElapsed() / 1e9);
}

}  // namespace
}  // namespace vesk::test
