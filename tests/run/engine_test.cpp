// The engine run: helpers of the run, the console layer, and the real program end to end.
#include "engine/run/engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "engine/run/options.h"
#include "tests/support/test_support.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;

// When the end reading is smaller than the start, a day of 86400 seconds is added: 86390 to 10
// gives 10 + 86400 - 86390 = 20. Equal readings give 0.
TEST(RunHelpers, ElapsedSecondsAddsADayPastMidnight) {
  EXPECT_EQ(ElapsedSeconds(86390, 10), 20);
  EXPECT_EQ(ElapsedSeconds(100, 150), 50);
  EXPECT_EQ(ElapsedSeconds(3600, 3600), 0);
  EXPECT_EQ(ElapsedSeconds(86399, 0), 1);
}

// The stem ends at the first period of the last path element, so "river.data.vesk" becomes
// "river". Periods in folder names such as "my.data" are kept, with either slash or backslash as
// separator. A last element with no period comes back unchanged.
TEST(RunHelpers, FileStemCutsTheFileNameOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"river.vesk", "river"},
      {"river.data.vesk", "river"},
      {"river", "river"},
      {"./river.vesk", "./river"},
      {"../data/river.vesk", "../data/river"},
      {"C:\\data\\river.vesk", "C:\\data\\river"},
      {"C:\\my.data\\river.vesk", "C:\\my.data\\river"},
      {"/home/me/my.data/river.data.vesk", "/home/me/my.data/river"},
      {"my.data/river", "my.data/river"},
  };
  for (const auto& [name, stem] : cases) {
    EXPECT_EQ(FileStem(name), stem) << name;
  }
}

// The header joins the version text, both file names, the command line with its outer blanks
// trimmed and upper-cased, and the option text, each followed by ", ". With empty option text the
// line ends in ", ".
TEST(RunHelpers, RunHeaderShowsTheCommandLineUpperCased) {
  RunOptions o;
  o.ParameterFileName = "Model/cu.dat";
  o.InputFileName = "Data/River.vesk";
  EXPECT_EQ(RunHeader(o, "  Model/cu.dat Data/River.vesk /l  "),
            "ver AP08, build 2002-05-07, Model/cu.dat, Data/River.vesk, "
            "MODEL/CU.DAT DATA/RIVER.VESK /L, ");
  // The option text follows the upper-cased command line as given, so the script command and the
  // options show side by side.
  o.OptionText = "/W /Q /L /A4";
  EXPECT_EQ(RunHeader(o, "/s vesk.scr"),
            "ver AP08, build 2002-05-07, Model/cu.dat, Data/River.vesk, /S VESK.SCR, "
            "/W /Q /L /A4");
}

// Components H, Cu, DOC, Gill; species Gill-Cu, CuOH.
ChemicalModel SmallModel() {
  // Four components and six species with no phases. Indices start at 1, so entry 0 of the names
  // below is an unused blank.
  ChemicalModel m;
  ResizeModel(m, 4, 6, 0, 0);
  const char* names[] = {"", "H", "Cu", "DOC", "Gill", "Gill-Cu", "CuOH"};
  for (int s = 1; s <= 6; ++s) m.SpeciesTable[s].Name = names[s];
  m.MetalName = "Cu";
  m.GillName = "Gill";
  m.DOCName = "DOC";
  // The species index of each entry starts at 0 and is filled in by FindSpecialSpecies.
  m.GillMetal = {{"Gill-Cu", true, 0}, {"CuOH", false, 0}};
  return m;
}

