// The observation file in both layouts. The input's first line holds the options that
// shape the reading (/W sheet file, /E expert LA50s, /I input only, /L toxicity); the rest
// is the file. Every observation is read as the engine's loop reads it, checked when it
// would be solved, and the first one that passes the check is solved.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "engine/model/parameter_file.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

const vesk::ChemicalModel& LoadedModel() {
  static const vesk::ChemicalModel model = [] {
    vesk::ChemicalModel m;
    const std::string path =
        vesk::fuzz::SourcePath("data/Model/Cu_Fathead_Minnow_1_1_01.dat").string();
    if (vesk::LoadParameterFile(path, m).failed || vesk::CheckSpecialSpecies(m, path).failed)
      abort();
    return m;
  }();
  return model;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vesk;
  fuzz::EnterWorkFolder();
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t lineEnd = std::min(input.find('\n'), input.size());
  const std::string optionLine = input.substr(0, lineEnd);
  RunOptions options;
  options.NativeFormat = optionLine.find("/W") == std::string::npos;
  options.Expert = optionLine.find("/E") != std::string::npos;
  options.InputOnly = optionLine.find("/I") != std::string::npos;
  options.AllToxicity = optionLine.find("/L") != std::string::npos;
  std::istringstream in(lineEnd < input.size() ? input.substr(lineEnd + 1) : std::string());

  ChemicalModel model = LoadedModel();
  auto state = std::make_unique<SolverState>();
  auto org = std::make_unique<OrganicState>();
  InitSolverState(model, *state);
  fuzz::LimitEffort(model, *org);

  ObservationReader reader;
  if (OpenObservationFile(in, "fuzz.txt", options, reader).failed) return 0;
  std::vector<double> totals(std::max(ObsTotalsSlots + 1, model.NComp + 1), 0.0);
  totals[model.GillComp] = GillSiteTotal;
  Observation obs;
  bool solved = false;
  for (int k = 1; k <= reader.obsCount; ++k) {
    if (ReadObservation(reader, options, model, obs, totals).failed) return 0;
    SetObservationStart(obs, totals, *state);
    if (options.InputOnly) obs.Compute = false;
    if (!obs.Compute || solved) continue;
    if (CheckObservationValues(reader, options, model, obs, k).failed) return 0;
    LoadTotals(model, totals, *state);
    fuzz::CheckSolved(model, *state, SolveSpeciation(model, *state, *org, nullptr));
    solved = true;
  }
  return 0;
}
