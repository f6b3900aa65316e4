// Observation input: the engine's own layout and the desktop's sheet-file layout.
#pragma once

#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/model.h"
#include "engine/run/run_types.h"
#include "engine/solver/solver_state.h"

namespace vesk {

struct ObservationReader {
  std::istream* in = nullptr;
  std::string fileName;  // for messages
  bool nativeFormat = true;
  long lineNumber = 0;   // lines consumed so far
  int obsCount = 0;
  int obsRead = 0;
};

// Reads the header of the observation file up to the first observation line and gives
// the observation count in reader.obsCount.
SolveResult OpenObservationFile(std::istream& in, const std::string& fileName,
                                const RunOptions& options, ObservationReader& reader);

// Reads the next observation into obs and obsTotals (solver units) and sets the start
// value of component 1 in state.SpeciesConc.
SolveResult ReadObservation(ObservationReader& reader, const RunOptions& options,
                            const ChemicalModel& model, Observation& obs,
                            std::vector<double>& obsTotals, SolverState& state);

// Fields of a line, separators blank and comma; quoted fields keep their quotes.
std::vector<std::string> SplitFields(std::string_view line);
int CountSeparators(std::string_view line);

}  // namespace vesk
