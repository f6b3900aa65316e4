/*
 * Tests LoadParameterFile, from a stream and from paths to fixture files, and the line reader
 * beneath it. BaseFile builds a small valid file. Each test replaces one piece of it with Replace,
 * then checks either the loaded model or the exact failure message with its line number. The
 * loaded model is checked for its components, its species moved past the sixteen organic site
 * components, its linked list, settings and keywords, and the solver's start state. A failed load
 * must leave the model untouched. The last test covers the line ends and byte-order mark that
 * ReadTextLine accepts.
 */
#include "engine/model/parameter_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "engine/model/text_reader.h"

namespace vesk {
namespace {

// An absolute path under the test data folder, so the THERMO line finds the database whatever the
// working folder.
const std::string kTinyDb = std::string(VESK_TEST_DATA) + "/model/tiny.db";

// A small model: three components, three species, one linked list of surface species.
std::string BaseFile() {
  return "Column model parameter file, Ver 3.00\r\n"
         "Test model for the loader\r\n"
         "Counts: components, species, phases, lists\r\n"
         "3, 3, 0, 1\r\n"
         "Name, Charge, Type, Activity, Site density\r\n"
         "H, 1, 4, 2, 1\r\n"
         "Ca, 2, 1, 2, 1\r\n"
         "Gill, -1, 11, 4, 2.5e-05\r\n"
         "Species\r\n"
         "Name, Type, Act, TempCorr, Flag, coefficients..., logK, logK2, dH, Tref, reserved\r\n"
         "OH, 0, 2, 0, 0, -1, 0, 0, -14, 0, 0, 298.15, 0\r\n"
         "Gill-Ca, 10, 4, 0, 0, 0, 1, 1, 4.0, 0, 0, 298.15, 0\r\n"
         "Gill-H, 10, 4, 1, 0, 1:0, 0, 1,\r\n"
         "  5.4, 0, -1000, 298.15, 0\r\n"
         "Linked lists\r\n"
         "count, members\r\n"
         "3, 3, 5, 6\r\n"
         "Phases\r\n"
         "Name, TempCorr, reserved, coefficients..., logK, reserved, dH, Tref, Amount\r\n"
         "Settings\r\n"
         "\r\n"
         "\r\n"
         "  Test model  \r\n"
         "1\r\n"
         "Label ?? comment\r\n"
         "\r\n"
         "0\r\n"
         "                               not counted: 31 blanks first\r\n"
         "2   simulation type\r\n"
         "0\r\n"
         "0\n"
         "1.0E-4 criterion\r\n"
         "250\r\n"
         "0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n"
         "[Metal]: Ca\r\n"
         "[Gill]: Gill\r\n"
         "[Gill-Metal]: Gill-Ca\r\n"
         "[Gill-Metal]: Gill-H /N\r\n"
         "stray line without a label: skipped, not another Gill-Metal entry\r\n"
         "[Unknown]: skipped\r\n"
         "[THERMO]: " +
         kTinyDb +
         "\r\n"
         "[CRITICAL]: 3.5 nmol/g\r\n"
         "[END]\r\n"
         "after the end: never read\r\n";
}

// Replaces only the first occurrence; a missing from fails the test through EXPECT_NE and returns
// the text unchanged, so a mistyped case cannot pass by loading the untouched file.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The stream is named test.dat, the name every located message starts with.
SolveResult Load(const std::string& text, ChemicalModel& model) {
  std::istringstream in(text);
  return LoadParameterFile(in, "test.dat", model);
}

TEST(ParameterFile, LoadsFileContentsAndExpandsForOrganicSites) {
  ChemicalModel m;
  const SolveResult r = Load(BaseFile(), m);
  ASSERT_FALSE(r.failed) << r.message;

  EXPECT_EQ(m.FileComp, 3);
  // 3 file components plus 16 site components, so the file species 4, 5 and 6 become 20, 21 and
  // 22.
  EXPECT_EQ(m.NComp, 3 + 16);
  EXPECT_EQ(m.SpeciesTable[3].Name, "Gill");
  EXPECT_EQ(m.SpeciesTable[3].SpeciesType, SpeciesSurface);
  EXPECT_EQ(m.SpeciesTable[3].CompType, CompTotalGiven);
  EXPECT_EQ(m.SpeciesTable[1].CompType, CompChargeBalance);
  EXPECT_FLOAT_EQ(m.SpeciesTable[3].SiteDensity, 2.5e-05f);
  EXPECT_EQ(m.SpeciesTable[4].Name, "HA1H");

  // File species moved up by 16, with their fields and coefficients.
  const int oh = 4 + 16, gillCa = 5 + 16, gillH = 6 + 16;
  EXPECT_EQ(m.SpeciesTable[oh].Name, "OH");
  EXPECT_FLOAT_EQ(m.SpeciesTable[oh].K, 1e-14f);
  EXPECT_FLOAT_EQ(m.ReactionCoef(oh, 1), -1.0f);
  EXPECT_FLOAT_EQ(m.SpeciesTable[oh].Charge, -1.0f);
  // Charge comes from the components: Gill-Ca is Ca 2 plus Gill -1 = 1, and Gill-H is H 1 plus
  // Gill -1 = 0.
  EXPECT_FLOAT_EQ(m.SpeciesTable[gillCa].Charge, 1.0f);
  EXPECT_EQ(m.SpeciesTable[gillCa].SpeciesType, SpeciesSurface);
  // "1:0": reaction coefficient 1, no share in the mass balance; the record went on
  // on the next line.
  EXPECT_FLOAT_EQ(m.ReactionCoef(gillH, 1), 1.0f);
  EXPECT_FLOAT_EQ(m.BalanceCoef(gillH, 1), 0.0f);
  EXPECT_FLOAT_EQ(m.BalanceCoef(gillH, 3), 1.0f);
  EXPECT_FLOAT_EQ(m.SpeciesTable[gillH].Charge, 0.0f);
  EXPECT_EQ(m.SpeciesTable[gillH].TempCorrect, 1);
  EXPECT_FLOAT_EQ(m.SpeciesTable[gillH].Enthalpy, -1000.0f);
  EXPECT_FLOAT_EQ(m.SpeciesTable[gillH].RefTemp, 298.15f);

  // The list keeps referring to the same species.
  ASSERT_EQ(m.NLists, 1);
  // The file's list 3, 5, 6 is renumbered to match the moved species; component 3 keeps its
  // number.
  EXPECT_EQ(m.Lists[1].Members, (std::vector<int>{3, gillCa, gillH}));
  EXPECT_EQ(m.SpeciesTable[gillH].ListHead, 3);
  EXPECT_EQ(m.SpeciesTable[3].ListHead, 3);
  // Species in no list have ListHead 0; each list member, its head included, points at the head.
  EXPECT_EQ(m.SpeciesTable[oh].ListHead, 0);

  // Settings: blank lines and lines blank in their first 30 characters do not count.
  EXPECT_EQ(m.Settings.Title, "Test model");
  // The label keeps only the text before its comment marker.
  EXPECT_EQ(m.Settings.Label, "Label");
  EXPECT_EQ(m.Settings.SimulationType, 2);
  EXPECT_FLOAT_EQ(m.Settings.ConvergenceCriterion, 1e-4f);
  EXPECT_EQ(m.Settings.MaxIter, 250);

  // Keywords and the references looked up after loading.
  EXPECT_EQ(m.MetalName, "Ca");
  // The metal name resolves to component 2; no DOC component is named, so DOCComp is 0.
  EXPECT_EQ(m.MetalComp, 2);
  EXPECT_EQ(m.GillComp, 3);
  EXPECT_EQ(m.DOCComp, 0);
  ASSERT_EQ(m.GillMetal.size(), 2u);
  EXPECT_EQ(m.GillMetal[0].Name, "Gill-Ca");
  // The /N suffix keeps the entry but marks it not counted.
  EXPECT_TRUE(m.GillMetal[0].Counted);
  EXPECT_EQ(m.GillMetal[0].Species, gillCa);
  EXPECT_EQ(m.GillMetal[1].Name, "Gill-H");
  EXPECT_FALSE(m.GillMetal[1].Counted);
  EXPECT_EQ(m.GillMetal[1].Species, gillH);
  EXPECT_FLOAT_EQ(m.CriticalAccumulation, 3.5f);
  // EntryOfComp maps each component to its database entry, with 0 for a component the database
  // lacks.
  EXPECT_EQ(m.EntryOfComp[1], 1);  // H
  EXPECT_EQ(m.EntryOfComp[2], 4);  // Ca
  EXPECT_EQ(m.EntryOfComp[3], 0);

  // The solver's bookkeeping is built: constants at reference temperature copied.
  EXPECT_FLOAT_EQ(m.Start.Transformed.KT[oh], 1e-14f);
  EXPECT_FLOAT_EQ(m.Start.Transformed.KTrans[oh], 1e-14f);
  EXPECT_GT(m.Start.Transformed.NActive, 0);
}

TEST(ParameterFile, KeywordValueSkipsOneSeparatorCharacter) {
  ChemicalModel m;
  const std::string text = Replace(BaseFile(), "[Metal]: Ca", "[Metal]Ca");
  ASSERT_FALSE(Load(text, m).failed);
  // The value starts one character after the closing bracket whatever that character is, so
  // "[Metal]Ca" loses the C.
  EXPECT_EQ(m.MetalName, "a");
}

// Each case applies one replacement to BaseFile, plus a second when from2 is set, and expects the
// load to fail with the given message.
TEST(ParameterFile, LoadErrors) {
  struct Case {
    const char* what;
    std::string from, to;
    std::string message;  // exact, or the start of a located message
    bool exact;
    std::string from2 = {}, to2 = {};
  };
  std::string elevenGillMetal;
  for (int i = 0; i < 11; ++i) elevenGillMetal += "[Gill-Metal]: Gill-Ca\r\n";
  const Case cases[] = {
      {"header", "Column model parameter file, Ver", "Column model file, Ver",
       "test.dat is not a TALVEN/COLUMN data file.", true},
      {"components", "3, 3, 0, 1", "32, 3, 0, 1",
       "Number of components is greater than maximum.\ntest.dat, line 4: 32 components, at most "
       "31.",
       true},
      {"species", "3, 3, 0, 1", "3, 138, 0, 1", "Number of species is greater than maximum.\n",
       false},
      {"phases and lists", "3, 3, 0, 1", "3, 3, 3, 3",
       "Number of lists is greater than maximum.\ntest.dat, line 4: 3 lists, at most 2.", true},
      {"charge fraction", "Ca, 2, 1, 2, 1", "Ca, 0, 1, 5, 1",
       "A charge of zero was specified for a charge fraction component (Ca ).", true},
      {"two lists", "3, 3, 0, 1", "3, 3, 0, 2",
       "The species Gill-Ca appears in more than one linked list.", true, "3, 3, 5, 6\r\n",
       "3, 3, 5, 6\r\n1, 5\r\n"},
      {"type code", "Ca, 2, 1, 2, 1", "Ca, 2, 3, 2, 1",
       "test.dat, line 7: component Ca has the type code 3", false},
      {"not a number", "0, -14, 0", "0, x14, 0",
       "test.dat, line 11: expected a number for log K of species OH, found 'x14'.", true},
      {"constant beyond single", "0, -14, 0", "0, 40, 0",
       "test.dat, line 11: log K of species OH gives a constant beyond the single-precision range.",
       true},
      {"bad coefficient", "0, 1:0, 0", "0, 1:, 0", "test.dat, line 13: expected a coefficient",
       false},
      {"list member", "3, 3, 5, 6", "3, 3, 5, 60",
       "test.dat, line 17: member 3 of linked list 1 is species 60", false},
      {"mole fraction in no list", "3, 3, 5, 6", "2, 3, 5",
       "test.dat: species Gill-H has activity method 4 but belongs to no linked list.", true},
      {"extra field", "OH, 0, 2, 0, 0, -1, 0, 0, -14, 0, 0, 298.15, 0",
       "OH, 0, 2, 0, 0, -1, 0, 0, -14, 0, 0, 298.15, 0, 7", "test.dat, line 11: unexpected text",
       false},
      {"setting", "250\r\n", "many\r\n", "test.dat, line 33: setting 9 must start with a number",
       false},
      {"critical", "[CRITICAL]: 3.5", "[CRITICAL]: high", "test.dat, line 48: expected a number",
       false},
      {"no end", "[END]", "[ENDE]",
       "test.dat: the file ends after line 50, before the [END] keyword line.", true},
      {"eleven Gill-Metal entries", "[Gill-Metal]: Gill-Ca\r\n", elevenGillMetal,
       "test.dat, line 53: more than 10 Gill-Metal entries.", true},
      {"database", "[THERMO]: " + kTinyDb, "[THERMO]: nowhere.db", "File nowhere.db not found.",
       true},
      {"no database", "[THERMO]: " + kTinyDb, "[THERMO]:", "test.dat: no [THERMO] keyword line",
       false},
      // Values without a physical meaning, refused where they stand.
      {"component name twice", "Ca, 2, 1, 2, 1", "H, 2, 1, 2, 1",
       "test.dat, line 7: the name H is used twice: by the component of this line and by the "
       "component of line 6.",
       true},
      {"species named as a component", "OH, 0, 2, 0, 0, -1", "Ca, 0, 2, 0, 0, -1",
       "test.dat, line 11: the name Ca is used twice: by the species of this line and by the "
       "component of line 7.",
       true},
      {"site density 0", "Gill, -1, 11, 4, 2.5e-05", "Gill, -1, 11, 4, 0",
       "test.dat, line 8: component Gill has the site density 0; it must be above 0.", true},
      {"activity method 7", "Ca, 2, 1, 2, 1", "Ca, 2, 1, 7, 1",
       "test.dat, line 7: component Ca has the activity method 7; the methods are 1 to 6.", true},
      {"reference temperature 0 K", "5.4, 0, -1000, 298.15, 0", "5.4, 0, -1000, 0, 0",
       "test.dat, line 14: species Gill-H is corrected for temperature but has the reference "
       "temperature 0 K; it must be above 0 K.",
       true},
      {"list head not a fraction method", "Gill, -1, 11, 4,", "Gill, -1, 11, 2,",
       "test.dat, line 17: linked list 1 starts with Gill, whose activity method 2", false},
      {"criterion 0", "1.0E-4 criterion", "0 criterion",
       "test.dat, line 32: setting 8, the convergence criterion, is 0; it is a relative error and "
       "must be above 0 and below 1.",
       true},
      {"criterion 1", "1.0E-4 criterion", "1 criterion", "test.dat, line 32: setting 8", false},
      {"criterion negative", "1.0E-4 criterion", "-1e-4", "test.dat, line 32: setting 8", false},
      {"no iterations", "250\r\n", "0\r\n",
       "test.dat, line 33: setting 9, the iteration limit, is 0; it must be 1 or more.", true},
      {"negative critical accumulation", "[CRITICAL]: 3.5", "[CRITICAL]: -3.5",
       "test.dat, line 48: the critical accumulation -3.5 nmol/g wet is negative.", true},
  };
  for (const Case& c : cases) {
    std::string text = Replace(BaseFile(), c.from, c.to);
    if (!c.from2.empty()) text = Replace(text, c.from2, c.to2);

    ChemicalModel m;
    // A value no real load gives, so any write into the model before the failure shows up below.
    m.NComp = 99;  // a failed load leaves the model alone
    const SolveResult r = Load(text, m);
    EXPECT_TRUE(r.failed) << c.what;
    if (c.exact)
      EXPECT_EQ(r.message, c.message) << c.what;
    else
      EXPECT_EQ(r.message.substr(0, c.message.size()), c.message) << c.what;
    EXPECT_EQ(m.NComp, 99) << c.what;
  }
}

TEST(ParameterFile, AcceptedLimitsAndTruncation) {
  // 31 components pass the count check (the file then ends early).
  ChemicalModel m;
  SolveResult r = Load(Replace(BaseFile(), "3, 3, 0, 1", "31, 3, 0, 1"), m);
  ASSERT_TRUE(r.failed);
  EXPECT_EQ(
      r.message,
      "test.dat, line 10: expected a number for the charge of component Species, found 'Name'.");

  // A file that ends inside a record names what was still expected.
  const std::string text = BaseFile();
  // Cutting before Gill-Ca leaves only the OH record, so the file ends while the second species'
  // name is still expected.
  r = Load(text.substr(0, text.find("Gill-Ca, 10")), m);
  ASSERT_TRUE(r.failed);
  EXPECT_EQ(r.message, "test.dat: the file ends after line 11, before the name of species 2.");
}

TEST(ParameterFile, TwoPhaseFixtureFindsDatabaseBesideIt) {
  // THERMO names "tiny.db" without a folder: it is found beside the parameter file.
  ChemicalModel m;
  const SolveResult r = LoadParameterFile(std::string(VESK_TEST_DATA) + "/model/two-phase.dat", m);
  ASSERT_FALSE(r.failed) << r.message;
  ASSERT_EQ(m.NPhases, 2);
  // CO2(g) (H 2, CO3 1) has one available component, so it is assigned first.
  EXPECT_EQ(m.Phases[2].ControlComp, 3);
  EXPECT_EQ(m.Phases[1].ControlComp, 2);
  EXPECT_EQ(m.Start.CompType[2], CompPhaseControlled);
  EXPECT_EQ(m.Start.CompType[3], CompPhaseControlled);
  EXPECT_EQ(m.Start.PhaseStatus[2], PhasePresent);  // amount -1
  EXPECT_EQ(m.Start.Transformed.AmountOrder, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(m.Start.Transformed.TransformOrder, (std::vector<int>{0, 2, 1}));
  EXPECT_NEAR(std::log10(m.Phases[1].K), -8.48, 1e-5);
  // Phase coefficients exist for the site components too, as zeros.
  ASSERT_EQ(static_cast<int>(m.Phases[1].Coef.size()), m.NComp + 1);
  EXPECT_EQ(m.Phases[1].Coef[m.NComp], 0.0f);
}

TEST(ParameterFile, ReferenceModelLoads) {
  ChemicalModel m;
  const SolveResult r =
      LoadParameterFile(std::string(VESK_TEST_DATA) + "/run/copper-reference.dat", m);
  ASSERT_FALSE(r.failed) << r.message;
  EXPECT_EQ(m.NComp, 12 + 16);
  EXPECT_EQ(m.MetalComp, 2);
  EXPECT_EQ(m.GillComp, 12);
  EXPECT_EQ(m.DOCComp, 3);
  ASSERT_EQ(m.GillMetal.size(), 2u);
  EXPECT_EQ(m.SpeciesTable[m.GillMetal[1].Species].Name, "Gill-CuOH");
  EXPECT_FLOAT_EQ(m.CriticalAccumulation, 3.0f);
  // Every species' charge is the sum of its components' charges.
  for (int s = m.NComp + 1; s <= m.NSpecies; ++s) {
    if (m.SpeciesTable[s].OrganicComputed || m.SpeciesTable[s].ActivityMethod == ActDonnan)
      continue;
    float z = 0.0f;
    for (int c = 1; c <= m.NComp; ++c) z += m.SpeciesTable[c].Charge * m.ReactionCoef(s, c);
    EXPECT_FLOAT_EQ(m.SpeciesTable[s].Charge, z) << m.SpeciesTable[s].Name;
  }
  EXPECT_EQ(FindSpecies(m, "HA1-Cu"), 83);
  EXPECT_EQ(m.Organic.Entries[6].ModelSpecies, 2);
}

// Every reader takes its lines from ReadTextLine: LF, CR LF and a lone CR end a line,
// and a UTF-8 byte-order mark before the first line is no part of it.
TEST(ReadTextLine, LineEndsAndByteOrderMark) {
  // In the second text, "\r\r" gives an empty line and the trailing CR adds none. The byte strings
  // are split so that the hex escape before b stops at its two digits and does not take in the
  // letter.
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\r\nb\nc", {"a", "b", "c"}},
      {"a\rb\r\rc\r", {"a", "b", "", "c"}},
      {"\xEF\xBB\xBF"
       "Column\r\n",
       {"Column"}},
      {"\xEF\xBB\xBF", {}},
      {"\xEF\xBBx\n", {"\xEF\xBBx"}},  // not a mark: the bytes are text
      {"a\n\xEF\xBB\xBF"
       "b\n",
       {"a",
        "\xEF\xBB\xBF"
        "b"}},  // only at the start
  };
  for (const Case& c : cases) {
    std::istringstream in(c.text);
    std::vector<std::string> lines;
    // Reading stops at the first result other than Ok, so a text holding only the mark gives no
    // lines.
    for (std::string line; ReadTextLine(in, line) == LineRead::Ok;) lines.push_back(line);
    EXPECT_EQ(lines, c.lines) << c.text;
  }
}

}  // namespace
}  // namespace vesk
