// Newton-Raphson speciation solve of one observation with adaptive damping,
// activity corrections, precipitation phases and the organic binding calculation.
#pragma once

#include <string>

#include "engine/model/model.h"
#include "engine/solver/organic.h"
#include "engine/solver/solver_state.h"

namespace vesk {

// What the solver reports to, and asks of, the run around it. The solver itself does
// no console I/O.
class SolveObserver {
 public:
  virtual ~SolveObserver() = default;
  // After every Newton pass (the iteration display), unless the run is quiet.
  virtual void OnIteration(float maxError, const std::string& worstComp, int iteration) = 0;
  // Polled once per pass; true aborts the solve (the user pressed Escape).
  virtual bool AbortRequested() = 0;
};

// Text of the failure returned when the observer asks to abort.
inline constexpr const char* AbortMessage = "Run stopped by the user (Escape).";

// Solves the observation whose CompTotal and component SpeciesConc entries the caller
// has set. observer may be null (no display, no abort).
SolveResult SolveSpeciation(const ChemicalModel& model, SolverState& state, OrganicState& org,
                            SolveObserver* observer);

// The same solve without its organic binding step: the concentrations and totals that an
// earlier solve's organic calculation left in place are used as they stand. For timing
// and testing the Newton part on its own; a run always uses SolveSpeciation.
SolveResult SolveSpeciationKeepingOrganic(const ChemicalModel& model, SolverState& state,
                                          OrganicState& org, SolveObserver* observer);

// One damped Newton update on pass `iteration` (counted from 1): moves the mass-balance
// components by DampFactor x Step from the current iterate, or repeats the step from the
// saved point with a smaller factor, and advances the run's damping state from
// state.MaxError. Exposed for tests of the damping rules.
void UpdateConcentrations(const ChemicalModel& model, SolverState& state, int iteration);

}  // namespace vesk
