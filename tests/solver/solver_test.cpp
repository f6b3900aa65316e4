#include "engine/solver/solver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/model/phases.h"
#include "tests/support/small_model.h"

namespace vesk {
namespace {

using test::BuildModel;
using test::CompDef;
using test::SetObservation;
using test::SpeciesDef;
using test::StartObservation;

struct Recorder : SolveObserver {
  std::vector<int> iterations;
  std::vector<std::string> worst;
  int abortAt = 0;  // pass on which to ask for the abort, 0 never
  void OnIteration(float, const std::string& worstComp, int iteration) override {
    iterations.push_back(iteration);
    worst.push_back(worstComp);
  }
  bool AbortRequested() override {
    return abortAt != 0 && static_cast<int>(iterations.size()) >= abortAt;
  }
};

// ---------------------------------------------------------------------------------------
// Acetic acid: H+ and Ac-, HAc = H + Ac with log K 4.76. With total H = total Ac = C, or
// with H adjusted to the charge balance, [H] = (-1 + sqrt(1 + 4 K C)) / (2 K); with H
// fixed, [Ac] = C / (1 + K [H]).

constexpr double AcidTotal = 1e-3;

ChemicalModel AceticAcid(int16_t hydrogenType, float criterion = 1e-9f) {
  return BuildModel({{"H", 1, hydrogenType}, {"Ac", -1, CompTotalGiven}},
                    {{"HAc", {{1, 1, 1}, {2, 1, 1}}, 4.76}}, criterion);
}

struct AcidCase {
  const char* what;
  int16_t hydrogenType;
  double hydrogenTotal;
};

class AceticAcidCases : public testing::TestWithParam<AcidCase> {};

TEST_P(AceticAcidCases, MatchesClosedForm) {
  const AcidCase& c = GetParam();
  ChemicalModel m = AceticAcid(c.hydrogenType);
  SolverState st;
  OrganicState org;
  StartObservation(m, st, {c.hydrogenTotal, AcidTotal});
  Recorder rec;
  const SolveResult r = SolveSpeciation(m, st, org, &rec);
  ASSERT_FALSE(r.failed) << r.message;

  const double k = m.SpeciesTable[3].K;
  double h = 0.0, ac = 0.0;
  if (c.hydrogenType == CompFixedActivity) {
    h = c.hydrogenTotal;
    ac = AcidTotal / (1.0 + k * h);
  } else {
    h = (-1.0 + std::sqrt(1.0 + 4.0 * k * AcidTotal)) / (2.0 * k);
    ac = h;
  }
  EXPECT_NEAR(st.SpeciesConc[1], h, 1e-8 * h);
  EXPECT_NEAR(st.SpeciesConc[2], ac, 1e-8 * ac);
  EXPECT_NEAR(st.SpeciesConc[3], k * h * ac, 1e-8 * AcidTotal);
  // The iteration count is the number of passes the observer saw.
  ASSERT_FALSE(rec.iterations.empty());
  EXPECT_EQ(IterationCount(st), static_cast<int>(rec.iterations.size()));
  EXPECT_EQ(r.iterations, static_cast<int>(rec.iterations.size()));
  EXPECT_EQ(rec.iterations.back(), static_cast<int>(rec.iterations.size()));
  // Fixed-activity and charge-balance totals are outputs: the H in all its forms.
  if (c.hydrogenType != CompTotalGiven) {
    EXPECT_NEAR(st.CompTotal[1], st.SpeciesConc[1] + st.SpeciesConc[3], 1e-15);
  }
}

INSTANTIATE_TEST_SUITE_P(Solver, AceticAcidCases,
                         testing::Values(AcidCase{"TotalGiven", CompTotalGiven, AcidTotal},
                                         AcidCase{"ChargeBalance", CompChargeBalance, AcidTotal},
                                         AcidCase{"FixedActivity", CompFixedActivity, 1e-5}),
                         [](const testing::TestParamInfo<AcidCase>& i) { return i.param.what; });

// ---------------------------------------------------------------------------------------
// A carbonate water with Davies activities, a charge-balance cation, a temperature-corrected
// complex, a gill site with surface species and, optionally, an organic site component
// with a Donnan-method metal-site species.

ChemicalModel CarbonateWater(bool withDonnanSite) {
  std::vector<CompDef> comps = {{"H", 1, CompFixedActivity, ActDavies},
                                {"Ca", 2, CompTotalGiven, ActDavies},
                                {"CO3", -2, CompTotalGiven, ActDavies},
                                {"Na", 1, CompChargeBalance, ActDavies},
                                {"Gill", -1, CompTotalGiven, ActNone, 3e-5f}};
  std::vector<SpeciesDef> species = {
      {"OH", {{1, -1, -1}}, -14.0, ActDavies},
      {"HCO3", {{1, 1, 1}, {3, 1, 1}}, 10.33, ActDavies},
      {"H2CO3", {{1, 2, 2}, {3, 1, 1}}, 16.68, ActDavies},
      {"CaCO3", {{2, 1, 1}, {3, 1, 1}}, 3.2, ActDavies},
      {"CaHCO3", {{1, 1, 1}, {2, 1, 1}, {3, 1, 1}}, 11.6, ActDavies},
      {"Gill-Ca", {{2, 1, 1}, {5, 1, 1}}, 3.6, ActNone, SpeciesSurface},
      {"Gill-H", {{1, 1, 1}, {5, 1, 1}}, 5.4, ActNone, SpeciesSurface},
      {"NaCO3", {{4, 1, 1}, {3, 1, 1}}, 1.27, ActDavies},
  };
  if (withDonnanSite) {
    // The site binds Ca strongly but, like the loader's metal-site species, counts only in
    // its own site balance.
    comps.push_back({"HA1H", 0, CompTotalGiven, ActDonnan});
    species.push_back({"HA1-Ca", {{6, 1, 1}, {2, 1, 0}, {1, -1, 0}}, 3.0, ActDonnan});
  }
  ChemicalModel m = BuildModel(comps, species);
  Species& complex = m.SpeciesTable[comps.size() + 4];  // CaCO3
  complex.TempCorrect = 1;
  complex.Enthalpy = 16000.0f;
  complex.RefTemp = 298.15f;
  return m;
}

struct WaterRun {
  ChemicalModel model;
  SolverState state;
  OrganicState org;
  SolveResult result;
};

WaterRun SolveCarbonateWater(bool withDonnanSite) {
  WaterRun w{CarbonateWater(withDonnanSite), {}, {}, {}};
  InitSolverState(w.model, w.state);
  std::vector<double> totals = {1e-8, 5e-4, 2e-3, 0.0, 1.78e-5};
  if (withDonnanSite) totals.push_back(1e-4);
  SetObservation(w.model, w.state, totals, 288.15f);
  w.state.SpeciesConc[4] = 1e-4;  // the charge-balance cation needs a starting value
  w.result = SolveSpeciation(w.model, w.state, w.org, nullptr);
  return w;
}

TEST(SolveSpeciation, MassBalanceMassActionAndChargeHoldAtTheAnswer) {
  WaterRun w = SolveCarbonateWater(true);
  ASSERT_FALSE(w.result.failed) << w.result.message;
  const ChemicalModel& m = w.model;
  const SolverState& st = w.state;
  const std::vector<double>& c = st.SpeciesConc;

  // Temperature correction of the complex's constant (van 't Hoff, R = 8.314).
  const int caco3 = m.NComp + 4;
  const Transform& tr = st.Assemblage.Transformed;
  EXPECT_NEAR(tr.KT[caco3],
              m.SpeciesTable[caco3].K * std::exp((1 / 298.15 - 1 / 288.15) * 16000.0 / 8.314),
              1e-6 * tr.KT[caco3]);

  // Mass action with the stored activity coefficients.
  for (int s = m.NComp + 1; s <= m.NSpecies; ++s) {
    double expected = tr.KT[s];
    for (int k = 1; k <= m.NComp; ++k)
      if (m.ReactionCoef(s, k) != 0.0f)
        expected *= std::pow(st.Gamma[k] * c[k], static_cast<double>(m.ReactionCoef(s, k)));
    EXPECT_NEAR(c[s] * st.Gamma[s], expected, 1e-12 * expected) << m.SpeciesTable[s].Name;
  }

  // Mass balances of the total-given components (a site density scales the total).
  for (int k = 1; k <= m.NComp; ++k) {
    if (st.Assemblage.CompType[k] != CompTotalGiven) continue;
    double sum = 0.0;
    for (int s = 1; s <= m.NSpecies; ++s) sum += m.BalanceCoef(s, k) * c[s];
    const double total = m.SpeciesTable[k].SiteDensity * st.CompTotal[k];
    EXPECT_NEAR(sum, total, 1e-8 * total) << m.SpeciesTable[k].Name;
  }

  // Fixed activity stays; the charge balance closes over the aqueous species.
  EXPECT_EQ(c[1], 1e-8);
  double charge = 0.0, ionic = 0.0;
  for (int s = 1; s <= m.NSpecies; ++s) {
    const Species& sp = m.SpeciesTable[s];
    if (sp.SpeciesType != SpeciesAqueous || sp.ActivityMethod == ActDonnan) continue;
    charge += sp.Charge * c[s];
    ionic += 0.5 * sp.Charge * sp.Charge * c[s];
  }
  EXPECT_NEAR(c[ChargeSumIndex(m)], charge, 1e-18);
  EXPECT_NEAR(c[IonicStrengthIndex(m)], ionic, 1e-15);
  EXPECT_LT(std::fabs(charge), 1e-8 * ionic);
  EXPECT_NEAR(c[PositiveSumIndex(m)] + c[NegativeSumIndex(m)], charge, 1e-15);
  EXPECT_GT(st.CompTotal[4], 0.0);  // the cation's total is an output
}

// The organic site components and their metal-site species carry charges, but their
// fixed site totals are no part of the solution: its ionic strength, activity coefficients
// and concentrations must be the same with or without them.
TEST(SolveSpeciation, DonnanSpeciesStayOutOfTheSolutionChargeAndIonicStrength) {
  const WaterRun plain = SolveCarbonateWater(false);
  const WaterRun sited = SolveCarbonateWater(true);
  ASSERT_FALSE(plain.result.failed) << plain.result.message;
  ASSERT_FALSE(sited.result.failed) << sited.result.message;
  const int donnan = sited.model.NSpecies;
  ASSERT_GT(sited.state.SpeciesConc[donnan], 5e-5);  // most of the site is Ca-bound

  const double ionic = plain.state.SpeciesConc[IonicStrengthIndex(plain.model)];
  EXPECT_NEAR(sited.state.SpeciesConc[IonicStrengthIndex(sited.model)], ionic, 1e-9 * ionic);
  const int shift = 1;  // the site component sits before the species in the sited model
  for (int s = 1; s <= plain.model.NSpecies; ++s) {
    const int t = s <= plain.model.NComp ? s : s + shift;
    EXPECT_NEAR(sited.state.SpeciesConc[t], plain.state.SpeciesConc[s],
                1e-7 * plain.state.SpeciesConc[s])
        << plain.model.SpeciesTable[s].Name;
    EXPECT_NEAR(sited.state.Gamma[t], plain.state.Gamma[s], 1e-9)
        << plain.model.SpeciesTable[s].Name;
  }
}

// ---------------------------------------------------------------------------------------
// Failures and the iteration limit.

TEST(SolveSpeciation, ZeroFixedActivityFailsBeforeAnyIteration) {
  ChemicalModel m = AceticAcid(CompFixedActivity);
  SolverState st;
  OrganicState org;
  StartObservation(m, st, {0.0, AcidTotal});
  st.SpeciesConc[0] = -1;
  st.SpeciesConc[3] = 0.5;
  Recorder rec;
  const SolveResult r = SolveSpeciation(m, st, org, &rec);
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.message, "A zero concentration was specified for a fixed activity component (H).");
  EXPECT_TRUE(rec.iterations.empty());
  EXPECT_EQ(st.SpeciesConc[0], -1);
  EXPECT_EQ(st.SpeciesConc[3], 0.5);
}

// An activity failure at the first species evaluation shows the starting values: a zero
// total starts at 1e-5, a nonpositive start at |total| / 1000, a component that no species
// uses at its total times its site density.
TEST(SolveSpeciation, StartingValuesAndActivityFailure) {
  ChemicalModel m =
      BuildModel({{"A", 0, CompTotalGiven},
                  {"B", 0, CompTotalGiven},
                  {"C", 0, CompTotalGiven},
                  {"D", 0, CompTotalGiven, ActNone, 2.0f}},
                 {{"AB", {{1, 1, 1}, {2, 1, 1}}, 1.0, 7}, {"CB", {{3, 1, 1}, {2, 1, 1}}, 1.0}});
  SolverState st;
  OrganicState org;
  StartObservation(m, st, {0.0, 3e-3, 4e-3, 5e-4});
  st.SpeciesConc[2] = -1.0;
  const SolveResult r = SolveSpeciation(m, st, org, nullptr);
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.message, "Unknown activity correction method was specified for species AB");
  EXPECT_EQ(st.SpeciesConc[1], 1e-5);
  EXPECT_DOUBLE_EQ(st.SpeciesConc[2], 3e-6);
  EXPECT_EQ(st.SpeciesConc[3], 4e-3);  // a positive start is kept
  EXPECT_DOUBLE_EQ(st.SpeciesConc[4], 1e-3);
}

