/*
 * Turns a sheet and its state into the sheet file's text and back. SheetFileText writes each part
 * in file order, and SaveSheetFile puts that text on disk. ParseSheetFile reads the text line by
 * line into a SheetFileData, and every error names the line that stopped it. OpenSheetFile parses
 * the file, finds the parameter file for the stored metal and organism, and builds a fresh
 * document from it. It then places the stored values into that document, validates it, and only
 * then swaps it into the caller's document and state. Both writing and opening change the carbon
 * column's Factor row by row, so after either one it holds the last row's value.
 */
#include "sheet_file.h"

#include <array>
#include <charconv>
#include <cmath>

#include "parameter_files.h"
#include "sheet/text.h"
#include "sheet/validation.h"
#include "units_master.h"

namespace vesk::files {
namespace {

using sheet::AppState;
using sheet::Cell;
using sheet::FormatNumber;
using sheet::LeftAlign;
using sheet::NumberTemplate;
using sheet::RightAlign;
using sheet::SheetDocument;
using sheet::Trim;

// Every line ends with CR LF, including the last one.
constexpr const char* Crlf = "\r\n";
// Closes both the Monte Carlo block and the observations; the reader checks only the second one.
constexpr const char* EndMark = "/*";

// Labels of the Monte Carlo block's lines, seven characters each, in the block's order.
constexpr std::array<const char*, 13> MonteCarloLabels = {
    " Temp. ", "  pH   ", "  Cu   ", "  DOC  ", "  HA   ", "  Ca   ", "  Mg   ",
    "  Na   ", "   K   ", "  SO4  ", "  Cl   ", "Alkalin", "  S2-  "};
// The pH line is the only Monte Carlo line written with "0" as its first character; every other
// line starts with "1".
constexpr int MonteCarloPHLine = 1;

// The standard ids in the fixed order of files other than "2.0.0".
constexpr std::array<int sheet::ParamIds::*, 13> FixedValueOrder = {
    &sheet::ParamIds::ParTemp,  &sheet::ParamIds::ParHA,  &sheet::ParamIds::ParPH,
    &sheet::ParamIds::ParMetal, &sheet::ParamIds::ParDOC, &sheet::ParamIds::ParCa,
    &sheet::ParamIds::ParMg,    &sheet::ParamIds::ParNa,  &sheet::ParamIds::ParK,
    &sheet::ParamIds::ParSO4,   &sheet::ParamIds::ParCl,  &sheet::ParamIds::ParCarbon,
    &sheet::ParamIds::ParS};

const std::string Degree = "\xC2\xB0";

// Six-character field. A blank gives "  -999", values from 0.001 to 999 get three decimals, and
// anything else, negatives included, is written in exponent form. Zero is written as "1E-5", which
// ParseSheetFile turns back into "0".
std::string MedianField(const std::string& text) {
  if (sheet::IsBlank(text)) return "  -999";
  const double v = sheet::NumberValue(text);
  if (v >= 0.001 && v <= 999) return RightAlign(FormatNumber(v, NumberTemplate::Fixed3NoZero), 6);
  if (v == 0) return RightAlign("1E-5", 6);
  return RightAlign(FormatNumber(v, NumberTemplate::Sci0), 6);
}

// Five-character field: a zero is written as "0." and every other value, negative ones too, with
// three decimals.
std::string CorrelationField(const std::string& text) {
  if (sheet::IsBlank(text)) return " -999";
  const double v = sheet::NumberValue(text);
  if (v == 0) return RightAlign("0.", 5);
  return RightAlign(FormatNumber(v, NumberTemplate::Fixed3NoZero), 5);
}

// A heading or unit as stored: the shown unit replaced by the base unit the value is kept in.
std::string StoredHeading(const SheetDocument& doc, int id, std::string text) {
  // For example "ug/L" becomes "mol/L", "fraction" becomes "%", and a degree-F heading becomes
  // degree-C. The order matters: "mg C/L" stays as it is for DOC but becomes "mol/L" for the
  // carbon column.
  text = Trim(text);
  if (text == "mmol/L" || text == "umol/L" || text == "mg/L" || text == "ug/L" || text == "g/L")
    text = "mol/L";
  if (text == "fraction") text = "%";
  if (text == "mg/L CaCO3" || text == "meq/L") text = "mol/L";
  if (id == doc.Ids.ParDOC && (text == "mmol C/L" || text == "mg C/L")) text = "mg C/L";
  if (id == doc.Ids.ParCarbon && (text == "mg HCO3/L" || text == "mg C/L")) text = "mol/L";
  if (text == "Alkalinity") text = "DIC";
  if (text == Degree + "F" || text == Degree + "K") text = Degree + "C";
  return text;
}

// A label as stored: Windows-1252, and a double quote, which would end the quoted item early
// for every reader of the file, written as a single quote.
std::string StoredLabel(const std::string& text) {
  // Quotes are replaced after the Windows-1252 conversion, so each character checked is one byte
  // of the stored text.
  std::string label = sheet::Utf8ToCp1252(text);
  for (char& c : label)
    if (c == '"') c = '\'';
  return LeftAlign(label, sheet::LabelLimit);
}

void AppendLine(std::string& out, std::string_view line) {
  out += line;
  out += Crlf;
}

// Reads the items of an observation line: quoted texts and bare items, separated by commas
// and blanks.
std::vector<std::string_view> LineItems(std::string_view line) {
  // Example: `"a", 1,,2` gives the items a, 1, an empty item and 2. A trailing comma adds no item.
  std::vector<std::string_view> items;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    // A quoted item runs up to the next quote, so commas and blanks inside it are kept. With no
    // closing quote it takes the rest of the line.
    if (line[i] == '"') {
      const std::size_t close = line.find('"', i + 1);
      const std::size_t end = close == std::string_view::npos ? line.size() : close;
      items.push_back(line.substr(i + 1, end - i - 1));
      // This can pass the end after an unclosed quote; the loop condition then stops reading.
      i = end + 1;
    } else if (line[i] == ',') {
      items.push_back({});  // an empty item between two commas
      ++i;
      continue;
    } else {
      std::size_t end = i;
      while (end < line.size() && line[end] != ',' && line[end] != ' ' && line[end] != '\t') ++end;
      items.push_back(line.substr(i, end - i));
      i = end;
    }
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    // Only one comma after an item is taken as its separator, so a second comma right after it
    // starts an empty item.
    if (i < line.size() && line[i] == ',') ++i;
  }
  return items;
}

// A stored number: the whole item is sign, digits, point and exponent (".E+0" is a zero).
bool ParseStoredNumber(std::string_view item, double& value) {
  std::size_t i = 0;
  if (i < item.size() && (item[i] == '+' || item[i] == '-')) ++i;
  bool digits = false;
  while (i < item.size() && item[i] >= '0' && item[i] <= '9') ++i, digits = true;
  if (i < item.size() && item[i] == '.') {
    ++i;
    while (i < item.size() && item[i] >= '0' && item[i] <= '9') ++i, digits = true;
  }
  // The point is looked for anywhere in the item, so ".E+0" passes even though it has no digit
  // before its exponent. "E5" and a lone sign fail.
  bool point = item.find('.') != std::string_view::npos;
  if (!digits && !point) return false;
  if (i < item.size() && (item[i] == 'e' || item[i] == 'E')) {
    ++i;
    if (i < item.size() && (item[i] == '+' || item[i] == '-')) ++i;
    bool expDigits = false;
    while (i < item.size() && item[i] >= '0' && item[i] <= '9') ++i, expDigits = true;
    if (!expDigits) return false;
  }
  // Anything left over after the number rejects the whole item, for example "1.5x".
  if (i != item.size()) return false;
  value = sheet::NumberValue(item);
  // A value that does not come out finite is refused like text.
  return std::isfinite(value);
}

bool ParseWholeNumber(std::string_view item, long& value) {
  const std::string text = Trim(item);
  if (text.empty()) return false;
  // from_chars takes no leading '+', so "+5" fails, and so does "12a" because the parse must reach
  // the end of the text.
  auto res = std::from_chars(text.data(), text.data() + text.size(), value);
  return res.ec == std::errc() && res.ptr == text.data() + text.size();
}

}  // namespace

