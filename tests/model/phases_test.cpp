#include "engine/model/phases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace vesk {
namespace {

// Components by type, species given as (reaction coefficients per component, K).
struct SpeciesDef {
  std::vector<float> coef;  // per component, from component 1
  float k;
};

ChemicalModel MakeModel(const std::vector<int16_t>& compTypes,
                        const std::vector<SpeciesDef>& species, int nPhases = 0) {
  ChemicalModel m;
  const int nComp = static_cast<int>(compTypes.size());
  const int nSpecies = nComp + static_cast<int>(species.size());
  ResizeModel(m, nComp, nSpecies, nPhases, 0);
  for (int c = 1; c <= nComp; ++c) {
    m.SpeciesTable[c].Name = std::string(1, 'C').append(std::to_string(c));
    m.SpeciesTable[c].CompType = compTypes[c - 1];
    m.ReactionCoef(c, c) = m.BalanceCoef(c, c) = 1.0f;
  }
  for (int i = 0; i < static_cast<int>(species.size()); ++i) {
    const int s = nComp + 1 + i;
    m.SpeciesTable[s].Name = std::string(1, 'S').append(std::to_string(s));
    m.SpeciesTable[s].K = species[i].k;
    for (int c = 1; c <= nComp; ++c)
      m.ReactionCoef(s, c) = m.BalanceCoef(s, c) = species[i].coef[c - 1];
  }
  StartFromFile(m);
  for (int s = 1; s <= nSpecies; ++s) m.Start.Transformed.KT[s] = m.SpeciesTable[s].K;
  return m;
}

void SetPhase(ChemicalModel& m, int p, const std::vector<float>& coef, float k, bool present) {
  for (int c = 1; c <= m.NComp; ++c) m.Phases[p].Coef[c] = coef[c - 1];
  m.Phases[p].K = k;
  m.Phases[p].Status = m.Start.PhaseStatus[p] = present ? PhasePresent : PhaseAbsent;
  m.Phases[p].Amount = present ? 1.0f : 0.0f;
}

TEST(ComponentOrder, MassBalanceFirstThenFixedActivityThenIndependent) {
  // C1 and C4 carry species, C2 is fixed activity, C3 has no dependent species.
  ChemicalModel m =
      MakeModel({CompTotalGiven, CompFixedActivity, CompTotalGiven, CompChargeBalance},
                {{{-1, 0, 0, 0}, 1e-14f}, {{1, 1, 0, 1}, 100.0f}});
  TransformForPhases(m, m.Start);

  EXPECT_EQ(m.Start.Transformed.NBalance, 2);
  EXPECT_EQ(m.Start.Transformed.NActive, 3);
  EXPECT_EQ(m.Start.Transformed.CompOrder, (std::vector<int>{0, 1, 4, 2, 3}));
  // Without phases the reactions and constants are copied.
  EXPECT_FLOAT_EQ(m.Start.Transformed.KTrans[5], 1e-14f);
  EXPECT_FLOAT_EQ(m.Start.Transformed.MassActionCoef(1, 5), -1.0f);
  EXPECT_EQ(m.Start.Transformed.SpeciesOfComp[1], (std::vector<int>{1, 5, 6}));
  EXPECT_EQ(m.Start.Transformed.SpeciesOfComp[2], (std::vector<int>{4, 6}));
  EXPECT_EQ(m.Start.Transformed.SpeciesOfComp[3], (std::vector<int>{2, 6}));
  EXPECT_EQ(m.Start.Transformed.CompsOfSpecies[6], (std::vector<int>{1, 4, 2}));
  EXPECT_EQ(m.Start.Transformed.CompsOfSpecies[3], (std::vector<int>{}));  // not active
}

TEST(PhaseControl, SmallestCoefficientAndHighestNumberAmongEquals) {
  struct Case {
    std::vector<float> coef;
    int control;
  } cases[] = {
      {{0, 0, 1, 0, 1}, 5},
      {{0, 2, 1, 0, 3}, 3},
      {{0.5f, 0, 0, 2, 0}, 4},  // a held 0.5 rounds to 0, so the next component replaces it
      {{-1, 0, 2, 0, 0}, 1},
  };
  for (const Case& c : cases) {
    ChemicalModel m = MakeModel(std::vector<int16_t>(5, CompTotalGiven), {}, 1);
    SetPhase(m, 1, c.coef, 1.0f, true);
    ASSERT_FALSE(AssignPhaseControl(m).failed);
    EXPECT_EQ(m.Phases[1].ControlComp, c.control);
    EXPECT_EQ(m.Start.Transformed.ControlPhase[c.control], 1);
    EXPECT_EQ(m.Start.CompType[c.control], CompPhaseControlled);
  }
}

TEST(PhaseControl, AbsentPhaseKeepsComponentType) {
  ChemicalModel m = MakeModel({CompTotalGiven, CompTotalGiven}, {}, 1);
  SetPhase(m, 1, {1, 1}, 1.0f, false);
  ASSERT_FALSE(AssignPhaseControl(m).failed);
  EXPECT_EQ(m.Phases[1].ControlComp, 2);
  EXPECT_EQ(m.Start.CompType[2], CompTotalGiven);
}

TEST(PhaseControl, Failures) {
  // Only fixed-activity and charge-balance components: nothing to control.
  ChemicalModel gibbs = MakeModel({CompFixedActivity, CompChargeBalance, CompTotalGiven}, {}, 1);
  SetPhase(gibbs, 1, {1, 1, 0}, 1.0f, true);
  SolveResult r = AssignPhaseControl(gibbs);
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.message, "Gibbs phase rule violation in list of phases.");