// A and B count only through their common species: the two mass balances are the same
// equation.
TEST(SolveSpeciation, SingularJacobian) {
  ChemicalModel m = BuildModel({{"A", 0, CompTotalGiven}, {"B", 0, CompTotalGiven}},
                               {{"AB", {{1, 1, 1}, {2, 1, 1}}, 2.0}});
  m.BalanceCoef(1, 1) = m.BalanceCoef(2, 2) = 0.0f;
  TransformForPhases(m, m.Start);
  SolverState st;
  OrganicState org;
  StartObservation(m, st, {1e-3, 1e-3});
  const SolveResult r = SolveSpeciation(m, st, org, nullptr);
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.message, "singular matrix");
}

TEST(SolveSpeciation, UnsizedStateIsRefused) {
  ChemicalModel m = AceticAcid(CompTotalGiven);
  SolverState st;  // InitSolverState not called
  OrganicState org;
  const SolveResult r = SolveSpeciation(m, st, org, nullptr);
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.message, "The solver's tables are not sized for the loaded model.");
}

TEST(SolveSpeciation, ObserverCanAbort) {
  ChemicalModel m = AceticAcid(CompTotalGiven, 0.0f);
  SolverState st;
  OrganicState org;
  StartObservation(m, st, {AcidTotal, AcidTotal});
  Recorder rec;
  rec.abortAt = 3;
  const SolveResult r = SolveSpeciation(m, st, org, &rec);
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.message, AbortMessage);
  EXPECT_EQ(rec.iterations.size(), 3u);
}

