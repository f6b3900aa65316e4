/*
 * Builds the reference water as an observation line and turns it into one LC50 through the
 * ordinary reading path and a single toxicity search. ReferenceWaterLine gives one value per input
 * component, in InputComponents order. ReferenceWaterLC50 reads that line from a short in-memory
 * file and then searches with the run's default LA50 and algorithm. Every failure along the way
 * gives 0.
 */
#include "engine/run/search_start.h"

#include <cstdio>
#include <sstream>
#include <string_view>

#include "engine/run/observations.h"
#include "engine/run/search.h"

namespace vesk {
namespace {

constexpr double ReferenceTempC = 20.0;
constexpr double ReferenceHumicPercent = 10.0;
constexpr double ReferencePH = 7.5;
constexpr double ReferenceDOC = 2.0;  // mg C/L

std::string Field(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

}  // namespace

std::string ReferenceWaterLine(const ChemicalModel& model) {
  std::string line = "reference, " + Field(ReferenceTempC) + ", " + Field(ReferenceHumicPercent);
  for (int c : InputComponents(model)) {
    double v = 0.0;
    // Slot 1 is the hydrogen component, which the line gives as a pH.
    if (c == 1) {
      v = ReferencePH;
    } else if (c == model.MetalComp) {
      v = -999.0;
    } else if (c == model.DOCComp) {
      v = ReferenceDOC;
    } else {
      // A component whose name is not in ModeratelyHardWater keeps 0.
      for (const WaterIon& ion : ModeratelyHardWater)
        if (model.SpeciesTable[c].Name == ion.component) v = ion.molPerL;
    }
    line += ", " + Field(v);
  }
  return line;
}

double ReferenceWaterLC50(RunContext& ctx) {
  // Native format is forced and expert mode is cleared so that the file is read in the layout
  // ReferenceWaterLine writes, whatever the run's options are.
  std::istringstream in("1\r\n\r\n\r\n" + ReferenceWaterLine(ctx.model) + "\r\n");
  RunOptions options = ctx.options;
  options.NativeFormat = true;
  options.Expert = false;
  ObservationReader reader;
  if (OpenObservationFile(in, "reference water", options, reader).failed) return 0.0;

  // The totals are a copy, so the run's own obsTotals stay untouched, but ctx.state and ctx.org
  // are overwritten.
  std::vector<double> totals = ctx.obsTotals;
  Observation obs;
  if (ReadObservation(reader, options, ctx.model, obs, totals).failed) return 0.0;
  SetObservationStart(obs, totals, ctx.state);

  // With lc50 at 0 the search does not take a previous LC50 as its start. It starts from the metal
  // total the read left, or from MetalSearchStart when that total is not above 0.
  double lc50 = 0.0;
  const SearchProblem problem{ctx.model,
                              ctx.state,
                              ctx.org,
                              totals,
                              true,
                              true,
                              ctx.DefaultLA50,
                              ctx.options.Algorithm,
                              0,
                              "reference water"};
  if (ToxicitySearch(problem, lc50, nullptr, nullptr).result.failed) return 0.0;
  return lc50;
}

}  // namespace vesk
