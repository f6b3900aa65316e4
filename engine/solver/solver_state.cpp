/*
 * Sizes every table of the solver state for a loaded model, each one entry longer than its count
 * so indexes run from 1. It also resets damping and copies the model's Start assemblage.
 */
#include "engine/solver/solver_state.h"

namespace vesk {

void InitSolverState(const ChemicalModel& model, SolverState& state) {
  const int ns = model.NSpecies;
  state.CompTotal.assign(model.NComp + 1, 0.0);
  // Entry 0 holds the pass count, 1..ns the species, and ns+1..ns+4 the charge sum, ionic strength
  // and positive and negative sums.
  state.SpeciesConc.assign(ns + 5, 0.0);
  state.Gamma.assign(ns + 1, 1.0);
  state.Quantity.assign(ns + 1, 1.0f);
  state.OrganicBound.assign(ns + 1, 0.0);
  state.Precipitated.assign(model.NPhases + 1, 0.0);
  state.Damping = DampingState{};
  state.Damping.SavedConc.assign(model.NComp + 1, 0.0);
  state.Assemblage = model.Start;
  state.Residual.assign(model.NComp + 1, 0.0);
  state.Step.assign(model.NComp + 1, 0.0);
  state.Jacobian.Resize(model.NComp, model.NComp);
  state.Linear.RowIndex.assign(model.NComp + 1, 0);
  state.Linear.RowScale.assign(model.NComp + 1, 0.0);
  state.JacobianRow.assign(model.NComp + 1, 0.0);
  state.ListTotal.assign(model.NLists + 1, 0.0);
  state.CompActivity.assign(model.NComp + 1, 0.0);
  state.PositionOfComp.assign(model.NComp + 1, 0);
  state.ChargedSpecies.clear();
  state.ChargedSpecies.reserve(ns);
  state.OrganicDone = false;
}

}  // namespace vesk