TEST(RunHelpers, SpecialSpeciesAreFoundOrNamedInTheMessage) {
  ChemicalModel ok = SmallModel();
  // FindSpecialSpecies turns the names into indices: metal 2, DOC 3, gill 4, and the gill-metal
  // species 5 and 6, their positions in the names table. CheckSpecialSpecies then reports any
  // entry that did not resolve.
  FindSpecialSpecies(ok);
  ASSERT_FALSE(CheckSpecialSpecies(ok, "cu.dat").failed);
  EXPECT_EQ(ok.MetalComp, 2);
  EXPECT_EQ(ok.GillComp, 4);
  EXPECT_EQ(ok.DOCComp, 3);
  EXPECT_EQ(ok.GillMetal[0].Species, 5);
  EXPECT_EQ(ok.GillMetal[1].Species, 6);

  struct Case {
    void (*change)(ChemicalModel&);
    const char* message;
  };
  // One broken entry per case: an unknown metal, an empty gill name, a DOC name that is a species
  // but not one of the four components, and an unknown gill-metal species. Each message names the
  // parameter file and the entry.
  const Case cases[] = {
      {[](ChemicalModel& m) { m.MetalName = "Zn"; },
       "Parameter file cu.dat: the [Metal] entry \"Zn\" is not a species of the model."},
      {[](ChemicalModel& m) { m.GillName.clear(); }, "Parameter file cu.dat has no [Gill] entry."},
      {[](ChemicalModel& m) { m.DOCName = "CuOH"; },
       "Parameter file cu.dat: the [DOC] entry \"CuOH\" is a species, not a component, of "
       "the model."},
      {[](ChemicalModel& m) { m.GillMetal[1].Name = "Gill-Zn"; },
       "Parameter file cu.dat: the [Gill-Metal] entry \"Gill-Zn\" is not a species of the "
       "model."},
  };
  for (const Case& c : cases) {
    // A fresh model per case keeps the earlier change from leaking into the next case.
    ChemicalModel m = SmallModel();
    c.change(m);
    FindSpecialSpecies(m);
    const SolveResult r = CheckSpecialSpecies(m, "cu.dat");
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.message, c.message);
  }
}

// ConsoleNumber puts a blank or minus sign before the digits and one blank after. FormatFixed8
// right-aligns three decimals in 8 characters, so 1234.5678 rounds to 1234.568 and fills the
// width. FormatSci9 gives a sign or blank, two mantissa decimals and a two-digit exponent in 9
// characters.
TEST(ConsoleText, NumbersAndFixedFormats) {
  EXPECT_EQ(ConsoleNumber(3), " 3 ");
  EXPECT_EQ(ConsoleNumber(-12), "-12 ");
  EXPECT_EQ(ConsoleNumber(0), " 0 ");
  EXPECT_EQ(FormatFixed8(0.5), "   0.500");
  EXPECT_EQ(FormatFixed8(1234.5678), "1234.568");
  EXPECT_EQ(FormatSci9(1.234e-5), " 1.23E-05");
  EXPECT_EQ(FormatSci9(1e33), " 1.00E+33");
  EXPECT_EQ(FormatSci9(-0.5), "-5.00E-01");
}

// Without a terminal there are no cursor codes and ClearScreen prints nothing. A move to a later
// column of the same row pads with blanks: "Max Error" starts at 43 and ends before 52, so two
// blanks reach 54, and the text's own blank makes three. A move to another row starts a new line,
// but skipped row 11 gives no empty line.
TEST(ConsoleText, PlainOutputKeepsEveryTextInOrder) {
  std::ostringstream out;
  StreamConsole console(out, false);
  console.ClearScreen();
  console.MoveTo(8, 43);
  console.PrintLine("Obs  1  of  2 ");
  console.MoveTo(9, 43);
  console.Print("Max Error");
  console.MoveTo(9, 54);
  console.Print(" 1.00E-02");
  console.MoveTo(10, 43);
  console.Print("Component");
  console.MoveTo(12, 43);
  console.PrintLine("LC50 % Error:    0.050");
  console.PrintLine("Seconds elapsed:  0 ");
  EXPECT_EQ(out.str(),
            "Obs  1  of  2 \n"
            "Max Error   1.00E-02\n"
            "Component\n"
            "LC50 % Error:    0.050\n"
            "Seconds elapsed:  0 \n");
}

