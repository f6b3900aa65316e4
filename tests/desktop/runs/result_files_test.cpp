/*
 * Tests the reader of the engine's .sim result files. ReadSimFile and ReadSim parse the header
 * line, the column-heading and unit lines, and the fixed-width data rows into a SimFile with
 * column indexes; FiguresOf and ValueAt then take values from a row. Two tests run the real engine
 * through RunEngine and check the parsed rows against the raw text and against a mass balance. The
 * other tests feed hand-made text to check the layout faults reported and how the result file is
 * named.
 */
#include "runs/result_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support.h"

namespace vesk::runs {
namespace {

using test::ReadBytes;
using test::WriteBytes;

namespace fs = std::filesystem;

// Splits on LF and strips one trailing CR, so both line-end styles give the same lines; a last
// line with no line end is kept.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Runs the engine on `sheetText` (a sheet file) with the copper and fathead minnow model and
// gives back the ".sim" file it wrote.
fs::path RunEngine(const std::string& sheetText, const std::string& options) {
  // Each run gets its own folder, with the model and database copied in, since the script names
  // them without a path and the engine is started in that folder.
  const fs::path folder = test::FreshFolder("sim");
  WriteBytes(folder / "water.vesk", sheetText);
  for (const char* name : {"Cu_Fathead_Minnow_1_1_01.dat", "VESK_Organic.db"})
    fs::copy_file(test::SourcePath(std::string("data/Model/") + name), folder / name);
  WriteBytes(folder / "vesk.scr",
             "Cu_Fathead_Minnow_1_1_01.dat\r\nwater.vesk\r\n" + options + "\r\n");
  // Engine output goes to console.txt in the folder; only the exit status is checked here.
  const std::string command = "cd '" + folder.string() + "' && '" + std::string(VESK_ENGINE_EXE) +
                              "' /s vesk.scr > console.txt 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
  // The path is returned even when the run failed, so the reader then reports the missing file.
  return folder / "water.sim";
}

// Reads a fixed-width field by zero-based start, so (60, 11) covers characters 61 to 71 of the
// line.
double Cell(const std::string& line, std::size_t start, std::size_t width) {
  return std::stod(line.substr(start, width));
}

// The mass balance every computed row must keep: what is free, organically bound, on the gill
// and left in inorganic complexes makes up the dissolved metal.
void ExpectBalanced(const SimFile& file, const SimRow& row) {
  // A row with no figures has not been computed, which fails the check here.
  const auto f = FiguresOf(file, row);
  ASSERT_TRUE(f.has_value()) << row.Sample;
  EXPECT_GT(f->Free, 0.0);
  // Allows 0.1% over the dissolved value for rounding in the printed numbers.
  EXPECT_LE(f->Free + f->Organic + f->GillBound, f->Dissolved * (1 + 1e-3)) << row.Sample;
  // The four parts must add up to the dissolved value within 0.1% of it.
  EXPECT_NEAR(f->Free + f->Inorganic + f->Organic + f->GillBound, f->Dissolved,
              f->Dissolved * 1e-3);
}

TEST(SimFile, ToxicityRunOfTheExampleSheet) {
  const fs::path sim =
      RunEngine(ReadBytes(test::SourcePath("data/Data/Example.vesk")), "/w /q /L /A4");
  const SimRead read = ReadSimFile(sim);
  ASSERT_TRUE(read.Ok) << read.Error;
  const SimFile& file = read.File;
  EXPECT_EQ(file.MetalName, "Cu");
  EXPECT_NE(file.RunHeader.find("/W /Q /L /A4"), std::string::npos);
  const std::vector<std::string> names = {
      "Dis. Cu", "Free Cu", "Actv Cu", "Org Cu", "TOrg Cu", "Gill-Cu", "Gill-CuOH", "DOC", "HA%",
      "T.Ca",    "T.Mg",    "T.Na",    "T.K",    "T.SO4",   "T.Cl",    "T.CO3",     "T.S"};
  EXPECT_EQ(file.Columns, names);
  EXPECT_EQ(file.Units[0], "mol/L");
  EXPECT_EQ(file.Units[5], "nmol/gw");
  // The indexes point into Columns: Dis. Cu at 0, TOrg Cu at 4, the two Gill- columns at 5 and 6,
  // DOC at 7, HA% at 8, and eight totals from T.Ca to T.S.
  EXPECT_EQ(file.Index.Dissolved, 0);
  EXPECT_EQ(file.Index.TotalOrganic, 4);
  EXPECT_EQ(file.Index.GillMetal, (std::vector<int>{5, 6}));
  EXPECT_EQ(file.Index.DOC, 7);
  EXPECT_EQ(file.Index.HumicPercent, 8);
  EXPECT_EQ(file.Index.Totals.size(), 8u);

  ASSERT_EQ(file.Rows.size(), 12u);
  EXPECT_EQ(file.Rows[0].Site, "very soft");
  EXPECT_EQ(file.Rows[0].Sample, "pH 6.6 DOC 0.5");
  // The LC50 stands in characters 61 to 71 of every data row; the DOC and HA% are the input's.
  const std::vector<std::string> lines = Lines(ReadBytes(sim));
  ASSERT_EQ(lines.size(), 15u);
  for (std::size_t i = 0; i < file.Rows.size(); ++i) {
    const SimRow& row = file.Rows[i];
    EXPECT_EQ(row.Mode, ModeLC50);
    EXPECT_DOUBLE_EQ(row.Values[0], Cell(lines[3 + i], 60, 11));
    // pH is read from characters 54 to 60 of the same line.
    EXPECT_DOUBLE_EQ(row.PH, Cell(lines[3 + i], 53, 7));
    EXPECT_DOUBLE_EQ(row.Values[8], 10.0);
    ExpectBalanced(file, row);
  }
  EXPECT_DOUBLE_EQ(file.Rows[0].Values[7], 0.5);
}

TEST(SimFile, SpeciationRunWithAnObservationNotComputed) {
  // The example's waters with 50 nmol/L of copper given, the third one flagged "F".
  std::vector<std::string> lines = Lines(ReadBytes(test::SourcePath("data/Data/Example.vesk")));
  int observation = 0;
  for (std::string& line : lines) {
    // Only lines that start with "T", are changed; every other line is copied as it is.
    if (line.rfind("\"T\",", 0) != 0) continue;
    const std::size_t metal = line.find("-999");
    ASSERT_NE(metal, std::string::npos);
    // The first -999 on the line is replaced with 5.E-8 mol/L, the 50 nmol/L the case names.
    line.replace(metal, 4, "5.E-8");
    // The first character inside the opening quote of the third observation becomes F, the flag
    // that leaves it uncomputed.
    if (++observation == 3) line[1] = 'F';
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  // Options without /L ask for a speciation run.
  const SimRead read = ReadSimFile(RunEngine(text, "/w /q"));
  ASSERT_TRUE(read.Ok) << read.Error;
  const SimFile& file = read.File;
  ASSERT_EQ(file.Rows.size(), 12u);
  for (std::size_t i = 0; i < file.Rows.size(); ++i) {
    const SimRow& row = file.Rows[i];
    EXPECT_DOUBLE_EQ(row.Values[0], 5e-8);
    if (i == 2) continue;
    EXPECT_EQ(row.Mode, ModeDissolved);
    ExpectBalanced(file, row);
  }
  const SimRow& skipped = file.Rows[2];
  EXPECT_EQ(skipped.Mode, ModeIncomplete);
  EXPECT_FALSE(skipped.Computed());
  EXPECT_DOUBLE_EQ(skipped.PH, 6.5);  // the input pH
  // Uncomputed results give no value through ValueAt, while input columns such as DOC still do.
  EXPECT_TRUE(IsNotComputed(skipped.Values[1]));
  EXPECT_FALSE(ValueAt(skipped, file.Index.Free).has_value());
  EXPECT_FALSE(ValueAt(skipped, file.Index.GillMetal[0]).has_value());
  EXPECT_DOUBLE_EQ(*ValueAt(skipped, file.Index.DOC), 1.0);
  EXPECT_FALSE(FiguresOf(file, skipped).has_value());
}

TEST(SimFile, LayoutFaultsNameTheLine) {
  const std::string heading =
      "Site Label           Data Label           Mode       pH         Dis. Cu    Free Cu    \r\n"
      "                                                                mol/L      mol/L      \r\n";
  struct Case {
    std::string Text;
    bool Ok;
    std::size_t Rows;
    std::string Error;
  };
  const Case cases[] = {
      // A run that ended before its first observation: the header line only.
      {"ver AP08\r\n", true, 0, ""},
      {"ver AP08\r\n" + heading +
           "\"a                   \"b                   LC50        7.0000  1.000E-07  "
           "2.000E-08\r\n",
       true, 1, ""},
      {"", false, 0, "f.sim: the file is empty"},
      {"ver AP08\r\nSomething else\r\n", false, 0, "f.sim, line 2: not the heading line"},
      {"ver AP08\r\n" + heading +
           "\"a                   \"b                   LC50        7.0000  1.000E-07  "
           "2.0x0E-08\r\n",
       false, 0, "f.sim, line 4: no number for \"Free Cu\""},
      {"ver AP08\r\n" + heading +
           "\"a                   \"b                   Bogus       7.0000  1.000E-07  "
           "2.000E-08\r\n",
       false, 0, "f.sim, line 4: not a result row"},
      // A row cut short by an engine that stopped while writing.
      {"ver AP08\r\n" + heading +
           "\"a                   \"b                   LC50        7.0000  1.000E-07\r\n",
       false, 0, "f.sim, line 4: no number for \"Free Cu\""},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.Text);
    const SimRead read = ReadSim(in, "f.sim");
    EXPECT_EQ(read.Ok, c.Ok) << c.Text;
    EXPECT_EQ(read.File.Rows.size(), c.Rows) << c.Text;
    // Compares only the start of the error, so an empty expected error matches any text.
    EXPECT_EQ(read.Error.substr(0, c.Error.size()), c.Error) << c.Text;
  }
}

TEST(SimFile, NamedAsTheEngineNamesIt) {
  // Everything from the first dot of the file name is dropped, dots in folder names are kept, and
  // a name with no dot just gains the extension.
  const std::pair<const char*, const char*> cases[] = {
      {"/data/river.vesk", "/data/river.sim"},
      {"/data/river.data.vesk", "/data/river.sim"},
      {"/my.data/river.vesk", "/my.data/river.sim"},
      {"river", "river.sim"},
  };
  for (const auto& [input, sim] : cases)
    EXPECT_EQ(ResultFilePath(input, ".sim"), fs::path(sim)) << input;
}

}  // namespace
}  // namespace vesk::runs
