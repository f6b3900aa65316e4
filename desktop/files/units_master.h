// Reader of the units master file "Units_Master.prn": component records (name, long name,
// molar mass, unit group, default unit) up to the item "/*", three ignored lines, then the unit
// records (name, factor, molar-mass flag) group by group, each group after the first introduced
// by its number, the last one ended by "/*". Items are separated by commas or line ends; a
// quoted item may hold commas and blanks.
#pragma once

#include <filesystem>
#include <istream>

#include "sheet/units.h"

namespace vesk::files {

// Reads the tables from Windows-1252 text (texts come out as UTF-8). Errors are ignored: what
// was read stands, a file that ends early ends the tables there.
sheet::UnitsMaster ReadUnitsMaster(std::istream& in);
// A file that cannot be opened gives empty tables.
sheet::UnitsMaster ReadUnitsMasterFile(const std::filesystem::path& path);

}  // namespace vesk::files