// On a terminal ClearScreen writes the ANSI erase and home sequences, and MoveTo writes the row
// and column as given.
TEST(ConsoleText, TerminalOutputPlacesTheCursor) {
  std::ostringstream out;
  StreamConsole console(out, true);
  console.ClearScreen();
  console.MoveTo(12, 43);
  console.PrintLine("x");
  EXPECT_EQ(out.str(), "\x1b[2J\x1b[H\x1b[12;43Hx\n");
}

// The real program, started in a folder of its own.
class ProgramTest : public ::testing::Test {
 protected:
  using Result = test::ProgramRun;
  // Starts the built program in the scratch folder and returns its exit status and captured
  // output.
  Result Run(const std::string& args) const { return test::RunEngineProgram(dir_, args); }
  void Write(const std::string& name, const std::string& text) const {
    test::WriteFile(dir_ / name, text);
  }
  std::string Read(const std::string& name) const { return test::ReadFile(dir_ / name); }
  // The lines of a result file; every line must end with CR LF.
  std::vector<std::string> Lines(const std::string& name) const {
    const std::string text = Read(name);
    // Result files use CR LF line ends. An empty file is accepted.
    EXPECT_TRUE(text.empty() || test::EndsWithCrLf(text)) << name << " does not end with CR LF";
    return test::CrLfLines(text);
  }
  // The reference copper model and its organic binding database.
  void CopyModel() const {
    // copy_file refuses an existing target, so each test copies the files at most once.
    for (const char* f : {"copper-reference.dat", "reference.db", "copper-waters.txt"})
      fs::copy_file(fs::path(VESK_TEST_DATA) / "run" / f, dir_ / f);
  }

  // scratch_ is declared before dir_, so it is built first and dir_ can take its path.
  test::ScratchFolder scratch_{"engine"};
  fs::path dir_ = scratch_.Path();
};

// Number in a fixed-column cell (1-based first character, width).
double Cell(const std::string& row, size_t first, size_t width) {
  // first is 1-based, hence first - 1: Cell(row, 61, 11) reads indexes 60 to 70. strtod skips
  // leading blanks, stops at the first character that cannot continue the number, and gives 0 for
  // a blank cell.
  return std::strtod(row.substr(first - 1, width).c_str(), nullptr);
}

// Engine-layout input file of the given observation lines.
std::string EngineInput(const std::vector<std::string>& rows, int count = -1) {
  // The count line, a heading line and an empty line come first, so observations start on the
  // fourth line. A count other than the rows given can be passed, such as 0 with no rows.
  std::string text = std::to_string(count < 0 ? static_cast<int>(rows.size()) : count) +
                     "\r\nLabel, Temp, HA, pH, Cu, DOC, Ca, Mg, Na, K, SO4, Cl, CO3, S\r\n\r\n";
  for (const std::string& r : rows) text += r + "\r\n";
  return text;
}

// After a label these 13 values make the 14 fields the model reads. Here copper is -999, and in
// the runs below rows built from it come out as LC50 rows.
constexpr const char* ModHard =
    "20, 10, 7.5, -999, 2.0, 0.0003485, 0.0004985, 0.0011428, 5.37e-05, 0.000847, 5.37e-05, "
    "0.0011428, 1e-09";
// The same layout with 2e-7 copper, which a plain run reports as dissolved metal.
constexpr const char* Soft =
    "15, 20, 6.5, 2e-7, 5.0, 0.0001742, 0.0002492, 0.0005714, 2.68e-05, 0.0004235, 2.68e-05, "
    "0.0005714, 1e-09";

// The expected text comes from PrintUsage on a plain console, so the check follows its exact
// wording. An empty command line prints the same usage.
TEST_F(ProgramTest, UsageAndVersionEndWithSuccess) {
  Result usage = Run("/h");
  EXPECT_EQ(usage.status, 0);
  std::ostringstream expected;
  StreamConsole console(expected, false);
  PrintUsage(console);
  EXPECT_EQ(usage.output, expected.str());
  EXPECT_EQ(Run("").output, expected.str());

  // The version text is framed by empty lines, with status 0.
  Result version = Run("/V");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, "\nVESK ver AP08, build 2002-05-07\n\n");
}

