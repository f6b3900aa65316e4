/*
 * Checks the text layout of the sheet file and how that text is read back into a sheet.
 * SheetFileText renders a SheetDocument and AppState as a version line, header lines, one line per
 * parameter carrying its Monte Carlo fields, the observation count, column headings and units, one
 * line per observation, and a closing mode and selection line; SaveSheetFile writes that text to
 * disk. OpenSheetFile parses a file into the sheet using the model folder and units master of a
 * SheetEnvironment, reports errors by path and line, and rewrites an older version in place.
 * Fields are compared at fixed character positions.
 */
#include "files/sheet_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "files/file_io.h"
#include "files/selection.h"
#include "sheet/text.h"
#include "sheet/validation.h"
#include "support.h"

namespace vesk::files {
namespace {

using test::ReadBytes;
using test::WriteBytes;

using sheet::AppState;
using sheet::SheetDocument;

// Copies each piece from SplitLines into a string so that lines can be indexed by number.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  for (auto line : SplitLines(text)) out.emplace_back(line);
  return out;
}

// Opening a sheet needs the shipped model folder and units master from the source tree.
SheetEnvironment ShippedEnvironment() {
  SheetEnvironment env;
  env.ModelFolder = test::SourcePath("data/Model");
  env.UnitsMasterPath = test::SourcePath("data/Units_Master.prn");
  return env;
}

// Enters a text in a cell as a user would: the text, then the check of an entered value.
void Type(SheetDocument& doc, const AppState& state, int row, int column, const std::string& text) {
  doc.At(row, column).Text = text;
  // Only parameter columns are validated; the site and sample label columns take any text.
  if (column >= sheet::FirstParamColumn) {
    const auto message = sheet::ValidateCell(doc, state, row, column);
    EXPECT_FALSE(message.has_value()) << *message;
  }
  // Marks the sheet as edited, as typing does.
  doc.DataChanged = true;
}

TEST(SheetFileLayout, EmptySheetIsWrittenWithNoObservations) {
  AppState state;
  SheetDocument doc = test::DefaultDocument(state);
  const auto lines = Lines(SheetFileText(doc, state));
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[0], "2.0.0");
  EXPECT_EQ(lines[1], " 13   0   ");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], "   1325000    1 1234    0");
  EXPECT_EQ(lines[5],
            "1 Temp.   -999  -999" +
                std::string(" -999 -999 -999 -999 -999 -999 -999 -999 -999 -999 -999 -999"));
  EXPECT_EQ(lines[6].substr(0, 8), "0  pH   ");
  EXPECT_EQ(lines[16], "1Alkalin  -999  -999 -999");
  EXPECT_EQ(lines[17], "1  S2-    -999  -999");
  EXPECT_EQ(lines[18], "/*");
  EXPECT_EQ(lines[19], "0");
  EXPECT_EQ(lines[20], "");
  EXPECT_EQ(lines[21].substr(0, 60),
            "Site Label             Sample Label                    Temp.");
  // Units in base units: degrees C, %, pH, mol/L for the metal and ions, DIC in mol/L.
  EXPECT_EQ(lines[22].substr(46, 14),
            "            \xB0"
            "C");
  // The degree sign above is one byte, split from "C" because "\xB0C" would read C as another hex
  // digit. Each heading and unit field is 14 characters wide from character 46, so field k starts
  // at 46 + 14k.
  EXPECT_EQ(lines[22].substr(60, 14), "             %");
  EXPECT_EQ(lines[22].substr(88, 14), "         mol/L");
  // The twelfth field heads the carbon column as DIC, although the sheet shows that column as
  // alkalinity.
  EXPECT_EQ(lines[21].substr(46 + 14 * 11, 14), "           DIC");
  EXPECT_EQ(lines[23], "/*");
  EXPECT_EQ(lines[24], "3,0,0");
}

