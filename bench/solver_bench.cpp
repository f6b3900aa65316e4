// Speciation solve of the reference copper model (12 file components, 6 gill species and
// the organic expansion) for a moderately hard freshwater sample: pH 7.5, 2 mg C/L DOC
// (10 % humic), 1e-7 mol/L Cu, 20 degrees C.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/model/parameter_file.h"
#include "engine/run/run_types.h"
#include "engine/run/search_start.h"
#include "engine/solver/solver.h"

namespace vesk {
namespace {

struct Sample {
  ChemicalModel model;
  SolverState state;
  OrganicState org;
  std::vector<double> totals;  // per component, as the observation reader leaves them
  bool ok = false;
};

Sample& LoadSample() {
  static Sample s = [] {
    Sample x;
    const std::string path = std::string(VESK_TEST_DATA) + "/run/copper-reference.dat";
    const SolveResult r = LoadParameterFile(path, x.model);
    if (r.failed) {
      std::fprintf(stderr, "%s\n", r.message.c_str());
      return x;
    }
    InitSolverState(x.model, x.state);
    const ChemicalModel& m = x.model;
    x.totals.assign(m.NComp + 1, 0.0);
    const struct {
      const char* name;
      double value;
    } inputs[] = {{"H", std::pow(10.0, -7.5)},
                  {"Cu", 1e-7},
                  {"DOC", OrganicMatterPerMgC * 2.0},
                  {"Gill", GillSiteTotal}};
    for (const auto& in : inputs) x.totals[FindSpecies(m, in.name)] = in.value;
    for (const WaterIon& ion : ModeratelyHardWater)
      x.totals[FindSpecies(m, ion.component)] = ion.molPerL;
    for (int c = m.FileComp + 1; c <= m.FileComp + OrganicSiteCount; ++c) x.totals[c] = 1e-4;
    x.state.ObservationTemp = 293.0f;
    x.state.HAFraction = 0.1f;
    x.ok = true;
    return x;
  }();
  return s;
}

void StartObservation(Sample& s) {
  for (int c = 1; c <= s.model.NComp; ++c)
    s.state.CompTotal[c] = s.state.SpeciesConc[c] = s.totals[c];
}

// The Newton part: the organic binding values of a first solve stay in place; each timed
// solve restarts the mass-balance components (the organic sites and the gill) from the
// observation's values, as a solve does right after its organic step.
void BM_SolveNewton(benchmark::State& bs) {
  Sample& s = LoadSample();
  if (!s.ok) {
    bs.SkipWithError("reference model not loaded");
    return;
  }
  StartObservation(s);
  SolveResult r = SolveSpeciation(s.model, s.state, s.org, nullptr);
  if (r.failed) {
    bs.SkipWithError(r.message.c_str());
    return;
  }
  const std::vector<double> settled = s.state.SpeciesConc;
  const std::vector<double> totals = s.state.CompTotal;
  double passes = 0;
  for (auto _ : bs) {
    // Restoring the start (two copies into vectors of the same size) is timed with the
    // solve; it costs a small fraction of it.
    s.state.SpeciesConc = settled;
    s.state.CompTotal = totals;
    for (int i = 1; i <= s.state.Assemblage.Transformed.NBalance; ++i) {
      const int h = s.state.Assemblage.Transformed.CompOrder[i];
      s.state.SpeciesConc[h] = s.totals[h];
    }
    r = SolveSpeciationKeepingOrganic(s.model, s.state, s.org, nullptr);
    benchmark::DoNotOptimize(s.state.SpeciesConc.data());
    passes = IterationCount(s.state);
  }
  if (r.failed) bs.SkipWithError(r.message.c_str());
  bs.counters["passes"] = passes;
}
BENCHMARK(BM_SolveNewton);

// The whole solve as the run calls it, organic binding included (for comparison).
void BM_SolveSpeciation(benchmark::State& bs) {
  Sample& s = LoadSample();
  if (!s.ok) {
    bs.SkipWithError("reference model not loaded");
    return;
  }
  SolveResult r;
  for (auto _ : bs) {
    StartObservation(s);
    r = SolveSpeciation(s.model, s.state, s.org, nullptr);
    benchmark::DoNotOptimize(s.state.SpeciesConc.data());
  }
  if (r.failed) bs.SkipWithError(r.message.c_str());
  bs.counters["passes"] = s.state.SpeciesConc[0];
}
BENCHMARK(BM_SolveSpeciation);

}  // namespace
}  // namespace vesk
