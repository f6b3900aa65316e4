// The engine's simulation file ".sim", read back for the results window. Line 1 is the run
// header, then two heading lines (names, units) and one row per observation: the site and
// sample labels (21 characters each), the mode (11), the pH (7) and then 11-character numbers.
// The heading cells are 11 characters from the pH on, so from the dissolved metal onwards the
// numbers of a row sit 4 characters left of their headings. -999 marks a value that was not
// computed.
#pragma once

#include <filesystem>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::runs {

inline constexpr const char* ModeLC50 = "LC50";
inline constexpr const char* ModeDissolved = "Dissolved";
inline constexpr const char* ModeIncomplete = "Incomplete";
inline constexpr double NotComputed = -999.0;

// The result file of an input file: the name cut before its first period (in the file name,
// not in the folders) followed by `extension` (".sim", ".det", ".der"), as the engine names it.
std::filesystem::path ResultFilePath(const std::filesystem::path& inputFile,
                                     std::string_view extension);

struct SimRow {
  std::string Site;  // without the sheet file's opening quote and trailing blanks
  std::string Sample;
  std::string Mode;  // "LC50", "Dissolved" or "Incomplete"
  double PH = 0.0;
  std::vector<double> Values;  // one per column of SimFile::Columns, in file order
  bool Computed() const { return Mode != ModeIncomplete; }
};

// Indexes into SimFile::Columns and SimRow::Values.
struct SimColumns {
  int Dissolved = -1;  // "Dis. Cu": the LC50 in toxicity mode, the input metal otherwise
  int Free = -1;
  int Activity = -1;
  int Organic = -1;            // the free metal ion bound to organic matter
  int TotalOrganic = -1;       // every metal species bound to organic matter
  std::vector<int> GillMetal;  // nmol/g wet per gill-metal species
  int DOC = -1;
  int HumicPercent = -1;
  std::vector<int> Totals;  // "T." columns
};

struct SimFile {
  std::string RunHeader;
  std::string MetalName;             // from "Dis. Cu"
  std::vector<std::string> Columns;  // names from "Dis. Cu" on
  std::vector<std::string> Units;    // "mol/L", "nmol/gw", "mg/L" or ""
  SimColumns Index;
  std::vector<SimRow> Rows;
};

struct SimRead {
  bool Ok = false;
  std::string Error;  // file and line of the first line that does not follow the layout
  SimFile File;
};

SimRead ReadSim(std::istream& in, const std::string& fileName);
SimRead ReadSimFile(const std::filesystem::path& path);

// Whether a value stands for "not computed" (written -9.990E+02).
bool IsNotComputed(double value);
// A value of a row by column index; nothing for a missing column or a value not computed.
std::optional<double> ValueAt(const SimRow& row, int column);

// The main figures of a computed row, in mol/L unless said otherwise; nothing for an
// observation that was not computed.
struct MetalFigures {
  double Dissolved = 0.0;  // the LC50 in toxicity mode
  double Free = 0.0;
  double Organic = 0.0;           // all organically bound metal
  double GillAccumulation = 0.0;  // nmol/g wet, summed over the gill-metal species
  double GillBound = 0.0;         // the same as mol/L of water: nmol/g wet x gill sites / 1e6
  double Inorganic = 0.0;         // dissolved - free - organic - gill-bound, never below 0
};
inline constexpr double GillSiteTotal = 1.78e-05;  // mol/L of gill sites in every solve
std::optional<MetalFigures> FiguresOf(const SimFile& file, const SimRow& row);

// The number of lines of a file, ignoring one empty line at the end (for the ".det" check).
std::optional<int> CountLines(const std::filesystem::path& path);

}  // namespace vesk::runs