TEST(SheetFileLayout, RowsUpToTheLastUsedOneAreWrittenWithTheirFlag) {
  AppState state;
  SheetDocument doc = test::DefaultDocument(state);
  const sheet::ParamIds& ids = doc.Ids;
  doc.At(5, sheet::SiteColumn).Text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";  // 26 characters, stored as 20
  for (int id = 1; id <= 13; ++id) {
    if (id == ids.ParMetal) continue;
    doc.ParamCell(6, id).Text = "1";
    doc.ParamCell(6, id).Value = 1;
  }
  doc.ParamCell(6, ids.ParCa).Text = "0";  // a zero in a scientific field
  doc.ParamCell(6, ids.ParCa).Value = 0;
  const auto lines = Lines(SheetFileText(doc, state));
  EXPECT_EQ(lines[19], "5");
  EXPECT_EQ(doc.ObservationCount, 5);
  // A row line is a quoted flag, a quoted 20-character site and a quoted 20-character sample,
  // followed by 13 fields of 14 characters from character 50.
  EXPECT_EQ(lines[23].substr(0, 50), "\"F\",\"                    \",\"                    \",");
  for (int k = 0; k < 13; ++k) EXPECT_EQ(lines[23].substr(50 + 14 * k, 14), "          -999");
  EXPECT_EQ(lines[26].substr(0, 50), "\"F\",\"ABCDEFGHIJKLMNOPQRST\",\"                    \",");
  // Toxicity: a blank metal leaves the flag at T; the value positions are fixed.
  EXPECT_EQ(lines[27].substr(0, 4), "\"T\",");
  // 1 is written as "1." and a zero in a scientific field as ".E+0". 1 mg/L Mg is converted to
  // mol/L as 1 / 24.305 / 1000 = 4.11438E-5.
  EXPECT_EQ(lines[27].substr(50 + 14 * (ids.ParTemp - 1), 14), "            1.");
  EXPECT_EQ(lines[27].substr(50 + 14 * (ids.ParMetal - 1), 14), "          -999");
  EXPECT_EQ(lines[27].substr(50 + 14 * (ids.ParCa - 1), 14), "          .E+0");
  EXPECT_EQ(lines[27].substr(50 + 14 * (ids.ParMg - 1), 14), "    4.11438E-5");  // 1 mg/L Mg
  // In speciation the same row is flagged F, because the blank metal leaves it incomplete.
  state.PredictionMode = sheet::SpeciationPrediction;
  EXPECT_EQ(Lines(SheetFileText(doc, state))[27].substr(0, 4), "\"F\",");
}

TEST(SheetFileLayout, MonteCarloFieldsAreWrittenAndReadBack) {
  AppState state;
  SheetDocument doc = test::DefaultDocument(state);
  doc.MonteCarlo.Median[0] = "123.456";
  doc.MonteCarlo.Variation[0] = "0";
  doc.MonteCarlo.Median[2] = "5000";
  doc.MonteCarlo.Variation[2] = "0.0005";
  doc.MonteCarlo.Correlation[sheet::MonteCarloBlock::CorrelationIndex(0, 0)] = "-0.5";
  doc.MonteCarlo.Correlation[sheet::MonteCarloBlock::CorrelationIndex(11, 0)] = "0";
  const std::string text = SheetFileText(doc, state);
  const auto lines = Lines(text);
  // Monte Carlo strings are cut to their narrow fields: 123.456 becomes 123.45, 5000 and 0.0005
  // become 5E3 and 5E-4, and -0.5 becomes -.5. A variation of 0 is written as 1E-5.
  EXPECT_EQ(lines[5].substr(0, 25), "1 Temp. 123.45  1E-5  -.5");
  EXPECT_EQ(lines[7].substr(8, 12), "   5E3  5E-4");
  // Correlation index (11, 0) lands on the alkalinity line, where "0" is written as "0.".
  EXPECT_EQ(lines[16], "1Alkalin  -999  -999   0.");

  SheetFileData data;
  // ParseSheetFile fills SheetFileData from the text without touching a sheet. It reads 1E-5 back
  // as a variation of "0", restores -.5 as -0.5, and leaves an unset median empty.
  ASSERT_TRUE(ParseSheetFile(text, "mc.vesk", data).Ok);
  EXPECT_EQ(data.MonteCarlo.Median[0], "123.45");
  EXPECT_EQ(data.MonteCarlo.Variation[0], "0");
  EXPECT_EQ(data.MonteCarlo.Median[2], "5E3");
  EXPECT_EQ(data.MonteCarlo.Variation[2], "5E-4");
  EXPECT_EQ(data.MonteCarlo.Correlation[0], "-0.5");
  EXPECT_EQ(data.MonteCarlo.Median[1], "");
}

