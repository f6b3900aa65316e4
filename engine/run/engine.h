// One engine run: command line, model, observation loop, result files and the end of
// the run. Everything a run keeps lives in its RunContext, so runs in one process stay
// apart.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/model.h"
#include "engine/run/console.h"
#include "engine/run/run_types.h"
#include "engine/solver/organic.h"
#include "engine/solver/solver_state.h"

namespace vesk {

inline constexpr int ExitSuccess = 0;
inline constexpr int ExitFailure = 1;

inline constexpr const char* RunLogFileName = "VESK.LOG";
inline constexpr const char* ElapsedFileName = "elapsed";
inline constexpr const char* ElapsedText = "Seconds elapsed: ";
// Each followed by the file name and a period.
inline constexpr const char* MsgCannotReadInput = "Cannot read the input file ";
inline constexpr const char* MsgCannotCreateResult = "Cannot create the result file ";
inline constexpr const char* MsgCannotWriteResult = "Cannot write the result file ";
inline constexpr const char* MsgCannotWriteLog = "Cannot write the run log ";
inline constexpr const char* MsgCannotWriteElapsed = "Cannot write the file ";

// Seconds since midnight, as the run reads its start and end times.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual int SecondsSinceMidnight() = 0;
};

// Local time of day, rounded to the nearest second.
class SystemClock : public Clock {
 public:
  int SecondsSinceMidnight() override;
};

struct RunContext {
  RunOptions options;
  ChemicalModel model;
  SolverState state;
  OrganicState org;
  std::vector<double> obsTotals;  // per component, solver units
  Observation observation;
  double LA50 = 0.0;         // working units
  double DefaultLA50 = 0.0;  // from the parameter file, working units
  double LastLC50 = 0.0;     // start of every search; carried over the whole run
  std::vector<double> derivativeLC50;
  int obsCount = 0;
  int startTime = 0;
};

// Puts an observation just read into the solver state: its temperature and humic acid
// fraction, and the free hydrogen ion's start at its total, 10^-pH.
void SetObservationStart(const Observation& obs, const std::vector<double>& obsTotals,
                         SolverState& state);

// Runs the engine on the argument tail (the command line without the program name) and
// gives the process exit status.
int RunEngine(std::string_view argTail, Console& console, Clock& clock);

// The line after an observation's failure that tells the user which sample it was:
// "Observation 3 could not be read (input file river.txt, line 6)." and
// "Observation 17 (\"River A\") could not be computed.".
std::string ObservationNotRead(int number, const std::string& inputFileName, long line);
std::string ObservationNotComputed(int number, const Observation& obs);

// Seconds from start to end; a run that passes midnight adds a day.
int ElapsedSeconds(int start, int end);

// The input file name up to the first period of its last part (folders separated by
// / or \), to which the result file endings are added.
std::string FileStem(std::string_view fileName);

// First line of every result file.
std::string RunHeader(const RunOptions& options, std::string_view argTail);

// Checks the special references the loader found (FindSpecialSpecies): a component for
// "Metal", "Gill" and "DOC" and a species for every "Gill-Metal" entry.
SolveResult CheckSpecialSpecies(const ChemicalModel& model, const std::string& parameterFileName);

}  // namespace vesk