std::string SheetFileText(SheetDocument& doc, const AppState& state) {
  const sheet::ParamIds& ids = doc.Ids;
  // The rows written are FirstObservationRow through n + 1, and n is also the count written on the
  // count line.
  const int n = doc.LastUsedRow() - 1;
  std::string out;
  // Only a capacity estimate: 52 characters per line plus 14 for each parameter.
  out.reserve(static_cast<std::size_t>(200 + (n + 3) * (52 + 14 * doc.ParamCount())));

  AppendLine(out, SheetFileVersion);
  AppendLine(out, LeftAlign(sheet::SpacedNumber(sheet::StandardParamCount), 5) +
                      LeftAlign(sheet::SpacedNumber(doc.ExtraParamCount), 5));
  std::string insertedIds, insertedColumns;
  // The ids line and the columns line are always written, empty when nothing was inserted, because
  // ParseSheetFile always takes both.
  if (doc.ExtraParamCount >= 1) {
    for (int id : doc.InsertedParams) {
      insertedIds += LeftAlign(sheet::PlainNumber(id), 5);
      insertedColumns += LeftAlign(sheet::PlainNumber(doc.Param(id).Column), 5);
    }
    // The LA50 column goes after the inserted columns, where the reader finds it as the item at
    // index ExtraParamCount.
    insertedColumns += LeftAlign(sheet::PlainNumber(doc.LA50Column), 5);
  }
  AppendLine(out, insertedIds);
  AppendLine(out, insertedColumns);
  // These fields are the same in every file; ParseSheetFile takes this line without reading it.
  AppendLine(out, RightAlign("13", 5) + RightAlign("25000", 5) + RightAlign("1", 5) +
                      RightAlign("1234", 5) + RightAlign("0", 5));

  for (int r = 0; r < 13; ++r) {
    std::string line = r == MonteCarloPHLine ? "0" : "1";
    line += MonteCarloLabels[static_cast<std::size_t>(r)];
    line += MedianField(doc.MonteCarlo.Median[static_cast<std::size_t>(r)]);
    line += MedianField(doc.MonteCarlo.Variation[static_cast<std::size_t>(r)]);
    for (int k = 0; k < 12 - r; ++k)
      line += CorrelationField(doc.MonteCarlo.Correlation[static_cast<std::size_t>(
          sheet::MonteCarloBlock::CorrelationIndex(r, k))]);
    AppendLine(out, line);
  }
  AppendLine(out, EndMark);

  // The document's count changes here, before any write, so it follows this text whatever the
  // outcome of a save.
  doc.ObservationCount = n;
  AppendLine(out, sheet::PlainNumber(n));
  AppendLine(out, sheet::Utf8ToCp1252(Trim(doc.Description)));

  // Row 0 holds the headings and row 1 the units. Each line has two 23-character label fields,
  // then one 14-character field per parameter in id order.
  for (int row = 0; row <= 1; ++row) {
    std::string line = LeftAlign(sheet::Utf8ToCp1252(doc.At(row, sheet::SiteColumn).Text), 23) +
                       LeftAlign(sheet::Utf8ToCp1252(doc.At(row, sheet::SampleColumn).Text), 23);
    for (int id = 1; id <= doc.ParamCount(); ++id)
      line +=
          RightAlign(sheet::Utf8ToCp1252(StoredHeading(doc, id, doc.ParamCell(row, id).Text)), 14);
    AppendLine(out, line);
  }

  // In every mode except speciation, a blank metal value does not mark the row incomplete.
  const bool toxicity = state.PredictionMode != sheet::SpeciationPrediction;
  sheet::ParamInfo& carbon = doc.Param(ids.ParCarbon);
  for (int row = sheet::FirstObservationRow; row <= n + 1; ++row) {
    // The carbon column's factor for this row: alkalinity is stored as DIC at the row's pH.
    if (doc.Carbon.CarbonInput == 1) {
      const Cell& ph = doc.ParamCell(row, ids.ParPH);
      if (!sheet::IsBlank(ph.Text)) {
        carbon.Factor =
            sheet::AlkalinityFactor(doc, ph.Value, doc.ParamCell(row, ids.ParCarbon).Value);
      } else {
        carbon.Factor = sheet::AlkalinityFactorWithoutPH(doc, carbon.Factor);
      }
    }
    bool complete = true;
    std::string values;
    for (int id = 1; id <= doc.ParamCount(); ++id) {
      const sheet::ParamInfo& p = doc.Param(id);
      const Cell& cell = doc.At(row, p.Column);
      // A blank cell is written as -999. Any blank marks the row "F", except the metal in the
      // toxicity case above.
      if (sheet::IsBlank(cell.Text)) {
        if (!(toxicity && id == ids.ParMetal)) complete = false;
        values += RightAlign("      -999", 14);
        continue;
      }
      double value = cell.Value;
      // Temperature is turned into Celsius before the base-unit factor is applied, which matches
      // the degree-C heading written by StoredHeading.
      if (id == ids.ParTemp) value = sheet::TemperatureToCelsius(value, p.Units);
      value = sheet::BaseValue(value, p.Factor);
      // These four keep each parameter's own format; all others are written in six-digit exponent
      // form.
      const bool fixed =
          id == ids.ParTemp || id == ids.ParHA || id == ids.ParPH || id == ids.ParDOC;
      values += RightAlign(
          fixed ? FormatNumber(value, p.Format) : FormatNumber(value, NumberTemplate::Sci6), 14);
    }
    // The T/F flag comes first; ParseSheetFile skips it when reading.
    std::string line = complete ? "\"T\"," : "\"F\",";
    line += "\"" + StoredLabel(doc.At(row, sheet::SiteColumn).Text) + "\",";
    line += "\"" + StoredLabel(doc.At(row, sheet::SampleColumn).Text) + "\",";
    line += values;
    AppendLine(out, line);
  }
  AppendLine(out, EndMark);
  // ParseSheetFile accepts this line only with metal 0 to 4 and organism 0 to 5.
  AppendLine(out, std::to_string(state.OperatingMode) + "," + std::to_string(state.MetalIndex) +
                      "," + std::to_string(state.OrganismIndex));
  return out;
}

