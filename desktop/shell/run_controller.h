// The Run command of the main window and everything around it: the sheet saved first, the
// parameter file found, the engine started in the sheet's folder with the progress window up,
// the end told (a failure with the engine's own message, a cancelled run as cancelled) and the
// results window for a run that completed. The window disables its commands between
// runStarted() and runFinished().
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "help.h"
#include "prompter.h"
#include "sheet/document.h"
#include "shell_state.h"

class QWidget;

namespace vesk::runs {
class EngineRun;
enum class RunOutcome;
}  // namespace vesk::runs

namespace vesk::shell {

class PopUpBox;
class ResultsWindow;

inline constexpr int RunHelpTopic = 10107;
inline constexpr const char* NoResultsMessage = "There are no results of a run of this sheet yet.";
inline constexpr const char* ResultsUnreadablePrefix = "The results could not be read.\n";
inline constexpr const char* ShowEarlierResultsQuestion =
    "This sheet has results of an earlier run, newer than the sheet. Show them?";

class RunController : public QObject {
  Q_OBJECT

 public:
  // `saveCommand` is the window's Save command: true when the sheet has a file name and was
  // written. `window` owns the progress and results windows and gets the busy pointer.
  RunController(sheet::SheetDocument& doc, ShellState& state, Prompter& prompter, HelpViewer& help,
                std::function<bool()> saveCommand, QWidget* window);
  ~RunController() override;

  // The Run command. Returns at once; the end comes as runFinished().
  void run();
  bool isRunning() const;
  // Stops a run, as the progress window's Cancel button does.
  void cancel();

  // The results window for the current sheet's ".sim" file; false (with a message) when there
  // is none or it cannot be read.
  bool showResults();
  // Whether the current sheet's ".sim" file exists and is newer than the sheet file.
  bool hasNewerResults() const;
  // After opening a sheet: offers to show results newer than it; true when they are shown.
  bool offerEarlierResults();

  PopUpBox* progressWindow() const { return popUp_; }
  ResultsWindow* resultsWindow() const { return results_; }
  runs::EngineRun& engineRun() { return *engine_; }

 signals:
  void runStarted();
  void runFinished(bool completed);

 private:
  QString sheetPath() const;
  bool findParameterFile();
  void engineFinished(runs::RunOutcome outcome);

  sheet::SheetDocument& doc_;
  ShellState& state_;
  Prompter& prompter_;
  HelpViewer& help_;
  std::function<bool()> save_;
  QWidget* window_;
  runs::EngineRun* engine_ = nullptr;
  PopUpBox* popUp_ = nullptr;
  QPointer<ResultsWindow> results_;
  bool running_ = false;
};

}  // namespace vesk::shell