TEST_F(ProgramTest, CommandLineAndLoadErrorsEndWithFailure) {
  // The missing parameter file is reported first and points to /H. The input file named after it
  // does not exist either.
  Result missing = Run("Model.dat River.vesk /L");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.output, "\nFile Model.dat not found.  Use /H for Help.\n\n");

  Result noScript = Run("/s Vesk.scr");
  EXPECT_EQ(noScript.status, 1);
  EXPECT_EQ(noScript.output, "\nFile Vesk.scr not found.\n\n");

  // A parameter file that cannot be loaded: its message framed by empty lines, no files.
  Write("Empty.dat", "");
  // A count of 0 makes the input file valid on its own, so only the empty parameter file can fail.
  Write("River.vesk", "0\r\nLabel\r\n\r\n");
  Result load = Run("Empty.dat River.vesk /Q");
  EXPECT_EQ(load.status, 1);
  // The output must hold a leading newline, a message and two closing newlines.
  ASSERT_GE(load.output.size(), 4u);
  EXPECT_EQ(load.output.substr(0, 1), "\n");
  EXPECT_EQ(load.output.substr(load.output.size() - 2), "\n\n");
  // Loading fails before any result or elapsed file is opened.
  EXPECT_FALSE(fs::exists(dir_ / "River.sim"));
  EXPECT_FALSE(fs::exists(dir_ / "River.det"));
  EXPECT_FALSE(fs::exists(dir_ / "elapsed"));
}

// LC50s of the six reference waters from this engine (algorithm 4, file order). They lie
// 0.3 to 2.8 % below the recorded reference LC50s, which count the organic site species
// in the ionic strength; the search tests check the agreement under that rule.
constexpr double ReferenceLC50[] = {1.763e-06, 5.501e-07, 6.405e-07,
                                    1.652e-07, 6.574e-06, 2.068e-07};

TEST_F(ProgramTest, ToxicityRunOfTheReferenceWaters) {
  CopyModel();
  // /Q leaves only the per-observation progress lines and the elapsed seconds, which the pattern
  // below matches whole.
  const Result run = Run("copper-reference.dat copper-waters.txt /L /A4 /Q");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(std::regex_match(run.output, std::regex("Obs  1  of  6 \n"
                                                      "Obs  2  of  6 \n"
                                                      "Obs  3  of  6 \n"
                                                      "Obs  4  of  6 \n"
                                                      "Obs  5  of  6 \n"
                                                      "Obs  6  of  6 \n"
                                                      "Seconds elapsed:  [0-9]+ \n")))
      << run.output;
  EXPECT_TRUE(fs::exists(dir_ / "VESK.LOG"));
  const std::vector<std::string> sim = Lines("copper-waters.sim");
  const std::vector<std::string> det = Lines("copper-waters.det");
  // The simulation file has three header lines and the detail file two, each plus one row per
  // observation. Without /D there is no derivative file.
  ASSERT_EQ(sim.size(), 3u + 6u);
  EXPECT_EQ(det.size(), 2u + 6u);
  EXPECT_FALSE(fs::exists(dir_ / "copper-waters.der"));
  EXPECT_EQ(sim[0],
            "ver AP08, build 2002-05-07, copper-reference.dat, copper-waters.txt, "
            "COPPER-REFERENCE.DAT COPPER-WATERS.TXT /L /A4 /Q, ");
  EXPECT_EQ(det[0], sim[0]);
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k + 1);
    const std::string& row = sim[3 + k];
    // Characters 43 to 53 of a row hold the kind of result.
    EXPECT_EQ(row.substr(42, 11), "LC50       ");
    // At the LC50 the counted gill metal (Gill-Cu and Gill-CuOH) is the LA50, 3 nmol/g wet.
    const double accumulation = Cell(row, 116, 11) + Cell(row, 127, 11);
    // The cells at 116 and 127 are summed and must match the LA50 within 0.15 %. The LC50 at 61
    // must match the table within 0.2 %.
    EXPECT_NEAR(accumulation, 3.0, 3.0 * 0.0015);
    EXPECT_NEAR(Cell(row, 61, 11), ReferenceLC50[k], ReferenceLC50[k] * 0.002);
  }
}