FileResult SaveSheetFile(SheetDocument& doc, const AppState& state,
                         const std::filesystem::path& path) {
  // The text is built before the write, so the carbon factor and ObservationCount change even when
  // the write fails.
  const std::string text = SheetFileText(doc, state);
  FileResult result = ReplaceFile(path, text);
  if (result.Ok) {
    doc.DataChanged = false;
    doc.InputChecked = false;
  }
  return result;
}

// Reads the file strictly in order through `next`, with no going back.
FileResult ParseSheetFile(std::string_view bytes, const std::string& fileName,
                          SheetFileData& data) {
  const auto lines = SplitLines(bytes);
  std::size_t next = 0;  // index of the next line to read
  // After take, `next` is the 1-based number of the line just read. So fail(next) names that line,
  // and fail(next + 1) names the line that is missing.
  auto fail = [&](std::size_t lineNumber, const std::string& what) {
    return FileResult{false,
                      "\"" + fileName + "\", line " + std::to_string(lineNumber) + ": " + what};
  };
  auto take = [&](std::string_view& line) {
    if (next >= lines.size()) return false;
    line = lines[next++];
    return true;
  };
  std::string_view line;
  if (!take(line)) return fail(1, "the file is empty");
  // The version is the text before the first comma with its surrounding quotes removed, so
  // `"2.0.0",x` gives 2.0.0.
  std::string version = Trim(line.substr(0, line.find(',')));
  if (version.size() >= 2 && version.front() == '"' && version.back() == '"')
    version = version.substr(1, version.size() - 2);
  data.Version = version;

  if (version == OldSheetFileVersion) {
    // In an old file the one line after the version is skipped, and ExtraCount and LA50Column stay
    // 0.
    if (!take(line)) return fail(next + 1, "the file ends in its header");
  } else {
    if (!take(line)) return fail(next + 1, "the file ends in its header");
    const auto counts = LineItems(line);
    long standard = 0, extra = 0;
    // The standard count only has to be a whole number. The extra count must lie between 0 and
    // MaxInsertedParams.
    if (counts.size() < 2 || !ParseWholeNumber(counts[0], standard) ||
        !ParseWholeNumber(counts[1], extra) || extra < 0 || extra > sheet::MaxInsertedParams)
      return fail(next, "expected the parameter counts, found \"" + std::string(line) + "\"");
    data.ExtraCount = static_cast<int>(extra);
    std::string_view idsLine, columnsLine;
    if (!take(idsLine) || !take(columnsLine)) return fail(next + 1, "the file ends in its header");
    if (extra >= 1) {
      const auto columns = LineItems(columnsLine);
      long la50 = 0;
      // For example, with extra 2 and a columns line of "17 18 25", item 2 gives an LA50 column of
      // 25.
      if (columns.size() < static_cast<std::size_t>(extra) + 1 ||
          !ParseWholeNumber(columns[static_cast<std::size_t>(extra)], la50) || la50 < 0)
        return fail(next,
                    "expected " + std::to_string(extra) + " column numbers and the LA50 column");
      data.LA50Column = static_cast<int>(la50);
    }
    // The line of constant fields, taken without reading it.
    if (!take(line)) return fail(next + 1, "the file ends in its header");
  }

  for (int r = 0; r < 13; ++r) {
    if (!take(line)) return fail(next + 1, "the file ends in its Monte Carlo block");
    // Padding to 130 characters keeps every substr in range for short lines. Dropping 8 characters
    // skips the flag and the seven-character label. Fields then start at 0 and 6 with width 6, and
    // at 5t - 3 (12, 17, ...) with width 5, matching what the writer lays out.
    std::string padded = LeftAlign(line, 130).substr(8);
    for (int t = 1; t <= 15 - (r + 1); ++t) {
      const std::size_t from =
          t <= 2 ? static_cast<std::size_t>(6 * t - 6) : static_cast<std::size_t>(5 * t - 3);
      const std::size_t width = t <= 2 ? 6 : 5;
      std::string field = Trim(std::string_view(padded).substr(from, width));
      std::string text;
      // "-999" or anything that is not a number leaves the field as empty text.
      if (field != "-999" && sheet::IsNumber(field) && !field.empty()) {
        const double v = sheet::NumberValue(field);
        if (t <= 2) {
          if (v >= 0.001 && v <= 999) {
            text = FormatNumber(v, NumberTemplate::Fixed3);
          } else if (v == 0.00001) {
            text = "0";
          } else {
            text = FormatNumber(v, NumberTemplate::Sci0);
          }
        } else {
          text = FormatNumber(v, NumberTemplate::Fixed3);
        }
      }
      if (t == 1)
        data.MonteCarlo.Median[static_cast<std::size_t>(r)] = text;
      else if (t == 2)
        data.MonteCarlo.Variation[static_cast<std::size_t>(r)] = text;
      else
        data.MonteCarlo.Correlation[static_cast<std::size_t>(
            sheet::MonteCarloBlock::CorrelationIndex(r, t - 3))] = text;
    }
  }
  // The end mark after the Monte Carlo block is taken without checking it.
  if (!take(line)) return fail(next + 1, "the file ends after its Monte Carlo block");
  if (!take(line)) return fail(next + 1, "the file ends before the number of observations");
  long n = 0;
  if (!ParseWholeNumber(line, n) || n < 0 || n > sheet::MaxObservations)
    return fail(next, "expected the number of observations (0 to 1000), found \"" +
                          std::string(line) + "\"");
  if (!take(line)) return fail(next + 1, "the file ends before its description");
  data.Description = sheet::Cp1252ToUtf8(Trim(line));
  // Skips the headings and units lines without reading them.
  if (!take(line) || !take(line)) return fail(next + 1, "the file ends before its observations");

  const std::size_t valueCount =
      static_cast<std::size_t>(sheet::StandardParamCount + data.ExtraCount);
  for (long k = 1; k <= n; ++k) {
    if (!take(line))
      return fail(next + 1, "the file ends after " + std::to_string(k - 1) + " of " +
                                std::to_string(n) + " observations");
    const auto items = LineItems(line);
    // Each observation needs the flag, site, sample and all its values; extra items at the end are
    // ignored.
    if (items.size() < 3 + valueCount)
      return fail(next, "observation " + std::to_string(k) + " has " +
                            std::to_string(items.size() < 3 ? 0 : items.size() - 3) +
                            " values where " + std::to_string(valueCount) + " are expected");
    SheetFileData::Observation obs;
    // Labels are stored in 20 characters; a longer one is cut there.
    obs.Site = Trim(sheet::Cp1252ToUtf8(items[1].substr(0, sheet::LabelLimit)));
    obs.Sample = Trim(sheet::Cp1252ToUtf8(items[2].substr(0, sheet::LabelLimit)));
    for (std::size_t i = 0; i < valueCount; ++i) {
      double value = 0.0;
      const std::string_view item = items[3 + i];
      if (!ParseStoredNumber(item, value))
        return fail(next, "value " + std::to_string(i + 1) + " of observation " +
                              std::to_string(k) + ", \"" + std::string(item) +
                              "\", is not a number");
      // Only an exact -999, also written as "-999.0", counts as missing.
      if (value == MissingValue) {
        obs.Values.emplace_back(std::nullopt);
      } else {
        obs.Values.emplace_back(value);
      }
    }
    data.Observations.push_back(std::move(obs));
  }
  if (!take(line)) return fail(next + 1, "the file ends before its end mark \"/*\"");
  if (Trim(line) != EndMark)
    return fail(next, "expected the end mark \"/*\" after " + std::to_string(n) +
                          " observations, found \"" + std::string(line) + "\"");
  if (!take(line)) return fail(next + 1, "the file ends before its mode and selection line");
  const auto modes = LineItems(line);
  long mode = 0, metal = 0, organism = 0;
  // The mode can be any whole number; only metal and organism are range-checked.
  if (modes.size() < 3 || !ParseWholeNumber(modes[0], mode) || !ParseWholeNumber(modes[1], metal) ||
      !ParseWholeNumber(modes[2], organism) || metal < 0 || metal > 4 || organism < 0 ||
      organism > 5)
    return fail(next, "expected the mode, metal (0 to 4) and organism (0 to 5), found \"" +
                          std::string(line) + "\"");
  data.OperatingMode = static_cast<int>(mode);
  data.MetalIndex = static_cast<int>(metal);
  data.OrganismIndex = static_cast<int>(organism);
  return {};
}

