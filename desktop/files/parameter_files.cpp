/*
 * Parameter files are found by their names. Each name is parsed into a metal, two organism words
 * and a rank. For one metal and organism, the largest rank wins among the names in a sorted folder
 * listing. A bool table says which pairs of organism and metal can be selected. A chosen file is
 * read for its metal name and its component list, and names are converted from CP1252 to UTF-8 for
 * the sheet's columns.
 */
#include "parameter_files.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "sheet/text.h"

namespace vesk::files {
namespace {

// tolower gets an unsigned char because passing a negative char is undefined.
bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The leading whole number of a field ("02" -> 2, "1a" -> 1); 0 when it has none.
long LeadingNumber(std::string_view field) {
  long value = 0;
  for (char c : field) {
    if (!IsDigit(c)) break;
    value = value * 10 + (c - '0');
    // Stopping once past a million keeps the value far from overflowing a long. The digits read so
    // far are still returned.
    if (value > 1000000) break;
  }
  return value;
}

constexpr std::array<OrganismWords, 5> Organisms = {{{"Fathead", "Minnow"},
                                                     {"Rainbow", "Trout"},
                                                     {"Daphnia", "Magna"},
                                                     {"Daphnia", "Pulex"},
                                                     {"Ceriodaphnia", "Dubia"}}};

// Rows: organisms 0..5; columns: Cu, Ag, Cd, Zn.
constexpr bool Selectable[6][4] = {{true, true, true, true},   {false, true, true, true},
                                   {true, true, false, true},  {true, false, false, false},
                                   {true, false, true, false}, {true, true, true, true}};

}  // namespace

// Example: "Cu_Fathead_Minnow_1_1_01.dat" gives the fields Cu, Fathead, Minnow, 1, 1 and 01, so
// the rank is 1 x 10000 + 1 x 100 + 1 = 10101. A path in front is dropped at its last slash or
// backslash.
std::optional<ParameterFileName> ParseParameterFileName(std::string_view fileName) {
  const std::size_t slash = fileName.find_last_of("/\\");
  if (slash != std::string_view::npos) fileName.remove_prefix(slash + 1);
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos || !SameLetters(fileName.substr(dot + 1), "dat"))
    return std::nullopt;
  const std::string_view base = fileName.substr(0, dot);

  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= base.size(); ++i) {
    if (i == base.size() || base[i] == '_' || base[i] == '-' || base[i] == '.') {
      fields.push_back(base.substr(start, i - start));
      start = i + 1;
    }
  }
  if (fields.size() < 6) return std::nullopt;
  // Two separators in a row, or one at an end, leave an empty field: no match.
  for (std::size_t i = 0; i < 6; ++i)
    if (fields[i].empty()) return std::nullopt;

  ParameterFileName name;
  name.Metal = std::string(fields[0].substr(0, 2));
  name.Word1 = std::string(fields[1]);
  name.Word2 = std::string(fields[2]);
  const long n4 = LeadingNumber(fields[3]);
  const long n5 = LeadingNumber(fields[4]);
  long n6 = 0;
  // With exactly six fields, "..._1_1_1.dat" is rejected because its last field has one character.
  // A seventh field lets LeadingNumber read the sixth, so "..._1_1_1_x.dat" is accepted with n6 =
  // 1.
  if (fields.size() == 6) {
    // The last field: exactly its first two characters count, and both are digits.
    if (fields[5].size() < 2 || !IsDigit(fields[5][0]) || !IsDigit(fields[5][1]))
      return std::nullopt;
    n6 = (fields[5][0] - '0') * 10 + (fields[5][1] - '0');
  } else {
    n6 = LeadingNumber(fields[5]);
  }
  // A field with no leading digit, such as "x1", reads as 0 and rejects the name.
  if (n4 == 0 || n5 == 0 || n6 == 0) return std::nullopt;
  // Wide arithmetic: a rank such as 9_9_99 (90999) must not wrap.
  name.Rank = n4 * 10000 + n5 * 100 + n6;
  return name;
}

OrganismWords WordsOfOrganism(int organismIndex) {
  // Any index outside 0..4, including the user-defined organism, falls back to the first entry.
  if (organismIndex < 0 || organismIndex >= static_cast<int>(Organisms.size())) return Organisms[0];
  return Organisms[static_cast<std::size_t>(organismIndex)];
}