  // Each phase uses the component the other controls.
  ChemicalModel mutual = MakeModel({CompTotalGiven, CompTotalGiven}, {}, 2);
  SetPhase(mutual, 1, {1, 2}, 1.0f, true);
  SetPhase(mutual, 2, {2, 1}, 1.0f, true);
  r = AssignPhaseControl(mutual);
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.message,
            "The list of phases in the parameter file is causing a problem."
            "Although this may be a perfectly reasonable combination of phases,"
            "the algorithm used in TALVEN cannot handle this combination.");
}

TEST(PhaseTransform, OnePresentPhaseEliminatesItsComponent) {
  // Phase: C2 + 2 C3, K 1e-8; C2 controls it (smallest coefficient).
  ChemicalModel m = MakeModel({CompTotalGiven, CompTotalGiven, CompTotalGiven},
                              {{{1, 1, 0}, 1000.0f}, {{0, 0.025f, 0.1f}, 10.0f}}, 1);
  SetPhase(m, 1, {0, 1, 2}, 1e-8f, true);
  ASSERT_FALSE(AssignPhaseControl(m).failed);
  ASSERT_EQ(m.Phases[1].ControlComp, 2);
  TransformForPhases(m, m.Start);
  const Transform& tr = m.Start.Transformed;

  // Species 4: C1 + C2 becomes C1 - 2 C3 with K x Kp^(1/1).
  EXPECT_FLOAT_EQ(tr.MassActionCoef(2, 4), 0.0f);
  EXPECT_FLOAT_EQ(tr.MassActionCoef(3, 4), -2.0f);
  EXPECT_FLOAT_EQ(tr.MassActionCoef(1, 4), 1.0f);
  EXPECT_FLOAT_EQ(tr.MassBalanceCoef(3, 4), -2.0f);
  EXPECT_FLOAT_EQ(tr.KTrans[4], 1e-5f);
  // Species 5: the leftover 0.1 - 2 x 0.025 = 0.05 is dropped from both tables.
  EXPECT_EQ(tr.MassActionCoef(3, 5), 0.0f);
  EXPECT_EQ(tr.MassBalanceCoef(3, 5), 0.0f);
  EXPECT_NEAR(tr.KTrans[5], 10.0 * std::pow(1e-8, 0.025), 1e-6);
  // The controlled component follows from the phase and moves to the back.
  EXPECT_FLOAT_EQ(tr.MassActionCoef(2, 2), 0.0f);
  EXPECT_FLOAT_EQ(tr.MassActionCoef(3, 2), -2.0f);
  EXPECT_FLOAT_EQ(tr.KTrans[2], 1e-8f);
  EXPECT_EQ(tr.CompOrder[3], 2);
  EXPECT_EQ(tr.NBalance, 2);
}

