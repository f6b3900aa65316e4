// Phase rule: controlling components of the phases, basis switching of the reactions
// for the present phases, and the solver's component order and index lists.
#pragma once

#include "engine/model/model.h"

namespace vesk {

// Assigns each phase its controlling component and builds the two phase orders.
// Called once at load when the model has phases.
SolveResult AssignPhaseControl(ChemicalModel& model);

// Rewrites the reactions and constants (model.Tr, from model.Tr.KT) for the present
// phases, then rebuilds the component order. Called at load, at the start of every
// solve and whenever the phase assemblage changes.
void TransformForPhases(ChemicalModel& model);

// Component solve order (mass-balance, fixed-activity, others) and the index lists
// SpeciesOfComp / CompsOfSpecies.
void BuildComponentOrder(ChemicalModel& model);

}  // namespace vesk
