#include "engine/solver/organic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/model/parameter_file.h"

namespace vesk {
namespace {

// tests/data/organic/small.dat with small.db: H, Cu, DOC, Ca, Na, Cl and carbonate, with
// five complexes. Entry numbers follow the database's ranges (cations 2..50, anions
// 52..100, complexes from 101); every basic ion names itself as its ingredient.
enum Comp { H = 1, Cu, DOC, Ca, Na, Cl, CO3, NComps = CO3 };
enum Entry {
  eH = 1,
  eNa = 2,
  eCa = 4,
  eCu = 6,
  eOH = 51,
  eCl = 52,
  eCO3 = 55,
  eHCO3 = 101,
  eH2CO3,
  eCuOH,
  eCaCO3,
  eCuCO3
};

struct Water {
  double pH = 7.0, docMgC = 5.0, ha = 0.1, tempK = 298.15;
  double cu = 1e-7, ca = 3.5e-4, na = 1.1e-3, cl = 5.4e-5, co3 = 1.1e-3;
};

struct Fixture {
  ChemicalModel model;
  SolverState state;
  OrganicState org;

  explicit Fixture(const char* file = "/organic/small.dat") {
    const SolveResult r = LoadParameterFile(std::string(VESK_TEST_DATA) + file, model);
    EXPECT_FALSE(r.failed) << r.message;
    InitSolverState(model, state);
  }

  // Sets a total and the starting free value of a component, as the run does.
  void SetComp(const char* name, double total) {
    const int j = FindSpecies(model, name);
    ASSERT_GT(j, 0) << name;
    state.CompTotal[j] = state.SpeciesConc[j] = total;
  }

  void Set(const Water& w) {
    SetComp("H", std::pow(10.0, -w.pH));
    SetComp("Cu", w.cu);
    SetComp("DOC", 0.002 * w.docMgC);
    SetComp("Ca", w.ca);
    SetComp("Na", w.na);
    SetComp("Cl", w.cl);
    SetComp("CO3", w.co3);
    state.ObservationTemp = static_cast<float>(w.tempK);
    state.HAFraction = static_cast<float>(w.ha);
  }

  SolveResult Evaluate(const Water& w) {
    Set(w);
    return EvaluateOrganicBinding(model, state, org);
  }

