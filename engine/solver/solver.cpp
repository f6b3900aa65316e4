#include "engine/solver/solver.h"

namespace vesk {

SolveResult SolveSpeciation(ChemicalModel&, SolverState&, OrganicState&, SolveObserver*) {
  return SolveResult::Fail("The speciation solver is not available yet.");
}

}  // namespace vesk