TEST(SheetFileLayout, AlkalinityIsStoredAsDICAtTheRowsPH) {
  // DIC = alkalinity (eq/L) x A / B at pH 7, with the carbonate constants at 25 C.
  const double k1 = std::pow(10.0, -6.352), k2 = std::pow(10.0, -10.329), h = 1e-7;
  // At pH 7, h/k1 is about 0.2249 and k2/h about 4.69E-4. So 50 mg/L CaCO3 (9.991E-4 eq/L) gives a
  // DIC of about 9.991E-4 x 1.2254 / 1.00094 = 1.2232E-3 mol/L.
  const double dic = 50 * 2 / 100089.2 * (h / k1 + 1 + k2 / h) / (2 * k2 / h + 1);
  struct Case {
    const char* Units;
    const char* PH;
    double Shown;
    double Stored;
  };
  // Without a pH the value cannot be turned into DIC and is stored in mg/L CaCO3: 0.99911 meq/L is
  // stored as 0.99911 / (2 / 100.089), which is about 50.
  const Case cases[] = {
      {"mg/L CaCO3", "7", 50, dic},
      {"mg/L CaCO3", "", 50, 50},
      {"meq/L", "7", 50 * 2 / 100.089, dic},
      {"meq/L", "", 0.99911, 0.99911 / (2 / 100.089)},
  };
  for (const auto& c : cases) {
    AppState state;
    SheetDocument doc = test::DefaultDocument(state);
    const sheet::ParamIds& ids = doc.Ids;
    doc.Param(ids.ParCarbon).Units = c.Units;
    doc.ParamCell(2, ids.ParPH).Text = c.PH;
    doc.ParamCell(2, ids.ParPH).Value = sheet::NumberValue(c.PH);
    doc.ParamCell(2, ids.ParCarbon).Text = "x";
    // The written number is derived from Value, since the Text "x" is no number.
    doc.ParamCell(2, ids.ParCarbon).Value = c.Shown;
    const auto lines = Lines(SheetFileText(doc, state));
    // Field id of the first row line starts at 50 + 14 x (id - 1), because ids count from 1.
    const double stored = sheet::NumberValue(lines[23].substr(50 + 14 * (ids.ParCarbon - 1), 14));
    EXPECT_NEAR(stored / c.Stored, 1.0, 1e-6) << c.Units << " pH " << c.PH;
  }
}

TEST(SheetFileRoundTrip, EveryShippedExampleOpensAndSavesBackByteForByte) {
  const auto dir = test::FreshFolder("roundtrip");
  for (const char* name :
       {"Example.vesk", "Example_Cadmium.vesk", "Example_Silver.vesk", "Example_Zinc.vesk"}) {
    // Each shipped example is copied to a scratch folder, opened with no messages and no edit
    // mark, and saved under a new name. The saved bytes must equal the original, so any change in
    // the writer's formatting shows up here.
    const std::string original = ReadBytes(test::SourcePath(std::string("data/Data/") + name));
    WriteBytes(dir / name, original);
    AppState state;
    SheetDocument doc;
    const OpenResult opened = OpenSheetFile(doc, state, dir / name, ShippedEnvironment());
    ASSERT_TRUE(opened.Result.Ok) << opened.Result.Error;
    EXPECT_TRUE(opened.Messages.empty()) << name << ": " << opened.Messages.front();
    EXPECT_FALSE(doc.DataChanged);
    EXPECT_GT(doc.ObservationCount, 0);
    const auto saved = dir / (std::string("saved-") + name);
    ASSERT_TRUE(SaveSheetFile(doc, state, saved).Ok);
    EXPECT_EQ(ReadBytes(saved), original) << name;
  }
}