  int SpeciesOf(int entry) const { return model.Organic.Entries[entry].ModelSpecies; }
};

// For every component with a database entry: its total against the free, complexed,
// bound and Donnan amounts of all model species that contain it, read from what the
// calculation hands back to the model.
void ExpectAmountsAddUp(const Fixture& f, const std::string& what) {
  const auto& db = f.model.Organic;
  for (int j = 2; j <= f.model.NComp; ++j) {
    const int ion = f.model.EntryOfComp[j];
    if (ion == 0 || f.state.CompTotal[j] == 0) continue;
    double sum = 0.0;
    for (int i = 1; i <= MaxEntries; ++i) {
      const DatabaseEntry& d = db.Entries[i];
      const int s = d.ModelSpecies;
      if (s == 0) continue;
      for (int n = 1; n <= 3; ++n)
        if (d.Ingredient[n] == ion)
          sum += d.IngredientCoef[n] *
                 (f.state.SpeciesConc[s] * f.org.BulkFraction + f.state.OrganicBound[s]);
    }
    EXPECT_NEAR(sum / f.state.CompTotal[j], 1.0, 2e-4) << db.Entries[ion].EntryName << what;
  }
}

// Free, complexed, bound and Donnan amounts of each basic ion add up to its total.
TEST(OrganicBinding, AmountsAddUpToTheTotalOfEveryIon) {
  const Water waters[] = {
      {}, {.pH = 6.0, .docMgC = 10, .ha = 0.5}, {.pH = 8.5, .docMgC = 1}, {.docMgC = 0}};
  for (const Water& w : waters) {
    Fixture f;
    ASSERT_FALSE(f.Evaluate(w).failed);
    ExpectAmountsAddUp(f, " at pH " + std::to_string(w.pH) + ", DOC " + std::to_string(w.docMgC));
    EXPECT_GT(f.org.Iterations, 0);
  }
}

// Protons only: the humic charge is minus the dissociated sites, each monodentate site
// counted once on its own and once per bidentate pair it belongs to.
TEST(OrganicBinding, HumicChargeIsTheSumOfTheSiteCharges) {
  Fixture f;
  ASSERT_FALSE(f.Evaluate({.docMgC = 5, .ha = 0.3, .cu = 0, .ca = 0}).failed);
  const OrganicDatabase& db = f.model.Organic;
  const double aH = f.org.EntryActivity[eH];
  for (int e = 1; e <= 2; ++e) {
    const double Z = f.org.HumicCharge[e];
    const double w = std::log10(f.org.OrgIonicStrength) * db.Humic[e].ElectroP;
    double charge = 0.0;
    for (int k = 1; k <= 8; ++k) {
      double sites = db.MonoDensity[e][k];
      for (const auto& pair : BidentatePairs)
        if (pair[0] == k || pair[1] == k) sites += db.BiDensity[e][1];
      const double protonated = 1 / (std::exp(2 * w * Z) * db.ProtonK[e][k] / aH + 1);
      charge -= sites * (1 - protonated);
    }
    EXPECT_NEAR(f.org.HumicChargeCalc[e] / charge, 1.0, 1e-12) << "humic type " << e;
    EXPECT_NEAR(Z / f.org.HumicChargeCalc[e], 1.0, 1e-4) << "humic type " << e;
    EXPECT_LT(Z, -1e-3);  // carboxylic sites mostly dissociated at pH 7
  }
}

// With metals on the sites, the relaxed charge still meets the site sum, and the Donnan
// layer of each type carries the opposite charge.
TEST(OrganicBinding, DonnanLayerBalancesTheHumicCharge) {
  Fixture f;
  ASSERT_FALSE(f.Evaluate({.cu = 1e-6, .ca = 2e-3}).failed);
  for (int e = 1; e <= 2; ++e) {
    EXPECT_LE(f.org.ChargeError[e], 1e-8);
    double layer = 0.0;
    for (int i = 1; i <= MaxEntries; ++i)
      layer += f.model.Organic.Entries[i].EntryCharge * f.org.DonnanConc[i][e];
    layer *= f.org.DonnanFraction[e];
    EXPECT_NEAR(layer / (-f.org.OMMass[e] * f.org.HumicCharge[e]), 1.0, 1e-3);
    EXPECT_GT(f.org.Bound[eCu][e], 0.0);
    EXPECT_GT(f.org.Bound[eCa][e], 0.0);
  }
  EXPECT_NEAR(f.org.BulkFraction, 1 - f.org.DonnanFraction[1] - f.org.DonnanFraction[2], 1e-15);
}

// Without organic matter the answer is the inorganic speciation, here worked by hand
// (independent fixed point over the ionic strength): pH 7, 1 mM NaCl, 1 mM carbonate.
TEST(OrganicBinding, WithoutOrganicMatterGivesInorganicSpeciation) {
  Fixture f;
  ASSERT_FALSE(
      f.Evaluate({.docMgC = 0, .cu = 0, .ca = 0, .na = 1e-3, .cl = 1e-3, .co3 = 1e-3}).failed);
  const struct {
    int entry;
    double expected;
  } cases[] = {{eCO3, 4.352502e-07}, {eHCO3, 8.223027e-04}, {eH2CO3, 1.772620e-04},
               {eOH, 1.043219e-07},  {eNa, 1e-3},           {eCl, 1e-3}};
  for (const auto& c : cases)
    EXPECT_NEAR(f.org.EntryConc[c.entry] / c.expected, 1.0, 5e-4)
        << f.model.Organic.Entries[c.entry].EntryName;
  EXPECT_NEAR(f.org.OrgIonicStrength, 1.412126e-3, 1e-6);
  EXPECT_EQ(f.org.BulkFraction, 1.0);
  for (int s = 1; s <= f.model.NSpecies; ++s) EXPECT_EQ(f.state.OrganicBound[s], 0.0);
}

// The water product follows the temperature: pKw 14.00 at 25 C, 14.52 at 10 C,
// 13.53 at 40 C (measured: 14.00, 14.53, 13.53).
TEST(OrganicBinding, HydroxideFollowsTheTemperature) {
  const struct { double tempK, pKw; } cases[] = {{298.15, 14.0}, {283.15, 14.52}, {313.15, 13.53}};
  for (const auto& c : cases) {
    Fixture f;
    ASSERT_FALSE(f.Evaluate({.pH = 7.5, .tempK = c.tempK}).failed);
    const double pKw = -std::log10(f.org.EntryActivity[eOH] * f.org.EntryActivity[eH]);
    EXPECT_NEAR(pKw, c.pKw, 0.005) << c.tempK << " K";
    EXPECT_EQ(f.state.DebyeHuckelTemp, static_cast<float>(c.tempK));
  }
}

// An ion with a zero total is not iterated: it keeps the activity the model hands over,
// and that activity still forms complexes.
TEST(OrganicBinding, IonWithZeroTotalKeepsTheModelActivity) {
  Fixture f;
  f.Set({.ca = 0});
  f.state.SpeciesConc[Ca] = 2e-4;
  f.state.Gamma[Ca] = 0.8;
  ASSERT_FALSE(EvaluateOrganicBinding(f.model, f.state, f.org).failed);
  EXPECT_EQ(f.org.EntryActivity[eCa], 0.8 * 2e-4);
  EXPECT_GT(f.state.SpeciesConc[f.SpeciesOf(eCaCO3)], 0.0);
}

// The iteration starts from a humic charge of -1E-4 eq/g and moves it by one fifth of
// the way to the site sum of the first pass.
TEST(OrganicBinding, FirstHumicChargeIsRelaxedByOneFifth) {
  Fixture first;
  first.Set({});
  ASSERT_FALSE(PrepareOrganicIndex(first.model, first.org).failed);
  StartOrganicEvaluation(first.model, first.state, first.org);
  EXPECT_EQ(first.org.HumicCharge[1], -1e-4);
  ASSERT_FALSE(ComputeOrganicState(first.model, first.org).failed);

  Fixture f;
  f.org.MaxIterations = 1;
  SolveResult r = f.Evaluate({});
  EXPECT_EQ(r.message, "Organic binding did not converge in 1 iterations (pH 7.00, DOC 5 mg C/L).");
  for (int e = 1; e <= 2; ++e)
    EXPECT_DOUBLE_EQ(f.org.HumicCharge[e], -1e-4 + (first.org.HumicChargeCalc[e] + 1e-4) / 5);
}

// A humic type without organic matter must not carry the Donnan layer or bound amounts
// of an earlier, organic-rich observation into the totals.
TEST(OrganicBinding, TypeWithoutOrganicMatterForgetsTheEarlierObservation) {
  const Water cases[] = {{.docMgC = 0}, {.ha = 0}, {.ha = 1}};
  for (const Water& w : cases) {
    Fixture fresh, after;
    ASSERT_FALSE(fresh.Evaluate(w).failed);
    ASSERT_FALSE(after.Evaluate({.docMgC = 20, .ha = 0.5}).failed);
    const SolveResult r = after.Evaluate(w);
    ASSERT_FALSE(r.failed) << r.message;
    for (int e = 1; e <= 2; ++e) {
      if (after.org.OMMass[e] != 0) continue;
      EXPECT_EQ(after.org.DonnanFraction[e], 0.0);
      EXPECT_EQ(after.org.Bound[eCa][e], 0.0);
      EXPECT_EQ(after.org.DonnanConc[eCa][e], 0.0);
    }
    for (int ion : {eCa, eCu, eNa, eCO3}) {
      const int s = fresh.SpeciesOf(ion);
      EXPECT_NEAR(after.state.SpeciesConc[s] / fresh.state.SpeciesConc[s], 1.0, 1e-3)
          << fresh.model.SpeciesTable[s].Name << " at DOC " << w.docMgC << ", HA " << w.ha;
      EXPECT_NEAR(after.state.OrganicBound[s], fresh.state.OrganicBound[s],
                  1e-3 * fresh.state.CompTotal[s]);
    }
  }
}

// A metal-free water after a copper water holds no copper complexes.
TEST(OrganicBinding, AbsentMetalFormsNoComplexes) {
  Fixture f;
  ASSERT_FALSE(f.Evaluate({.cu = 1e-6}).failed);
  ASSERT_GT(f.state.SpeciesConc[f.SpeciesOf(eCuOH)], 0.0);
  ASSERT_FALSE(f.Evaluate({.cu = 0}).failed);
  EXPECT_EQ(f.state.SpeciesConc[f.SpeciesOf(eCuOH)], 0.0);
  EXPECT_EQ(f.state.SpeciesConc[f.SpeciesOf(eCuCO3)], 0.0);
  EXPECT_EQ(f.state.OrganicBound[Cu], 0.0);
}

TEST(OrganicBinding, FailuresNameTheSituation) {
  {
    Fixture f;
    f.org.MaxDonnanPasses = 1;
    EXPECT_EQ(
        f.Evaluate({.pH = 6.5, .docMgC = 2.5}).message,
        "The Donnan layer of humic acid did not converge in 1 passes (pH 6.50, DOC 2.5 mg C/L).");
  }
  {
    // Copper given but handed over with no free activity: nothing can scale it.
    Fixture f;
    f.Set({});
    f.state.SpeciesConc[Cu] = 0;
    EXPECT_EQ(EvaluateOrganicBinding(f.model, f.state, f.org).message,
              "Organic binding failed: a concentration or the humic charge became undefined "
              "(pH 7.00, DOC 5 mg C/L).");
  }
  {
    Fixture f;
    f.model.Organic.Entries[eCuCO3].EntryCharge = 5;
    EXPECT_EQ(
        f.Evaluate({}).message,
        "Organic binding database entry 105 (CuCO3) has a charge of 5; at most 4 is supported.");
  }
  {
    Fixture f;
    f.model.Organic.Entries[eCuCO3].Ingredient[2] = 999;
    EXPECT_EQ(f.Evaluate({}).message,
              "Organic binding database entry 105 (CuCO3) names ingredient 999, outside 1 to 410.");
  }
}

std::vector<std::vector<std::string>> ReadCsv(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  std::vector<std::vector<std::string>> rows;
  std::string line;
  std::getline(in, line);  // heading
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::vector<std::string> fields;
    std::stringstream ss(line);
    for (std::string field; std::getline(ss, field, ',');) fields.push_back(field);
    rows.push_back(fields);
  }
  return rows;
}

// The reference copper model and database over the reference waters with DOC, in one
// run's order so that the working tables carry over: the amounts still add up.
TEST(OrganicBindingReference, AmountsAddUpOverTheReferenceWaters) {
  Fixture f("/run/copper-reference.dat");
  const struct {
    double temp, ha, pH, doc, ca, mg, na, k, so4, cl, co3;
  } waters[] = {
      {25, 10, 8.0, 0.5, 6.97e-4, 9.97e-4, 2.2855e-3, 1.073e-4, 1.6939e-3, 1.073e-4, 2.2855e-3},
      {20, 10, 7.5, 2.0, 3.485e-4, 4.985e-4, 1.1428e-3, 5.37e-5, 8.47e-4, 5.37e-5, 1.1428e-3},
      {15, 20, 6.5, 5.0, 1.742e-4, 2.492e-4, 5.714e-4, 2.68e-5, 4.235e-4, 2.68e-5, 5.714e-4},
      {12, 10, 7.0, 1.0, 4.36e-5, 6.23e-5, 1.428e-4, 6.71e-6, 1.059e-4, 6.71e-6, 1.428e-4},
      {20, 50, 7.8, 10.0, 2e-3, 5e-4, 7.7e-4, 7.7e-5, 5e-4, 4.077e-3, 7.7e-4},
      {25, 10, 7.5, 0.0, 3.485e-4, 4.985e-4, 1.1428e-3, 5.37e-5, 8.47e-4, 5.37e-5, 1.1428e-3}};
  for (const auto& w : waters) {
    for (double cu : {1e-8, 1e-6}) {
      f.SetComp("H", std::pow(10.0, -w.pH));
      const std::pair<const char*, double> totals[] = {
          {"Cu", cu}, {"DOC", 0.002 * w.doc}, {"Ca", w.ca}, {"Mg", w.mg},   {"Na", w.na},
          {"K", w.k}, {"SO4", w.so4},         {"Cl", w.cl}, {"CO3", w.co3}, {"S", 1e-9}};
      for (const auto& [name, total] : totals) f.SetComp(name, total);
      f.state.ObservationTemp = static_cast<float>(273.15 + w.temp);
      f.state.HAFraction = static_cast<float>(w.ha / 100);
      const SolveResult r = EvaluateOrganicBinding(f.model, f.state, f.org);
      ASSERT_FALSE(r.failed) << r.message;
      ExpectAmountsAddUp(f, " at pH " + std::to_string(w.pH) + ", DOC " + std::to_string(w.doc));
      EXPECT_LT(f.org.Iterations, 100);
      const double bound = f.state.OrganicBound[f.model.MetalComp] / cu;
      if (w.doc > 0) {
        EXPECT_GT(bound, 0.0);
      } else {
        EXPECT_EQ(bound, 0.0);
      }
    }
  }
}

// Without DOC the reference database gives the inorganic speciation that PHREEQC found
// for the same complexes and conventions (reference-speciation.csv), species by species.
// Species of metals the copper model lacks are skipped.
TEST(OrganicBindingReference, DocFreeWatersMatchPhreeqc) {
  const std::string dir = std::string(VESK_TEST_DATA) + "/organic/";
  const auto waters = ReadCsv(dir + "reference-waters.csv");
  const auto species = ReadCsv(dir + "reference-speciation.csv");
  const char* columns[] = {"",   "",   "H", "Cu",  "",   "",    "", "Ca",
                           "Mg", "Na", "K", "SO4", "Cl", "CO3", "S"};
  int compared = 0;
  for (const auto& w : waters) {
    ASSERT_EQ(w.size(), 15u);
    if (w[4] != "0" || w[5] != "0" || w[6] != "0") continue;  // Ag, Cd, Zn
    Fixture f("/run/copper-reference.dat");
    for (int c = 3; c < 15; ++c) {
      if (*columns[c] == 0) continue;
      const double v = std::stod(w[c]);
      f.SetComp(columns[c], c == 2 ? std::pow(10.0, -v) : v);
    }
    f.SetComp("H", std::pow(10.0, -std::stod(w[2])));
    f.state.ObservationTemp = static_cast<float>(273 + std::stod(w[1]));
    const SolveResult r = EvaluateOrganicBinding(f.model, f.state, f.org);
    ASSERT_FALSE(r.failed) << r.message;
    for (const auto& row : species) {
      if (row[0] != w[0]) continue;
      const int entry = FindEntry(f.model.Organic, row[1]);
      if (entry == 0 || f.org.EntryActivity[entry] == 0) continue;
      EXPECT_NEAR(f.org.EntryConc[entry] / std::stod(row[2]), 1.0, 5e-3) << w[0] << ", " << row[1];
      EXPECT_NEAR(f.org.OrgIonicStrength / std::stod(row[3]), 1.0, 5e-3) << w[0];
      ++compared;
    }
  }
  EXPECT_GT(compared, 60);
}

}  // namespace
}  // namespace vesk
