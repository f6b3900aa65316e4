// Binding of protons and metals by dissolved organic matter (humic and fulvic acid):
// monodentate and bidentate sites with an electrostatic term and a Donnan layer,
// iterated on its own, once per speciation solve.
#pragma once

#include <array>
#include <vector>

#include "engine/model/model.h"
#include "engine/solver/solver_state.h"

namespace vesk {

// Working tables of the organic calculation. They persist over the run: each
// evaluation starts from the previous one's concentrations and activities.
struct OrganicState {
  std::vector<double> EntryActivity = std::vector<double>(MaxEntries + 1);
  std::vector<double> EntryConc = std::vector<double>(MaxEntries + 1);
  std::vector<double> EntryTotal = std::vector<double>(MaxEntries + 1);
  std::vector<double> EntryCalcTotal = std::vector<double>(MaxEntries + 1);
  std::array<double, 5> GammaByCharge{};
  // [i][e], e = 1 humic, 2 fulvic
  std::vector<std::array<double, 3>> Bound = std::vector<std::array<double, 3>>(MaxEntries + 1);
  std::vector<std::array<double, 3>> BoundPerGram =
      std::vector<std::array<double, 3>>(MaxEntries + 1);
  std::vector<std::array<double, 3>> DonnanConc =
      std::vector<std::array<double, 3>>(MaxEntries + 1);
  std::array<double, 3> OMMass{}, HumicCharge{}, HumicChargeCalc{}, ChargeError{},
      DonnanFactor{}, DonnanVolume{}, DonnanFraction{};
  double BulkFraction = 1.0;
  double OrgIonicStrength = 0.0;
  double T = 298.0;
  double OrgTolerance = 1e-4;
  int Iterations = 0;  // iterations of the last evaluation
};

// Computes the organic binding for the current observation and copies the results into
// SpeciesConc (species mapped by ModelSpecies) and OrganicBound. Fails only when one of
// its loops does not converge within its limit.
SolveResult EvaluateOrganicBinding(const ChemicalModel& model, SolverState& state,
                                   OrganicState& org);

}  // namespace vesk