TEST(SheetFileRoundTrip, MissingValueStaysMissing) {
  AppState state;
  SheetDocument doc;
  const auto dir = test::FreshFolder("missing");
  WriteBytes(dir / "a.vesk", ReadBytes(test::SourcePath("data/Data/Example.vesk")));
  ASSERT_TRUE(OpenSheetFile(doc, state, dir / "a.vesk", ShippedEnvironment()).Result.Ok);
  EXPECT_EQ(doc.ParamCell(2, doc.Ids.ParMetal).Text, "");  // stored -999
  // Values come back in the sheet's display units, such as 1.7474 mg/L calcium, and the site label
  // comes back as its text.
  EXPECT_EQ(doc.ParamCell(2, doc.Ids.ParCa).Text, "1.7474");
  EXPECT_EQ(doc.ParamCell(2, doc.Ids.ParCarbon).Text, "4.5677");
  EXPECT_EQ(doc.At(2, sheet::SiteColumn).Text, "very soft");
  // In speciation the blank metal makes the observation incomplete instead of a measured zero.
  state.PredictionMode = sheet::SpeciationPrediction;
  EXPECT_EQ(Lines(SheetFileText(doc, state))[23].substr(0, 4), "\"F\",");
}

TEST(SheetFileRoundTrip, OldVersionIsRewrittenInTheCurrentLayout) {
  const std::string current = ReadBytes(test::SourcePath("data/Data/Example.vesk"));
  auto lines = Lines(current);
  // The older layout: one header line after the version instead of four.
  std::string old = "1.0.0\r\n 13\r\n";
  for (std::size_t i = 5; i < lines.size(); ++i) old += lines[i] + "\r\n";
  const auto dir = test::FreshFolder("old");
  WriteBytes(dir / "old.vesk", old);
  AppState state;
  SheetDocument doc;
  const OpenResult opened = OpenSheetFile(doc, state, dir / "old.vesk", ShippedEnvironment());
  ASSERT_TRUE(opened.Result.Ok) << opened.Result.Error;
  // Opening writes the file back to disk in the current layout, byte for byte the shipped example.
  // RewriteResult reports that write, and the sheet is not marked as edited.
  EXPECT_TRUE(opened.Rewritten);
  EXPECT_TRUE(opened.RewriteResult.Ok);
  EXPECT_FALSE(doc.DataChanged);
  EXPECT_EQ(ReadBytes(dir / "old.vesk"), current);
}

TEST(SheetFileRoundTrip, ValuesArePlacedByIdExceptInOtherVersions) {
  // A model that lists the metal before the hydrogen ion: id 3 is the metal, id 4 the pH.
  const auto dir = test::FreshFolder("order");
  std::filesystem::create_directories(dir / "Model");
  std::string model = ReadBytes(test::SourcePath("data/Model/Cu_Fathead_Minnow_1_1_01.dat"));
  const auto h = model.find("H, 1, 2, 3, 1\r\n");
  const auto cu = model.find("Cu, 2, 2, 3, 1\r\n");
  ASSERT_NE(h, std::string::npos);
  ASSERT_NE(cu, std::string::npos);
  // The replacement runs from the H line through the end of the 16-character Cu line. It therefore
  // needs the H line to come first, and it also drops anything between the two lines.
  model.replace(h, cu - h + 16, "Cu, 2, 2, 3, 1\r\nH, 1, 2, 3, 1\r\n");
  WriteBytes(dir / "Model" / "Cu_Fathead_Minnow_1_1_01.dat", model);
  SheetEnvironment env = ShippedEnvironment();
  env.ModelFolder = dir / "Model";

  std::string file = ReadBytes(test::SourcePath("data/Data/Example.vesk"));
  for (const char* version : {"2.0.0", "2.1.0"}) {
    // Both version strings are five characters long, so overwriting the first five characters
    // leaves the rest of the file in place.
    file.replace(0, 5, version);
    WriteBytes(dir / "s.vesk", file);
    AppState state;
    SheetDocument doc;
    ASSERT_TRUE(OpenSheetFile(doc, state, dir / "s.vesk", env).Result.Ok);
    ASSERT_EQ(doc.Ids.ParMetal, 3);
    // The third stored value is the pH 6.6: in id order it lands in the metal column, in the
    // fixed order of other versions in the pH column.
    const bool byId = std::string(version) == "2.0.0";
    EXPECT_EQ(doc.ParamCell(2, doc.Ids.ParPH).Text, byId ? "" : "6.6") << version;
  }
}

