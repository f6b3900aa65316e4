// The run log: the loaded model written out so it can be compared with the parameter file.
#pragma once

#include <string>

#include "engine/model/model.h"

namespace vesk {

// Writes the run log of model to fileName (replaced, or appended after an empty line).
// A log that cannot be written does not stop the run.
void WriteRunLog(const std::string& fileName, bool append, const ChemicalModel& model,
                 const std::string& parameterFileName);

}  // namespace vesk
