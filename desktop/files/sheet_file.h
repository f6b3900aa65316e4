// The sheet file (".vesk"): one input sheet with its Monte Carlo block, observations, labels,
// description, headings and units, operating mode and selection. Values are stored in the
// engine's base units and in parameter-id order, because the engine reads the same file.
//
// Layout of version "2.0.0" (N observation lines):
//   1 "2.0.0"   2 parameter counts   3 ids of inserted columns   4 their columns and the LA50
//   column   5 constant fields   6-18 Monte Carlo block   19 "/*"   20 N   21 description
//   22 headings   23 units   24..23+N observations   24+N "/*"   25+N mode,metal,organism
// Version "1.0.0" files have no inserted columns, one header line less and a fixed value
// order; they are read and rewritten in the current layout at once.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "file_io.h"
#include "sheet/document.h"
#include "sheet/state.h"

namespace vesk::files {

inline constexpr const char* SheetFileVersion = "2.0.0";
inline constexpr const char* OldSheetFileVersion = "1.0.0";
inline constexpr double MissingValue = -999.0;

// The whole file text (Windows-1252, CR LF) of a sheet. Sets the carbon column's factor of the
// last row written, as a save does.
std::string SheetFileText(sheet::SheetDocument& doc, const sheet::AppState& state);

// Writes the sheet to `path`, replacing the file only after a complete write. On success sets
// ObservationCount and clears DataChanged and InputChecked; on failure the document's flags
// stay and the error names the file and the reason.
FileResult SaveSheetFile(sheet::SheetDocument& doc, const sheet::AppState& state,
                         const std::filesystem::path& path);

// A sheet file as read, before it is placed in a sheet.
struct SheetFileData {
  std::string Version;
  int ExtraCount = 0;
  int LA50Column = 0;
  sheet::MonteCarloBlock MonteCarlo;
  std::string Description;
  struct Observation {
    std::string Site;
    std::string Sample;
    std::vector<std::optional<double>> Values;  // stored values; -999 is missing
  };
  std::vector<Observation> Observations;
  int OperatingMode = 0;
  int MetalIndex = 0;
  int OrganismIndex = 0;
};
// Parses the file text; on failure the error names the file, the line and what stopped it.
FileResult ParseSheetFile(std::string_view bytes, const std::string& fileName, SheetFileData& data);

// What opening a sheet needs from around it.
struct SheetEnvironment {
  std::filesystem::path ModelFolder;      // the parameter files
  std::filesystem::path UnitsMasterPath;  // "Units_Master.prn"
  // Asked for a parameter file of the user's own when the file names the user-selected metal;
  // nothing when the user cancels.
  std::function<std::optional<std::string>()> ChooseUserParameterFile;
};

struct OpenResult {
  FileResult Result;                  // not Ok: the sheet and the state are unchanged
  std::vector<std::string> Messages;  // to show in order (the caution, search messages, checks)
  bool Rewritten = false;             // a "1.0.0" file was rewritten in the current layout
  FileResult RewriteResult;           // how that rewrite went
};
inline constexpr const char* CautionMessage =
    "CAUTION: \nAlthough the datafile will be displayed, it may be corrupt.\nContact Corvane, Inc. "
    "for more information.";

// Reads `path` into a fresh sheet and replaces `doc` and the selection of `state` with it only
// when the whole file was read and its parameter file found.
OpenResult OpenSheetFile(sheet::SheetDocument& doc, sheet::AppState& state,
                         const std::filesystem::path& path, const SheetEnvironment& env);

}  // namespace vesk::files