TEST(SheetFileOpen, AFileThatStopsEarlyLeavesTheSheetAsItWas) {
  const std::string good = ReadBytes(test::SourcePath("data/Data/Example.vesk"));
  const auto dir = test::FreshFolder("broken");
  struct Case {
    std::string Text;
    const char* Error;
  };
  std::string badNumber = good;
  // The first temperature field is 11 blanks followed by "20."; replacing the two characters at
  // offset 12, "0.", with "2x" leaves "22x", the value the third case's error quotes.
  badNumber.replace(badNumber.find("           20.") + 12, 2, "2x");
  // The cases cut the file before its third observation or before its mode line, or corrupt the
  // observation count or the metal on the mode line; each names the line its error must report.
  const Case cases[] = {
      {"", "line 1: the file is empty"},
      {good.substr(0, good.find("\"T\",\"soft")),
       "line 26: the file ends after 2 of 12 observations"},
      {badNumber, "line 24: value 1 of observation 1, \"22x\", is not a number"},
      {good.substr(0, good.rfind("3,0,0")),
       "line 37: the file ends before its mode and selection line"},
      {std::string(good).replace(good.find("\r\n12\r\n") + 2, 2, "1x"),
       "line 20: expected the number of observations"},
      {std::string(good).replace(good.rfind("3,0,0"), 5, "3,7,0"),
       "line 37: expected the mode, metal (0 to 4)"},
  };
  for (const auto& c : cases) {
    WriteBytes(dir / "bad.vesk", c.Text);
    AppState state;
    state.MetalIndex = 2;
    // The site text, the edit mark and metal index 2 must all survive every failed open.
    SheetDocument doc = test::DefaultDocument(state);
    doc.At(2, sheet::SiteColumn).Text = "kept";
    doc.DataChanged = true;
    const OpenResult r = OpenSheetFile(doc, state, dir / "bad.vesk", ShippedEnvironment());
    EXPECT_FALSE(r.Result.Ok);
    EXPECT_NE(r.Result.Error.find((dir / "bad.vesk").string()), std::string::npos)
        << r.Result.Error;
    EXPECT_NE(r.Result.Error.find(c.Error), std::string::npos)
        << r.Result.Error << "\n  expected: " << c.Error;
    EXPECT_EQ(doc.At(2, sheet::SiteColumn).Text, "kept");
    EXPECT_TRUE(doc.DataChanged);
    EXPECT_EQ(state.MetalIndex, 2);
  }
  AppState state;
  SheetDocument doc;
  // A file that does not exist fails to open as well.
  EXPECT_FALSE(OpenSheetFile(doc, state, dir / "none.vesk", ShippedEnvironment()).Result.Ok);
}

