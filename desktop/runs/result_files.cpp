#include "result_files.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>

namespace vesk::runs {

namespace {

constexpr std::size_t LabelWidth = 21;
constexpr std::size_t CellWidth = 11;
constexpr std::size_t PHWidth = 7;
// Headings have two 11-wide cells after the labels, while rows have an 11-wide mode cell and a
// 7-wide pH cell, so a column's heading starts 4 characters to the right of its values.
constexpr std::size_t HeadingValuesStart = 2 * LabelWidth + 2 * CellWidth;    // 64
constexpr std::size_t RowValuesStart = 2 * LabelWidth + CellWidth + PHWidth;  // 60

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

std::string_view Cell(std::string_view line, std::size_t start, std::size_t width) {
  // A start past the line's end gives an empty cell; substr cuts a short last cell at the line's
  // end.
  if (start >= line.size()) return {};
  return line.substr(start, width);
}

// A label as the engine wrote it: the sheet file's opening quote kept, blanks after it.
std::string Label(std::string_view cell) {
  std::string_view s = cell;
  if (!s.empty() && s.front() == '"') s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.remove_suffix(1);
  return std::string(s);
}

std::optional<double> Number(std::string_view cell) {
  const std::string_view t = Trim(cell);
  if (t.empty()) return std::nullopt;
  double value = 0.0;
  const char* end = t.data() + t.size();
  const auto [ptr, ec] = std::from_chars(t.data(), end, value);
  // The whole trimmed cell must be a number; an empty cell gives nothing.
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

void IndexColumns(SimFile& file) {
  SimColumns& ix = file.Index;
  // The first matching rule decides a column's role, and for a single role a later column replaces
  // an earlier one. "Dis. Zn" gives the dissolved index and the metal name "Zn".
  for (std::size_t i = 0; i < file.Columns.size(); ++i) {
    const std::string& name = file.Columns[i];
    const int at = static_cast<int>(i);
    auto starts = [&](std::string_view prefix) { return name.rfind(prefix, 0) == 0; };
    if (starts("Dis. ")) {
      ix.Dissolved = at;
      file.MetalName = name.substr(5);
    } else if (starts("Free ")) {
      ix.Free = at;
    } else if (starts("Actv ")) {
      ix.Activity = at;
    } else if (starts("Org ")) {
      ix.Organic = at;
    } else if (starts("TOrg ")) {
      ix.TotalOrganic = at;
    } else if (name == "DOC") {
      ix.DOC = at;
    } else if (name == "HA%") {
      ix.HumicPercent = at;
    } else if (starts("T.")) {
      ix.Totals.push_back(at);
    } else if (i < file.Units.size() && file.Units[i] == "nmol/gw") {
      ix.GillMetal.push_back(at);
    }
  }
}

std::string LineError(const std::string& fileName, int line, const std::string& what) {
  return fileName + ", line " + std::to_string(line) + ": " + what;
}

}  // namespace

std::filesystem::path ResultFilePath(const std::filesystem::path& inputFile,
                                     std::string_view extension) {
  const std::string name = inputFile.filename().string();
  // The stem ends at the first dot: "site.a.csv" with ".sim" gives "site.sim" in the same folder.
  const std::string stem = name.substr(0, name.find('.'));
  return inputFile.parent_path() / (stem + std::string(extension));
}

SimRead ReadSim(std::istream& in, const std::string& fileName) {
  SimRead read;
  SimFile& file = read.File;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (number == 1) {
      file.RunHeader = line;
      continue;
    }
    if (number == 2) {
      for (std::size_t at = HeadingValuesStart; at < line.size(); at += CellWidth)
        file.Columns.emplace_back(Trim(Cell(line, at, CellWidth)));
      if (Trim(Cell(line, 0, LabelWidth)) != "Site Label" || file.Columns.empty()) {
        read.Error = LineError(fileName, number, "not the heading line of a simulation file");
        return read;
      }
      continue;
    }
    if (number == 3) {
      // Units are read for each column, and a short third line leaves empty units. Roles are
      // indexed only once the units are known.
      for (std::size_t i = 0; i < file.Columns.size(); ++i)
        file.Units.emplace_back(Trim(Cell(line, HeadingValuesStart + i * CellWidth, CellWidth)));
      IndexColumns(file);
      continue;
    }
    if (Trim(line).empty()) continue;
    SimRow row;
    row.Site = Label(Cell(line, 0, LabelWidth));
    row.Sample = Label(Cell(line, LabelWidth, LabelWidth));
    row.Mode = std::string(Trim(Cell(line, 2 * LabelWidth, CellWidth)));
    const auto ph = Number(Cell(line, 2 * LabelWidth + CellWidth, PHWidth));
    if (!ph || (row.Mode != ModeLC50 && row.Mode != ModeDissolved && row.Mode != ModeIncomplete)) {
      read.Error = LineError(fileName, number, "not a result row");
      return read;
    }
    row.PH = *ph;
    for (std::size_t i = 0; i < file.Columns.size(); ++i) {
      const auto value = Number(Cell(line, RowValuesStart + i * CellWidth, CellWidth));
      // One cell without a number ends the read; the rows already read stay, with Ok false.
      if (!value) {
        read.Error = LineError(fileName, number, "no number for \"" + file.Columns[i] + "\"");
        return read;
      }
      row.Values.push_back(*value);
    }
    file.Rows.push_back(std::move(row));
  }
  // Only an empty file is an error at this point; a file that passed the checks but holds no
  // result rows is still Ok.
  if (number == 0) {
    read.Error = fileName + ": the file is empty";
    return read;
  }
  read.Ok = true;
  return read;
}

SimRead ReadSimFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    SimRead read;
    read.Error = path.string() + ": the file cannot be opened";
    return read;
  }
  return ReadSim(in, path.string());
}