// A solve that converges on its last allowed pass succeeds; one pass fewer fails, even
// though that pass converges.
TEST(SolveSpeciation, IterationLimitIsInclusive) {
  int passes = 0;
  {
    ChemicalModel m = AceticAcid(CompTotalGiven);
    SolverState st;
    OrganicState org;
    StartObservation(m, st, {AcidTotal, AcidTotal});
    const SolveResult r = SolveSpeciation(m, st, org, nullptr);
    ASSERT_FALSE(r.failed);
    passes = IterationCount(st);
    EXPECT_EQ(r.iterations, passes);
    ASSERT_GT(passes, 1);
  }
  for (const int limit : {passes, passes - 1}) {
    ChemicalModel m = AceticAcid(CompTotalGiven);
    m.Settings.MaxIter = limit;
    SolverState st;
    OrganicState org;
    StartObservation(m, st, {AcidTotal, AcidTotal});
    Recorder rec;
    const SolveResult r = SolveSpeciation(m, st, org, &rec);
    EXPECT_EQ(r.failed, limit < passes) << "limit " << limit;
    EXPECT_EQ(r.message, r.failed ? "Iterations exceeded max." : "");
    EXPECT_EQ(rec.iterations.size(), static_cast<size_t>(passes)) << "limit " << limit;
  }
}

