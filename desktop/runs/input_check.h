// The input check of the sheet: every missing, too low and too high parameter value of the
// observation rows, written as the report "InpCheck.rep" (one line per finding, then "/*") and
// shown in the report window, or summed up in one message when there is nothing to report.
#pragma once

#include <filesystem>
#include <istream>
#include <string>
#include <vector>

#include "runs/replace_file.h"
#include "sheet/document.h"
#include "sheet/state.h"

namespace vesk::runs {

inline constexpr const char* ReportFileName = "InpCheck.rep";
inline constexpr const char* ReportEndMark = "/*";
inline constexpr const char* NoInputsMessage = "No VESK inputs to check.";
inline constexpr const char* AllInRangeMessage = "VESK input checked, all parameters within range.";
inline constexpr const char* ReportWindowCaption = "Vesk, Version 2.0.0 - VESK Input Check Report";

struct InputCheckReport {
  int ObservationCount = 0;        // N: the highest row holding anything, minus 1
  std::vector<std::string> Lines;  // "Input 3 has low pH", in row and column order (UTF-8)
};

// How a parameter is named in the report: "Temperature (°C)", "pH",
// "Dissolved Copper  (ug/L)", "LA50 (nmol/g wet)", or the long name and unit of any other
// column. The metal's name is the one of the current selection.
std::string ParameterDescription(const sheet::SheetDocument& doc, const sheet::AppState& state,
                                 int id);

// Checks every parameter cell of observation rows 2 to N + 1. A blank cell is missing; a cell
// whose text is a number is compared with the range limits, all three taken in single
// precision; a cell that is not a number is neither low nor high.
InputCheckReport CheckInputs(const sheet::SheetDocument& doc, const sheet::AppState& state);

// The report file's text: the finding lines and "/*", each ended by CR LF (UTF-8; the writer
// converts to Windows-1252).
std::string ReportText(const InputCheckReport& report);

// Writes "InpCheck.rep" into `folder`, replacing any earlier report.
FileWriteResult WriteReportFile(const std::filesystem::path& folder,
                                const InputCheckReport& report);

// What the Check command shows afterwards.
enum class CheckOutcome { NoInputs, AllInRange, ReportWindow };
struct CheckResult {
  CheckOutcome Outcome = CheckOutcome::NoInputs;
  std::string Message;  // the message box text; empty when the report window is shown
  FileWriteResult Written;
};
CheckResult InputCheckOutcome(const InputCheckReport& report);

// The whole Check command after the sheet has been saved: checks, writes the report into the
// application folder, marks the sheet as checked and tells what to show. A report that cannot
// be written is skipped; the outcome stands.
CheckResult RunInputCheck(sheet::SheetDocument& doc, const sheet::AppState& state,
                          const std::filesystem::path& appFolder);

// The report window's rows: the lines of a report up to "/*", trimmed (UTF-8). A missing file
// gives no rows.
std::vector<std::string> ReadReportLines(std::istream& in);
std::vector<std::string> ReadReportFile(const std::filesystem::path& path);

}  // namespace vesk::runs
