#include "engine/run/observations.h"

namespace vesk {

SolveResult OpenObservationFile(std::istream&, const std::string& fileName, const RunOptions&,
                                ObservationReader&) {
  return SolveResult::Fail("Reading " + fileName + ": observation files cannot be read yet.");
}
SolveResult ReadObservation(ObservationReader&, const RunOptions&, const ChemicalModel&,
                            Observation&, std::vector<double>&, SolverState&) {
  return SolveResult::Fail("Observations cannot be read yet.");
}
std::vector<std::string> SplitFields(std::string_view) { return {}; }
int CountSeparators(std::string_view) { return 0; }

}  // namespace vesk
