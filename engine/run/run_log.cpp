#include "engine/run/run_log.h"

namespace vesk {

void WriteRunLog(const std::string&, bool, const ChemicalModel&, const std::string&) {}

}  // namespace vesk