// With /F an observation's rows are the same whichever observations come before it: the
// six reference waters (LC50s) and a speciation row, in file order and reversed.
TEST_F(ProgramTest, IndependentObservationsGiveTheSameRowsInAnyOrder) {
  CopyModel();
  std::vector<std::string> waters;
  {
    // Binary reading keeps the CR, which is cut here. The first three lines and any blank line are
    // skipped, leaving the six water rows.
    std::ifstream in(dir_ / "copper-waters.txt", std::ios::binary);
    std::string line;
    for (int n = 0; std::getline(in, line); ++n) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (n >= 3 && !line.empty()) waters.push_back(line);
    }
  }
  // The seventh, speciation row checks that /F also keeps a non-search row apart from the searches
  // around it.
  waters.push_back(std::string("soft ") + Soft);
  ASSERT_EQ(waters.size(), 7u);
  Write("forward.txt", EngineInput(waters));
  Write("backward.txt", EngineInput({waters.rbegin(), waters.rend()}));
  for (const char* name : {"forward.txt", "backward.txt"}) {
    const Result run = Run(std::string("copper-reference.dat ") + name + " /A4 /F /Q");
    ASSERT_EQ(run.status, 0) << run.output;
  }
  for (const char* result : {"sim", "det"}) {
    SCOPED_TRACE(result);
    const std::vector<std::string> forward = Lines(std::string("forward.") + result);
    const std::vector<std::string> backward = Lines(std::string("backward.") + result);
    ASSERT_EQ(forward.size(), backward.size());
    // first skips the header lines, so observation k of the forward file is compared with the
    // mirrored row of the backward file.
    const size_t first = forward.size() - waters.size();
    for (size_t k = 0; k < waters.size(); ++k)
      EXPECT_EQ(forward[first + k], backward[forward.size() - 1 - k]) << "observation " << k + 1;
  }
}

TEST_F(ProgramTest, SpeciationRunKeepsTheInputMetal) {
  CopyModel();
  Write("soft.txt", EngineInput({std::string("soft ") + Soft}));
  const Result run = Run("copper-reference.dat soft.txt /Q");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<std::string> sim = Lines("soft.sim");
  ASSERT_EQ(sim.size(), 4u);
  const std::string& row = sim[3];
  // Without a search the row is a dissolved-metal row, and the cell at 61 keeps the input copper
  // of 2e-7.
  EXPECT_EQ(row.substr(42, 11), "Dissolved  ");
  EXPECT_NEAR(Cell(row, 61, 11), 2e-7, 1e-10);
  // Free copper is a part of the dissolved copper; organic matter binds most of it.
  const double free = Cell(row, 72, 11), organic = Cell(row, 94, 11);
  EXPECT_GT(free, 0.0);
  // The free and organic cells (72 and 94) are parts of the dissolved copper. The 0.1 % slack
  // covers the rounding of printed values.
  EXPECT_LT(free + organic, 2e-7 * 1.001);
  EXPECT_GT(organic, free);
}

