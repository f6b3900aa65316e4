#include "engine/solver/organic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace vesk {
namespace {

// A small water chemistry: H, Cu, DOC, Ca, Na, Cl and carbonate, with five complexes.
// Entry numbers follow the database's ranges (cations 2..50, anions 52..100,
// complexes from 101); every basic ion names itself as its ingredient.
enum Comp { H = 1, Cu, DOC, Ca, Na, Cl, CO3, NComps = CO3 };
enum Entry { eH = 1, eNa = 2, eCa = 4, eCu = 6, eOH = 51, eCl = 52, eCO3 = 55,
             eHCO3 = 101, eH2CO3, eCuOH, eCaCO3, eCuCO3 };

void AddEntry(OrganicDatabase& db, int i, const char* name, int charge,
              std::array<int16_t, 3> ing, std::array<int16_t, 3> coef, float logK = 0,
              float dH = 0, float pkHumic = 999, float pkFulvic = 999) {
  DatabaseEntry& d = db.Entries[i];
  d.Recorded = true;
  d.EntryName = name;
  d.EntryCharge = static_cast<int16_t>(charge);
  for (int n = 0; n < 3; ++n) {
    d.Ingredient[n + 1] = ing[n];
    d.IngredientCoef[n + 1] = coef[n];
  }
  d.EntryLogK = logK;
  d.EntryEnthalpy = dH;
  d.PKMHumic = pkHumic;
  d.PKMFulvic = pkFulvic;
  d.Binds = pkHumic != 999;
}

// The binding tables the loader derives from the humic records and the entries.
void BuildBindingTables(OrganicDatabase& db) {
  for (int e = 1; e <= 2; ++e) {
    const HumicParams& hp = db.Humic[e];
    const double spread[4] = {-0.5, -1.0 / 6, 1.0 / 6, 0.5};
    for (int k = 0; k < 4; ++k) {
      db.ProtonK[e][k + 1] = std::pow(10.0, -(hp.PKA + hp.DeltaPKA * spread[k]));
      db.ProtonK[e][k + 5] = std::pow(10.0, -(hp.PKB + hp.DeltaPKB * spread[k]));
      db.MonoDensity[e][k + 1] = hp.SiteContent * (1 - hp.BidentateFraction) / 4;
      db.MonoDensity[e][k + 5] = hp.SiteContent * (1 - hp.BidentateFraction) / 8;
    }
    for (int j = 1; j <= 12; ++j) db.BiDensity[e][j] = hp.SiteContent * hp.BidentateFraction / 16;
    for (int i = 1; i <= MaxEntries; ++i) {
      const DatabaseEntry& d = db.Entries[i];
      if (!d.Binds) continue;
      const double pkA = e == 1 ? d.PKMHumic : d.PKMFulvic;
      const double pkB = e == 1 ? 3 * d.PKMHumic - 3 : 3.96 * d.PKMFulvic;
      for (int k = 1; k <= 4; ++k) db.MetalK[i][e][k] = std::pow(10.0, -pkA);
      for (int k = 5; k <= 8; ++k) db.MetalK[i][e][k] = std::pow(10.0, -pkB);
    }
  }
}

struct Water {
  double pH = 7.0, docMgC = 5.0, ha = 0.1, tempK = 298.15;
  double cu = 1e-7, ca = 3.5e-4, na = 1.1e-3, cl = 5.4e-5, co3 = 1.1e-3;
};

struct Fixture {
  ChemicalModel model;
  SolverState state;
  OrganicState org;

  Fixture() {
    ResizeModel(model, NComps, NComps + 6, 0, 0);
    const char* names[] = {"", "H", "Cu", "DOC", "Ca", "Na", "Cl", "CO3",
                           "HCO3", "H2CO3", "CuOH", "CaCO3", "CuCO3", "OH"};
    for (int s = 1; s <= model.NSpecies; ++s) model.Spec[s].Name = names[s];
    model.DOCComp = DOC;

    OrganicDatabase& db = model.Organic;
    db.Humic[1] = {3.3e-3f, 4.1f, 8.8f, 2.1f, 3.6f, -330, 0.5f, 1.72e-9f, 15000};
    db.Humic[2] = {4.73e-3f, 3.26f, 9.64f, 3.34f, 5.52f, -115, 0.4f, 8.0e-10f, 1500};
    db.DonnanMaxFraction = 0.25f;
    db.DonnanChargeConst = 1000;
    AddEntry(db, eH, "H", 1, {0, 0, 0}, {0, 0, 0});
    AddEntry(db, eNa, "Na", 1, {eNa, 0, 0}, {1, 0, 0});
    AddEntry(db, eCa, "Ca", 2, {eCa, 0, 0}, {1, 0, 0}, 0, 0, 3.4f, 3.2f);
    AddEntry(db, eCu, "Cu", 2, {eCu, 0, 0}, {1, 0, 0}, 0, 0, 1.9f, 1.3f);
    AddEntry(db, eOH, "OH", -1, {0, 0, 0}, {0, 0, 0});
    AddEntry(db, eCl, "Cl", -1, {eCl, 0, 0}, {1, 0, 0});
    AddEntry(db, eCO3, "CO3", -2, {eCO3, 0, 0}, {1, 0, 0});
    AddEntry(db, eHCO3, "HCO3", -1, {eH, eCO3, 0}, {1, 1, 0}, 10.329f, -3.489f);
    AddEntry(db, eH2CO3, "H2CO3", 0, {eH, eCO3, 0}, {2, 1, 0}, 16.681f, -5.679f);
    AddEntry(db, eCuOH, "CuOH", 1, {eCu, eOH, 0}, {1, 1, 0}, 6.503f, -4.78f);
    AddEntry(db, eCaCO3, "CaCO3", 0, {eCa, eCO3, 0}, {1, 1, 0}, 3.2f, 3.824f);
    AddEntry(db, eCuCO3, "CuCO3", 0, {eCu, eCO3, 0}, {1, 1, 0}, 6.77f);
    BuildBindingTables(db);
    for (int i = 1; i <= MaxEntries; ++i) {
      DatabaseEntry& d = db.Entries[i];
      if (d.Recorded) d.ModelSpecies = FindSpecies(model, d.EntryName);
    }
    for (int j = 1; j <= model.NComp; ++j) model.EntryOfComp[j] = FindEntry(db, model.Spec[j].Name);
    InitSolverState(model, state);
  }

