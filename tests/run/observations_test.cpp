#include "engine/run/observations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/run/engine.h"

namespace vesk {
namespace {

// Components in the desktop's default order (gill site 12), then the sixteen organic
// site components the loader inserts after the file's components.
ChemicalModel DefaultOrderModel() {
  ChemicalModel m;
  ResizeModel(m, 28, 28, 0, 0);
  const char* names[] = {"H",    "Cu",   "DOC",  "Ca",   "Mg",   "Na",   "K",
                         "SO4",  "Cl",   "CO3",  "S",    "Gill", "HA1H", "HA2H",
                         "HA3H", "HA4H", "HB1H", "HB2H", "HB3H", "HB4H", "FA1H",
                         "FA2H", "FA3H", "FA4H", "FB1H", "FB2H", "FB3H", "FB4H"};
  for (int s = 1; s <= 28; ++s) m.SpeciesTable[s].Name = names[s - 1];
  m.FileComp = 12;
  m.MetalComp = 2;
  m.DOCComp = 3;
  m.GillComp = 12;
  return m;
}

// The run's per-observation buffers, as the observation loop sets them up.
struct ReaderRun {
  ChemicalModel model = DefaultOrderModel();
  RunOptions options;
  ObservationReader reader;
  Observation obs;
  std::vector<double> totals = std::vector<double>(41, 0.0);
  SolverState state;
  ReaderRun() {
    InitSolverState(model, state);
    totals[model.GillComp] = GillSiteTotal;
  }
  SolveResult Open(std::istream& in, const std::string& name = "river.txt") {
    return OpenObservationFile(in, name, options, reader);
  }
  SolveResult Read() { return ReadObservation(reader, options, model, obs, totals); }
};

// A file of one observation line in the chosen layout.
std::string OneLineFile(bool native, const std::string& line) {
  std::string text;
  if (!native)
    for (int i = 0; i < 19; ++i) text += "header\r\n";
  text += "1\r\nheadings\r\nunits\r\n";
  if (!native) text += "description\r\n";
  return text + line + "\r\n";
}

// An engine-layout line of n unquoted fields: label, 25 C, 10 % HA, pH 7, then 1e-6.
std::string UnquotedLine(int n) {
  std::string line = "obs";
  const char* lead[] = {"25", "10", "7"};
  for (int i = 1; i < n; ++i) line += std::string(", ") + (i <= 3 ? lead[i - 1] : "1e-6");
  return line;
}

// A sheet-file line: flag, two quoted labels, then `values` numbers.
std::string SheetLine(int values) {
  std::string line = "\"T\",\"Site                \",\"Sample              \",";
  for (int i = 0; i < values; ++i) line += "         1.E-6";
  return line;
}

TEST(SplitFields, SeparatorsQuotesAndEmptyFields) {
  struct Case {
    std::string line;
    std::vector<std::string> fields;
  } cases[] = {
      {"", {}},
      {" , ,, ", {}},
      {"a,b c", {"a", "b", "c"}},
      {" ,a , ,b,", {"a", "b"}},
      {"\"x, y\",1", {"\"x, y\"", "1"}},
      {"\"T\",\"River A, upper \",  25.  7.", {"\"T\"", "\"River A, upper \"", "25.", "7."}},
      {"\"\",2", {"\"\"", "2"}},
      {"1 \"open, never closed", {"1"}},
      {"ab\"c d\"e", {"ab", "\"c d\"", "e"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitFields(c.line), c.fields) << c.line;
}

TEST(CountSeparators, UnquotedFieldsMinusOneSheetLinesEqualFieldCount) {
  EXPECT_EQ(CountSeparators(""), 0);
  EXPECT_EQ(CountSeparators("a"), 0);
  EXPECT_EQ(CountSeparators("a, b ,c"), 2);
  EXPECT_EQ(CountSeparators("a,b,"), 1);  // a separator ending the line does not count
  EXPECT_EQ(CountSeparators("\"x, y z\""), 1);
  for (int values : {13, 14, 15}) EXPECT_EQ(CountSeparators(SheetLine(values)), values + 3);
}

TEST(LeadingNumber, ReadsTheNumberAtTheStartOfAField) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"25.", 25.0}, {"-1.5E-3x", -0.0015}, {"12abc", 12.0}, {"abc", 0.0},   {"\"12\"", 0.0},
      {"", 0.0},     {".5", 0.5},           {"+3", 3.0},     {"1D2", 100.0}, {"2e", 2.0},
      {".E+0", 0.0}, {"  7", 7.0},          {"1.E-9", 1e-9}, {"-", 0.0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(LeadingNumber(c.text), c.value) << c.text;
}

// A line must hold exactly the fields the model reads: one more or one less would move
// every later value into another column. The specified texts for too many and too few
// fields come first where they apply; the count found and expected follow.
TEST(ReadObservation, FieldCountMustBeTheModels) {
  struct Case {
    bool native;
    bool expert;
    std::string line;
    std::string first;  // first line of the message; empty for the count line alone
    std::string found;  // "N fields where the model reads M"; empty when accepted
  } cases[] = {
      {true, false, UnquotedLine(14), "", ""},
      {true, false, UnquotedLine(15), "", "15 fields where the model reads 14"},
      {true, false, UnquotedLine(19), "Too many data fields in input file.",
       "19 fields where the model reads 14"},
      {true, false, UnquotedLine(13), "Too few data fields in input file ( 13).",
       "13 fields where the model reads 14"},
      {true, false, "", "Too few data fields in input file ( 0).", "0 fields where"},
      // A label with a blank, a decimal comma, an empty cell.
      {true, false,
       "River A, 25, 10, 7, 1e-6, 1e-6, 1e-6, 1e-6, 1e-6, 1e-6, 1e-6, 1e-6, 1e-6, 1e-6", "",
       "15 fields where the model reads 14"},
      {true, false, "a, 25, 10, 7,5, 1e-6, 1e-6, 1e-6, 1e-6, 1e-6, 1e-6, 1e-6, 1e-6, 1e-6, 1e-6",
       "", "15 fields where the model reads 14"},
      {true, false, "a, 25, 10, 7, 1e-6, , 1e-6, 1e-6, 1e-6, 1e-6, 1e-6, 1e-6, 1e-6, 1e-6",
       "Too few data fields in input file ( 13).", "13 fields where the model reads 14"},
      {true, false,
       "\"River A\", 25, 10, 7, 1e-6, 1e-6, 1e-6, 1e-6, 1e-6, 1e-6, 1e-6, 1e-6, 1e-6, 1e-6", "",
       ""},
      {true, true, UnquotedLine(15), "", ""},
      {true, true, UnquotedLine(14),
       "Must include a valid LA50 column in the input file to run in expert mode.",
       "14 fields where the model reads 15 (a label, temperature, humic acid, 11 input components "
       "and the LA50)"},
      {false, false, SheetLine(13), "", ""},
      {false, false, SheetLine(14), "",
       "17 fields where the model reads 16 (a flag, a site and a "
       "sample label, temperature, humic acid, 11 input components)"},
      {false, true, SheetLine(14), "", ""},
      {false, false, SheetLine(15), "Too many data fields in input file.", "18 fields"},
      {false, false, SheetLine(10), "Too few data fields in input file ( 13).", "13 fields"},
  };
  for (const Case& c : cases) {
    ReaderRun run;
    run.options.NativeFormat = c.native;
    run.options.Expert = c.expert;
    std::istringstream in(OneLineFile(c.native, c.line));
    ASSERT_FALSE(run.Open(in).failed);
    const SolveResult r = run.Read();
    SCOPED_TRACE(c.line);
    if (c.found.empty()) {
      EXPECT_FALSE(r.failed) << r.message;
      continue;
    }
    ASSERT_TRUE(r.failed);
    const std::string expectedStart = c.first.empty() ? "" : c.first + "\n";
    EXPECT_EQ(r.message.substr(0, expectedStart.size()), expectedStart) << r.message;
    EXPECT_NE(r.message.find("The line has " + c.found), std::string::npos) << r.message;
    EXPECT_NE(r.message.find("a decimal comma"), std::string::npos) << r.message;
  }
}

// A value is the whole field, in every row, solved or not: text after the number is
// refused rather than dropped. The desktop's ".E+0" is its zero.
TEST(ReadObservation, ValueIsTheWholeField) {
  struct Case {
    const char* pH;
    bool ok;
  } cases[] = {{"7.5", true},    {"7.", true},   {"-.5e1", true}, {".E+0", true}, {"1D1", true},
               {"7.5.1", false}, {"7pH", false}, {"7e", false},   {".", false},   {"\"7\"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pH);
    ReaderRun run;
    std::string line = UnquotedLine(14);
    line.replace(line.find(", 7,"), 4, std::string(", ") + c.pH + ",");
    std::istringstream in(OneLineFile(true, line));
    ASSERT_FALSE(run.Open(in).failed);
    const SolveResult r = run.Read();
    EXPECT_EQ(r.failed, !c.ok) << r.message;
    if (!c.ok) {
      EXPECT_EQ(r.message,
                std::string("Input file river.txt, line 4, observation 1 (\"obs\"): the pH \"") +
                    c.pH + "\" is not a number.");
    }
  }
}

TEST(ReadObservation, SheetFileValuesInSolverUnits) {
  ReaderRun run;
  run.options.NativeFormat = false;
  std::ifstream in(VESK_TEST_DATA "/io/sheet.vesk", std::ios::binary);
  ASSERT_TRUE(in);
  ASSERT_FALSE(run.Open(in, "sheet.vesk").failed);
  EXPECT_EQ(run.reader.obsCount, 3);

  // Labels with blanks and commas inside quotes, metal -999: toxicity mode.
  ASSERT_FALSE(run.Read().failed);
  const Observation& o = run.obs;
  EXPECT_EQ(o.SiteLabel, "\"River A, upper reach\"");
  EXPECT_EQ(o.SampleLabel, "\"S1" + std::string(18, ' ') + "\"");
  EXPECT_EQ(o.SampleLabel.size(), 22u);
  EXPECT_TRUE(o.Compute);
  EXPECT_TRUE(o.ToxicityMode);
  EXPECT_EQ(o.ObservationTemp, 298.0f);
  EXPECT_EQ(o.HAFraction, 0.5f);
  // The run puts them into the solver state, the hydrogen ion starting at its total.
  SetObservationStart(o, run.totals, run.state);
  EXPECT_EQ(run.state.ObservationTemp, 298.0f);
  EXPECT_EQ(run.state.HAFraction, 0.5f);
  EXPECT_DOUBLE_EQ(run.totals[1], 1e-7);
  EXPECT_EQ(run.state.SpeciesConc[1], run.totals[1]);
  EXPECT_EQ(run.totals[2], 1e-8);
  EXPECT_DOUBLE_EQ(run.totals[3], 0.01);
  EXPECT_DOUBLE_EQ(run.totals[4], 6.97e-4);
  EXPECT_DOUBLE_EQ(run.totals[11], 1e-9);
  EXPECT_EQ(run.totals[12], GillSiteTotal);
  for (int c = 13; c <= 28; ++c) EXPECT_EQ(run.totals[c], static_cast<double>(0.0001f)) << c;
  EXPECT_NE(static_cast<double>(0.0001f), 0.0001);  // the single-precision value is the one used

  // Flag "F": written but not solved; a -999 other than the metal is kept as it is.
  ASSERT_FALSE(run.Read().failed);
  EXPECT_EQ(o.SiteLabel, "\"Lake B" + std::string(14, ' ') + "\"");
  EXPECT_EQ(o.SampleLabel, "\"S 2, dup" + std::string(12, ' ') + "\"");
  EXPECT_FALSE(o.Compute);
  EXPECT_FALSE(o.ToxicityMode);
  EXPECT_EQ(o.ObservationTemp, 285.5f);
  EXPECT_DOUBLE_EQ(run.totals[1], std::pow(10.0, -8.25));
  EXPECT_EQ(run.totals[2], 1.5e-7);
  EXPECT_DOUBLE_EQ(run.totals[3], 0.001);
  EXPECT_EQ(run.totals[5], -999.0);

  // A metal of -989 is a measured value, not a request for the LC50.
  ASSERT_FALSE(run.Read().failed);
  EXPECT_FALSE(o.ToxicityMode);
  EXPECT_EQ(run.totals[2], -989.0);
  EXPECT_EQ(o.ObservationTemp, 273.0f);
  EXPECT_EQ(run.totals[11], 0.0);
  EXPECT_EQ(run.reader.obsRead, 3);
}

TEST(ReadObservation, ReadsTheShippedExampleSheet) {
  ReaderRun run;
  run.options.NativeFormat = false;
  std::ifstream in(VESK_SOURCE_DIR "/data/Data/Example.vesk", std::ios::binary);
  ASSERT_TRUE(in);
  ASSERT_FALSE(run.Open(in, "Example.vesk").failed);
  ASSERT_EQ(run.reader.obsCount, 12);
  for (int k = 1; k <= 12; ++k) {
    const SolveResult r = run.Read();
    ASSERT_FALSE(r.failed) << k << ": " << r.message;
    EXPECT_TRUE(run.obs.Compute && run.obs.ToxicityMode) << k;
  }
  EXPECT_EQ(run.obs.SiteLabel, "\"ISO 6341 medium     \"");
  EXPECT_EQ(run.obs.ObservationTemp, 293.0f);
  EXPECT_DOUBLE_EQ(run.totals[11], 1e-10);
}

TEST(ReadObservation, ValidityFlagNeedsACapitalT) {
  struct Case {
    const char* flag;
    bool compute;
  } cases[] = {
      {"\"T\"", true}, {"\"TRUE\"", true}, {"\"xT\"", true}, {"\"t\"", false}, {"\"F\"", false}};
  for (const Case& c : cases) {
    ReaderRun run;
    run.options.NativeFormat = false;
    std::string line = SheetLine(13);
    line.replace(0, 3, c.flag);
    std::istringstream in(OneLineFile(false, line));
    ASSERT_FALSE(run.Open(in).failed);
    ASSERT_FALSE(run.Read().failed);
    EXPECT_EQ(run.obs.Compute, c.compute) << c.flag;
  }
}

TEST(ReadObservation, EngineLayoutFromLFOnlyFile) {
  ReaderRun run;
  run.obs.SiteLabel = "kept";
  std::ifstream in(VESK_TEST_DATA "/io/river.txt", std::ios::binary);
  ASSERT_TRUE(in);
  ASSERT_FALSE(run.Open(in).failed);
  EXPECT_EQ(run.reader.obsCount, 3);

  ASSERT_FALSE(run.Read().failed);
  EXPECT_EQ(run.obs.SampleLabel, "hard_pH8.0");
  EXPECT_EQ(run.obs.SiteLabel, "kept");  // the engine layout has no site label
  EXPECT_TRUE(run.obs.Compute);
  EXPECT_TRUE(run.obs.ToxicityMode);
  EXPECT_DOUBLE_EQ(run.totals[1], 1e-8);
  EXPECT_DOUBLE_EQ(run.totals[3], 0.001);

  // A line starting with a comma takes its first field from the first non-separator.
  ASSERT_FALSE(run.Read().failed);
  EXPECT_EQ(run.obs.SampleLabel, "soft_pH6.5");
  EXPECT_EQ(run.obs.ObservationTemp, 288.0f);
  EXPECT_EQ(run.obs.HAFraction, 0.4f);
  EXPECT_FALSE(run.obs.ToxicityMode);
  EXPECT_EQ(run.totals[2], 2.5e-8);
  EXPECT_DOUBLE_EQ(run.totals[3], 0.006);

  // The file announces 3 observations but holds 2.
  const SolveResult r = run.Read();
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.message, "Input file river.txt ends after 2 of 3 observations.");
}

// A parameter file may list input components after the gill site: they are read in
// file order after those before it (the order of the desktop's columns), the gill slot
// keeps the gill site total and the expert LA50 follows the last of them.
TEST(ReadObservation, ComponentsAfterTheGillAreReadInOrder) {
  ReaderRun run;
  std::swap(run.model.SpeciesTable[11].Name,
            run.model.SpeciesTable[12].Name);  // ... Cl, CO3, Gill, S
  run.model.GillComp = 11;
  EXPECT_EQ(InputComponents(run.model), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12}));
  run.totals.assign(41, 0.0);
  run.totals[11] = GillSiteTotal;
  run.options.Expert = true;
  std::istringstream in(OneLineFile(true, UnquotedLine(13) + ", 3e-9, 2.5"));
  ASSERT_FALSE(run.Open(in).failed);
  const SolveResult r = run.Read();
  ASSERT_FALSE(r.failed) << r.message;
  EXPECT_EQ(run.totals[10], 1e-6);
  EXPECT_EQ(run.totals[11], GillSiteTotal);
  EXPECT_EQ(run.totals[12], 3e-9);
  EXPECT_DOUBLE_EQ(run.obs.InputLA50, 2.5 * GillSiteTotal / 1e6);
}

TEST(ReadObservation, ExpertModeLA50) {
  struct Case {
    std::string la50;  // appended as field 15; empty for no LA50 column
    std::string message;
    double inputLA50;
  } cases[] = {
      {", 3.0", "", 3.0 * GillSiteTotal / 1e6},
      {", 0", "", 0.0},
      {", -1", "Must input valid LA50 to run in expert mode.", 0.0},
      {"", "Must include a valid LA50 column in the input file to run in expert mode.", 0.0},
  };
  for (const Case& c : cases) {
    ReaderRun run;
    run.options.Expert = true;
    std::istringstream in(OneLineFile(true, UnquotedLine(14) + c.la50));
    ASSERT_FALSE(run.Open(in).failed);
    const SolveResult r = run.Read();
    // The first line: the count of fields found and expected follows on the next.
    EXPECT_EQ(r.message.substr(0, r.message.find('\n')), c.message) << c.la50;
    if (!r.failed) {
      EXPECT_DOUBLE_EQ(run.obs.InputLA50, c.inputLA50) << c.la50;
    }
  }
}

TEST(OpenObservationFile, BadCountLines) {
  struct Case {
    bool native;
    std::string text;
    std::string message;
  } cases[] = {
      {true, "abc\r\n",
       "Input file river.txt, line 1: the observation count \"abc\" is not a number."},
      {true, "12x, more\r\n",
       "Input file river.txt, line 1: the observation count \"12x\" is not a number."},
      {true, "\r\n", "Input file river.txt, line 1: the observation count \"\" is not a number."},
      {true, "-3\r\n", "Input file river.txt, line 1: the observation count -3 is negative."},
      {true, "40000\r\n",
       "Input file river.txt, line 1: the observation count 40000 is above the limit of 32767."},
      {true, "", "Input file river.txt ends before its observation count (line 1)."},
      {false, "2.0.0\r\n13 0\r\n\r\n\r\n13 25000\r\n",
       "Input file river.txt ends before its observation count (line 20)."},
      {false,
       [] {
         std::string s;
         for (int i = 0; i < 19; ++i) s += "h\n";
         return s + "many\n";
       }(),
       "Input file river.txt, line 20: the observation count \"many\" is not a number."},
  };
  for (const Case& c : cases) {
    ReaderRun run;
    run.options.NativeFormat = c.native;
    std::istringstream in(c.text);
    const SolveResult r = run.Open(in);
    EXPECT_TRUE(r.failed) << c.text;
    EXPECT_EQ(r.message, c.message);
  }
}

TEST(OpenObservationFile, CountIsTheFirstItemRounded) {
  struct Case {
    const char* text;
    int count;
  } cases[] = {{"6\r\n", 6}, {" 4, observations\n", 4}, {"2.6 x\n", 3}, {"0\n", 0}, {"-0.2\n", 0}};
  for (const Case& c : cases) {
    ReaderRun run;
    std::istringstream in(c.text);
    ASSERT_FALSE(run.Open(in).failed) << c.text;
    EXPECT_EQ(run.reader.obsCount, c.count) << c.text;
  }
}

}  // namespace
}  // namespace vesk
