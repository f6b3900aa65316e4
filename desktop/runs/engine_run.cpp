/*
 * Runs the engine as a child process and turns its course into signals and a failure text. start()
 * resets the run's state, writes the script and launches the program. readOutput() gathers the
 * merged console output into whole lines and emits progress(). processFinished() or processError()
 * judges the run, and the outcome is set only through end(), which emits finished(). cancel()
 * terminates the process, and killTimer_ kills it after CancelGraceMs.
 */
#include "engine_run.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTimer>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include "engine_script.h"
#include "result_files.h"

namespace vesk::runs {

namespace {

QString FromPath(const std::filesystem::path& path) {
  return QFile::decodeName(path.string().c_str());
}

// Console lines that are progress, not messages.
bool IsProgressOrTiming(const QString& line) {
  // Trimmed first, so an indented progress or timing line is still left out of the engine message.
  const QString t = line.trimmed();
  return ParseProgressLine(t.toStdString()).has_value() ||
         t.startsWith(QLatin1String("Seconds elapsed"));
}

}  // namespace

std::filesystem::path EngineProgramPath(const std::filesystem::path& modelFolder) {
#ifdef _WIN32
  return modelFolder / EngineProgramName;
#else
  // The same program without the Windows ending.
  std::string name = EngineProgramName;
  // "VESK_ROV8.exe" becomes "VESK_ROV8"; without ".exe", rfind gives npos and the whole name
  // stays.
  name = name.substr(0, name.rfind(".exe"));
  return modelFolder / name;
#endif
}

// Reads blanks, "Obs", a number, "of", a number, then only blanks up to the end or a CR: "  Obs
// 3 of  12\r" gives {3, 12}, while "Obs 3 of 12 done" gives nothing.
std::optional<ObsProgress> ParseProgressLine(std::string_view line) {
  std::size_t at = 0;
  auto blanks = [&] {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  };
  auto word = [&](std::string_view w) {
    blanks();
    if (line.substr(at, w.size()) != w) return false;
    at += w.size();
    return true;
  };
  auto number = [&](int& out) {
    blanks();
    const std::size_t start = at;
    long value = 0;
    // At most nine digits are read, so the value fits in int; a tenth digit is left over and fails
    // the next step.
    while (at < line.size() && line[at] >= '0' && line[at] <= '9' && at - start < 9)
      value = value * 10 + (line[at++] - '0');
    out = static_cast<int>(value);
    return at > start;
  };
  ObsProgress p;
  if (!word("Obs") || !number(p.Observation) || !word("of") || !number(p.Count))
    return std::nullopt;
  blanks();
  if (at < line.size() && line[at] != '\r') return std::nullopt;
  return p;
}

EngineRun::EngineRun(QObject* parent) : QObject(parent) {
  process_ = new QProcess(this);
  // Error output arrives in the same stream as normal output.
  process_->setProcessChannelMode(QProcess::MergedChannels);
  killTimer_ = new QTimer(this);
  killTimer_->setSingleShot(true);
  connect(process_, &QProcess::readyReadStandardOutput, this, &EngineRun::readOutput);
  connect(process_, &QProcess::finished, this, &EngineRun::processFinished);
  connect(process_, &QProcess::errorOccurred, this, &EngineRun::processError);
  connect(killTimer_, &QTimer::timeout, process_, &QProcess::kill);
}

EngineRun::~EngineRun() {
  if (process_->state() != QProcess::NotRunning) {
    // Disconnected first, so the dying process's signals reach no slot here; no finished() is
    // emitted from the destructor.
    process_->disconnect(this);
    process_->kill();
    process_->waitForFinished(CancelGraceMs);
  }
}

qint64 EngineRun::processId() const { return process_->processId(); }

bool EngineRun::start(const EngineRunRequest& request) {
  // A start during a run returns false and, unlike a failed script write, emits nothing.
  if (running_) return false;
  request_ = request;
  running_ = true;
  cancelling_ = false;
  failure_.clear();
  output_.clear();
  pendingLine_.clear();
  lastObs_ = 0;
  obsCount_ = request.ObservationCount;

  // When the script cannot be written, end() emits finished() before start() returns false.
  const FileWriteResult written = WriteScriptFile(
      request.WorkingFolder,
      ScriptFileText(request.ParameterPath, request.InputPath.string(), request.Options));
  if (!written.Ok) {
    end(RunOutcome::Failed,
        QString::fromLatin1(ScriptFailedMessage) + QString::fromStdString(written.Error));
    return false;
  }
  // The engine starts from an empty console state: no window, no inherited input.
  process_->setWorkingDirectory(FromPath(request.WorkingFolder));
  process_->setStandardInputFile(QProcess::nullDevice());
#ifdef Q_OS_WIN
  // A console program would open a console window of its own.
  process_->setCreateProcessArgumentsModifier(
      [](QProcess::CreateProcessArguments* arguments) { arguments->flags |= CREATE_NO_WINDOW; });
#endif
  // A program that cannot start is reported later through errorOccurred, so start() still returns
  // true.
  process_->start(FromPath(request.Program),
                  {QStringLiteral("/s"), QString::fromLatin1(ScriptFileName)});
  return true;
}

void EngineRun::cancel() {
  // Only the first cancel acts, so repeated calls do not restart the grace period.
  if (!running_ || cancelling_) return;
  cancelling_ = true;
  process_->terminate();
  killTimer_->start(CancelGraceMs);
}

void EngineRun::readOutput() {
  // pendingLine_ keeps an unfinished line between reads: the chunk "Obs 1 of 4\r\nObs 2" emits
  // progress(1, 4) and leaves "Obs 2" waiting.
  pendingLine_ += QString::fromLocal8Bit(process_->readAllStandardOutput());
  qsizetype newline = -1;
  while ((newline = pendingLine_.indexOf(QLatin1Char('\n'))) >= 0) {
    QString line = pendingLine_.left(newline);
    pendingLine_.remove(0, newline + 1);
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    output_ += line + QLatin1Char('\n');
    if (const auto p = ParseProgressLine(line.toStdString())) {
      lastObs_ = p->Observation;
      obsCount_ = p->Count;
      emit progress(p->Observation, p->Count);
    }
  }
}

void EngineRun::processFinished(int exitCode, QProcess::ExitStatus status) {
  // A run that has already ended, such as one that failed to start, ignores a late signal.
  if (!running_) return;
  readOutput();
  // A last line without an LF is kept, but it is not read for progress.
  if (!pendingLine_.isEmpty()) {
    output_ += pendingLine_ + QLatin1Char('\n');
    pendingLine_.clear();
  }
  if (cancelling_) {
    end(RunOutcome::Cancelled, QString::fromLatin1(CancelledMessage));
    return;
  }
  QString failure;
  // A crash is checked first, then a non-zero status (3 gives "...exit status 3."); the result
  // files are read only after status 0.
  if (status == QProcess::CrashExit) {
    failure = QString::fromLatin1(CrashedMessage);
  } else if (exitCode != 0) {
    failure = QString::fromLatin1(ExitStatusMessage) + QString::number(exitCode) + QLatin1Char('.');
  } else {
    failure = checkResultFiles();
  }
  if (failure.isEmpty()) {
    end(RunOutcome::Completed, {});
    return;
  }
  const QString observation = observationNamed();
  if (!observation.isEmpty()) failure += QLatin1Char('\n') + observation;
  const QString message = engineMessage();
  if (!message.isEmpty())
    failure += QLatin1String("\n\n") + QString::fromLatin1(EngineSaidPrefix) + message;
  failure += QLatin1String("\n\n") + QString::fromLatin1(NoResultsShown);
  end(RunOutcome::Failed, failure);
}

void EngineRun::processError(QProcess::ProcessError error) {
  // A program that cannot start never finishes; every other error is followed by finished().
  if (error != QProcess::FailedToStart || !running_) return;
  end(RunOutcome::Failed, QString::fromLatin1(NotStartedMessage) + FromPath(request_.Program) +
                              QLatin1String("\n") + process_->errorString());
}

// The .sim file must read and hold exactly ObservationCount rows, and the .det file must hold that
// count plus two lines, except with 0 observations. For 5 observations, a 7-line .det passes,
// while a 6-line or unreadable one fails.
QString EngineRun::checkResultFiles() const {
  const auto sim = ReadSimFile(ResultFilePath(request_.InputPath, ".sim"));
  const int expected = request_.ObservationCount;
  if (!sim.Ok) return QString::fromLatin1(ShortResultsMessage) + QString::fromStdString(sim.Error);
  const int rows = static_cast<int>(sim.File.Rows.size());
  const auto detLines = CountLines(ResultFilePath(request_.InputPath, ".det"));
  const int detRows = detLines ? *detLines - 2 : -1;
  if (rows == expected && (expected == 0 || detRows == expected)) return {};
  return QString::fromLatin1(ShortResultsMessage) + QString::number(rows) + QLatin1String(" of ") +
         QString::number(expected) + QLatin1Char('.');
}

QString EngineRun::engineMessage() const {
  QStringList lines;
  for (const QString& line : output_.split(QLatin1Char('\n'))) {
    if (line.trimmed().isEmpty() || IsProgressOrTiming(line)) continue;
    lines.push_back(line.trimmed());
  }
  constexpr int MaxLines = 12;
  // Only the last 12 lines stay, so a long log is cut to its tail.
  if (lines.size() > MaxLines) lines = lines.mid(lines.size() - MaxLines);
  return lines.join(QLatin1Char('\n'));
}

QString EngineRun::observationNamed() const {
  // The engine's messages name an observation as "Observation 7 (...)"; otherwise the last
  // "Obs k of N" line tells where it stopped.
  static const QRegularExpression named(QStringLiteral("Observation (\\d+)"));
  const QRegularExpressionMatch match = named.match(output_);
  const int observation = match.hasMatch() ? match.captured(1).toInt() : lastObs_;
  // Observation 7 with a count of 12 gives "Failed at observation 7 of 12."
  if (observation <= 0) return {};
  QString text = QString::fromLatin1(FailedObservationPrefix) + QString::number(observation);
  if (obsCount_ > 0) text += QLatin1String(" of ") + QString::number(obsCount_);
  return text + QLatin1Char('.');
}

void EngineRun::end(RunOutcome outcome, const QString& failure) {
  // Stopping the timer keeps a pending kill from reaching a later run's process. State is set
  // before the signal, so a slot on finished() may start the next run.
  killTimer_->stop();
  running_ = false;
  cancelling_ = false;
  outcome_ = outcome;
  failure_ = failure;
  emit finished(outcome);
}

}  // namespace vesk::runs
