/*
 * Runs the engine from a command-line tail to an exit code. It parses the options, loads the
 * parameter file and checks its [Metal], [Gill], [DOC] and [Gill-Metal] entries, makes sure no
 * output names an input file, and writes the run log. It then opens the input and the result files
 * and, for each observation in turn, reads and checks it, solves it (an LC50 search in toxicity
 * mode, otherwise the speciation of the water), and writes its .sim, .det and, with /D, .der rows.
 * Progress draws rows 8 to 13 of the console and answers the solver's abort polls with the Escape
 * key. Under /F each observation starts from a saved RunStart instead of the state the previous
 * one left. Any failure prints its messages and returns ExitFailure at once.
 */
#include "engine/run/engine.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "engine/model/parameter_file.h"
#include "engine/model/text_reader.h"
#include "engine/run/observations.h"
#include "engine/run/options.h"
#include "engine/run/result_files.h"
#include "engine/run/run_log.h"
#include "engine/run/search.h"
#include "engine/run/search_start.h"
#include "engine/solver/solver.h"

namespace vesk {
namespace {

// Used by ElapsedSeconds to carry a run across midnight.
constexpr int SecondsPerDay = 86400;
// Screen layout of the progress display: labels start in column 43, values in column 54, one row
// each from Obs (8) down to the derivative label (13).
constexpr int ProgressColumn = 43;
constexpr int ObsRow = 8;
constexpr int MaxErrorRow = 9;
constexpr int ComponentRow = 10;
constexpr int IterationRow = 11;
constexpr int SearchErrorRow = 12;
constexpr int DerivativeRow = 13;
constexpr int IterationValueColumn = 54;
// Minimum width of the derivative label, so a shorter label, or the empty label of component 0,
// blanks out the one printed before it.
constexpr int DerivativeLabelWidth = 22;

constexpr const char* MaxErrorLabel = "Max Error";
constexpr const char* ComponentLabel = "Component";
constexpr const char* IterationLabel = "Iteration ";
constexpr const char* SearchErrorLabel = "LC50 % Error: ";

// Pads with blanks or cuts to exactly width characters: "Ca" at width 7 gives "Ca" plus five
// blanks, and a ten-character name is cut to seven.
std::string PadTo(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

// The progress display of rows 8 to 13 and the Escape poll.
class Progress : public SolveObserver, public SearchObserver, public DerivativeObserver {
 public:
  Progress(Console& console, const RunContext& ctx) : console_(console), ctx_(ctx) {}

  // "Iteration " is 10 characters; with ConsoleNumber(12) = " 12 " the text is 14 characters,
  // padded to 18 so a longer earlier count is overwritten.
  void OnIteration(float maxError, const std::string& worstComp, int iteration) override {
    if (ctx_.options.Quiet) return;
    console_.MoveTo(MaxErrorRow, ProgressColumn);
    console_.Print(MaxErrorLabel);
    console_.MoveTo(MaxErrorRow, IterationValueColumn);
    console_.Print(FormatSci9(maxError));
    console_.MoveTo(ComponentRow, ProgressColumn);
    console_.Print(ComponentLabel);
    console_.MoveTo(ComponentRow, IterationValueColumn);
    console_.Print(PadTo(worstComp, 7));
    console_.MoveTo(IterationRow, ProgressColumn);
    console_.Print(PadTo(IterationLabel + ConsoleNumber(iteration), 18));
  }

  // Not gated by Quiet, so Escape still stops a quiet run.
  bool AbortRequested() override { return console_.EscapePressed(); }

  void OnTrial(double relativeErrorPercent) override {
    if (ctx_.options.Quiet) return;
    console_.MoveTo(SearchErrorRow, ProgressColumn);
    console_.PrintLine(SearchErrorLabel + FormatFixed8(relativeErrorPercent));
  }

  // Component 0 prints only blanks and clears the row; any other component is looked up in
  // SpeciesTable by its number.
  void OnDerivativePass(int component) override {
    if (ctx_.options.Quiet) return;
    console_.MoveTo(DerivativeRow, ProgressColumn);
    const std::string label = component == 0
                                  ? std::string()
                                  : "d[LC50] / d[" + ctx_.model.SpeciesTable[component].Name + "]";
    console_.Print(PadTo(label, std::max(label.size(), size_t{DerivativeLabelWidth})));
  }

 private:
  Console& console_;
  const RunContext& ctx_;
};

void PrintFramed(Console& console, const std::string& message) {
  console.PrintLine();
  console.PrintLine(message);
  console.PrintLine();
}

// " (No space left on device)." from the error of the failed operation, or ".".
std::string Reason(int error) {
  // strerror gives the system's text for errno; an errno of 0 means the failing call set no error,
  // so only the period is added.
  return error != 0 ? " (" + std::string(std::strerror(error)) + ")." : std::string(".");
}

bool OpenResultFile(std::ofstream& file, const std::string& name, const std::string& header,
                    Console& console) {
  // Cleared first so Reason reports only what this open or header write set; a failed header write
  // gives the same cannot-create message as a failed open.
  errno = 0;
  file.open(name, std::ios::binary | std::ios::trunc);
  if (file) file << header << "\r\n";
  if (!file) {
    console.PrintLine(MsgCannotCreateResult + name + Reason(errno));
    return false;
  }
  return true;
}

bool CheckWritten(const std::ofstream& file, const std::string& name, Console& console) {
  // Relies on the caller having cleared errno before the writes, so the reason belongs to them.
  if (file) return true;
  console.PrintLine(MsgCannotWriteResult + name + Reason(errno));
  return false;
}

// A full disk or a file-size limit may only show when the last buffer is written out:
// the file counts as written once it has been closed without an error.
bool CloseWritten(std::ofstream& file, const std::string& name, Console& console,
                  const char* what = MsgCannotWriteResult) {
  errno = 0;
  // close is skipped on a file that was never opened; fail() then reports the state the stream
  // already had.
  if (file.is_open()) file.close();
  if (!file.fail()) return true;
  console.PrintLine(what + name + Reason(errno));
  return false;
}

// The files a run reads and the files it writes (result files, run log, "elapsed")
// must be different files, whatever their names: a result file named like the input
// file, or a link to it, would destroy the input. Checked before anything is written.
SolveResult CheckOutputsSpareInputs(
    const RunOptions& opt, const ChemicalModel& model,
    const std::vector<std::pair<std::string, std::string>>& outputs) {
  namespace fs = std::filesystem;
  // The script entry is empty when no script was used, and empty names are skipped below.
  const std::pair<const char*, std::string> inputs[] = {
      {"the parameter file ", opt.ParameterFileName},
      {"the input file ", opt.InputFileName},
      {"the organic binding database ", model.ThermoPath},
      {"the script file ", opt.ScriptUsed ? opt.ScriptFileName : std::string()},
  };
  for (const auto& [outWhat, outName] : outputs) {
    for (const auto& [inWhat, inName] : inputs) {
      std::error_code ec;
      // With an error_code, a path that cannot be examined, such as a result file not yet created,
      // sets ec and compares as not equivalent instead of throwing.
      if (inName.empty() || !fs::equivalent(outName, inName, ec)) continue;
      std::string text = outWhat + outName + " would replace " + inWhat + inName + ".";
      // Every output description begins with "the", so this turns its 't' into 'T' for the start
      // of the sentence.
      text[0] = static_cast<char>(text[0] - 'a' + 'A');
      // Only the first clash found is reported.
      return SolveResult::Fail(text + " Rename or move one of them; nothing has been written.");
    }
  }
  return SolveResult::Ok();
}

// After a failed solve: a species of the parameter file whose concentration became
// infinite or undefined while every component's stayed finite owes it to its own
// constant and coefficients, not to the water, so the message names its record. Empty
// when the fault cannot be told apart that way.
std::string ModelFault(const ChemicalModel& model, const SolverState& state,
                       const std::string& parameterFileName) {
  // An index outside SpeciesConc counts as not finite.
  const auto finite = [&](int s) {
    return static_cast<size_t>(s) < state.SpeciesConc.size() && std::isfinite(state.SpeciesConc[s]);
  };
  // If any component is itself not finite, the fault cannot be pinned on one species.
  for (int c = 1; c <= model.NComp; ++c)
    if (!finite(c)) return {};
  for (int s = model.NComp + 1; s <= model.NSpecies; ++s) {
    if (finite(s) || model.SpeciesTable[s].Line == 0) continue;
    return "Parameter file " + parameterFileName + ", line " +
           std::to_string(model.SpeciesTable[s].Line) + ": species " + model.SpeciesTable[s].Name +
           " has no finite concentration although every component has one; its log K or "
           "coefficients give a species no water can hold.";
  }
  return {};
}

// Bundles references into the run context for the search of observation k.
SearchProblem MakeProblem(RunContext& ctx, int k) {
  return SearchProblem{ctx.model,
                       ctx.state,
                       ctx.org,
                       ctx.obsTotals,
                       ctx.observation.Compute,
                       ctx.observation.ToxicityMode,
                       ctx.LA50,
                       ctx.options.Algorithm,
                       k,
                       ctx.observation.SampleLabel};
}

}  // namespace

std::string ObservationNotRead(int number, const std::string& inputFileName, long line) {
  return "Observation " + std::to_string(number) + " could not be read (input file " +
         inputFileName + ", line " + std::to_string(line) + ").";
}

std::string ObservationNotComputed(int number, const Observation& obs) {
  return DescribeObservation(number, obs) + " could not be computed.";
}

// Rounds to the nearest second: at 10:00:05.6 the fraction is 600 ms, so 36005 + 1 = 36006.
int SystemClock::SecondsSinceMidnight() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  const auto fraction = duration_cast<milliseconds>(now - system_clock::from_time_t(t));
  return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec +
         (fraction.count() >= 500 ? 1 : 0);
}

// Example: a start of 86390 and an end of 15 give -86375, and adding 86400 gives 25; a run longer
// than a day cannot be told apart.
int ElapsedSeconds(int start, int end) {
  const int elapsed = end - start;
  return elapsed < 0 ? elapsed + SecondsPerDay : elapsed;
}

// Cuts at the first period after the last '/' or '\', keeping the directory: "data/run.v2.txt"
// gives "data/run", and "dir.x/obs" keeps the whole name.
std::string FileStem(std::string_view fileName) {
  const size_t separator = fileName.find_last_of("/\\");
  const size_t nameStart = separator == std::string_view::npos ? 0 : separator + 1;
  const size_t period = fileName.find('.', nameStart);
  return std::string(fileName.substr(0, period));
}

std::string RunHeader(const RunOptions& options, std::string_view argTail) {
  return std::string(VersionText) + ", " + options.ParameterFileName + ", " +
         options.InputFileName + ", " + UpperCase(TrimField(argTail)) + ", " + options.OptionText;
}

// For each of Metal, Gill and DOC in that order: no entry, a name that is no species (slot 0),
// then a species beyond the components; the first failure found is returned.
SolveResult CheckSpecialSpecies(const ChemicalModel& model, const std::string& parameterFileName) {
  const std::string where = "Parameter file " + parameterFileName;
  struct Special {
    const char* keyword;
    const std::string& name;
    int slot;
  };
  for (const Special& sp : {Special{"[Metal]", model.MetalName, model.MetalComp},
                            Special{"[Gill]", model.GillName, model.GillComp},
                            Special{"[DOC]", model.DOCName, model.DOCComp}}) {
    if (sp.name.empty()) return SolveResult::Fail(where + " has no " + sp.keyword + " entry.");
    if (sp.slot == 0)
      return SolveResult::Fail(where + ": the " + sp.keyword + " entry \"" + sp.name +
                               "\" is not a species of the model.");
    if (sp.slot > model.NComp)
      return SolveResult::Fail(where + ": the " + sp.keyword + " entry \"" + sp.name +
                               "\" is a species, not a component, of the model.");
  }
  for (const GillMetalEntry& g : model.GillMetal) {
    if (g.Species == 0)
      return SolveResult::Fail(where + ": the [Gill-Metal] entry \"" + g.Name +
                               "\" is not a species of the model.");
  }
  return SolveResult::Ok();
}

// Copies the observation's temperature and HA fraction into the solver state; the size checks keep
// the copy of slot 1 away from vectors too small to hold it.
void SetObservationStart(const Observation& obs, const std::vector<double>& obsTotals,
                         SolverState& state) {
  state.ObservationTemp = obs.ObservationTemp;
  state.HAFraction = obs.HAFraction;
  if (obsTotals.size() > 1 && state.SpeciesConc.size() > 1) state.SpeciesConc[1] = obsTotals[1];
}

namespace {

// The result files of a run, named after the input file: .sim, .det and with /D .der.
struct ResultFiles {
  // The result file names share the stem of the input file, its directory included.
  explicit ResultFiles(const RunOptions& opt)
      : stem(FileStem(opt.InputFileName)),
        simName(stem + ".sim"),
        detName(stem + ".det"),
        derName(stem + ".der"),
        derivatives(opt.Derivatives) {}

