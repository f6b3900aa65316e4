// The parameter file: the whole load (file, organic expansion with the database its THERMO
// line names, phase rule, component order), and for a model that loads, one solve.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "engine/model/parameter_file.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vesk::fuzz::EnterWorkFolder();
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  vesk::ChemicalModel model;
  const vesk::SolveResult loaded = vesk::LoadParameterFile(in, "fuzz.dat", model);
  if (loaded.failed) {
    if (loaded.message.empty()) abort();  // every failure says why
    return 0;
  }
  vesk::fuzz::SolveOneWater(model, "fuzz.dat");
  return 0;
}
