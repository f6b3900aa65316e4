// One LC50 search for a typical water: copper, the reference fish model, moderately hard
// water at pH 7.5 with 2 mg/L DOC, started cold (from 1e-08 mol/L, as for the first
// observation of a run) and warm (from an LC50 10 % off, as for a later observation).
#include <benchmark/benchmark.h>

#include <sstream>

#include "engine/model/parameter_file.h"
#include "engine/run/engine.h"
#include "engine/run/observations.h"
#include "engine/run/search.h"
#include "engine/solver/solver.h"

namespace vesk {
namespace {

struct Water {
  ChemicalModel model;
  SolverState state;
  OrganicState org;
  std::vector<double> input;   // as read: the metal slot holds the start value 1e-08
  std::vector<double> totals;  // the search's working copy
  Observation obs;
  double la50 = 0.0;
  bool ok = false;
};

Water& TypicalWater() {
  static Water w = [] {
    Water w;
    if (LoadParameterFile(VESK_TEST_DATA "/run/copper-reference.dat", w.model).failed) return w;
    InitSolverState(w.model, w.state);
    std::istringstream in(
        "1\r\nLabel, Temp, HA, pH, Cu, DOC, Ca, Mg, Na, K, SO4, Cl, CO3, S\r\n\r\n"
        "modhard_pH7.5_DOC2, 20, 10, 7.5, -999, 2.0, 0.0003485, 0.0004985, 0.0011428, "
        "5.37e-05, 0.000847, 5.37e-05, 0.0011428, 1e-09\r\n");
    RunOptions options;
    options.AllToxicity = true;
    ObservationReader reader;
    w.totals.assign(ObsTotalsSlots + 1, 0.0);
    w.totals[w.model.GillComp] = GillSiteTotal;
    if (OpenObservationFile(in, "bench", options, reader).failed ||
        ReadObservation(reader, options, w.model, w.obs, w.totals).failed)
      return w;
    SetObservationStart(w.obs, w.totals, w.state);
    w.la50 = static_cast<double>(w.model.CriticalAccumulation) * GillSiteTotal / 1e6;
    w.input = w.totals;
    w.ok = true;
    return w;
  }();
  return w;
}

void Search(benchmark::State& bs, int algorithm, double startFactor) {
  Water& w = TypicalWater();
  if (!w.ok) {
    bs.SkipWithError("the reference model or water could not be read");
    return;
  }
  const std::vector<double>& input = w.input;
  w.totals = input;
  SearchProblem p{w.model, w.state, w.org, w.totals, true, true, w.la50, algorithm, 1, "bench"};
  // The LC50 itself, for the warm start.
  double lc50 = 0.0;
  if (ToxicitySearch(p, lc50, nullptr, nullptr).result.failed) {
    bs.SkipWithError("the search failed");
    return;
  }
  long solves = 0, searches = 0;
  for (auto _ : bs) {
    w.totals = input;
    double last = lc50 * startFactor;
    const SearchOutcome out = ToxicitySearch(p, last, nullptr, nullptr);
    if (out.result.failed) {
      bs.SkipWithError(out.result.message.c_str());
      break;
    }
    benchmark::DoNotOptimize(last);
    solves += out.solves;
    ++searches;
  }
  bs.counters["solves_per_search"] =
      searches ? static_cast<double>(solves) / static_cast<double>(searches) : 0.0;
}

void ColdSearch(benchmark::State& bs) { Search(bs, static_cast<int>(bs.range(0)), 0.0); }
void WarmSearch(benchmark::State& bs) { Search(bs, static_cast<int>(bs.range(0)), 1.1); }

BENCHMARK(ColdSearch)->DenseRange(1, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(WarmSearch)->DenseRange(1, 4)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vesk
