#include "engine/model/phases.h"

namespace vesk {

SolveResult AssignPhaseControl(ChemicalModel&) { return SolveResult::Fail("Phases are not supported yet."); }
void TransformForPhases(ChemicalModel&) {}
void BuildComponentOrder(ChemicalModel&) {}

}  // namespace vesk
