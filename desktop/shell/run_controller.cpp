/*
 * Drives one engine run from the sheet window. run saves the sheet, finds the parameter file,
 * builds an EngineRunRequest and starts the engine with the progress window and wait cursor shown.
 * engineFinished undoes both, reports a failure or opens the results. The running_ flag blocks a
 * second run and tells the destructor whether the cursor still needs clearing. Results are read
 * from the .sim file beside the sheet into one ResultsWindow, created on first use and reused
 * after that.
 */
#include "run_controller.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include "files/parameter_files.h"
#include "progress_window.h"
#include "results_window.h"
#include "runs/engine_run.h"
#include "runs/engine_script.h"
#include "runs/result_files.h"
#include "texts.h"

namespace vesk::shell {

namespace {

QString Title() { return QString::fromLatin1(sheet::AppTitle); }
// Converts through Qt's local 8-bit file name encoding, the same encoding FromPath decodes.
std::filesystem::path ToPath(const QString& path) {
  return std::filesystem::path(QFile::encodeName(path).toStdString());
}
QString FromPath(const std::filesystem::path& path) {
  return QFile::decodeName(path.string().c_str());
}

}  // namespace

RunController::RunController(sheet::SheetDocument& doc, ShellState& state, Prompter& prompter,
                             HelpViewer& help, std::function<bool()> saveCommand, QWidget* window)
    : QObject(window),
      doc_(doc),
      state_(state),
      prompter_(prompter),
      help_(help),
      save_(std::move(saveCommand)),
      window_(window) {
  // The engine is parented to the controller and the progress window to the main window, so Qt
  // deletes both.
  engine_ = new runs::EngineRun(this);
  popUp_ = new PopUpBox(window);
  // Engine progress drives the progress window directly, and its Cancel reaches the engine through
  // cancel.
  connect(engine_, &runs::EngineRun::progress, popUp_, &PopUpBox::setProgress);
  connect(engine_, &runs::EngineRun::finished, this, &RunController::engineFinished);
  connect(popUp_, &PopUpBox::cancelRequested, this, &RunController::cancel);
}

RunController::~RunController() {
  // Restores the cursor only if a run is still going; otherwise engineFinished has already done
  // so.
  if (running_ && window_ != nullptr) window_->unsetCursor();
}

bool RunController::isRunning() const { return running_; }

void RunController::cancel() { engine_->cancel(); }

QString RunController::sheetPath() const { return state_.SheetFolder + state_.SheetFileName; }

bool RunController::findParameterFile() {
  sheet::AppState& app = state_.App;
  // For a user-selected metal, the file is asked for once and remembered in the app state;
  // cancelling the dialog stops the run.
  if (app.MetalIndex == sheet::UserSelectedMetal) {
    if (app.UserParameterFile.empty()) {
      const QString chosen = prompter_.openFileName(
          window_, texts::UserParameterFileTitle, FromPath(state_.Folders.ModelFolder),
          texts::ParameterFileFilter, texts::ParameterFileSelectedFilter);
      if (chosen.isEmpty()) return false;
      app.UserParameterFile = QFile::encodeName(chosen).toStdString();
    }
    app.ParameterFilePath = app.UserParameterFile;
    return !app.ParameterFilePath.empty();
  }
  // Otherwise the file is looked up in the model folder by metal and organism. Every message from
  // the search is shown, and an empty path stops the run.
  const files::ParameterFileSearch search =
      files::FindParameterFile(files::ListFolder(state_.Folders.ModelFolder),
                               state_.Folders.ModelFolder, app.MetalIndex, app.OrganismIndex);
  for (const std::string& message : search.Messages)
    prompter_.inform(window_, Title(), QString::fromStdString(message));
  app.ParameterFilePath = search.Path;
  return !search.Path.empty();
}

void RunController::run() {
  if (running_) return;
  // In help pick mode, the Run command shows its help topic instead of running and leaves that
  // mode.
  if (state_.HelpPickMode) {
    state_.HelpPickMode = false;
    QApplication::restoreOverrideCursor();
    help_.showTopic(RunHelpTopic);
    return;
  }
  // The engine reads the sheet file, so a sheet whose save failed is never run.
  if (!save_() || state_.SheetFileName.isEmpty()) return;
  if (!findParameterFile()) return;

  const std::filesystem::path input = ToPath(sheetPath());
  runs::EngineRunRequest request;
  request.Program = runs::EngineProgramPath(state_.Folders.ModelFolder);
  // A sheet path without a folder runs in the current directory.
  request.WorkingFolder =
      input.parent_path().empty() ? std::filesystem::current_path() : input.parent_path();
  request.ParameterPath = state_.App.ParameterFilePath;
  request.InputPath = input;
  request.Options = runs::EngineOptionString(state_.App.PredictionMode, state_.App.OrganismIndex,
                                             state_.App.MetalIndex);
  request.ObservationCount = doc_.ObservationCount;

  // Set before the engine starts, so a nested call to run returns at once.
  running_ = true;
  emit runStarted();
  popUp_->setText(QString::fromLatin1(runs::RunningMessage));
  popUp_->setProgress(0, doc_.ObservationCount);
  popUp_->showCentred();
  if (window_ != nullptr) window_->setCursor(Qt::WaitCursor);
  engine_->start(request);
}

void RunController::engineFinished(runs::RunOutcome outcome) {
  if (window_ != nullptr) window_->unsetCursor();
  popUp_->hide();
  running_ = false;
  const bool completed = outcome == runs::RunOutcome::Completed;
  // Any outcome other than Completed shows the engine's failure text. runFinished is emitted
  // before the results window opens.
  if (!completed) prompter_.inform(window_, Title(), engine_->failureText());
  emit runFinished(completed);
  if (completed) showResults();
}

bool RunController::showResults() {
  if (state_.SheetFileName.isEmpty()) {
    prompter_.inform(window_, Title(), QString::fromLatin1(NoResultsMessage));
    return false;
  }
  // The result file sits beside the sheet, named by ResultFilePath with the .sim ending.
  const std::filesystem::path sim = runs::ResultFilePath(ToPath(sheetPath()), ".sim");
  std::error_code error;
  // The error_code overload makes a path that cannot be checked count as no results instead of
  // throwing.
  if (!std::filesystem::exists(sim, error)) {
    prompter_.inform(window_, Title(), QString::fromLatin1(NoResultsMessage));
    return false;
  }
  const runs::SimRead read = runs::ReadSimFile(sim);
  if (!read.Ok) {
    prompter_.inform(
        window_, Title(),
        QString::fromLatin1(ResultsUnreadablePrefix) + QString::fromStdString(read.Error));
    return false;
  }
  if (results_ == nullptr) {
    results_ = new ResultsWindow(prompter_, window_);
    // Closing then only hides the window, so the pointer stays valid for later results.
    results_->setAttribute(Qt::WA_DeleteOnClose, false);
  }
  const sheet::ParamInfo& metal = doc_.Param(doc_.Ids.ParMetal);
  // The file's own rows decide between toxicity and speciation; the app's prediction mode is only
  // the fallback.
  const bool toxicity =
      IsToxicityFile(read.File, state_.App.PredictionMode == sheet::ToxicityPrediction);
  results_->setResults(read.File, toxicity, QString::fromStdString(metal.Units),
                       metal.Factor > 0 ? metal.Factor : 1.0, state_.SheetFileName);
  results_->show();
  results_->raise();
  return true;
}

bool RunController::hasNewerResults() const {
  if (state_.SheetFileName.isEmpty()) return false;
  const QFileInfo sheetFile(sheetPath());
  const QFileInfo sim(FromPath(runs::ResultFilePath(ToPath(sheetPath()), ".sim")));
  // Results count as newer only when both files exist and the .sim file was modified after the
  // sheet file.
  return sheetFile.exists() && sim.exists() && sim.lastModified() > sheetFile.lastModified();
}

bool RunController::offerEarlierResults() {
  if (!hasNewerResults()) return false;
  // Asked without a help topic; any answer other than Yes declines.
  if (prompter_.askYesNo(window_, Title(), QString::fromLatin1(ShowEarlierResultsQuestion)) !=
      Answer::Yes)
    return false;
  return showResults();
}

}  // namespace vesk::shell
