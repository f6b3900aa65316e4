// Phase rule: controlling components of the phases, basis switching of the reactions
// for the present phases, and the solver's component order and index lists.
#pragma once

#include <string_view>

#include "engine/model/model.h"

namespace vesk {

inline constexpr std::string_view MsgGibbsViolation =
    "Gibbs phase rule violation in list of phases.";
// Three sentences joined without a separator between them, as users of the engine know
// the message.
inline constexpr std::string_view MsgPhasesMutual =
    "The list of phases in the parameter file is causing a problem."
    "Although this may be a perfectly reasonable combination of phases,"
    "the algorithm used in TALVEN cannot handle this combination.";

// Sets the component types and phase statuses of model.Start to those the parameter file
// gives (Species::CompType, Phase::Status). Called at load before the phase assignment.
void StartFromFile(ChemicalModel& model);

// Assigns each phase its controlling component and builds the two phase orders (in
// model.Start). Called once at load when the model has phases.
SolveResult AssignPhaseControl(ChemicalModel& model);

// Rewrites the reactions and constants of the assemblage (its Transformed, from
// Transformed.KT) for its present phases, then rebuilds the component order. Called at
// load and whenever the phase assemblage changes.
void TransformForPhases(const ChemicalModel& model, PhaseAssemblage& assemblage);

// TransformForPhases when the phase statuses or component types differ from those the
// tables were built for; otherwise only KTrans from KT, which is all that changes.
// Called at the start of every solve and whenever the phase assemblage may have changed.
void RefreshTransform(const ChemicalModel& model, PhaseAssemblage& assemblage);

// Component solve order (mass-balance, fixed-activity, others) and the index lists
// SpeciesOfComp / CompsOfSpecies.
void BuildComponentOrder(const ChemicalModel& model, PhaseAssemblage& assemblage);

}  // namespace vesk