// Values come back from printed text, so a value within 0.5 of the marker counts as the marker.
bool IsNotComputed(double value) { return std::fabs(value - NotComputed) < 0.5; }

std::optional<double> ValueAt(const SimRow& row, int column) {
  // A negative index (a role that was not found) or one past the row gives nothing, as does the
  // marker.
  if (column < 0 || static_cast<std::size_t>(column) >= row.Values.size()) return std::nullopt;
  const double v = row.Values[static_cast<std::size_t>(column)];
  if (IsNotComputed(v)) return std::nullopt;
  return v;
}

std::optional<MetalFigures> FiguresOf(const SimFile& file, const SimRow& row) {
  if (!row.Computed()) return std::nullopt;
  const SimColumns& ix = file.Index;
  const auto dissolved = ValueAt(row, ix.Dissolved);
  const auto free = ValueAt(row, ix.Free);
  const auto organic = ValueAt(row, ix.TotalOrganic >= 0 ? ix.TotalOrganic : ix.Organic);
  if (!dissolved || !free || !organic) return std::nullopt;
  MetalFigures f;
  f.Dissolved = *dissolved;
  f.Free = *free;
  f.Organic = *organic;
  for (int column : ix.GillMetal) {
    const auto gill = ValueAt(row, column);
    // One missing gill value drops all figures for the row.
    if (!gill) return std::nullopt;
    f.GillAccumulation += *gill;
  }
  f.GillBound = f.GillAccumulation * GillSiteTotal / 1e6;
  // The inorganic part is what is left, and never below 0. Dissolved 10, free 2, organic 5 and
  // gill bound 1 give 2; parts that add up to 12 give 0.
  f.Inorganic = std::max(0.0, f.Dissolved - f.Free - f.Organic - f.GillBound);
  return f;
}

std::optional<int> CountLines(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  int count = 0;
  std::string line;
  while (std::getline(in, line)) ++count;
  return count;
}

}  // namespace vesk::runs
