// One run of the engine as a child process: "vesk.scr" is written into the sheet's folder, the
// engine is started there with the arguments /s vesk.scr (an argument list, no shell), its
// "Obs k of N" lines move the progress and its output is kept for a failure message. The wait
// is event-driven; the end comes by the signal finished(). A run completed only when the
// engine exited normally with status 0 and its ".sim" and ".det" files hold a row per
// observation; anything else is a failure told with the engine's own words.
#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <filesystem>
#include <optional>
#include <string>

class QTimer;

namespace vesk::runs {

// The engine program of a program folder's "Model" folder.
std::filesystem::path EngineProgramPath(const std::filesystem::path& modelFolder);

// "Obs 3 of 12" (the engine pads the numbers with blanks): the observation and the count.
struct ObsProgress {
  int Observation = 0;
  int Count = 0;
};
std::optional<ObsProgress> ParseProgressLine(std::string_view line);

struct EngineRunRequest {
  std::filesystem::path Program;        // the engine
  std::filesystem::path WorkingFolder;  // the sheet's folder: "vesk.scr" and the run log go there
  std::string ParameterPath;            // line 1 of the script
  std::filesystem::path InputPath;      // the saved sheet file: line 2, and the result files' name
  std::string Options;                  // line 3
  int ObservationCount = 0;             // rows the result files must hold
};

enum class RunOutcome { Completed, Failed, Cancelled };

// What the user is told about a run that did not complete.
inline constexpr const char* CancelledMessage = "The run was cancelled; the engine was stopped.";
inline constexpr const char* NotStartedMessage = "The engine could not be started: ";
inline constexpr const char* CrashedMessage = "The engine stopped abnormally.";
inline constexpr const char* ExitStatusMessage = "The engine ended with exit status ";
inline constexpr const char* ShortResultsMessage =
    "The result files do not hold a row for every observation: ";
inline constexpr const char* ScriptFailedMessage = "The script file was not written: ";
inline constexpr const char* FailedObservationPrefix = "Failed at observation ";
inline constexpr const char* EngineSaidPrefix = "The engine's message:\n";
inline constexpr const char* NoResultsShown = "No results are shown for this run.";
inline constexpr int CancelGraceMs = 2000;  // after terminate(), before kill()

class EngineRun : public QObject {
  Q_OBJECT

 public:
  explicit EngineRun(QObject* parent = nullptr);
  ~EngineRun() override;

  // Writes the script and starts the engine; false (with finished() already emitted) when the
  // script cannot be written. Only one run at a time.
  bool start(const EngineRunRequest& request);
  // Stops the engine: terminate, then kill after CancelGraceMs.
  void cancel();
  bool isRunning() const { return running_; }

  RunOutcome outcome() const { return outcome_; }
  // What to tell the user about a run that did not complete; empty after a completed run.
  const QString& failureText() const { return failure_; }
  // Everything the engine printed.
  const QString& output() const { return output_; }
  // The last observation the engine announced (0 before the first).
  int lastObservation() const { return lastObs_; }
  qint64 processId() const;

 signals:
  void progress(int observation, int count);
  void finished(vesk::runs::RunOutcome outcome);

 private:
  void readOutput();
  void processFinished(int exitCode, QProcess::ExitStatus status);
  void processError(QProcess::ProcessError error);
  void end(RunOutcome outcome, const QString& failure);
  QString engineMessage() const;
  QString observationNamed() const;
  QString checkResultFiles() const;

  QProcess* process_ = nullptr;
  QTimer* killTimer_ = nullptr;
  EngineRunRequest request_;
  bool running_ = false;
  bool cancelling_ = false;
  RunOutcome outcome_ = RunOutcome::Completed;
  QString failure_;
  QString output_;
  QString pendingLine_;
  int lastObs_ = 0;
  int obsCount_ = 0;
};

}  // namespace vesk::runs