  // Every file the run writes, for CheckOutputsSpareInputs.
  std::vector<std::pair<std::string, std::string>> Outputs(const RunOptions& opt) const {
    std::vector<std::pair<std::string, std::string>> outputs = {{"the result file ", simName},
                                                                {"the result file ", detName},
                                                                {"the run log ", RunLogFileName}};
    // .der only with /D, "elapsed" only under /QQ, matching the files the run actually writes.
    if (derivatives) outputs.emplace_back("the result file ", derName);
    if (opt.VeryQuiet) outputs.emplace_back("the file ", ElapsedFileName);
    return outputs;
  }

  // Short-circuits: after the first failure the later files are not created.
  bool Open(const std::string& header, Console& console) {
    return OpenResultFile(sim, simName, header, console) &&
           OpenResultFile(det, detName, header, console) &&
           (!derivatives || OpenResultFile(der, derName, header, console));
  }

  bool Close(Console& console) {
    return CloseWritten(sim, simName, console) && CloseWritten(det, detName, console) &&
           (!derivatives || CloseWritten(der, derName, console));
  }

  std::string stem, simName, detName, derName;
  bool derivatives;
  std::ofstream sim, det, der;
};

// What every observation starts from under /F: the solver state as sized for the model
// (with the phase assemblage the model starts from), and the reference water's LC50 as
// the start of each search.
struct RunStart {
  SolverState state;
  std::vector<double> obsTotals;
  double searchStart = 0.0;
};

// Copies the whole saved state and totals back and resets the organic working tables, so an
// observation under /F does not depend on the ones before it.
void RestoreRunStart(const RunStart& start, RunContext& ctx) {
  ctx.state = start.state;
  ctx.obsTotals = start.obsTotals;
  ResetOrganicWorkingTables(ctx.org);
  ctx.LastLC50 = start.searchStart;
}

// The observation counter of the progress display ("Obs 3 of 17"); under /QQ the
// elapsed-time file of an earlier run is removed instead.
void ShowObservation(const RunContext& ctx, Console& console, int k) {
  const RunOptions& opt = ctx.options;
  if (!opt.Quiet) {
    // The screen is cleared only before the first observation.
    if (k == 1) console.ClearScreen();
    console.MoveTo(ObsRow, ProgressColumn);
  }
  if (opt.VeryQuiet) {
    std::error_code ec;
    // Any error from the removal, such as a missing file, is ignored through ec.
    std::filesystem::remove(ElapsedFileName, ec);
  } else {
    console.PrintLine("Obs " + ConsoleNumber(k) + " of " + ConsoleNumber(ctx.obsCount));
  }
}

// Reads observation k and checks the values of one that is to be solved; false, with
// the messages shown, when the run must end.
bool ReadAndCheckObservation(RunContext& ctx, ObservationReader& reader, Console& console, int k) {
  const RunOptions& opt = ctx.options;
  Observation& obs = ctx.observation;
  // The read's position is added to the message only when the reader has advanced past where it
  // started.
  const long linesBefore = reader.lineNumber;
  if (SolveResult r = ReadObservation(reader, opt, ctx.model, obs, ctx.obsTotals); r.failed) {
    console.PrintLine(r.message);
    // The reader's own texts do not say where; a file that ended has been named.
    if (reader.lineNumber > linesBefore)
      console.PrintLine(ObservationNotRead(k, opt.InputFileName, reader.lineNumber));
    return false;
  }
  // With InputOnly nothing is checked or solved; the observation is only read.
  if (opt.InputOnly) obs.Compute = false;
  if (obs.Compute) {
    if (SolveResult r = CheckObservationValues(reader, opt, ctx.model, obs, k); r.failed) {
      console.PrintLine(r.message);
      return false;
    }
  }
  return true;
}

// Solves observation k: the LC50 search in toxicity mode, else the speciation of the
// given water. false, with the messages shown, when it could not be computed.
bool ComputeObservation(RunContext& ctx, Progress& progress, Console& console, int k) {
  const Observation& obs = ctx.observation;
  SolveResult computed;
  if (obs.ToxicityMode) {
    computed = ToxicitySearch(MakeProblem(ctx, k), ctx.LastLC50, &progress, &progress).result;
  } else {
    LoadTotals(ctx.model, ctx.obsTotals, ctx.state);
    // Without Compute no solve runs and computed keeps its default value.
    if (obs.Compute) computed = SolveSpeciation(ctx.model, ctx.state, ctx.org, &progress);
  }
  if (!computed.failed) return true;
  console.PrintLine(computed.message);
  if (std::string fault = ModelFault(ctx.model, ctx.state, ctx.options.ParameterFileName);
      !fault.empty())
    console.PrintLine(fault);
  console.PrintLine(ObservationNotComputed(k, obs));
  return false;
}

// The .sim and .det rows of observation k and, with /D, its derivative passes and .der
// row. false, with the message shown, when a pass fails or a file cannot be written.
bool WriteObservationRows(RunContext& ctx, ResultFiles& files, Progress& progress, Console& console,
                          int k) {
  const ResultRow row{ctx.model, ctx.state, ctx.observation, ctx.obsTotals};
  // Cleared so a write failure reports its own reason.
  errno = 0;
  WriteSimRow(files.sim, k, row);
  WriteDetRow(files.det, k, row);
  if (!CheckWritten(files.sim, files.simName, console) ||
      !CheckWritten(files.det, files.detName, console))
    return false;
  if (!ctx.options.Derivatives) return true;

  // The derivative passes run only after the .sim and .det rows have been written.
  const SearchOutcome passes = DerivativePasses(
      MakeProblem(ctx, k), ctx.LastLC50, ctx.derivativeLC50, &progress, &progress, &progress);
  if (passes.result.failed) {
    console.PrintLine(passes.result.message);
    console.PrintLine(ObservationNotComputed(k, ctx.observation));
    return false;
  }
  errno = 0;
  WriteDerRow(files.der, k, row, ctx.derivativeLC50, ctx.LastLC50);
  return CheckWritten(files.der, files.derName, console);
}

// The run's elapsed seconds on the console, or under /QQ in the file "elapsed".
bool ReportElapsed(const RunContext& ctx, Console& console, Clock& clock) {
  const int elapsed = ElapsedSeconds(ctx.startTime, clock.SecondsSinceMidnight());
  if (!ctx.options.VeryQuiet) {
    console.PrintLine(ElapsedText + ConsoleNumber(elapsed));
    return true;
  }
  errno = 0;
  // Binary mode keeps the CR LF as written; the stream is checked once after the write and again
  // when closed.
  std::ofstream file(ElapsedFileName, std::ios::binary | std::ios::trunc);
  file << ConsoleNumber(elapsed) << "\r\n";
  if (!file.good()) {
    console.PrintLine(MsgCannotWriteElapsed + std::string(ElapsedFileName) + Reason(errno));
    return false;
  }
  return CloseWritten(file, ElapsedFileName, console, MsgCannotWriteElapsed);
}

}  // namespace

int RunEngine(std::string_view argTail, Console& console, Clock& clock) {
  // opt refers to ctx.options, so it sees the parsed options once they are moved in below.
  auto owned = std::make_unique<RunContext>();
  RunContext& ctx = *owned;
  const RunOptions& opt = ctx.options;
  ctx.startTime = clock.SecondsSinceMidnight();

  ParsedCommandLine parsed = ParseCommandLine(argTail, console);
  switch (parsed.outcome) {
    // Usage returns success without printing here; ParseCommandLine was given the console.
    case ParseOutcome::Usage: return ExitSuccess;
    case ParseOutcome::Version: PrintFramed(console, parsed.message); return ExitSuccess;
    case ParseOutcome::Error:
      if (!parsed.message.empty()) PrintFramed(console, parsed.message);
      return ExitFailure;
    case ParseOutcome::Run: break;
  }
  ctx.options = std::move(parsed.options);

  SolveResult loaded = LoadParameterFile(opt.ParameterFileName, ctx.model);
  // The special entries are checked only when the file loaded.
  if (!loaded.failed) loaded = CheckSpecialSpecies(ctx.model, opt.ParameterFileName);
  if (loaded.failed) {
    PrintFramed(console, loaded.message);
    return ExitFailure;
  }
  const ChemicalModel& model = ctx.model;

  ResultFiles files(opt);
  // Checked before the run log or any result file is written.
  if (SolveResult r = CheckOutputsSpareInputs(opt, model, files.Outputs(opt)); r.failed) {
    PrintFramed(console, r.message);
    return ExitFailure;
  }

  InitSolverState(model, ctx.state);
  errno = 0;
  if (!WriteRunLog(RunLogFileName, false, model, opt.ParameterFileName)) {
    console.PrintLine(std::string(MsgCannotWriteLog) + RunLogFileName + Reason(errno));
    return ExitFailure;
  }

  std::ifstream input;
  std::error_code ec;
  // A directory is never opened, so it gets the cannot-read message.
  if (!std::filesystem::is_directory(opt.InputFileName, ec))
    input.open(opt.InputFileName, std::ios::binary);
  if (!input.is_open()) {
    console.PrintLine(MsgCannotReadInput + opt.InputFileName + ".");
    return ExitFailure;
  }
  ObservationReader reader;
  if (SolveResult r = OpenObservationFile(input, opt.InputFileName, opt, reader); r.failed) {
    console.PrintLine(r.message);
    return ExitFailure;
  }
  ctx.obsCount = reader.obsCount;

  // A failure here leaves the run log already written.
  if (!files.Open(RunHeader(opt, argTail), console)) return ExitFailure;

  // Totals are indexed from 1 by component, sized for at least ObsTotalsSlots and the model's
  // components; the Gill component holds the fixed gill site total.
  ctx.obsTotals.assign(std::max(ObsTotalsSlots + 1, model.NComp + 1), 0.0);
  ctx.obsTotals[model.GillComp] = GillSiteTotal;
  // For example, a CriticalAccumulation of 2 gives 2 × GillSiteTotal / 1e6.
  ctx.LA50 = static_cast<double>(model.CriticalAccumulation) * GillSiteTotal / 1e6;
  // Kept for expert observations that give no LA50 of their own.
  ctx.DefaultLA50 = ctx.LA50;
  ctx.derivativeLC50.assign(model.NComp + 2, 0.0);

  std::unique_ptr<RunStart> start;
  if (opt.IndependentObservations) {
    // The snapshot is taken before the reference-water search, which uses ctx itself.
    start = std::make_unique<RunStart>(RunStart{ctx.state, ctx.obsTotals});
    start->searchStart = ReferenceWaterLC50(ctx);
  }

  Progress progress(console, ctx);
  Observation& obs = ctx.observation;
  for (int k = 1; k <= ctx.obsCount; ++k) {
    // Without /F each observation starts from the state and LastLC50 the previous one left.
    if (start) RestoreRunStart(*start, ctx);
    ShowObservation(ctx, console, k);
    if (!ReadAndCheckObservation(ctx, reader, console, k)) return ExitFailure;
    // Under Expert a negative input LA50 selects the default.
    if (opt.Expert) ctx.LA50 = obs.InputLA50 < 0 ? ctx.DefaultLA50 : obs.InputLA50;
    if (opt.AllToxicity) obs.ToxicityMode = true;
    SetObservationStart(obs, ctx.obsTotals, ctx.state);
    if (!ComputeObservation(ctx, progress, console, k)) return ExitFailure;
    if (!WriteObservationRows(ctx, files, progress, console, k)) return ExitFailure;
  }

  // The elapsed time is reported only after every result file closed without error.
  if (!files.Close(console)) return ExitFailure;
  return ReportElapsed(ctx, console, clock) ? ExitSuccess : ExitFailure;
}

}  // namespace vesk