// A criterion that cannot be met runs 501 passes with the default limit and switches the
// run's damping on; the next solve of the same run damps from its first update and still
// reaches the answer.
TEST(SolveSpeciation, RunOutOfIterationsThenDampedSolveConverges) {
  ChemicalModel m = AceticAcid(CompTotalGiven, 0.0f);
  SolverState st;
  OrganicState org;
  StartObservation(m, st, {AcidTotal, AcidTotal});
  Recorder rec;
  const SolveResult r = SolveSpeciation(m, st, org, &rec);
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.message, "Iterations exceeded max.");
  EXPECT_EQ(rec.iterations.size(), 501u);
  EXPECT_TRUE(st.Damping.DampActive);

  m.Settings.ConvergenceCriterion = 1e-9f;
  SetObservation(m, st, {2 * AcidTotal, 2 * AcidTotal});
  ASSERT_FALSE(SolveSpeciation(m, st, org, nullptr).failed);
  const double k = m.SpeciesTable[3].K;
  const double h = (-1.0 + std::sqrt(1.0 + 8.0 * k * AcidTotal)) / (2.0 * k);
  EXPECT_NEAR(st.SpeciesConc[1], h, 1e-8 * h);
}

// ---------------------------------------------------------------------------------------
// Adaptive damping, one update at a time, on the two mass-balance components of the
// acid model (positions 1 and 2 are H and Ac).

