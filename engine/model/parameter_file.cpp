#include "engine/model/parameter_file.h"

namespace vesk {

SolveResult LoadParameterFile(const std::string& path, ChemicalModel&) {
  return SolveResult::Fail("Loading " + path + ": parameter files cannot be read yet.");
}

}  // namespace vesk