TEST(SheetFileOpen, OtherModeCautionsAndLA50ColumnComesBack) {
  AppState state;
  SheetDocument doc = test::DefaultDocument(state);
  SelectionEnvironment sel{
      test::SourcePath("data/Model"), test::SourcePath("data/Units_Master.prn"), {}, {}};
  // Index 5 makes the sheet copper with the user-defined organism. The callbacks stay empty
  // because this choice from the default sheet asks nothing.
  ASSERT_TRUE(ChangeSelection(doc, state, 5, sel).Changed);  // copper, user defined
  Type(doc, state, 2, sheet::SiteColumn, "lake");
  Type(doc, state, 2, doc.LA50Column, "3.1");
  const auto dir = test::FreshFolder("la50");
  ASSERT_TRUE(SaveSheetFile(doc, state, dir / "u.vesk").Ok);
  const auto lines = Lines(ReadBytes(dir / "u.vesk"));
  // The header lines record the LA50 column, and the last line ends with organism 5. The text may
  // end with an empty line, and then the line before it is checked instead.
  EXPECT_EQ(lines[1], " 13   1   ");
  EXPECT_EQ(lines[2], "14   ");
  EXPECT_EQ(lines[3], "16   16   ");
  EXPECT_EQ(lines.back() == "" ? lines[lines.size() - 2] : lines.back(), "3,0,5");

  std::string text = ReadBytes(dir / "u.vesk");
  // Changing the leading 3 of the mode line to 1 opens the file in another mode, which adds the
  // caution message; the LA50 column and its 3.1 still come back.
  text.replace(text.rfind("3,0,5"), 1, "1");
  WriteBytes(dir / "u.vesk", text);
  AppState reopened;
  SheetDocument back;
  const OpenResult r = OpenSheetFile(back, reopened, dir / "u.vesk", ShippedEnvironment());
  ASSERT_TRUE(r.Result.Ok) << r.Result.Error;
  EXPECT_EQ(r.Messages, std::vector<std::string>{CautionMessage});
  EXPECT_EQ(back.LA50Column, 16);
  EXPECT_EQ(back.At(2, 16).Text, "3.1");
  EXPECT_EQ(reopened.OrganismIndex, sheet::UserDefinedOrganism);
}

TEST(SheetFileSave, AFailedSaveIsReportedAndLeavesNoPartialFile) {
  AppState state;
  SheetDocument doc = test::DefaultDocument(state);
  doc.DataChanged = true;
  const auto dir = test::FreshFolder("save");
  // A folder with the target's name makes the save fail; the error names the file, and the sheet
  // keeps its edit mark.
  std::filesystem::create_directories(dir / "taken.vesk");  // a folder where the file should go
  FileResult r = SaveSheetFile(doc, state, dir / "taken.vesk");
  EXPECT_FALSE(r.Ok);
  EXPECT_NE(r.Error.find("taken.vesk"), std::string::npos);
  EXPECT_TRUE(doc.DataChanged);
  // Saving into a folder that does not exist reports the system's reason in the error text.
  r = SaveSheetFile(doc, state, dir / "no-such-folder" / "a.vesk");
  EXPECT_FALSE(r.Ok);
  EXPECT_NE(r.Error.find("No such file or directory"), std::string::npos) << r.Error;
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 1u);  // only the folder: no temporary file left behind
}

