// The three fixed-column result files (.sim, .det, .der) and their cell formats.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/model.h"
#include "engine/run/run_types.h"
#include "engine/solver/solver_state.h"

namespace vesk {

// What a result row is written from.
struct ResultRow {
  const ChemicalModel& model;
  const SolverState& state;
  const Observation& obs;
  const std::vector<double>& obsTotals;
};

// Each writes the heading line(s) when k is 1, then the row; lines end with CR LF.
void WriteSimRow(std::ostream& out, int k, const ResultRow& row);
void WriteDetRow(std::ostream& out, int k, const ResultRow& row);
void WriteDerRow(std::ostream& out, int k, const ResultRow& row,
                 const std::vector<double>& derivativeLC50);

}  // namespace vesk
