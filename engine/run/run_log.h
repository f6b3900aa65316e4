// The run log: the loaded model written out so it can be compared with the parameter file.
#pragma once

#include <ostream>
#include <string>

#include "engine/model/model.h"

namespace vesk {

// Writes the run log of model to fileName (replaced, or appended after an empty line).
// False when the file cannot be created or written to its end (checked at the close).
bool WriteRunLog(const std::string& fileName, bool append, const ChemicalModel& model,
                 const std::string& parameterFileName);

// The log's lines (CR LF ends) written to out.
void WriteRunLog(std::ostream& out, const ChemicalModel& model,
                 const std::string& parameterFileName);

// The classic BASIC number text: up to digits significant digits (7 for a single, 15 for
// a double), no trailing zeros, no 0 before the point of a magnitude below 1, E notation
// when the exponent is below -4 or not below digits (" 1E-05", " 1.5E+07"), and a
// leading blank for a number that is not negative. 0.5 gives " .5", -3 gives "-3".
std::string StrNumber(double value, int digits = 7);
// The same without the leading blank.
std::string TrimmedStr(double value, int digits = 7);

}  // namespace vesk