TEST_F(ProgramTest, VeryQuietRunWritesTheElapsedFile) {
  CopyModel();
  // The stale "old" text must be replaced by the elapsed seconds, a blank-framed number ending in
  // CR LF.
  Write("elapsed", "old\r\n");
  Write("two.txt", EngineInput({std::string("a ") + ModHard, std::string("b ") + Soft}));
  const Result run = Run("copper-reference.dat two.txt /QQ");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "");
  EXPECT_TRUE(std::regex_match(Read("elapsed"), std::regex(" [0-9]+ \r\n"))) << Read("elapsed");

  // A run that ends on an input error reports it, keeps the rows written so far and
  // leaves no elapsed file.
  Write("short.txt", EngineInput({std::string("a ") + ModHard, "b, 20, 10"}));
  const Result failed = Run("copper-reference.dat short.txt /QQ");
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.output,
            "Too few data fields in input file ( 3).\n"
            "The line has 3 fields where the model reads 14 (a label, temperature, humic acid, "
            "11 input components). Blanks and commas both separate fields and a run of them "
            "counts once, so a label with a blank or comma outside double quotes, a decimal "
            "comma or an empty cell moves every later value.\n"
            "Observation 2 could not be read (input file short.txt, line 5).\n");
  // The elapsed file written by the previous run is gone, so a failed run removes it. Row a stays
  // in both result files.
  EXPECT_FALSE(fs::exists(dir_ / "elapsed"));
  EXPECT_EQ(Lines("short.sim").size(), 4u);
  EXPECT_EQ(Lines("short.det").size(), 3u);
}

TEST_F(ProgramTest, InputFolderIsRefused) {
  CopyModel();
  fs::create_directories(dir_ / "waters.d");
  // A folder given as input is refused before any result file is created.
  const Result run = Run("copper-reference.dat waters.d /Q");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "Cannot read the input file waters.d.\n");
  EXPECT_FALSE(fs::exists(dir_ / "waters.sim"));
}

TEST_F(ProgramTest, InputOnlyRunSolvesNothing) {
  CopyModel();
  // /I reads every observation but solves none. Each row is marked Incomplete, and from column 43
  // on the detail row holds only that word padded to 21 characters.
  const Result run = Run("copper-reference.dat copper-waters.txt /I /L /Q");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<std::string> sim = Lines("copper-waters.sim");
  const std::vector<std::string> det = Lines("copper-waters.det");
  ASSERT_EQ(sim.size(), 9u);
  ASSERT_EQ(det.size(), 8u);
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(sim[3 + k].substr(42, 11), "Incomplete ");
    EXPECT_EQ(det[2 + k].substr(42), "Incomplete           ");
  }
}

TEST_F(ProgramTest, DerivativeRunWritesOneRowPerObservation) {
  CopyModel();
  Write("two.txt", EngineInput({std::string("a ") + ModHard, std::string("b ") + Soft}));
  const Result run = Run("copper-reference.dat two.txt /D /Q");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<std::string> sim = Lines("two.sim");
  const std::vector<std::string> der = Lines("two.der");
  // Two header lines plus one row per observation. The first line matches the simulation file's.
  ASSERT_EQ(der.size(), 2u + 2u);
  EXPECT_EQ(der[0], sim[0]);
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k + 1);
    // /D runs every observation as a toxicity search, the given metal of b included.
    EXPECT_EQ(sim[3 + k].substr(42, 11), "LC50       ");
    // Ten listed components (1, 3 to 11): derivatives, then the LC50 of each pass.
    ASSERT_EQ(der[2 + k].size(), 21u + 20u * 11u);
    // The label block matches characters 22 to 42 of the simulation row.
    EXPECT_EQ(der[2 + k].substr(0, 21), sim[3 + k].substr(21, 21));
  }
  // In water a (2 mg/L DOC) calcium protects at the gill: with 10 % more of it the LC50
  // rises, and the calcium derivative (third listed component) is positive.
  const double lc50 = Cell(sim[3], 61, 11);
  // Skipping the label and ten derivatives reaches the LC50 block. 2 * 11 picks the third
  // component, calcium, and + 1 makes the position 1-based.
  EXPECT_GT(Cell(der[2], 21 + 10 * 11 + 2 * 11 + 1, 11), lc50 * 1.001);
  EXPECT_GT(Cell(der[2], 21 + 2 * 11 + 1, 11), 0.0);
}