  // Sets the observation as the run does before a solve: totals, starting free values.
  void Set(const Water& w) {
    const double totals[] = {0, std::pow(10.0, -w.pH), w.cu, 0.002 * w.docMgC, w.ca, w.na,
                             w.cl, w.co3};
    for (int j = 1; j <= NComps; ++j) state.CompTotal[j] = state.SpeciesConc[j] = totals[j];
    state.ObservationTemp = static_cast<float>(w.tempK);
    state.HAFraction = static_cast<float>(w.ha);
  }

  SolveResult Evaluate(const Water& w) {
    Set(w);
    return EvaluateOrganicBinding(model, state, org);
  }

  int SpeciesOf(int entry) const { return model.Organic.Entries[entry].ModelSpecies; }
};

// Free, complexed, bound and Donnan amounts of each basic ion add up to its total, read
// from what the calculation hands back to the model.
TEST(OrganicBinding, AmountsAddUpToTheTotalOfEveryIon) {
  const Water waters[] = {{}, {.pH = 6.0, .docMgC = 10, .ha = 0.5}, {.pH = 8.5, .docMgC = 1},
                          {.docMgC = 0}};
  for (const Water& w : waters) {
    Fixture f;
    ASSERT_FALSE(f.Evaluate(w).failed);
    const auto& db = f.model.Organic;
    for (int ion : {eNa, eCa, eCu, eCl, eCO3}) {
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
      const int comp = db.Entries[ion].ModelSpecies;  // the ion's component
      EXPECT_NEAR(sum / f.state.CompTotal[comp], 1.0, 2e-4)
          << db.Entries[ion].EntryName << " at pH " << w.pH << ", DOC " << w.docMgC;
    }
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
               {eOH, 1.043219e-07}, {eNa, 1e-3}, {eCl, 1e-3}};
  for (const auto& c : cases)
    EXPECT_NEAR(f.state.SpeciesConc[f.SpeciesOf(c.entry)] / c.expected, 1.0, 5e-4)
        << f.model.Organic.Entries[c.entry].EntryName;
  EXPECT_NEAR(f.org.OrgIonicStrength, 1.412126e-3, 1e-6);
  EXPECT_EQ(f.org.BulkFraction, 1.0);
  for (int s = 1; s <= f.model.NSpecies; ++s) EXPECT_EQ(f.state.OrganicBound[s], 0.0);
}

// The water product follows the temperature: pKw 14.00 at 25 C, 14.52 at 10 C,
// 13.53 at 40 C (measured: 14.00, 14.53, 13.53).
TEST(OrganicBinding, HydroxideFollowsTheTemperature) {
  const struct {
    double tempK, pKw;
  } cases[] = {{298.15, 14.0}, {283.15, 14.52}, {313.15, 13.53}};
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
    EXPECT_DOUBLE_EQ(f.org.HumicCharge[e],
                     -1e-4 + (first.org.HumicChargeCalc[e] + 1e-4) / 5);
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
          << fresh.model.Spec[s].Name << " at DOC " << w.docMgC << ", HA " << w.ha;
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
    EXPECT_EQ(f.Evaluate({.pH = 6.5, .docMgC = 2.5}).message,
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
    EXPECT_EQ(f.Evaluate({}).message,
              "Organic binding database entry 105 (CuCO3) has a charge of 5; at most 4 is supported.");
  }
  {
    Fixture f;
    f.model.Organic.Entries[eCuCO3].Ingredient[2] = 999;
    EXPECT_EQ(f.Evaluate({}).message,
              "Organic binding database entry 105 (CuCO3) names ingredient 999, outside 1 to 410.");
  }
}

}  // namespace
}  // namespace vesk