struct DampingFixture : testing::Test {
  ChemicalModel m = AceticAcid(CompTotalGiven);
  SolverState st;
  void SetUp() override {
    InitSolverState(m, st);
    st.SpeciesConc[1] = 1e-3;
    st.SpeciesConc[2] = 2e-3;
  }
  void Update(int n, float error, double step1, double step2) {
    st.MaxError = error;
    st.Step[1] = step1;
    st.Step[2] = step2;
    UpdateConcentrations(m, st, n);
  }
};

TEST_F(DampingFixture, FullStepsUpToIterationTwentyThenRetryWithSmallerFactor) {
  // Error growth in the first twenty passes does not damp.
  for (int n = 1; n <= 20; ++n) Update(n, n % 2 ? 1.0f : 10.0f, 1e-5, 0.0);
  EXPECT_FALSE(st.Damping.DampActive);
  EXPECT_EQ(st.Damping.DampFactor, 1.0f);
  EXPECT_NEAR(st.SpeciesConc[1], 1e-3 - 20 * 1e-5, 1e-15);
  const double before20 = st.Damping.SavedConc[1];

  // Pass 21: the error grew by more than 30 %: factor / 1.5, the step is taken again from
  // the point before the last update.
  Update(21, 20.0f, 3e-5, 0.0);
  EXPECT_TRUE(st.Damping.DampActive);
  EXPECT_TRUE(st.Damping.Retry);
  EXPECT_FLOAT_EQ(st.Damping.DampFactor, 1.0f / 1.5f);
  EXPECT_NEAR(st.SpeciesConc[1], before20 - st.Damping.DampFactor * 3e-5, 1e-15);

  // The next pass moves nothing.
  const double held = st.SpeciesConc[1];
  Update(22, 5.0f, 1e-4, 1e-4);
  EXPECT_FALSE(st.Damping.Retry);
  EXPECT_EQ(st.SpeciesConc[1], held);
  EXPECT_EQ(st.SpeciesConc[2], 2e-3);
}

TEST_F(DampingFixture, SteadyProgressRaisesTheFactorBack) {
  st.Damping.DampActive = true;
  st.Damping.DampFactor = 0.5f;
  st.Damping.PrevError = 1.0f;
  float error = 1.0f;
  // Falling errors from pass 2: the factor grows by half once the good steps exceed
  // n/3 + 3 (6 good steps on pass 7), and again on the next pass, up to 1.
  const struct {
    float factor;
    int raiseAfter;
  } expected[] = {{0.5f, 0}, {0.5f, 0},  {0.5f, 0}, {0.5f, 0},
                  {0.5f, 0}, {0.75f, 1}, {1.0f, 1}, {1.0f, 1}};
  for (int n = 2; n <= 9; ++n) {
    error *= 0.9f;
    Update(n, error, 0.0, 0.0);
    EXPECT_FLOAT_EQ(st.Damping.DampFactor, expected[n - 2].factor) << "pass " << n;
    EXPECT_EQ(st.Damping.RaiseAfter, expected[n - 2].raiseAfter) << "pass " << n;
    EXPECT_EQ(st.Damping.GoodSteps, n - 1);
  }
  // A flat error counts as neither; a rise of more than 30 % restarts the count.
  Update(10, error, 0.0, 0.0);
  EXPECT_EQ(st.Damping.FlatSteps, 1);
  Update(11, error * 1.31f, 0.0, 0.0);
  EXPECT_EQ(st.Damping.GoodSteps, 0);
  EXPECT_EQ(st.Damping.BadSteps, 1);
  EXPECT_TRUE(st.Damping.Retry);
}