bool IsSelectablePair(int organismIndex, int metalIndex) {
  // Indices outside the table's six rows and four columns are never selectable.
  if (organismIndex < 0 || organismIndex > 5 || metalIndex < 0 || metalIndex > 3) return false;
  return Selectable[organismIndex][metalIndex];
}

ParameterFileSearch FindParameterFile(const std::vector<std::string>& fileNames,
                                      const std::filesystem::path& modelFolder, int metalIndex,
                                      int organismIndex) {
  ParameterFileSearch search;
  // A metal outside 0..3 returns an empty path and no messages.
  if (metalIndex < 0 || metalIndex > 3) return search;
  const std::string symbol = sheet::MetalSymbols[static_cast<std::size_t>(metalIndex)];
  std::vector<int> tries;
  if (organismIndex == sheet::UserDefinedOrganism) {
    tries = {0, 1, 2, 3, 4, 0, 0};
  } else {
    tries = {organismIndex};
  }
  // Tries are made in order, and the first try that matches returns at once. The messages
  // therefore name only the tries that found nothing before it.
  for (int organism : tries) {
    const OrganismWords words = WordsOfOrganism(organism);
    const std::string* best = nullptr;
    long bestRank = 0;
    for (const std::string& file : fileNames) {
      const auto name = ParseParameterFileName(file);
      if (!name || !SameLetters(name->Metal, symbol) || !SameLetters(name->Word1, words.First) ||
          !SameLetters(name->Word2, words.Second))
        continue;
      // A strict comparison keeps the earlier name when ranks are equal. With ListFolder's sorted
      // input, that is the first in name order.
      if (best == nullptr || name->Rank > bestRank) {
        best = &file;
        bestRank = name->Rank;
      }
    }
    if (best != nullptr) {
      search.Path = (modelFolder / *best).string();
      return search;
    }
    search.Messages.push_back(symbol + "  " + words.First + " " + words.Second +
                              " parameter file not found.");
  }
  return search;
}

std::vector<std::string> ListFolder(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // An error while listing ends the listing quietly with the names gathered so far.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::error_code typeError;
    // An entry whose type cannot be read is skipped rather than failing the listing.
    if (it->is_regular_file(typeError)) names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

ComponentsRead ReadParameterComponents(std::string_view text, const std::string& fileName) {
  ComponentsRead read;
  auto fail = [&](std::size_t line, const std::string& what) {
    read.Result = {false, "\"" + fileName + "\", line " + std::to_string(line) + ": " + what};
    return read;
  };
  const auto lines = SplitLines(text);
  for (std::string_view line : lines) {
    // The first line whose first eight characters trim to "[Metal]:" gives the metal name, taken
    // from at most the next ten characters. The search covers the whole file, before any check of
    // its length.
    if (sheet::Trim(line.substr(0, 8)) == "[Metal]:") {
      read.Components.MetalName =
          sheet::Trim(line.size() > 8 ? line.substr(8, 10) : std::string_view{});
      break;
    }
  }
  // Error line numbers count from 1, so lines.size() + 1 names the line just past the end.
  if (lines.size() < 5) return fail(lines.size() + 1, "the file ends before its component list");
  const std::string_view countLine = lines[3];
  const std::string count = sheet::Trim(countLine.substr(0, countLine.find(',')));
  // At most four digits keeps the stoul call below within 9999.
  if (count.empty() ||
      !std::all_of(count.begin(), count.end(), [](char c) { return IsDigit(c); }) ||
      count.size() > 4)
    return fail(4, "the component count \"" + count + "\" is not a whole number");
  const std::size_t n = std::stoul(count);
  // The component lines start at the sixth line, so a count of 15 needs at least 20 lines. The
  // fifth line is never read.
  if (lines.size() < 5 + n)
    return fail(lines.size() + 1, "the file ends inside its component list");
  for (std::size_t i = 0; i < n; ++i) {
    const std::string_view line = lines[5 + i];
    read.Components.Components.push_back(
        sheet::Cp1252ToUtf8(sheet::Trim(line.substr(0, line.find(',')))));
  }
  // The metal name is converted only on success; a failure returns it as read.
  read.Components.MetalName = sheet::Cp1252ToUtf8(read.Components.MetalName);
  return read;
}

ComponentsRead ReadParameterComponentsFile(const std::filesystem::path& path) {
  ComponentsRead read;
  std::string bytes;
  read.Result = ReadWholeFile(path, bytes);
  if (!read.Result.Ok) return read;
  // The path's text serves as the file name in any error message.
  return ReadParameterComponents(bytes, path.string());
}

}  // namespace vesk::files
