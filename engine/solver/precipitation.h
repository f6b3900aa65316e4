// Precipitation phases (solids or gases): the amount of each present phase formed in the
// current iterate, and the phase check at convergence that dissolves undersaturated
// phases and precipitates supersaturated ones. Phase statuses and the component types
// they imply live in the solver state's assemblage and carry over from one solve to the
// next.
#pragma once

#include "engine/model/model.h"
#include "engine/solver/solver_state.h"

namespace vesk {

// Product over the components c of (Gamma[c] x SpeciesConc[c])^Coef[c] of phase p.
double IonActivityProduct(const ChemicalModel& model, const SolverState& state, int p);

// Fills state.Precipitated: for a present phase, the controlling component's total less
// what stays outside the phase (free, in species by the untransformed balance
// coefficients, and in phases earlier in the amount order), per unit of the phase's
// coefficient; minus the initial amount for a dissolved phase; 0 for an absent one. A
// dissolved phase's material is then credited to the present phases sharing its
// controlling component.
void EvaluatePhaseAmounts(const ChemicalModel& model, SolverState& state);

// Phase check of a converged iterate, with the saturation ratio R = IonActivityProduct /
// K at the phase's reference temperature. A present phase with R - 1 > 0.001 is not yet
// at equilibrium; a present phase whose formed plus initial amount is below 0 dissolves
// (its controlling component goes back to total given); a dissolved or absent phase with
// R > 1 precipitates (its controlling component becomes phase controlled). A present
// phase of initial amount -1 is never checked. Each of these clears converged.
// The statuses and types change in state.Assemblage.
void CheckPhases(const ChemicalModel& model, SolverState& state, bool& converged);

}  // namespace vesk
