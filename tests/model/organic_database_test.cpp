/*
 * Tests reading an organic binding database and expanding a small model with it. Each test joins
 * the fixed header, an entry count and entry lines into database text, reads it with
 * ReadOrganicDatabase and passes it with a four-component model to AddOrganicModel. It then checks
 * where the added species land, their names, constants and coefficients, the binding tables kept
 * in m.Organic, and the exact messages for bad input. Expand returns a read failure before any
 * expansion is tried, so parse errors and expansion errors come back the same way.
 */
#include "engine/model/organic_database.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

namespace vesk {
namespace {

const char* const kHeader =
    "Test database, with a comma in its title\n"
    "Humic acid, 0.004, 4, 8, 3, 3, -300, 0.4, 1.7E-9, 15000\n"
    "Fulvic acid, 0.005, 3, 9, 3, 6, -100, 0.4, 8.0E-10, 1500\n"
    "Donnan maximum fraction, 0.25\n"
    "Donnan charge constant, 1000\n";

// Each base ion lists itself as its only ingredient with coefficient 1; complexes list ingredient
// entry numbers, coefficients and log K. The last two fields are the humic and fulvic pK, and 999
// there means the entry binds to no site.
const char* const kEntries =
    "1, H, 1, 0, 0, 0, 0, 0, 0, 0.0, 0.0, 999, 999\n"
    "4, Ca, 2, 4, 0, 0, 1, 0, 0, 0.0, 0.0, 3.4, 3.2\n"
    "6, Cu, 2, 6, 0, 0, 1, 0, 0, 0.0, 0.0, 1.9, 1.3\n"
    "7, Ag, 1, 7, 0, 0, 1, 0, 0, 0.0, 0.0, 2.5, 2.5\n"
    "51, OH, -1, 0, 0, 0, 0, 0, 0, 0.0, 0.0, 999, 999\n"
    "52, Cl, -1, 52, 0, 0, 1, 0, 0, 0.0, 0.0, 999, 999\n"
    "55, CO3, -2, 55, 0, 0, 1, 0, 0, 0.0, 0.0, 999, 999\n"
    "101, HCO3, -1, 1, 55, 0, 1, 1, 0, 10.3, -3.5, 999, 999\n"
    "102, AgCl, 0, 7, 52, 0, 1, 1, 0, 3.31, 0.0, 999, 999\n"
    "103, CuCO3, 0, 6, 55, 0, 1, 1, 0, 6.77, 0.0, 2.0, 1.5\n"
    "104, CuOH, 1, 6, 51, 0, 1, 1, 0, 6.5, 0.0, 999, 999\n";

// The count is written as given and not taken from the entries, so a count above the number of
// records makes the read run out of lines.
std::string Database(const std::string& entries, int count) {
  return std::string(kHeader) + "Number of entries, " + std::to_string(count) + "\n" + entries;
}

// The file's own model: H, Ca, Cu, CO3 and one species.
ChemicalModel FileModel() {
  ChemicalModel m;
  // Four components and five species, all indexed from 1; the empty name fills the unused slot 0.
  ResizeModel(m, 4, 5, 0, 0);
  const char* names[] = {"", "H", "Ca", "Cu", "CO3", "CaCO3s"};
  for (int s = 1; s <= 5; ++s) m.SpeciesTable[s].Name = names[s];
  // Each component is also its own species, with coefficient 1 in both the reaction and the
  // balance matrix.
  for (int c = 1; c <= 4; ++c) m.ReactionCoef(c, c) = m.BalanceCoef(c, c) = 1.0f;
  m.ReactionCoef(5, 2) = m.BalanceCoef(5, 2) = 1.0f;
  m.ReactionCoef(5, 4) = m.BalanceCoef(5, 4) = 1.0f;
  m.SpeciesTable[5].K = 1e3f;
  return m;
}

// FileModel is built fresh on every call, so no test sees another's expansion.
SolveResult Expand(const std::string& dbText, ChemicalModel& out) {
  std::istringstream in(dbText);
  DatabaseContents db;
  SolveResult r = ReadOrganicDatabase(in, "db.txt", db);
  if (r.failed) return r;
  return AddOrganicModel(FileModel(), db, "db.txt", out);
}

// FindSpecies gives a species index, which is the right column only for components, because
// component c is species c; a name it cannot find gives 0.
float Coef(const ChemicalModel& m, int s, const char* comp) {
  return m.ReactionCoef(s, FindSpecies(m, comp));
}

// Layout traced by the asserts: components 1 to 4, sixteen site components 5 to 20, CaCO3s moved
// to 21, deprotonated sites 22 to 37, Ca binding 38 to 53, Cu binding 54 to 69, HCO3 70, CuCO3 71
// with its site species 72 to 87, CuOH 88. Ag and Cl are in no model component, so they add
// nothing.
TEST(OrganicModel, SitesDeprotonatedSpeciesComplexesAndMetalSites) {
  ChemicalModel m;
  const SolveResult r = Expand(Database(kEntries, 11), m);
  ASSERT_FALSE(r.failed) << r.message;

  // Sites after the file's components; the file species moved up by 16.
  EXPECT_EQ(m.NComp, 20);
  EXPECT_EQ(m.FileComp, 4);
  EXPECT_EQ(m.SpeciesTable[5].Name, "HA1H");
  EXPECT_EQ(m.SpeciesTable[20].Name, "FB4H");
  EXPECT_EQ(m.SpeciesTable[5].ActivityMethod, ActDonnan);
  EXPECT_EQ(m.SpeciesTable[5].CompType, CompTotalGiven);
  EXPECT_EQ(m.SpeciesTable[21].Name, "CaCO3s");
  EXPECT_FLOAT_EQ(m.SpeciesTable[21].K, 1e3f);
  EXPECT_FLOAT_EQ(m.ReactionCoef(21, 4), 1.0f);

  // Deprotonated sites: pK 2.5, 3.5, 4.5, 5.5 for humic kind A with pKA 4, delta 3.
  const double pk[] = {2.5, 3.5, 4.5, 5.5};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(std::log10(m.SpeciesTable[22 + k].K), -pk[k], 1e-6);
  EXPECT_EQ(m.SpeciesTable[22].Name, "HA1");
  EXPECT_EQ(m.SpeciesTable[37].Name, "FB4");
  EXPECT_FLOAT_EQ(m.SpeciesTable[22].Charge, -1.0f);
  EXPECT_FLOAT_EQ(m.SpeciesTable[22].RefTemp, 273.0f);
  EXPECT_TRUE(m.SpeciesTable[22].OrganicComputed);
  EXPECT_FLOAT_EQ(m.ReactionCoef(22, 1), -1.0f);
  EXPECT_FLOAT_EQ(m.BalanceCoef(22, 5), 1.0f);
  EXPECT_NEAR(std::log10(m.SpeciesTable[37].K), -(9 + 6 / 2.0), 1e-6);  // fulvic kind B, site 4

  // Binding ions add sixteen species each, in entry order; H (999) adds none.
  EXPECT_EQ(m.SpeciesTable[38].Name, "HA1-Ca");
  EXPECT_EQ(m.SpeciesTable[53].Name, "FB4-Ca");
  EXPECT_EQ(m.SpeciesTable[54].Name, "HA1-Cu");
  // Humic sites come first: 38 plus 7 is the eighth humic site, and 46 starts the fulvic ones.
  EXPECT_NEAR(std::log10(m.SpeciesTable[45].K), -3.4,
              1e-6);  // HB4: humic constant on all humic sites
  EXPECT_NEAR(std::log10(m.SpeciesTable[46].K), -3.2, 1e-6);  // FA1
  EXPECT_FLOAT_EQ(m.SpeciesTable[38].Charge, 2.0f);
  EXPECT_FALSE(m.SpeciesTable[38].OrganicComputed);
  // Binding Ca to site HA1H releases one proton, hence H at -1.
  EXPECT_FLOAT_EQ(Coef(m, 38, "H"), -1.0f);
  EXPECT_FLOAT_EQ(Coef(m, 38, "Ca"), 1.0f);
  EXPECT_FLOAT_EQ(Coef(m, 38, "HA1H"), 1.0f);
  EXPECT_FLOAT_EQ(Coef(m, 53, "FB4H"), 1.0f);

  // A complex of present ions becomes a species computed by the organic calculation.
  EXPECT_EQ(m.SpeciesTable[70].Name, "HCO3");
  EXPECT_NEAR(std::log10(m.SpeciesTable[70].K), 10.3, 1e-6);
  EXPECT_EQ(m.SpeciesTable[70].ActivityMethod, ActDebyeHuckel);
  EXPECT_TRUE(m.SpeciesTable[70].OrganicComputed);
  EXPECT_FLOAT_EQ(Coef(m, 70, "H"), 1.0f);
  EXPECT_FLOAT_EQ(Coef(m, 70, "CO3"), 1.0f);
  // Each database entry records the model species it became, so the organic calculation can write
  // its result back.
  EXPECT_EQ(m.Organic.Entries[101].ModelSpecies, 70);

  // A complex of an ion the model lacks is recorded but not added.
  EXPECT_EQ(FindSpecies(m, "AgCl"), 0);
  EXPECT_EQ(FindEntry(m.Organic, "AgCl"), 102);
  EXPECT_EQ(m.Organic.Entries[102].ModelSpecies, 0);

  // A binding complex: its metal-site species take the ingredients' components.
  EXPECT_EQ(m.SpeciesTable[71].Name, "CuCO3");
  // A binding complex's sixteen site species follow it directly, before the next entry's species.
  EXPECT_EQ(m.SpeciesTable[72].Name, "HA1-CuCO3");
  EXPECT_FLOAT_EQ(Coef(m, 72, "Cu"), 1.0f);
  EXPECT_FLOAT_EQ(Coef(m, 72, "CO3"), 1.0f);
  EXPECT_FLOAT_EQ(Coef(m, 72, "H"), -1.0f);
  EXPECT_FLOAT_EQ(Coef(m, 72, "HA1H"), 1.0f);

  // OH is no model species: CuOH counts only in the copper balance.
  EXPECT_EQ(m.SpeciesTable[88].Name, "CuOH");
  EXPECT_FLOAT_EQ(Coef(m, 88, "Cu"), 1.0f);
  EXPECT_FLOAT_EQ(Coef(m, 88, "H"), 0.0f);
  EXPECT_EQ(m.NSpecies, 88);

  // Entry 51 is always present; complexes added later are not.
  EXPECT_EQ(m.Organic.PresentEntries, (std::vector<int>{1, 4, 6, 51, 55}));
  // Entry 4 points at the Ca component (species 2); entry 51 is present but has no model species.
  EXPECT_EQ(m.Organic.Entries[4].ModelSpecies, 2);
  EXPECT_EQ(m.Organic.Entries[51].ModelSpecies, 0);
}

// Tables are indexed by kind (1 humic, 2 fulvic), site 1 to 8 (A sites 1 to 4, B sites 5 to 8)
// and, for MetalK, entry number first.
TEST(OrganicModel, BindingTables) {
  ChemicalModel m;
  ASSERT_FALSE(Expand(Database(kEntries, 11), m).failed);
  const OrganicDatabase& o = m.Organic;
  EXPECT_NEAR(o.ProtonK[1][1], std::pow(10.0, -2.5), 1e-9);
  EXPECT_NEAR(o.ProtonK[1][8], std::pow(10.0, -9.5), 1e-15);
  // Site content 0.004 mol/g, bidentate fraction 0.4.
  EXPECT_NEAR(o.MonoDensity[1][1], 0.0006, 1e-10);
  EXPECT_NEAR(o.MonoDensity[1][8], 0.0003, 1e-10);
  for (int j = 1; j <= 12; ++j) EXPECT_NEAR(o.BiDensity[1][j], 0.0001, 1e-10);
  EXPECT_NEAR(std::log10(o.MetalK[4][1][1]), -3.4, 1e-6);
  // On the first B site log K is 3 × 3.4 − 3 = 7.2, and on fulvic site 8 it is 3.96 × 3.2 =
  // 12.672.
  EXPECT_NEAR(std::log10(o.MetalK[4][1][5]), -(3 * 3.4 - 3), 1e-6);
  EXPECT_NEAR(std::log10(o.MetalK[4][2][4]), -3.2, 1e-6);
  EXPECT_NEAR(std::log10(o.MetalK[4][2][8]), -(3.96 * 3.2), 1e-5);
  EXPECT_EQ(o.MetalK[1][1][1], 0.0);  // H does not bind
  EXPECT_GT(o.MetalK[7][1][1], 0.0);  // Ag binds, though the model lacks it
  EXPECT_FLOAT_EQ(o.DonnanMaxFraction, 0.25f);
  EXPECT_FLOAT_EQ(o.Humic[2].MolWeight, 1500.0f);
}

TEST(OrganicModel, DatabaseErrors) {
  struct Case {
    const char* what;
    std::string entries;
    int count;
    std::string message;
  };
  const std::string ok = "1, H, 1, 0, 0, 0, 0, 0, 0, 0.0, 0.0, 999, 999\n";
  const Case cases[] = {
      {"number above 410", ok + "411, X, 1, 0, 0, 0, 0, 0, 0, 0, 0, 999, 999\n", 2,
       "db.txt, line 8: entry number 411 is outside 1 to 410."},
      {"number 0", "0, X, 1, 0, 0, 0, 0, 0, 0, 0, 0, 999, 999\n", 1,
       "db.txt, line 7: entry number 0 is outside 1 to 410."},
      {"ingredient", "2, X, 1, 500, 0, 0, 0, 0, 0, 0, 0, 999, 999\n", 1,
       "db.txt, line 7: ingredient 1 of entry X is entry 500, outside 0 to 410."},
      {"not a number", "2, X, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1.x, 999\n", 1,
       "db.txt, line 7: expected a number for the humic acid pK of entry X, found '1.x'."},
      {"ends early", ok, 2,
       "db.txt: the file ends after line 7, before the entry number of entry record 2 of 2."},
      // Ingredients that cannot be resolved: the complex would vanish from the model.
      {"complex made of itself", "105, CaCO3s, 0, 105, 0, 0, 1, 0, 0, 1, 0, 999, 999\n", 1,
       "db.txt, line 7: entry 105 (CaCO3s) lists itself as an ingredient."},
      {"ingredient missing", ok + "105, CaCO3s, 0, 4, 55, 0, 1, 1, 0, 1, 0, 999, 999\n", 2,
       "db.txt, line 8: entry 105 (CaCO3s) uses entry 4 as an ingredient, which the database "
       "does not hold."},
      {"ingredient later",
       ok + "105, CaCO3s, 0, 55, 0, 0, 1, 0, 0, 1, 0, 999, 999\n"
            "55, CO3, -2, 55, 0, 0, 1, 0, 0, 0, 0, 999, 999\n",
       3,
       "db.txt, line 8: entry 105 (CaCO3s) uses entry 55 (CO3) of line 9 as an ingredient; an "
       "ingredient must come before the entries that use it."},
      {"cycle",
       ok + "105, A, 0, 106, 0, 0, 1, 0, 0, 1, 0, 999, 999\n"
            "106, B, 0, 107, 0, 0, 1, 0, 0, 1, 0, 999, 999\n"
            "107, C, 0, 105, 0, 0, 1, 0, 0, 1, 0, 999, 999\n",
       4,
       "db.txt, line 8: the ingredients form a cycle: entry 105 (A), made of entry 106 (B), made "
       "of entry 107 (C), made of entry 105 again."},
      {"number twice",
       ok + "55, CO3, -2, 55, 0, 0, 1, 0, 0, 0, 0, 999, 999\n"
            "55, CO3b, -2, 55, 0, 0, 1, 0, 0, 0, 0, 999, 999\n",
       3, "db.txt, line 9: entry number 55 is used twice, on lines 8 and 9."},
  };
  // A fresh model for each case; every case must fail with its own message.
  for (const Case& c : cases) {
    ChemicalModel m;
    const SolveResult r = Expand(Database(c.entries, c.count), m);
    EXPECT_TRUE(r.failed) << c.what;
    EXPECT_EQ(r.message, c.message) << c.what;
  }
}

// Humic parameters and Donnan constants no organic matter can have.
TEST(OrganicModel, MeaninglessHumicValuesAreRefused) {
  // Each case edits the header in place, replacing the first occurrence of from; numbers in
  // messages are printed with six decimals.
  struct Case {
    const char* from;
    const char* to;
    std::string message;
  } cases[] = {
      {"-300, 0.4, 1.7E-9", "-300, 1.4, 1.7E-9",
       "db.txt, line 2: the bidentate fraction of the humic acid record is 1.400000; it must be "
       "between 0 and 1."},
      {"-100, 0.4, 8.0E-10", "-100, -0.1, 8.0E-10", "db.txt, line 3: the bidentate fraction"},
      {"Humic acid, 0.004", "Humic acid, -0.004", "db.txt, line 2: the site content"},
      {"0.4, 8.0E-10", "0.4, 0",
       "db.txt, line 3: the radius of the fulvic acid record is 0.000000"},
      {"8.0E-10, 1500", "8.0E-10, -1500", "db.txt, line 3: the molecular weight"},
      {"fraction, 0.25", "fraction, 0", "db.txt, line 4: the Donnan maximum fraction is 0.000000"},
  };
  for (const Case& c : cases) {
    std::string text = Database(kEntries, 11);
    text.replace(text.find(c.from), std::string(c.from).size(), c.to);
    ChemicalModel m;
    const SolveResult r = Expand(text, m);
    EXPECT_TRUE(r.failed) << c.to;
    // Only the start of each message is compared, so the wording after the value may change.
    EXPECT_EQ(r.message.substr(0, c.message.size()), c.message) << r.message;
  }
}

// log K 52.5 is far beyond what a float holds (about 38.5 in log10), so the species constant is
// clamped to the largest float.
TEST(OrganicModel, ComplexConstantBeyondSingleIsHeldAtLargestSingle) {
  // Silver sulfide complexes reach log K 52; the organic calculation uses the log K itself.
  ChemicalModel m;
  const std::string entries =
      "1, H, 1, 0, 0, 0, 0, 0, 0, 0, 0, 999, 999\n"
      "55, CO3, -2, 55, 0, 0, 1, 0, 0, 0, 0, 999, 999\n"
      "105, H2CO3, 0, 1, 55, 0, 2, 1, 0, 52.5, 0, 999, 999\n";
  ASSERT_FALSE(Expand(Database(entries, 3), m).failed);
  EXPECT_EQ(m.SpeciesTable[FindSpecies(m, "H2CO3")].K, std::numeric_limits<float>::max());
}

TEST(OrganicModel, TooManyAddedSpeciesIsRejected) {
  // Every binding complex of Ca adds itself and sixteen metal-site species.
  std::string entries = "4, Ca, 2, 4, 0, 0, 1, 0, 0, 0.0, 0.0, 999, 999\n";
  // Each Ca complex adds seventeen species; for the limit of 1000 named in the message, 1000 / 17
  // + 1 = 59 complexes add 1003, one complex past the limit.
  const int complexes = MaxExpandedSpecies / 17 + 1;
  for (int i = 0; i < complexes; ++i)
    entries += std::to_string(101 + i) + ", CaX, 2, 4, 0, 0, 1, 0, 0, 1.0, 0.0, 3.0, 3.0\n";
  ChemicalModel m;
  const SolveResult r = Expand(Database(entries, complexes + 1), m);
  ASSERT_TRUE(r.failed);
  EXPECT_NE(r.message.find("adds more species than the model can hold (1000)"), std::string::npos)
      << r.message;
}

}  // namespace
}  // namespace vesk
