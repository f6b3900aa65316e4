// Where the LC50 searches of a run with independent observations (/F) start.
//
// Without /F a search starts at the LC50 of the observation before it. With /F no
// observation may depend on another, and the plain start (MetalSearchStart) lies two
// or three decade steps below most LC50s, about a tenth of a run's time. Instead every
// search of the run starts at the LC50 of one reference water, worked out once per run
// from the parameter file alone, so the start is the same for every observation of the
// run and for every piece of a split file.
#pragma once

#include <string>
#include <string_view>

#include "engine/run/engine.h"

namespace vesk {

// The major ions of moderately hard synthetic test water (hardness 85 mg/L as CaCO3,
// alkalinity about 57 mg/L as CaCO3), mol/L, by component name.
struct WaterIon {
  std::string_view component;
  double molPerL;
};
inline constexpr WaterIon ModeratelyHardWater[] = {
    {"Ca", 3.485e-4}, {"Mg", 4.985e-4}, {"Na", 1.1428e-3},  {"K", 5.37e-5},
    {"SO4", 8.47e-4}, {"Cl", 5.37e-5},  {"CO3", 1.1428e-3}, {"S", 1e-9},
};

// The reference water as an observation line of the engine's own layout for the model:
// 20 degrees C, 10 % humic acid, pH 7.5, the metal asked for (-999), 2 mg C/L of DOC and
// the ions of ModeratelyHardWater; a component of the model outside these gets 0.
std::string ReferenceWaterLine(const ChemicalModel& model);

// The LC50 (mol/L) of the reference water under the run's model, algorithm and default
// LA50, or 0 when it has none (a model whose search fails there): a start of 0 is the
// plain start. Works on ctx's model, solver state and organic tables, which the caller
// restores before the first observation.
double ReferenceWaterLC50(RunContext& ctx);

}  // namespace vesk
