// One organic binding evaluation of a typical water (DOC 5 mg C/L, 10 % humic acid)
// with the reference copper model and its database.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/model/parameter_file.h"
#include "engine/run/search_start.h"
#include "engine/solver/organic.h"

namespace vesk {
namespace {

struct Setup {
  ChemicalModel model;
  SolverState state;
  OrganicState org;
  std::vector<double> startConc;
  bool ok = false;
};

Setup Load(double docMgC) {
  Setup s;
  const std::string path = std::string(VESK_TEST_DATA) + "/run/copper-reference.dat";
  SolveResult r = LoadParameterFile(path, s.model);
  if (r.failed) {
    std::fprintf(stderr, "%s\n", r.message.c_str());
    return s;
  }
  InitSolverState(s.model, s.state);
  // Moderately hard water at pH 7.5, 15 C, with 50 ug/L copper.
  const struct {
    const char* name;
    double total;
  } water[] = {{"H", std::pow(10.0, -7.5)},
               {"Cu", 7.9e-7},
               {"DOC", OrganicMatterPerMgC * docMgC},
               {"Gill", GillSiteTotal}};
  for (const auto& w : water) {
    const int j = FindSpecies(s.model, w.name);
    if (j == 0) continue;
    s.state.CompTotal[j] = s.state.SpeciesConc[j] = w.total;
  }
  for (const WaterIon& ion : ModeratelyHardWater) {
    const int j = FindSpecies(s.model, ion.component);
    if (j == 0) continue;
    s.state.CompTotal[j] = s.state.SpeciesConc[j] = ion.molPerL;
  }
  for (int j = s.model.FileComp + 1; j <= s.model.FileComp + OrganicSiteCount; ++j)
    s.state.CompTotal[j] = s.state.SpeciesConc[j] = 1e-4;
  s.state.ObservationTemp = 288.15f;
  s.state.HAFraction = 0.1f;
  s.startConc = s.state.SpeciesConc;
  s.ok = true;
  return s;
}

// Each round starts from the observation's own starting values, as a solve does; the
// working tables carry over from the previous round as they do between solves.
void BM_EvaluateOrganicBinding(benchmark::State& bs) {
  Setup s = Load(static_cast<double>(bs.range(0)));
  if (!s.ok) {
    bs.SkipWithError("reference model did not load");
    return;
  }
  for (auto _ : bs) {
    std::copy(s.startConc.begin(), s.startConc.end(), s.state.SpeciesConc.begin());
    SolveResult r = EvaluateOrganicBinding(s.model, s.state, s.org);
    if (r.failed) {
      bs.SkipWithError(r.message.c_str());
      return;
    }
    benchmark::DoNotOptimize(s.state.SpeciesConc.data());
  }
  bs.counters["iterations"] = s.org.Iterations;
  bs.counters["donnan_passes"] = s.org.DonnanPasses;
}
BENCHMARK(BM_EvaluateOrganicBinding)->Arg(5)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vesk
