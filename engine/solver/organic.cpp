#include "engine/solver/organic.h"

namespace vesk {

SolveResult EvaluateOrganicBinding(const ChemicalModel&, SolverState&, OrganicState&) {
  return SolveResult::Fail("The organic binding calculation is not available yet.");
}

}  // namespace vesk
