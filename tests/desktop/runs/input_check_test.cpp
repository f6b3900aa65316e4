/*
 * Tests the input range check over a sheet. CheckInputs builds "Input N has low/high/missing ..."
 * lines from the parameter cells, and InputCheckOutcome turns such a report into an outcome and a
 * message. WriteReportFile and ReadReportFile store and read these lines in InpCheck.rep, and
 * RunInputCheck does all of these steps against a folder. FillRowInRange sets up one valid
 * observation that each test then changes. The cases pin the bounds, how the text is parsed, how
 * observations are counted, the line order with inserted columns, and the report file's byte form
 * and end mark.
 */
#include "runs/input_check.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "sheet/text.h"
#include "support.h"

namespace vesk::runs {
namespace {

using test::ReadBytes;

using sheet::AppState;
using sheet::Cell;
using sheet::SheetDocument;

// The temperature unit text in its in-memory UTF-8 form, as report lines hold it.
const std::string DegC =
    "\xC2\xB0"
    "C";

// One observation of the default copper sheet with every value inside its default range.
void FillRowInRange(SheetDocument& doc, int row) {
  const sheet::ParamIds& ids = doc.Ids;
  // Thirteen values, one for each default parameter; the cases below show that 10 is accepted for
  // temperature while 9.99 and 25.5 are not.
  const std::pair<int, const char*> values[] = {
      {ids.ParTemp, "20"}, {ids.ParHA, "10"},  {ids.ParPH, "7"},  {ids.ParMetal, "10"},
      {ids.ParDOC, "2"},   {ids.ParCa, "10"},  {ids.ParMg, "5"},  {ids.ParNa, "10"},
      {ids.ParK, "1"},     {ids.ParSO4, "10"}, {ids.ParCl, "10"}, {ids.ParCarbon, "50"},
      {ids.ParS, "0"}};
  // Stores both the text and its parsed number, though the check goes by the text alone.
  for (const auto& [id, text] : values)
    doc.ParamCell(row, id) = Cell{text, sheet::NumberValue(text)};
}

TEST(InputCheck, EmptySheetHasNothingToCheck) {
  AppState state;
  SheetDocument doc = test::DefaultDocument(state);
  const auto folder = test::FreshFolder("inpchk");
  // Writes a stale report with a finding first; after the run the file must hold only the end
  // mark.
  std::ofstream(folder / ReportFileName) << "Input 1 has low pH\r\n/*\r\n";

  const CheckResult result = RunInputCheck(doc, state, folder);
  EXPECT_EQ(result.Outcome, CheckOutcome::NoInputs);
  EXPECT_EQ(result.Message, "No VESK inputs to check.");
  EXPECT_TRUE(result.Written.Ok) << result.Written.Error;
  EXPECT_EQ(ReadBytes(folder / "InpCheck.rep"), "/*\r\n");
  // The document is marked as checked even when there was nothing to check.
  EXPECT_TRUE(doc.InputChecked);
}

TEST(InputCheck, RowInRangeGivesTheAllClearMessage) {
  AppState state;
  SheetDocument doc = test::DefaultDocument(state);
  FillRowInRange(doc, 2);
  // Row 2 is the first data row and is reported as Input 1.
  const InputCheckReport report = CheckInputs(doc, state);
  EXPECT_EQ(report.ObservationCount, 1);
  EXPECT_TRUE(report.Lines.empty()) << report.Lines.front();
  const CheckResult outcome = InputCheckOutcome(report);
  EXPECT_EQ(outcome.Outcome, CheckOutcome::AllInRange);
  EXPECT_EQ(outcome.Message, "VESK input checked, all parameters within range.");
}

TEST(InputCheck, FindingsOfOneCell) {
  struct Case {
    int sheet::ParamIds::*Id;
    std::string Text;
    std::string Line;  // empty when nothing is reported
  };
  // Sulfide must be 0, so 0.0001 is already high, and blank or whitespace-only text counts as
  // missing.
  const Case cases[] = {
      {&sheet::ParamIds::ParTemp, "10", ""},
      {&sheet::ParamIds::ParTemp, "9.99", "Input 1 has low Temperature (" + DegC + ")"},
      {&sheet::ParamIds::ParTemp, "25.5", "Input 1 has high Temperature (" + DegC + ")"},
      {&sheet::ParamIds::ParS, "0.0001", "Input 1 has high Sulfide (mg/L)"},
      {&sheet::ParamIds::ParS, "", "Input 1 has missing Sulfide (mg/L)"},
      {&sheet::ParamIds::ParMetal, "  ", "Input 1 has missing Dissolved Copper  (ug/L)"},
      {&sheet::ParamIds::ParPH, "9.3", "Input 1 has high pH"},
      {&sheet::ParamIds::ParPH, "4.8", "Input 1 has low pH"},
      {&sheet::ParamIds::ParHA, "61", "Input 1 has high Humic Acid (%)"},
      {&sheet::ParamIds::ParDOC, "0.01", "Input 1 has low DOC (mg C/L)"},
      {&sheet::ParamIds::ParCa, "121", "Input 1 has high Calcium (mg/L)"},
      {&sheet::ParamIds::ParMg, "0.01", "Input 1 has low Magnesium (mg/L)"},
      {&sheet::ParamIds::ParNa, "0.1", "Input 1 has low Sodium (mg/L)"},
      {&sheet::ParamIds::ParK, "157", "Input 1 has high Potassium (mg/L)"},
      {&sheet::ParamIds::ParSO4, "0.01", "Input 1 has low Sulfate (mg/L)"},
      {&sheet::ParamIds::ParCl, "280", "Input 1 has high Chloride (mg/L)"},
      {&sheet::ParamIds::ParCarbon, "1.5", "Input 1 has low Alkalinity (mg/L CaCO3)"},
      // Compared in single precision: 9.2000001 and 9.2 are the same single number.
      {&sheet::ParamIds::ParPH, "9.2000001", ""},
      // Text that is not a number is neither low nor high.
      {&sheet::ParamIds::ParPH, "abc", ""},
      {&sheet::ParamIds::ParPH, "99x", ""},
      {&sheet::ParamIds::ParPH, "1e", ""},
      {&sheet::ParamIds::ParCa, "1e60", ""},
  };
  for (const Case& c : cases) {
    AppState state;
    SheetDocument doc = test::DefaultDocument(state);
    FillRowInRange(doc, 2);
    // The member pointer picks the id from this document's own ParamIds, since each case builds a
    // fresh document.
    const int id = doc.Ids.*c.Id;
    SCOPED_TRACE(doc.Param(id).Name + " '" + c.Text + "'");
    // The check reads the text, whatever value is stored with it.
    doc.ParamCell(2, id) = Cell{c.Text, 7.0};
    const InputCheckReport report = CheckInputs(doc, state);
    const std::vector<std::string> expected =
        c.Line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Line};
    EXPECT_EQ(report.Lines, expected);
  }
}

TEST(InputCheck, ObservationCountComesFromTheLastUsedRow) {
  AppState state;
  SheetDocument doc = test::DefaultDocument(state);
  FillRowInRange(doc, 2);
  doc.At(4, sheet::SampleColumn).Text = "late sample";  // row 3 empty, row 4 only a label
  const InputCheckReport report = CheckInputs(doc, state);
  // The count runs to the last row with anything in it, row 4, giving 3 even though row 3 is empty
  // and row 4 has only a label.
  EXPECT_EQ(report.ObservationCount, 3);
  // 26 lines: Inputs 2 and 3 each lack all 13 parameters.
  ASSERT_EQ(report.Lines.size(), 26u);
  EXPECT_EQ(report.Lines.front(), "Input 2 has missing Temperature (" + DegC + ")");
  // Columns left to right: temperature, pH, metal, DOC, HA, ...
  EXPECT_EQ(report.Lines[1], "Input 2 has missing pH");
  EXPECT_EQ(report.Lines[4], "Input 2 has missing Humic Acid (%)");
  EXPECT_EQ(report.Lines.back(), "Input 3 has missing Sulfide (mg/L)");
  // With findings the outcome is the report window and there is no message text.
  EXPECT_EQ(InputCheckOutcome(report).Outcome, CheckOutcome::ReportWindow);
  EXPECT_EQ(InputCheckOutcome(report).Message, "");
}

TEST(InputCheck, InsertedColumns) {
  AppState state;
  state.MetalIndex = 4;  // a parameter file of the user's: the metal's name comes from its file
  sheet::ParameterComponents components = test::DefaultComponents();
  components.Components.insert(components.Components.begin() + 9, "Zn");  // after Cl
  SheetDocument doc;
  // Loading the components with Zn added gives exactly one extra parameter column.
  sheet::LoadParameterColumns(doc, components, test::ShippedUnits(), state);
  ASSERT_EQ(doc.ExtraParamCount, 1);
  // Appends LA50 after the last column; FillRowInRange does not fill it, so every row reports it
  // missing.
  sheet::InsertLA50Column(doc, doc.LastColumn() + 1);
  FillRowInRange(doc, 2);
  FillRowInRange(doc, 3);
  // Column 14 is the inserted zinc column here; its id is taken by position because ParamIds has
  // no field for it.
  const int zinc = doc.IdOfColumn(14);
  // 2,000,000 puts row 3 (Input 2) over zinc's range, while row 2 never gets a zinc value and
  // reports it missing.
  doc.At(3, 14) = Cell{"2000000", 2e6};
  doc.ParamCell(2, doc.Ids.ParMetal) = Cell{"", 0.0};

  const InputCheckReport report = CheckInputs(doc, state);
  // Lines are grouped by input, then follow column order: the metal, the inserted Zn, and LA50
  // last.
  const std::vector<std::string> expected = {
      "Input 1 has missing Dissolved Copper  (ug/L)", "Input 1 has missing Zinc (ug/L)",
      "Input 1 has missing LA50 (nmol/g wet)",        "Input 2 has high Zinc (ug/L)",
      "Input 2 has missing LA50 (nmol/g wet)",
  };
  EXPECT_EQ(report.Lines, expected);
  // The description is the long name followed by the unit in parentheses.
  EXPECT_EQ(ParameterDescription(doc, state, zinc), "Zinc (ug/L)");
}

TEST(InputCheck, ReportFileIsWindows1252AndReadsBackTrimmed) {
  const auto folder = test::FreshFolder("inpchk");
  // Writes a longer earlier report first so that any leftover bytes would show.
  std::ofstream(folder / ReportFileName, std::ios::binary)
      << std::string(500, 'x') << "\r\n";  // an older, longer report is replaced whole
  InputCheckReport report;
  report.ObservationCount = 2;
  report.Lines = {"Input 1 has low Temperature (" + DegC + ")", "Input 2 has high pH"};
  ASSERT_TRUE(WriteReportFile(folder, report).Ok);
  EXPECT_EQ(ReadBytes(folder / ReportFileName),
            "Input 1 has low Temperature (\xB0"
            "C)\r\nInput 2 has high pH\r\n/*\r\n");
  // Reading back turns that byte into UTF-8 again and gives the same lines.
  EXPECT_EQ(ReadReportFile(folder / ReportFileName), report.Lines);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                          std::filesystem::directory_iterator()),
            1);

  std::istringstream padded(
      "  Input 1 has missing pH \r\n\tInput 2 has low pH\r\n /* \r\nafter the end\r\n");
  const std::vector<std::string> rows = {"Input 1 has missing pH", "Input 2 has low pH"};
  EXPECT_EQ(ReadReportLines(padded), rows);
  // A missing report file reads as no lines.
  EXPECT_TRUE(ReadReportFile(folder / "missing.rep").empty());
}

TEST(InputCheck, UnwritableFolderStillGivesTheOutcome) {
  AppState state;
  SheetDocument doc = test::DefaultDocument(state);
  FillRowInRange(doc, 2);
  const auto folder = test::FreshFolder("inpchk") / "not-there";
  // The folder does not exist, so the write fails, but the outcome is still worked out from the
  // sheet.
  const CheckResult result = RunInputCheck(doc, state, folder);
  EXPECT_EQ(result.Outcome, CheckOutcome::AllInRange);
  EXPECT_FALSE(result.Written.Ok);
  EXPECT_NE(result.Written.Error.find("InpCheck.rep"), std::string::npos);
}

}  // namespace
}  // namespace vesk::runs
