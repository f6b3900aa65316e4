// Shared by the fuzz targets: a scratch folder holding the project's model files, and one
// water solved with a loaded model the way the engine's observation loop solves it.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/model.h"
#include "engine/run/engine.h"
#include "engine/run/observations.h"
#include "engine/run/search.h"
#include "engine/solver/organic.h"
#include "engine/solver/solver.h"
#include "engine/solver/solver_state.h"

namespace vesk::fuzz {

namespace fs = std::filesystem;

inline fs::path SourcePath(const std::string& relative) {
  return fs::path(VESK_SOURCE_DIR) / relative;
}

// Creates a scratch folder once, copies the shipped and test databases and a parameter
// file and input file into it, and makes it the current folder; names a fuzzed input
// gives are then resolved there. Standard input reads nothing.
inline void EnterWorkFolder() {
  static bool done = false;
  if (done) return;
  done = true;
  std::string pattern = (fs::temp_directory_path() / "vesk_fuzz_XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) abort();
  const fs::path dir = pattern;
  const char* files[][2] = {
      {"data/Model/VESK_Organic.db", "VESK_Organic.db"},
      {"data/Model/Cu_Fathead_Minnow_1_1_01.dat", "cu.dat"},
      {"tests/data/run/reference.db", "reference.db"},
      {"tests/data/model/tiny.db", "tiny.db"},
      {"tests/data/model/empty.db", "empty.db"},
      {"tests/data/organic/small.db", "small.db"},
      {"tests/data/run/copper-waters.txt", "in.txt"},
  };
  for (const auto& f : files) fs::copy_file(SourcePath(f[0]), dir / f[1]);
  fs::current_path(dir);
  if (std::freopen("/dev/null", "r", stdin) == nullptr) abort();
}

inline std::string ReadSource(const std::string& relative) {
  std::ifstream in(SourcePath(relative), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Bounds that keep one fuzz input short; a run's own bounds are larger.
inline void LimitEffort(ChemicalModel& model, OrganicState& org) {
  model.Settings.MaxIter = std::min(model.Settings.MaxIter, 60);
  org.MaxIterations = 300;
  org.MaxDonnanPasses = 200;
}

// A moderately hard water with DOC, in the engine's own layout.
inline constexpr const char* OneWater =
    "1\r\nheadings\r\nunits\r\n"
    "w, 20, 10, 7.5, 2e-7, 2.0, 0.0003485, 0.0004985, 0.0011428, 5.37e-05, 0.000847, "
    "5.37e-05, 0.0011428, 1e-09\r\n";

// A solve that reports success must leave every species at a finite concentration of 0
// or more; anything else would be a wrong answer given without a word.
inline void CheckSolved(const ChemicalModel& model, const SolverState& state,
                        const SolveResult& r) {
  if (r.failed) {
    if (r.message.empty()) abort();
    return;
  }
  for (int s = 1; s <= model.NSpecies; ++s) {
    const double c = state.SpeciesConc[s];
    if (!std::isfinite(c) || c < 0) {
      std::fprintf(stderr, "species %d (%s) solved to %g\n", s, model.SpeciesTable[s].Name.c_str(),
                   c);
      abort();
    }
  }
}

// After a successful load: the engine's special lookups, then one speciation solve.
inline void SolveOneWater(ChemicalModel& model, const std::string& name) {
  if (CheckSpecialSpecies(model, name).failed) return;
  auto state = std::make_unique<SolverState>();
  auto org = std::make_unique<OrganicState>();
  InitSolverState(model, *state);
  LimitEffort(model, *org);

  std::istringstream in(OneWater);
  RunOptions options;
  ObservationReader reader;
  if (OpenObservationFile(in, "water.txt", options, reader).failed) abort();
  std::vector<double> totals(std::max(ObsTotalsSlots + 1, model.NComp + 1), 0.0);
  totals[model.GillComp] = GillSiteTotal;
  Observation obs;
  if (ReadObservation(reader, options, model, obs, totals).failed) return;
  SetObservationStart(obs, totals, *state);
  if (CheckObservationValues(reader, options, model, obs, 1).failed) return;
  LoadTotals(model, totals, *state);
  CheckSolved(model, *state, SolveSpeciation(model, *state, *org, nullptr));
}

}  // namespace vesk::fuzz
