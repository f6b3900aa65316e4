// The organic binding database, read by the load of the shipped copper parameter file
// (whose THERMO line names the fuzzed file), and for a model that loads, one solve.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/model/parameter_file.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

const std::string& ParameterText() {
  static const std::string text = [] {
    std::string t = vesk::fuzz::ReadSource("data/Model/Cu_Fathead_Minnow_1_1_01.dat");
    const std::string from = "[THERMO]: VESK_Organic.db";
    const size_t at = t.find(from);
    if (at == std::string::npos) abort();
    return t.replace(at, from.size(), "[THERMO]: fuzz.db");
  }();
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vesk::fuzz::EnterWorkFolder();
  {
    std::ofstream db("fuzz.db", std::ios::binary | std::ios::trunc);
    db.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::istringstream in(ParameterText());
  vesk::ChemicalModel model;
  const vesk::SolveResult loaded = vesk::LoadParameterFile(in, "cu.dat", model);
  if (loaded.failed) {
    if (loaded.message.empty()) abort();
    return 0;
  }
  vesk::fuzz::SolveOneWater(model, "cu.dat");
  return 0;
}
