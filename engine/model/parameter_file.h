// Reading a parameter file into the chemical model, with the organic binding expansion,
// the phase assignment and the solver's component bookkeeping.
#pragma once

#include <string>

#include "engine/model/model.h"

namespace vesk {

// Loads the parameter file at path into model (replacing its contents). On failure the
// result holds the message to show and the model must not be used. On success the
// special references (MetalComp, GillComp, DOCComp, GillMetal[].Species) and
// EntryOfComp are filled.
SolveResult LoadParameterFile(const std::string& path, ChemicalModel& model);

}  // namespace vesk
