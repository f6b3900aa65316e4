// Parameter files of the Model folder, found by their names. A file belongs to a metal and an
// organism when its name ending is "dat" (any case) and its base name splits at "_", "-" and
// "." into at least six fields: the metal symbol (its first two characters count), the two
// words of the organism, and three non-zero numbers. Among the files of one pair the largest
// rank n4 x 10000 + n5 x 100 + n6 wins; on equal ranks the first file in name order stays.
#pragma once

#include <filesystem>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file_io.h"
#include "sheet/document.h"

namespace vesk::files {

struct ParameterFileName {
  std::string Metal;  // first two characters of the first field
  std::string Word1;
  std::string Word2;
  long Rank = 0;
};
// The fields of a parameter file name, or nothing when the name does not follow the rule.
std::optional<ParameterFileName> ParseParameterFileName(std::string_view fileName);

// The organism's two name words ("Fathead", "Minnow"), by OrganismIndex 0..4.
struct OrganismWords {
  const char* First;
  const char* Second;
};
OrganismWords WordsOfOrganism(int organismIndex);

// Whether the selection window offers this organism (0..5) with this metal (0..3).
bool IsSelectablePair(int organismIndex, int metalIndex);

struct ParameterFileSearch {
  std::string Path;                   // empty when none was found
  std::vector<std::string> Messages;  // "Cu  Fathead Minnow parameter file not found."
};
// The parameter file of a built-in metal (0..3) for an organism, among `fileNames` (names of
// the files of the Model folder). The user-defined organism (5) tries fathead minnow, rainbow
// trout, Daphnia magna, Daphnia pulex, Ceriodaphnia dubia, fathead minnow and fathead minnow
// in turn, with a message for every try that finds nothing; a built-in organism gets one try.
ParameterFileSearch FindParameterFile(const std::vector<std::string>& fileNames,
                                      const std::filesystem::path& modelFolder, int metalIndex,
                                      int organismIndex);
// The names of the regular files of a folder, sorted; empty when it cannot be listed.
std::vector<std::string> ListFolder(const std::filesystem::path& folder);

// The metal and the component list of a parameter file, as the sheet builds its columns from
// them: the "[Metal]:" line, the component count as the first item of line 4, and the first
// comma-separated item of each component line after line 5.
struct ComponentsRead {
  FileResult Result;
  sheet::ParameterComponents Components;
};
ComponentsRead ReadParameterComponents(std::string_view text, const std::string& fileName);
ComponentsRead ReadParameterComponentsFile(const std::filesystem::path& path);

}  // namespace vesk::files
