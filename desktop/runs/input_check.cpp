/*
 * Checks the sheet's observation rows against the parameter ranges and carries the findings to the
 * report file and the Check command's result. CheckInputs names each finding through
 * ParameterDescription. ReportText and WriteReportFile write the lines and the end mark in
 * Windows-1252. InputCheckOutcome picks the report window or a message. RunInputCheck chains these
 * steps and marks the sheet checked, and ReadReportLines reads a report back for the window.
 */
#include "runs/input_check.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <optional>
#include <sstream>

#include "sheet/text.h"

namespace vesk::runs {

using sheet::SheetDocument;

namespace {

// The number of a cell's text in single precision, or none when the text is not a number as
// a whole ("12a", "1e", a value beyond single precision). Such a cell is neither low nor high.
std::optional<float> SingleOfText(std::string_view text) {
  std::string t = sheet::Trim(text);
  // from_chars does not take a leading plus, so one is dropped; a second one ("++5") gives
  // nothing.
  if (!t.empty() && t.front() == '+') t.erase(0, 1);
  if (t.empty() || t.front() == '+') return std::nullopt;
  float value = 0.0f;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  // The whole text must be consumed, and a value beyond single precision's range sets an error.
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return value;
}

std::string WithUnit(const std::string& label, const std::string& unit) {
  return label + " (" + unit + ")";
}

}  // namespace

std::string ParameterDescription(const SheetDocument& doc, const sheet::AppState& state, int id) {
  const sheet::ParamInfo& param = doc.Param(id);
  const std::string unit = sheet::Trim(param.Units);
  const sheet::ParamIds& ids = doc.Ids;
  // The LA50 column is named first, whatever its id; a LA50Column of 0 means there is none.
  if (doc.LA50Column != 0 && param.Column == doc.LA50Column)
    return std::string("LA50 (") + sheet::LA50Unit + ")";
  if (id == ids.ParTemp) return WithUnit("Temperature", unit);
  if (id == ids.ParPH) return "pH";
  if (id == ids.ParMetal) {
    // The selection is clamped into the name list's bounds.
    const int metal =
        std::clamp(state.MetalIndex, 0, static_cast<int>(state.MetalNames.size()) - 1);
    // Two blanks before the unit, as the report has always been written.
    return "Dissolved " + state.MetalNames[static_cast<std::size_t>(metal)] + "  (" + unit + ")";
  }
  if (id == ids.ParDOC) return WithUnit("DOC", unit);
  if (id == ids.ParHA) return WithUnit("Humic Acid", unit);
  if (id == ids.ParCa) return WithUnit("Calcium", unit);
  if (id == ids.ParMg) return WithUnit("Magnesium", unit);
  if (id == ids.ParNa) return WithUnit("Sodium", unit);
  if (id == ids.ParK) return WithUnit("Potassium", unit);
  if (id == ids.ParSO4) return WithUnit("Sulfate", unit);
  if (id == ids.ParCl) return WithUnit("Chloride", unit);
  if (id == ids.ParCarbon) return WithUnit("Alkalinity", unit);
  if (id == ids.ParS) return WithUnit("Sulfide", unit);
  // Any other parameter takes its long name from its ParamInfo.
  return WithUnit(param.LongName, unit);
}

InputCheckReport CheckInputs(const SheetDocument& doc, const sheet::AppState& state) {
  InputCheckReport report;
  // N is the last used row minus 1, and never below 0. A last used row of 6 gives N 5, and row 6
  // is reported as "Input 5".
  report.ObservationCount = std::max(doc.LastUsedRow() - 1, 0);
  const int lastRow = report.ObservationCount + 1;
  for (int row = sheet::FirstObservationRow; row <= lastRow; ++row) {
    const std::string input = "Input " + std::to_string(row - 1);
    for (int column = sheet::FirstParamColumn; column <= doc.LastColumn(); ++column) {
      const int id = doc.IdOfColumn(column);
      if (id <= 0) continue;
      const std::string& text = doc.At(row, column).Text;
      // A blank cell is reported missing and is not compared.
      if (sheet::IsBlank(text)) {
        report.Lines.push_back(input + " has missing " + ParameterDescription(doc, state, id));
        continue;
      }
      const auto value = SingleOfText(text);
      if (!value) continue;
      const sheet::ParamInfo& param = doc.Param(id);
      // Both sides are compared in single precision. A limit of 0.1 and a cell "0.1" are then
      // equal, while the float 0.1 alone would exceed the double limit.
      if (*value < static_cast<float>(param.RangeLow))
        report.Lines.push_back(input + " has low " + ParameterDescription(doc, state, id));
      if (*value > static_cast<float>(param.RangeHigh))
        report.Lines.push_back(input + " has high " + ParameterDescription(doc, state, id));
    }
  }
  return report;
}

std::string ReportText(const InputCheckReport& report) {
  std::string text;
  for (const std::string& line : report.Lines) text += line + "\r\n";
  text += std::string(ReportEndMark) + "\r\n";
  return text;
}

FileWriteResult WriteReportFile(const std::filesystem::path& folder,
                                const InputCheckReport& report) {
  return WriteFileReplacing(folder / ReportFileName, sheet::Utf8ToCp1252(ReportText(report)));
}

CheckResult InputCheckOutcome(const InputCheckReport& report) {
  CheckResult result;
  // Findings take precedence; with none, zero observations gives NoInputs and anything else gives
  // AllInRange.
  if (!report.Lines.empty()) {
    result.Outcome = CheckOutcome::ReportWindow;
  } else if (report.ObservationCount == 0) {
    result.Outcome = CheckOutcome::NoInputs;
    result.Message = NoInputsMessage;
  } else {
    result.Outcome = CheckOutcome::AllInRange;
    result.Message = AllInRangeMessage;
  }
  return result;
}

CheckResult RunInputCheck(SheetDocument& doc, const sheet::AppState& state,
                          const std::filesystem::path& appFolder) {
  const InputCheckReport report = CheckInputs(doc, state);
  CheckResult result = InputCheckOutcome(report);
  // The report is written even when it is empty. A write failure stays in Written and changes
  // neither the outcome nor InputChecked.
  result.Written = WriteReportFile(appFolder, report);
  doc.InputChecked = true;
  return result;
}

std::vector<std::string> ReadReportLines(std::istream& in) {
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string trimmed = sheet::Trim(sheet::Cp1252ToUtf8(line));
    // Lines after the end mark are not read. Without the mark, every line is returned, and blank
    // ones come back as empty strings.
    if (trimmed == ReportEndMark) break;
    lines.push_back(std::move(trimmed));
  }
  return lines;
}

std::vector<std::string> ReadReportFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return ReadReportLines(in);
}

}  // namespace vesk::runs
