/*
 * Computes how far each precipitation phase is from saturation and how much of it the current
 * iterate forms, then changes phase statuses once Newton has converged. EvaluatePhaseAmounts fills
 * Precipitated for the residuals. CheckPhases later reads those amounts and IonActivityProduct,
 * and rewrites PhaseStatus and the controlling component's CompType in the assemblage. It clears
 * converged so the caller rebuilds the transform and iterates again.
 */
#include "engine/solver/precipitation.h"

#include <cmath>

namespace vesk {

double IonActivityProduct(const ChemicalModel& model, const SolverState& state, int p) {
  const std::vector<float>& coef = model.Phases[p].Coef;
  double product = 1.0;
  // Components with a zero coefficient are skipped, so a component absent from the phase never
  // goes through a pow call.
  for (int c = 1; c <= model.NComp; ++c)
    if (coef[c] != 0.0f) product *= std::pow(state.Gamma[c] * state.SpeciesConc[c], coef[c]);
  return product;
}

void EvaluatePhaseAmounts(const ChemicalModel& model, SolverState& state) {
  const int nc = model.NComp;
  const std::vector<double>& conc = state.SpeciesConc;
  const std::vector<float>& qty = state.Quantity;
  std::vector<double>& formed = state.Precipitated;
  const std::vector<int>& order = state.Assemblage.Transformed.AmountOrder;
  const std::vector<int16_t>& status = state.Assemblage.PhaseStatus;

  for (int i = 1; i <= model.NPhases; ++i) {
    const int p = order[i];
    if (p == 0) continue;
    const Phase& ph = model.Phases[p];
    if (status[p] == PhasePresent) {
      const int c = ph.ControlComp;
      if (c == 0) continue;
      double outside = qty[c] * conc[c];
      for (int s = nc + 1; s <= model.NSpecies; ++s) {
        const float b = model.BalanceCoef(s, c);
        if (b != 0.0f) outside += b * conc[s] * qty[s];
      }
      // Only phases before position i are counted, because their formed amounts are already set in
      // this pass; later ones still hold the previous iterate's values.
      for (int j = 1; j < i; ++j) {
        const int q = order[j];
        if (q == 0) continue;
        const Phase& earlier = model.Phases[q];
        if (earlier.Coef[c] != 0.0f && earlier.ControlComp != 0)
          outside += earlier.Coef[c] * formed[q] / earlier.Coef[earlier.ControlComp];
      }
      // With site density 1, total 1e-3, outside 4e-4 and coefficient 2, the phase forms (1e-3 -
      // 4e-4) / 2 = 3e-4.
      formed[p] = (model.SpeciesTable[c].SiteDensity * state.CompTotal[c] - outside) / ph.Coef[c];
    } else if (status[p] == PhaseDissolved) {
      formed[p] = -ph.Amount;
    } else {
      formed[p] = 0.0;
    }
  }

  // Runs after every formed amount is set, so a credit lands whatever the phase's place in the
  // amount order.
  for (int d = 1; d <= model.NPhases; ++d) {
    const Phase& gone = model.Phases[d];
    if (status[d] != PhaseDissolved || gone.ControlComp == 0) continue;
    const int c = gone.ControlComp;
    for (int p = 1; p <= model.NPhases; ++p)
      if (status[p] == PhasePresent)
        formed[p] += gone.Amount * model.Phases[p].Coef[c] / gone.Coef[c];
  }
}

void CheckPhases(const ChemicalModel& model, SolverState& state, bool& converged) {
  std::vector<int16_t>& status = state.Assemblage.PhaseStatus;
  std::vector<int16_t>& compType = state.Assemblage.CompType;
  for (int p = 1; p <= model.NPhases; ++p) {
    const Phase& ph = model.Phases[p];
    const double ratio = IonActivityProduct(model, state, p) / ph.K;
    if (status[p] == PhasePresent) {
      if (ph.Amount == -1.0f) continue;
      // Allows 0.1 % supersaturation: R = 1.0005 passes, while R = 1.002 clears converged.
      if (ratio - 1.0 > 0.001) {
        converged = false;
      } else if (state.Precipitated[p] + ph.Amount < 0.0) {
        converged = false;
        status[p] = PhaseDissolved;
        if (ph.ControlComp != 0) compType[ph.ControlComp] = CompTotalGiven;
      }
    } else if (ratio > 1.0) {
      converged = false;
      status[p] = PhasePresent;
      if (ph.ControlComp != 0) compType[ph.ControlComp] = CompPhaseControlled;
    }
  }
}

}  // namespace vesk
