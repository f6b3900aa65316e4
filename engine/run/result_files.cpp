#include "engine/run/result_files.h"

namespace vesk {

void WriteSimRow(std::ostream&, int, const ResultRow&) {}
void WriteDetRow(std::ostream&, int, const ResultRow&) {}
void WriteDerRow(std::ostream&, int, const ResultRow&, const std::vector<double>&) {}

}  // namespace vesk