// The copper example typed in display units (mg/L, mg/L CaCO3, degrees C), saved, and run
// through the engine: the LC50s equal those of the shipped example sheet.
TEST(SheetFileEndToEnd, TypedExampleGivesTheShippedLC50s) {
  // Each row holds the 15 typed cells: site, sample, then the parameter values in display units.
  // The metal is blank so that the row is flagged for toxicity, and the carbon column is
  // alkalinity in mg/L CaCO3.
  const char* rows[][15] = {
      {"very soft", "pH 6.6 DOC 0.5", "20", "6.6", "", "0.5", "10", "1.7474", "1.5142", "3.283",
       "0.26235", "10.173", "0.23787", "4.5677", "3.206e-06"},
      {"very soft", "pH 7.0 DOC 2", "20", "7", "", "2", "10", "1.7474", "1.5142", "3.283",
       "0.26235", "10.173", "0.23787", "5.8375", "3.206e-06"},
      {"soft", "pH 6.5 DOC 1", "20", "6.5", "", "1", "10", "6.9816", "6.0568", "13.136", "1.0478",
       "40.681", "0.95006", "16.714", "3.206e-06"},
      {"soft", "pH 7.4 DOC 2", "20", "7.4", "", "2", "10", "6.9816", "6.0568", "13.136", "1.0478",
       "40.681", "0.95006", "26.279", "3.206e-06"},
      {"soft", "pH 8.0 DOC 5", "20", "8", "", "5", "10", "6.9816", "6.0568", "13.136", "1.0478",
       "40.681", "0.95006", "28.1", "3.206e-06"},
      {"moderately hard", "pH 7.6 DOC 0.5", "20", "7.6", "", "0.5", "10", "13.967", "12.116",
       "26.273", "2.0996", "81.363", "1.9037", "54.239", "3.206e-06"},
      {"moderately hard", "pH 7.8 DOC 2", "20", "7.8", "", "2", "10", "13.967", "12.116", "26.273",
       "2.0996", "81.363", "1.9037", "55.391", "3.206e-06"},
      {"moderately hard", "pH 8.3 DOC 5", "20", "8.3", "", "5", "10", "13.967", "12.116", "26.273",
       "2.0996", "81.363", "1.9037", "57.083", "3.206e-06"},
      {"hard", "pH 7.8 DOC 2", "20", "7.8", "", "2", "10", "27.934", "24.232", "52.544", "4.1952",
       "162.72", "3.8038", "110.78", "3.206e-06"},
      {"hard", "pH 8.0 DOC 10", "20", "8", "", "10", "10", "27.934", "24.232", "52.544", "4.1952",
       "162.72", "3.8038", "112.39", "3.206e-06"},
      {"very hard", "pH 8.2 DOC 2", "20", "8.2", "", "2", "10", "55.869", "48.462", "105.09",
       "8.3904", "325.44", "7.6076", "227.24", "3.206e-06"},
      {"ISO 6341 medium", "pH 7.8 DOC 5", "20", "7.8", "", "5", "10", "80.156", "12.152", "17.702",
       "3.0105", "48.03", "144.53", "37.322", "3.206e-06"},
  };
  AppState state;
  SheetDocument doc = test::DefaultDocument(state);
  ASSERT_EQ(doc.Param(doc.Ids.ParCa).Units, "mg/L");
  ASSERT_EQ(doc.Param(doc.Ids.ParCarbon).Units, "mg/L CaCO3");
  // Rows start at 2 and columns at 1, and Type validates each parameter cell as it is entered.
  for (int r = 0; r < 12; ++r)
    for (int column = 1; column <= 15; ++column)
      Type(doc, state, r + 2, column, rows[r][column - 1]);
  doc.Description = "typed";
  const auto dir = test::FreshFolder("typed");
  ASSERT_TRUE(SaveSheetFile(doc, state, dir / "Typed.vesk").Ok);
  // The shipped example is copied next to the typed sheet so that both runs share the folder and
  // the model file.
  WriteBytes(dir / "Example.vesk", ReadBytes(test::SourcePath("data/Data/Example.vesk")));

  const std::string model = test::SourcePath("data/Model/Cu_Fathead_Minnow_1_1_01.dat").string();
  for (const char* sheetName : {"Typed.vesk", "Example.vesk"}) {
    // The engine runs through a POSIX shell from the scratch folder with the model path and the
    // sheet name, and each run writes a .sim file named after its sheet. A non-zero status stops
    // the test before any output is read.
    const std::string command = "cd '" + dir.string() + "' && '" + VESK_ENGINE_EXE + "' '" + model +
                                "' " + sheetName + " /W /L /A4 /Q > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  const auto typed = Lines(ReadBytes(dir / "Typed.sim"));
  const auto shipped = Lines(ReadBytes(dir / "Example.sim"));
  ASSERT_EQ(typed.size(), shipped.size());
  int compared = 0;
  for (std::size_t i = 3; i < typed.size(); ++i) {
    if (typed[i].size() < 71) continue;
    const double a = sheet::NumberValue(typed[i].substr(60, 11));
    const double b = sheet::NumberValue(shipped[i].substr(60, 11));
    ASSERT_GT(b, 0) << shipped[i];
    EXPECT_NEAR(a / b, 1.0, 5e-4) << "water " << i - 2 << ": " << a << " against " << b;
    ++compared;
  }
  EXPECT_EQ(compared, 12);
}

}  // namespace
}  // namespace vesk::files
