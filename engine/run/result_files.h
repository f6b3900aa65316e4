// The three fixed-column result files (.sim, .det, .der) and their cell formats.
//
// Each file starts with the run header line (written by the run); the writers add the
// heading line(s) with the first observation and then one row per observation. Cells
// follow each other without separators; lines end with CR LF. Values not computed are
// written as -999 (.sim), replaced by "Incomplete" (.det) or by zero derivatives (.der).
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/model.h"
#include "engine/run/run_types.h"
#include "engine/solver/solver_state.h"

namespace vesk {

inline constexpr std::string_view LineEnd = "\r\n";
inline constexpr std::string_view IncompleteText = "Incomplete";
inline constexpr double NotComputed = -999.0;

// What a result row is written from: the observation record, the input values in
// solver units and the solver's results (CompTotal, SpeciesConc, Gamma, OrganicBound,
// Precipitated) as left by the last solve of the observation.
struct ResultRow {
  const ChemicalModel& model;
  const SolverState& state;
  const Observation& obs;
  const std::vector<double>& obsTotals;
};

// Each writes the heading line(s) when k is 1, then the row.
// .sim: site and data label, mode, pH, the metal's dissolved/free/active/organic forms,
// the gill-metal accumulations (nmol/g wet), DOC, HA% and the input totals of
// components 2..12 other than metal, DOC and gill. The "Dis." value (the LC50 in
// toxicity mode) stands in characters 61 to 71 of every data row.
void WriteSimRow(std::ostream& out, int k, const ResultRow& row);
// .det: every species concentration (Donnan species left out), phase amounts formed,
// charge, ionic strength, temperature, compartments, iterations, totals.
void WriteDetRow(std::ostream& out, int k, const ResultRow& row);
// .der: per input component (InputComponents) except the metal, the LC50 derivative and the
// LC50 of the pass that raised it. derivativeLC50 is indexed by component number
// (1..NComp+1) and holds the unperturbed LC50 at GillComp. For an observation that was
// not computed (row.obs.Compute clear) every LC50 cell shows lastLC50 and every
// derivative 0. A zero denominator (a component total of 0) gives a derivative of 0.
void WriteDerRow(std::ostream& out, int k, const ResultRow& row,
                 const std::vector<double>& derivativeLC50, double lastLC50);

}  // namespace vesk