TEST(PhaseTransform, TwoPhasesOrdersAndSecondPhaseRewritten) {
  ChemicalModel m = MakeModel(std::vector<int16_t>(3, CompTotalGiven), {{{1, 1, 1}, 1.0f}}, 2);
  SetPhase(m, 1, {1, 1, 0}, 1e-3f, true);  // controls C2
  SetPhase(m, 2, {0, 1, 1}, 1e-5f, true);  // controls C3
  ASSERT_FALSE(AssignPhaseControl(m).failed);
  EXPECT_EQ(m.Phases[1].ControlComp, 2);
  EXPECT_EQ(m.Phases[2].ControlComp, 3);
  EXPECT_EQ(m.Start.Transformed.AmountOrder, (std::vector<int>{0, 2, 1}));
  EXPECT_EQ(m.Start.Transformed.TransformOrder, (std::vector<int>{0, 1, 2}));

  TransformForPhases(m, m.Start);
  // Phase 2 without C2: -C1 + C3, K2 / K1.
  EXPECT_FLOAT_EQ(m.Start.Transformed.TCoef[2][1], -1.0f);
  EXPECT_FLOAT_EQ(m.Start.Transformed.TCoef[2][2], 0.0f);
  EXPECT_FLOAT_EQ(m.Start.Transformed.TCoef[2][3], 1.0f);
  EXPECT_NEAR(m.Start.Transformed.TK[2], 1e-2, 1e-8);
  // Species C1 + C2 + C3: C2 -> -C1 (K1), then C3 -> +C1 (K2/K1): only C1 is left.
  EXPECT_FLOAT_EQ(m.Start.Transformed.MassActionCoef(1, 4), 1.0f);
  EXPECT_EQ(m.Start.Transformed.MassActionCoef(2, 4), 0.0f);
  EXPECT_EQ(m.Start.Transformed.MassActionCoef(3, 4), 0.0f);
  EXPECT_NEAR(m.Start.Transformed.KTrans[4], 1e-3 * 1e-2, 1e-10);
  EXPECT_EQ(m.Start.Transformed.NBalance, 1);
}

// A solve refreshes the transformed tables for its temperature: under the assemblage the
// tables were built for it only rescales the constants, and must leave everything exactly
// as a full transformation would; a changed status or component type rebuilds.
TEST(PhaseTransform, RefreshEqualsAFullTransformation) {
  const std::vector<float> kt = {0, 1, 1, 1, 1, 2.5e3f, 3.7e-2f, 1.9e5f};
  const std::vector<float> warmer = {0, 1, 1, 1, 1, 4.1e3f, 2.2e-2f, 7.3e4f};
  struct Case {
    const char* what;
    bool present1, present2;  // statuses the tables are built for
    int16_t change1;          // status of phase 1 at the refresh, 0 unchanged
  } cases[] = {
      {"no phase present", false, false, 0},
      {"one present", true, false, 0},
      {"both present", true, true, 0},
      {"phase 1 dissolves", true, true, PhaseDissolved},
      {"phase 1 forms", false, true, PhasePresent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChemicalModel m =
        MakeModel(std::vector<int16_t>(4, CompTotalGiven),
                  {{{1, 1, 1, 0}, 1.0f}, {{0, 2, 0.5f, 1}, 1.0f}, {{-1, 0, 1, 1}, 1.0f}}, 2);
    SetPhase(m, 1, {1, 1, 0, 0}, 1e-3f, c.present1);
    SetPhase(m, 2, {0, 1, 1, 0}, 1e-5f, c.present2);
    ASSERT_FALSE(AssignPhaseControl(m).failed);
    m.Start.Transformed.KT = kt;
    TransformForPhases(m, m.Start);

    m.Start.Transformed.KT = warmer;
    if (c.change1 != 0) {
      m.Start.PhaseStatus[1] = c.change1;
      m.Start.CompType[m.Phases[1].ControlComp] =
          c.change1 == PhasePresent ? CompPhaseControlled : CompTotalGiven;
    }
    PhaseAssemblage full = m.Start;
    TransformForPhases(m, full);
    RefreshTransform(m, m.Start);

    const Transform &a = m.Start.Transformed, &b = full.Transformed;
    for (int s = 1; s <= m.NSpecies; ++s) {
      EXPECT_EQ(a.KTrans[s], b.KTrans[s]) << "species " << s;
      for (int k = 1; k <= m.NComp; ++k) {
        EXPECT_EQ(a.MassActionCoef(k, s), b.MassActionCoef(k, s)) << k << ", " << s;
        EXPECT_EQ(a.MassBalanceCoef(k, s), b.MassBalanceCoef(k, s)) << k << ", " << s;
      }
      EXPECT_EQ(a.CompsOfSpecies[s], b.CompsOfSpecies[s]) << "species " << s;
    }
    EXPECT_EQ(a.CompOrder, b.CompOrder);
    EXPECT_EQ(a.NBalance, b.NBalance);
    EXPECT_EQ(a.NActive, b.NActive);
    EXPECT_EQ(a.SpeciesOfComp, b.SpeciesOfComp);
    for (int p = 1; p <= 2; ++p) EXPECT_EQ(a.TK[p], b.TK[p]);
    EXPECT_NE(a.KTrans[5], 0.0f);
  }
}

}  // namespace
}  // namespace vesk