TEST_F(DampingFixture, LaterSolveDampsFromItsFirstUpdate) {
  struct {
    float factorBefore, factorAfter;
  } cases[] = {{0.3f, 0.3f}, {0.04f, 1.0f}};
  for (const auto& c : cases) {
    SetUp();
    st.Damping.DampActive = true;
    st.Damping.DampFactor = c.factorBefore;
    st.Damping.RaiseAfter = 7;
    Update(1, 1.0f, 1e-4, -1e-4);
    EXPECT_EQ(st.Damping.DampFactor, c.factorAfter);
    EXPECT_EQ(st.Damping.RaiseAfter, 0);
    EXPECT_NEAR(st.SpeciesConc[1], 1e-3 - c.factorAfter * 1e-4, 1e-15);
    EXPECT_NEAR(st.SpeciesConc[2], 2e-3 + c.factorAfter * 1e-4, 1e-15);
  }
}

// A step at or beyond the concentration divides it by 10 instead.
TEST_F(DampingFixture, StepBeyondZeroDividesByTen) {
  Update(1, 1.0f, 1e-3, 5e-3);
  EXPECT_DOUBLE_EQ(st.SpeciesConc[1], 1e-4);
  EXPECT_DOUBLE_EQ(st.SpeciesConc[2], 2e-4);
}

// ---------------------------------------------------------------------------------------
// A solid A(s) of log K -3 over the component A (with a dimer A2): it precipitates,
// dissolves and precipitates again over three observations of one run, its status
// carried from each solve to the next.

TEST(SolveSpeciation, PhaseStatusCarriesOverObservations) {
  ChemicalModel m = BuildModel({{"A", 0, CompTotalGiven}}, {{"A2", {{1, 2, 2}}, 1.0}}, 1e-9f, 1);
  Phase& solid = m.Phases[1];
  solid.Name = "A(s)";
  solid.Coef[1] = 1.0f;
  solid.K = 1e-3f;
  solid.Amount = 0.0f;
  solid.Status = PhaseAbsent;
  StartFromFile(m);
  ASSERT_FALSE(AssignPhaseControl(m).failed);
  TransformForPhases(m, m.Start);

  SolverState st;
  InitSolverState(m, st);
  OrganicState org;
  const double k2 = m.SpeciesTable[2].K;
  const struct {
    double total;
    int16_t status;
  } observations[] = {{1e-2, PhasePresent}, {1e-4, PhaseDissolved}, {1e-2, PhasePresent}};
  for (const auto& obs : observations) {
    SetObservation(m, st, {obs.total});
    const SolveResult r = SolveSpeciation(m, st, org, nullptr);
    ASSERT_FALSE(r.failed) << r.message;
    EXPECT_EQ(st.Assemblage.PhaseStatus[1], obs.status) << "total " << obs.total;
    EXPECT_EQ(m.Start.PhaseStatus[1], PhaseAbsent);  // the model keeps the run's start
    const double a = st.SpeciesConc[1];
    if (obs.status == PhasePresent) {
      EXPECT_NEAR(a, 1e-3, 1e-9);
      EXPECT_EQ(st.Assemblage.CompType[1], CompPhaseControlled);
      EXPECT_NEAR(st.Precipitated[1], obs.total - a - 2 * k2 * a * a, 1e-12);
    } else {
      EXPECT_EQ(st.Assemblage.CompType[1], CompTotalGiven);
      EXPECT_NEAR(a + 2 * k2 * a * a, obs.total, 1e-8 * obs.total);
      EXPECT_EQ(st.Precipitated[1], 0.0);
    }
  }
}

}  // namespace
}  // namespace vesk