TEST_F(ProgramTest, ExpertLA50OfZeroEndsTheRunNamingTheObservation) {
  CopyModel();
  // /E reads an extra field per row as the observation's LA50: 3.5 for a and 0 for b.
  Write("expert.txt",
        EngineInput({std::string("a ") + ModHard + ", 3.5", std::string("b ") + ModHard + ", 0"}));
  const Result run = Run("copper-reference.dat expert.txt /E /L /Q");
  EXPECT_EQ(run.status, 1);
  // Row a is solved and written before row b ends the run with status 1. The two messages name b,
  // one with and one without quotes.
  EXPECT_EQ(run.output,
            "Obs  1  of  2 \nObs  2  of  2 \nObservation 2 (b): the LA50 is 0 nmol/g wet, so "
            "there is no LC50 to search for.\nObservation 2 (\"b\") could not be computed.\n");
  const std::vector<std::string> sim = Lines("expert.sim");
  ASSERT_EQ(sim.size(), 4u);
  // The first observation's own LA50 of 3.5 nmol/g wet was matched.
  EXPECT_NEAR(Cell(sim[3], 116, 11) + Cell(sim[3], 127, 11), 3.5, 3.5 * 0.0015);
}

TEST_F(ProgramTest, ScriptRunOfASheetFileInAFolderWithAPeriod) {
  CopyModel();
  std::string sheet;
  // The sheet layout has 19 header lines, then the count, a title, headings and units. Each row
  // holds a quoted flag, site and water before the values.
  for (int i = 1; i <= 19; ++i) sheet += "header line " + std::to_string(i) + "\r\n";
  sheet += "2\r\nTwo waters\r\nheadings\r\nunits\r\n";
  sheet += std::string("\"T\",\"Site A\",\"W1\",") + ModHard + "\r\n";
  sheet += std::string("\"F\",\"Site B\",\"W2\",") + Soft + "\r\n";
  Write("my.data/waters.data.vesk", sheet);
  // The script holds the parameter file (absolute path), the input file and the option line. The
  // header shows the script command and then those options upper-cased.
  Write("vesk.scr", (dir_ / "copper-reference.dat").string() +
                        "\r\nmy.data/waters.data.vesk\r\n/w /q /L /A4\r\n");
  const Result run = Run("/s vesk.scr");
  ASSERT_EQ(run.status, 0) << run.output;
  // The result files sit in the input's folder, named by the stem cut at the file name's first
  // period: three header lines and two rows.
  const std::vector<std::string> sim = Lines("my.data/waters.sim");
  ASSERT_EQ(sim.size(), 5u);
  EXPECT_EQ(sim[0], "ver AP08, build 2002-05-07, " + (dir_ / "copper-reference.dat").string() +
                        ", my.data/waters.data.vesk, /S VESK.SCR, /W /Q /L /A4");
  // The quoted site and water names are padded to 21 characters each, then the result kind
  // follows. The row flagged "F" is reported as Incomplete.
  EXPECT_EQ(sim[3].substr(0, 53), "\"Site A\"             \"W1\"                 LC50       ");
  EXPECT_EQ(sim[4].substr(42, 11), "Incomplete ");
  EXPECT_TRUE(fs::exists(dir_ / "my.data" / "waters.det"));
}