OpenResult OpenSheetFile(SheetDocument& doc, AppState& state, const std::filesystem::path& path,
                         const SheetEnvironment& env) {
  OpenResult out;
  std::string bytes;
  out.Result = ReadWholeFile(path, bytes);
  if (!out.Result.Ok) return out;
  SheetFileData data;
  out.Result = ParseSheetFile(bytes, path.string(), data);
  if (!out.Result.Ok) return out;

  // All work is done on copies, st here and `fresh` below, so every early return leaves `doc` and
  // `state` unchanged.
  AppState st = state;
  st.SheetLoading = true;
  st.ShowValidationMessages = false;
  // The file's mode is only compared with the current one and never copied. A startup load uses
  // ResearchMode, and any other load keeps the current mode, adding the caution when the two
  // differ.
  if (st.StartupLoad) {
    st.OperatingMode = sheet::ResearchMode;
  } else if (data.OperatingMode != st.OperatingMode) {
    out.Messages.push_back(CautionMessage);
  }

  // The parameter file of the file's metal and organism.
  st.MetalIndex = data.MetalIndex;
  st.OrganismIndex = data.OrganismIndex;
  st.ParameterFilePath.clear();
  if (st.MetalIndex == sheet::UserSelectedMetal) {
    std::optional<std::string> chosen;
    if (env.ChooseUserParameterFile) chosen = env.ChooseUserParameterFile();
    // Cancelling, or choosing an empty name, stops the open.
    if (!chosen || chosen->empty()) {
      out.Result = {
          false, "\"" + path.string() +
                     "\" was written for a parameter file of the user's own, and none was chosen"};
      return out;
    }
    st.ParameterFilePath = *chosen;
    st.UserParameterFile = *chosen;
  } else {
    const ParameterFileSearch search = FindParameterFile(
        ListFolder(env.ModelFolder), env.ModelFolder, st.MetalIndex, st.OrganismIndex);
    // Search messages are kept in `out` even when the search fails.
    out.Messages.insert(out.Messages.end(), search.Messages.begin(), search.Messages.end());
    if (search.Path.empty()) {
      out.Result = {false, "No parameter file for " +
                               st.MetalNames[static_cast<std::size_t>(st.MetalIndex)] + " and " +
                               sheet::OrganismNames[static_cast<std::size_t>(st.OrganismIndex)] +
                               " in \"" + env.ModelFolder.string() + "\", which \"" +
                               path.string() + "\" was written for"};
      return out;
    }
    st.ParameterFilePath = search.Path;
    st.UserParameterFile.clear();
  }
  const ComponentsRead components = ReadParameterComponentsFile(st.ParameterFilePath);
  if (!components.Result.Ok) {
    out.Result = components.Result;
    return out;
  }

  SheetDocument fresh;
  LoadParameterColumns(fresh, components.Components, ReadUnitsMasterFile(env.UnitsMasterPath), st);
  const int n = static_cast<int>(data.Observations.size());
  fresh.ObservationCount = n;
  if (data.LA50Column > 0) {
    if (data.LA50Column < sheet::FirstParamColumn || data.LA50Column > fresh.ColumnCount()) {
      out.Result = {false, "\"" + path.string() + "\", line 4: the LA50 column " +
                               std::to_string(data.LA50Column) + " lies outside the sheet"};
      return out;
    }
    sheet::InsertLA50Column(fresh, data.LA50Column);
  }
  const std::size_t valueCount =
      static_cast<std::size_t>(sheet::StandardParamCount + data.ExtraCount);
  // A file with fewer values than the sheet has columns is accepted; only more values is refused.
  if (valueCount > static_cast<std::size_t>(fresh.ParamCount())) {
    out.Result = {false, "\"" + path.string() + "\" holds " + std::to_string(valueCount) +
                             " values per observation, but the parameter file \"" +
                             st.ParameterFilePath + "\" gives the sheet " +
                             std::to_string(fresh.ParamCount()) + " columns"};
    return out;
  }

  const bool current = data.Version == SheetFileVersion;
  const sheet::ParamIds& ids = fresh.Ids;
  auto targetOf = [&](std::size_t i) {  // i from 0
    // Current files put value i under id i + 1. In old files the first 13 values follow
    // FixedValueOrder, so value 2 goes to ParPH and value 11 to ParCarbon, and later values map to
    // i + 1.
    if (current || i >= FixedValueOrder.size()) return static_cast<int>(i) + 1;
    return ids.*FixedValueOrder[i];
  };
  const std::size_t phIndex = current ? static_cast<std::size_t>(ids.ParPH - 1) : 2;
  const std::size_t carbonIndex = current ? static_cast<std::size_t>(ids.ParCarbon - 1) : 11;
  for (int k = 0; k < n; ++k) {
    const auto& obs = data.Observations[static_cast<std::size_t>(k)];
    const int row = k + sheet::FirstObservationRow;
    const auto& ph = phIndex < obs.Values.size() ? obs.Values[phIndex] : std::nullopt;
    const auto& stored = carbonIndex < obs.Values.size() ? obs.Values[carbonIndex] : std::nullopt;
    // Each row's carbon factor comes from its stored pH and carbon value, with a missing carbon
    // value taken as 0. A missing or non-positive pH gives a factor of 1.
    fresh.Param(ids.ParCarbon).Factor =
        ph && *ph > 0 ? sheet::AlkalinityFactor(fresh, *ph, stored.value_or(0.0)) : 1.0;
    fresh.At(row, sheet::SiteColumn).Text = obs.Site;
    fresh.At(row, sheet::SampleColumn).Text = obs.Sample;
    for (std::size_t i = 0; i < obs.Values.size(); ++i) {
      if (!obs.Values[i]) continue;  // a missing value stays a blank cell
      const int target = targetOf(i);
      // For the carbon column this uses the row's factor set just above.
      const double x = *obs.Values[i] * fresh.Param(target).Factor;
      Cell& cell = fresh.At(row, fresh.Param(target).Column);
      const double a = std::fabs(x);
      // For example, 0.5 gets four decimals while 0.00005 and 1500 get four-digit exponent form.
      cell.Text = a >= 0.0001 && a <= 999.9999 ? FormatNumber(x, NumberTemplate::Fixed4)
                                               : FormatNumber(x, NumberTemplate::Sci4);
      cell.Value = x;
      // Only a zero reads back as 0: the fixed form starts at 0.0001 and the exponent form
      // keeps the first digit.
      if (x == 0.0) {
        cell.Text = "0";
        cell.Value = 0.0;
      }
    }
  }
  fresh.MonteCarlo = data.MonteCarlo;
  fresh.Description = data.Description;
  fresh.DataChanged = false;
  fresh.InputChecked = false;
  fresh.ObservationCount = n;

  // Validation runs while ShowValidationMessages is false; its messages are collected here
  // instead.
  for (const std::string& message : sheet::ValidateSheet(fresh, st))
    out.Messages.push_back(message);
  // Medians and coefficients of variation as the sheet shows them.
  for (auto* texts : {&fresh.MonteCarlo.Median, &fresh.MonteCarlo.Variation}) {
    for (std::string& text : *texts) {
      if (text.empty()) continue;
      const double v = sheet::NumberValue(text);
      if (v >= 0.1 && v <= 999.99)
        text = FormatNumber(v, NumberTemplate::Fixed3);
      else if (v == 0)
        text = "0.";
      else
        text = FormatNumber(v, NumberTemplate::Sci0);
    }
  }
  // Both flags are restored before the copies replace the caller's document and state.
  st.ShowValidationMessages = true;
  st.SheetLoading = false;
  doc = std::move(fresh);
  state = std::move(st);

  // An old file is rewritten to the same path at once. DataChanged is set first so it stays true
  // if the save fails. A failed rewrite is reported in RewriteResult only, since the open itself
  // succeeded.
  if (data.Version == OldSheetFileVersion) {
    doc.DataChanged = true;
    out.Rewritten = true;
    out.RewriteResult = SaveSheetFile(doc, state, path);
  }
  return out;
}

}  // namespace vesk::files