TEST_F(ProgramTest, ConsoleShowsTheProgressTexts) {
  CopyModel();
  Write("one.txt", EngineInput({std::string("a ") + ModHard}));
  // Without /Q and with /D, the progress texts of each solve and each derivative pass are printed.
  const Result run = Run("copper-reference.dat one.txt /D /A4");
  ASSERT_EQ(run.status, 0) << run.output;
  // Without a terminal the texts of the fixed layout scroll, in the order written.
  EXPECT_TRUE(std::regex_search(
      run.output, std::regex("^Obs  1  of  1 \nMax Error  [ -][0-9]\\.[0-9]{2}E[-+][0-9]{2}\n"
                             "Component  .{7}\nIteration  1      \n")))
      << run.output;
  EXPECT_TRUE(std::regex_search(run.output, std::regex("\nLC50 % Error: [ 0-9]{4}\\.[0-9]{3}\n"
                                                       "d\\[LC50\\] / d\\[S\\]        \n")))
      << run.output;
  // After the Ca derivative pass a new Max Error line starts the next solve.
  EXPECT_NE(run.output.find("\nd[LC50] / d[Ca]       \nMax Error"), std::string::npos);
  EXPECT_TRUE(std::regex_search(run.output, std::regex("\nLC50 % Error: [ 0-9]{4}\\.[0-9]{3}\n"
                                                       " {22}Seconds elapsed:  [0-9]+ \n$")))
      << run.output;
}

// A clock that gives the readings it was made with.
class FixedClock : public Clock {
 public:
  // At least one reading is needed, since the first call reads index 0.
  FixedClock(std::vector<int> readings) : readings_(std::move(readings)) {}
  int SecondsSinceMidnight() override {
    const int r = readings_[next_];
    // next_ stops at the last reading, so once the list is used up every later call repeats it.
    next_ = std::min(next_ + 1, readings_.size() - 1);
    return r;
  }

 private:
  std::vector<int> readings_;
  size_t next_ = 0;
};

// Runs of the engine inside this process, in a folder of their own.
class InProcessRun : public ProgramTest {
 protected:
  // The engine resolves relative names against the working directory, so it is switched to the
  // scratch folder here and restored in TearDown.
  void SetUp() override {
    ProgramTest::SetUp();
    previous_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    ProgramTest::TearDown();
  }
  // The run goes through RunEngine with a plain console captured in a string and the fixed clock.
  // Its status is kept in status_. The default clock reads 0 every time.
  std::string RunHere(const std::string& args, std::vector<int> clock = {0}) {
    std::ostringstream out;
    StreamConsole console(out, false);
    FixedClock fixed(std::move(clock));
    status_ = RunEngine(args, console, fixed);
    return out.str();
  }

  fs::path previous_;
  int status_ = -1;
};

TEST_F(InProcessRun, ElapsedTimeAcrossMidnight) {
  CopyModel();
  Write("none.txt", EngineInput({}, 0));
  // Readings 86390 and then 10 give 20 elapsed seconds, as with ElapsedSeconds. An input with a
  // count of 0 still succeeds.
  EXPECT_EQ(RunHere("copper-reference.dat none.txt /Q", {86390, 10}), "Seconds elapsed:  20 \n");
  EXPECT_EQ(status_, 0);
  // Without observations the result files hold only their first line.
  EXPECT_EQ(Read("none.sim"),
            "ver AP08, build 2002-05-07, copper-reference.dat, none.txt, "
            "COPPER-REFERENCE.DAT NONE.TXT /Q, \r\n");
  EXPECT_EQ(Read("none.det"), Read("none.sim"));
}

TEST_F(InProcessRun, RunsInOneProcessStayApart) {
  CopyModel();
  Write("one.txt", EngineInput({std::string("a ") + ModHard}));
  // A run that fails on a nonexistent parameter name goes first, ahead of the reference run.
  RunHere("one.txt.unused", {0});
  RunHere("copper-reference.dat one.txt /L /A2 /QQ");
  ASSERT_EQ(status_, 0);
  const std::string first = Read("one.sim") + Read("one.det");
  // A run in between leaves its last LC50, damping and organic tables behind ...
  RunHere("copper-reference.dat copper-waters.txt /L /A2 /QQ");
  ASSERT_EQ(status_, 0);
  // ... which the next run does not see.
  RunHere("copper-reference.dat one.txt /L /A2 /QQ");
  ASSERT_EQ(status_, 0);
  // Results byte for byte equal to the first run show that nothing from the runs in between
  // carried over.
  EXPECT_EQ(Read("one.sim") + Read("one.det"), first);
}

}  // namespace
}  // namespace vesk
