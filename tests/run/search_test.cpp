// The LC50 search: the step rules on synthetic error sequences, and the whole search
// and its derivative passes over a synthetic gill binding curve in place of the solver.
#include "engine/run/search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/model/parameter_file.h"
#include "engine/run/observations.h"
#include "engine/run/search_start.h"

namespace vesk {
namespace {

constexpr double G = GillSiteTotal;
// 3 nmol/g wet in working units.
constexpr double LA50 = 3.0 * G / 1e6;

double FalsePosition(const SearchState& s) { return s.XB + s.EB * (s.XA - s.XB) / (s.EB - s.EA); }

TEST(NewtonEstimate, OneSiteCurveThroughTheTrial) {
  // Golden values from the estimate's formulas evaluated by hand.
  EXPECT_NEAR(NewtonEstimate(1e-6, -0.5 * LA50, LA50, G), 2.19589340982864e-06, 1e-18);
  EXPECT_NEAR(NewtonEstimate(2e-7, 0.25 * LA50, LA50, G), 1.3225934042439467e-07, 1e-19);
}

// A sequence of trials fed to SearchStep from iteration 1 on.
struct Trial {
  double m;
  double e;  // as a fraction of LA50
};

std::vector<double> Steps(int algorithm, const std::vector<Trial>& trials, SearchState& s) {
  std::vector<double> next;
  for (size_t i = 0; i < trials.size(); ++i)
    next.push_back(SearchStep(s, algorithm, static_cast<int>(i) + 1, trials[i].m,
                              trials[i].e * LA50, LA50, G));
  return next;
}

TEST(SearchStep, DecadeStepsUntilTheFirstBracket) {
  for (int algorithm : {1, 2, 3, 4}) {
    SCOPED_TRACE(algorithm);
    // Too little metal twice, then too much: the bracket pairs the newest trial with
    // the one before the previous.
    SearchState up;
    const std::vector<double> next =
        Steps(algorithm, {{1e-8, -0.99}, {1e-7, -0.9}, {1e-6, 0.5}}, up);
    EXPECT_DOUBLE_EQ(next[0], 1e-7);
    EXPECT_DOUBLE_EQ(next[1], 1e-6);
    EXPECT_TRUE(up.Bracketed);
    EXPECT_EQ(up.XB, 1e-8);
    EXPECT_EQ(up.EB, -0.99 * LA50);
    EXPECT_EQ(up.XA, 1e-6);
    EXPECT_EQ(up.EA, 0.5 * LA50);
    EXPECT_GT(next[2], up.XB);
    EXPECT_LT(next[2], up.XA);

    // Too much metal twice, then too little: the same pairing from above.
    SearchState down;
    const std::vector<double> back =
        Steps(algorithm, {{1e-5, 3.0}, {1e-6, 1.0}, {1e-7, -0.5}}, down);
    EXPECT_DOUBLE_EQ(back[0], 1e-6);
    EXPECT_DOUBLE_EQ(back[1], 1e-7);
    EXPECT_TRUE(down.Bracketed);
    EXPECT_EQ(down.XA, 1e-5);
    EXPECT_EQ(down.XB, 1e-7);
  }
}

TEST(SearchStep, AlgorithmOneUsesFalsePositionOnceBracketed) {
  SearchState s;
  const std::vector<double> next = Steps(1, {{1e-8, -0.99}, {1e-7, 0.4}, {5e-8, -0.1}}, s);
  // After the third trial the bracket is 5e-8 (negative) .. 1e-7 (positive).
  EXPECT_EQ(s.XB, 5e-8);
  EXPECT_EQ(s.XA, 1e-7);
  EXPECT_DOUBLE_EQ(next[2], 5e-8 + (-0.1) * (1e-7 - 5e-8) / (-0.1 - 0.4));
  EXPECT_DOUBLE_EQ(next[1], FalsePosition(SearchState{1e-7, 0.4 * LA50, 1e-8, -0.99 * LA50, true}));
}

TEST(SearchStep, NewtonInsideTheBracketFalsePositionOutside) {
  // Bracket 1e-7 .. 1e-6 at iteration 2; the Newton estimate from the trial at 1e-6
  // lies inside it.
  for (int algorithm : {0, 2, 3, 4, 7}) {
    SCOPED_TRACE(algorithm);
    SearchState s;
    const double inside = NewtonEstimate(1e-6, 0.3 * LA50, LA50, G);
    const std::vector<double> next = Steps(algorithm, {{1e-7, -0.5}, {1e-6, 0.3}}, s);
    ASSERT_GT(inside, 1e-7);
    ASSERT_LT(inside, 1e-6);
    EXPECT_DOUBLE_EQ(next[1], inside);
  }
  // From the trial at 1e-7 the estimate lies above XA = 1.01e-7, so false position is
  // used.
  SearchState s;
  const double outside = NewtonEstimate(1.0e-7, -0.02 * LA50, LA50, G);
  const std::vector<double> next = Steps(2, {{1.01e-7, 0.05}, {1.0e-7, -0.02}}, s);
  ASSERT_GT(outside, 1.01e-7);
  EXPECT_DOUBLE_EQ(next[1], FalsePosition(s));
}

TEST(SearchStep, RulesByIterationOnceBracketed) {
  // Iteration 1 too little, 2 too much; then trials inside the bracket with negative
  // errors up to iteration 12.
  std::vector<Trial> trials = {{1e-7, -0.5}, {1e-6, 0.3}};
  for (int i = 3; i <= 12; ++i) trials.push_back({1e-7 + i * 1e-9, -0.01});
  struct Expectation {
    int algorithm;
    int iteration;
    enum { Newton, FalsePos, Midpoint } rule;
  };
  const Expectation cases[] = {
      {2, 3, Expectation::Newton},    {2, 10, Expectation::Newton},
      {2, 11, Expectation::Midpoint}, {2, 12, Expectation::Midpoint},
      {3, 3, Expectation::Newton},    {3, 4, Expectation::FalsePos},
      {3, 10, Expectation::FalsePos}, {3, 11, Expectation::Midpoint},
      {4, 3, Expectation::Newton},    {4, 4, Expectation::FalsePos},
      {4, 10, Expectation::FalsePos}, {4, 11, Expectation::Midpoint},
      {1, 11, Expectation::FalsePos}, {1, 12, Expectation::FalsePos},
  };
  for (const Expectation& c : cases) {
    SCOPED_TRACE(testing::Message() << "algorithm " << c.algorithm << " iteration " << c.iteration);
    SearchState s;
    for (int it = 1; it < c.iteration; ++it)
      SearchStep(s, c.algorithm, it, trials[it - 1].m, trials[it - 1].e * LA50, LA50, G);
    const Trial& t = trials[c.iteration - 1];
    const double newton = NewtonEstimate(t.m, t.e * LA50, LA50, G);
    const double m = SearchStep(s, c.algorithm, c.iteration, t.m, t.e * LA50, LA50, G);
    // The trial was taken into the bracket before the step.
    EXPECT_EQ(s.XB, t.m);
    switch (c.rule) {
      case Expectation::Newton:
        ASSERT_TRUE(newton > s.XB && newton < s.XA) << newton;
        EXPECT_DOUBLE_EQ(m, newton);
        break;
      case Expectation::FalsePos: EXPECT_DOUBLE_EQ(m, FalsePosition(s)); break;
      case Expectation::Midpoint: EXPECT_DOUBLE_EQ(m, (s.XA + s.XB) / 2); break;
    }
  }
}

TEST(SearchStep, ZeroErrorCountsAsPositive) {
  SearchState s;
  EXPECT_DOUBLE_EQ(SearchStep(s, 1, 1, 1e-6, 0.0, LA50, G), 1e-7);
  EXPECT_EQ(s.XB, 1e-6);
  EXPECT_FALSE(s.Bracketed);
  // A later zero error after a negative one brackets, with the trial as XA.
  SearchState t;
  SearchStep(t, 1, 1, 1e-7, -0.5 * LA50, LA50, G);
  SearchStep(t, 1, 2, 1e-6, 0.0, LA50, G);
  EXPECT_TRUE(t.Bracketed);
  EXPECT_EQ(t.XA, 1e-6);
  EXPECT_EQ(t.EA, 0.0);
}

TEST(SearchStep, UndefinedNewtonEstimateFallsBackToFalsePosition) {
  // No metal on the gill at all (error -LA50): the one-site curve is flat and the
  // estimate infinite.
  SearchState s;
  const std::vector<double> next = Steps(2, {{1e-6, 0.5}, {1e-7, -1.0}}, s);
  EXPECT_FALSE(std::isfinite(NewtonEstimate(1e-7, -LA50, LA50, G)));
  EXPECT_DOUBLE_EQ(next[1], FalsePosition(s));
}

// A model of the default component order: H, Cu, DOC, Ca, Mg, Na, K, SO4, Cl, CO3, S,
// Gill, and the gill species Gill-Cu (counted), Gill-CuOH (entered with /N) and Gill-Ca.
ChemicalModel GillModel() {
  ChemicalModel m;
  ResizeModel(m, 12, 15, 0, 0);
  const char* names[] = {"",    "H",  "Cu",  "DOC", "Ca",   "Mg",      "Na",        "K",
                         "SO4", "Cl", "CO3", "S",   "Gill", "Gill-Cu", "Gill-CuOH", "Gill-Ca"};
  for (int s = 1; s <= 15; ++s) m.SpeciesTable[s].Name = names[s];
  m.MetalComp = 2;
  m.DOCComp = 3;
  m.GillComp = 12;
  m.GillMetal = {{"Gill-Cu", true, 13}, {"Gill-CuOH", false, 14}};
  return m;
}

// Binding curve in place of the solver: copper and calcium compete for the gill sites,
// and copper can hold at most 5 nmol/g wet.
int g_solves = 0;
int g_failAt = 0;
SolveResult CurveSolve(const ChemicalModel&, SolverState& st, OrganicState&, SolveObserver*) {
  ++g_solves;
  if (g_solves == g_failAt) return SolveResult::Fail("singular matrix");
  const double cu = st.CompTotal[2], ca = st.CompTotal[4], sites = st.CompTotal[12];
  const double denom = 1.0 + 1e7 * cu + 1e3 * ca;
  st.SpeciesConc[13] = sites * 5e-6 * 1e7 * cu / denom;
  st.SpeciesConc[14] = sites;  // not counted: would overshoot every target
  st.SpeciesConc[15] = sites * 5e-6 * 1e3 * ca / denom;
  return SolveResult::Ok();
}

class SearchRun : public ::testing::Test {
 protected:
  void SetUp() override {
    model_ = GillModel();
    InitSolverState(model_, state_);
    totals_.assign(41, 0.0);
    totals_[1] = 1e-7;
    totals_[2] = 1e-8;
    totals_[3] = 0.004;
    totals_[4] = 5e-4;
    totals_[12] = G;
    g_solves = 0;
    g_failAt = 0;
  }
  SearchProblem Problem(double la50, int algorithm) {
    SearchProblem p{model_, state_, org_, totals_, true, true, la50, algorithm, 3, "River A"};
    p.solve = CurveSolve;
    return p;
  }
  float AccumulationAt(double metal) {
    totals_[2] = metal;
    LoadTotals(model_, totals_, state_);
    CurveSolve(model_, state_, org_, nullptr);
    return GillAccumulation(model_, state_);
  }

  ChemicalModel model_;
  SolverState state_;
  OrganicState org_;
  std::vector<double> totals_;
};

TEST_F(SearchRun, ConvergesToTheLA50ByEveryAlgorithm) {
  for (int algorithm : {1, 2, 3, 4}) {
    SCOPED_TRACE(algorithm);
    SetUp();
    double last = 0.0;
    const SearchOutcome out = ToxicitySearch(Problem(LA50, algorithm), last, nullptr, nullptr);
    ASSERT_FALSE(out.result.failed) << out.result.message;
    EXPECT_EQ(last, totals_[2]);
    EXPECT_EQ(out.solves, g_solves);
    EXPECT_LT(out.solves, 40);
    // The identity that defines the LC50: the counted accumulation matches the LA50.
    EXPECT_LT(std::fabs(AccumulationAt(last) - LA50) / LA50, SearchTolerance);

    // A second search starts at the LC50 and converges on its first trial.
    totals_[2] = 1e-8;
    const SearchOutcome again = ToxicitySearch(Problem(LA50, algorithm), last, nullptr, nullptr);
    EXPECT_EQ(again.solves, 1);
    EXPECT_EQ(totals_[2], last);
  }
}

TEST_F(SearchRun, NothingIsSolvedWithoutCompute) {
  double last = 2.5e-7;
  SearchProblem p = Problem(LA50, 4);
  p.compute = false;
  const SearchOutcome out = ToxicitySearch(p, last, nullptr, nullptr);
  EXPECT_FALSE(out.result.failed);
  EXPECT_EQ(g_solves, 0);
  EXPECT_EQ(last, 2.5e-7);
  // The warm start still puts the last LC50 into the metal slot, and the totals are loaded.
  EXPECT_EQ(totals_[2], 2.5e-7);
  EXPECT_EQ(state_.CompTotal[2], 2.5e-7);
}

TEST_F(SearchRun, FailuresNameTheObservation) {
  double last = 0.0;
  const SearchOutcome zero = ToxicitySearch(Problem(0.0, 4), last, nullptr, nullptr);
  EXPECT_TRUE(zero.result.failed);
  EXPECT_EQ(zero.result.message,
            "Observation 3 (River A): the LA50 is 0 nmol/g wet, so there is no LC50 to search "
            "for.");
  EXPECT_EQ(g_solves, 0);

  // 10 nmol/g wet is out of reach.
  const SearchOutcome never = ToxicitySearch(Problem(10.0 * G / 1e6, 2), last, nullptr, nullptr);
  EXPECT_TRUE(never.result.failed);
  EXPECT_EQ(never.solves, MaxSearchSteps + 1);
  EXPECT_EQ(never.result.message,
            "Observation 3 (River A): no LC50 found in 200 steps; the last trial metal total "
            "1e+192 mol/L gave a gill accumulation of 5 nmol/g wet for an LA50 of 10 nmol/g "
            "wet.");
  EXPECT_EQ(last, 0.0);

  g_solves = 0;
  g_failAt = 3;
  const SearchOutcome solver = ToxicitySearch(Problem(LA50, 4), last, nullptr, nullptr);
  EXPECT_TRUE(solver.result.failed);
  EXPECT_EQ(solver.result.message, "singular matrix");
  EXPECT_EQ(solver.solves, 3);
}

TEST_F(SearchRun, DerivativePassesRaiseEachInputComponent) {
  struct Passes : DerivativeObserver {
    std::vector<int> order;
    void OnDerivativePass(int c) override { order.push_back(c); }
  } passes;
  double last = 0.0;
  ASSERT_FALSE(ToxicitySearch(Problem(LA50, 4), last, nullptr, nullptr).result.failed);
  const double base = last;
  const std::vector<double> before = totals_;
  std::vector<double> lc50(model_.NComp + 2, 0.0);
  g_solves = 0;
  const SearchOutcome out =
      DerivativePasses(Problem(LA50, 4), last, lc50, nullptr, nullptr, &passes);
  ASSERT_FALSE(out.result.failed) << out.result.message;
  EXPECT_EQ(passes.order, (std::vector<int>{11, 10, 9, 8, 7, 6, 5, 4, 3, 1, 0}));
  EXPECT_EQ(out.solves, g_solves);
  EXPECT_EQ(lc50[12], base);
  // Calcium competes with copper: 10 % more calcium needs more copper.
  EXPECT_GT(lc50[4], base * 1.01);
  // Components the curve ignores converge at once on the warm start.
  for (int c : {11, 10, 9, 8, 7, 6, 5}) {
    EXPECT_EQ(lc50[c], base) << c;
  }
  EXPECT_EQ(lc50[2], 0.0);
  // Every raised total is put back; the metal slot holds the last pass's LC50.
  for (int c = 1; c <= 12; ++c) {
    if (c == 2) continue;
    EXPECT_EQ(totals_[c], before[c]) << c;
  }
  EXPECT_EQ(totals_[2], last);
}

TEST(GillAccumulation, SumsCountedSpeciesInSinglePrecision) {
  ChemicalModel m = GillModel();
  m.GillMetal.push_back({"Gill-Ca", true, 15});
  SolverState st;
  InitSolverState(m, st);
  st.SpeciesConc[13] = 1.0;
  st.SpeciesConc[14] = 5.0;  // flagged /N
  st.SpeciesConc[15] = 1e-9;
  EXPECT_EQ(GillAccumulation(m, st), 1.0f);
  st.SpeciesConc[13] = 0.1;
  st.SpeciesConc[15] = 0.2;
  EXPECT_EQ(GillAccumulation(m, st), static_cast<float>(static_cast<double>(0.1f) + 0.2));
}

// The reference copper model with one of its waters, solved by the real solver.
class ReferenceSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(LoadParameterFile(VESK_TEST_DATA "/run/copper-reference.dat", model_).failed);
    InitSolverState(model_, state_);
    std::istringstream in(
        "1\r\nh\r\n\r\nsoft, 15, 20, 6.5, -999, 5.0, 0.0001742, 0.0002492, 0.0005714, "
        "2.68e-05, 0.0004235, 2.68e-05, 0.0005714, 1e-09\r\n");
    RunOptions options;
    ObservationReader reader;
    totals_.assign(41, 0.0);
    totals_[model_.GillComp] = GillSiteTotal;
    ASSERT_FALSE(OpenObservationFile(in, "soft", options, reader).failed);
    ASSERT_FALSE(ReadObservation(reader, options, model_, obs_, totals_).failed);
    SetObservationStart(obs_, totals_, state_);
    la50_ = static_cast<double>(model_.CriticalAccumulation) * GillSiteTotal / 1e6;
  }

  ChemicalModel model_;
  SolverState state_;
  OrganicState org_;
  std::vector<double> totals_;
  Observation obs_;
  double la50_ = 0.0;
};

TEST_F(ReferenceSearch, GillAccumulationAtTheLC50IsTheLA50) {
  const std::vector<double> input = totals_;
  double first = 0.0;
  for (int algorithm : {1, 2, 3, 4}) {
    SCOPED_TRACE(algorithm);
    totals_ = input;
    double last = 0.0;
    SearchProblem p{model_, state_, org_, totals_, true, true, la50_, algorithm, 1, "soft"};
    const SearchOutcome out = ToxicitySearch(p, last, nullptr, nullptr);
    ASSERT_FALSE(out.result.failed) << out.result.message;
    // A fresh solve at the LC50 puts the LA50 on the gill.
    LoadTotals(model_, totals_, state_);
    ASSERT_FALSE(SolveSpeciation(model_, state_, org_, nullptr).failed);
    EXPECT_LT(std::fabs(GillAccumulation(model_, state_) - la50_) / la50_, SearchTolerance);
    // Every algorithm finds the same LC50 within the tolerance's reach.
    if (first == 0.0) first = last;
    EXPECT_NEAR(last, first, first * 0.003);
  }
}

// The recorded reference LC50s of the six reference waters (run in file order,
// algorithm 4) count the organic site species in the ionic strength. Under that rule
// this engine must give the same LC50s within the search's own tolerance; the sixth
// water (DOC-free after DOC 10) is left out because the recorded run kept the previous
// water's Donnan layer there.
TEST(ReferenceLC50, MatchesTheRecordedLC50sWhenSiteSpeciesCountInTheIonicStrength) {
  ChemicalModel model;
  ASSERT_FALSE(LoadParameterFile(VESK_TEST_DATA "/run/copper-reference.dat", model).failed);
  SolverState state;
  InitSolverState(model, state);
  state.CountDonnanInSolutionCharge = true;
  OrganicState org;
  std::ifstream in(VESK_TEST_DATA "/run/copper-waters.txt", std::ios::binary);
  RunOptions options;
  ObservationReader reader;
  ASSERT_FALSE(OpenObservationFile(in, "copper-waters.txt", options, reader).failed);
  const double expected[] = {1.789692e-06, 5.605218e-07, 6.490278e-07, 1.699542e-07, 6.593163e-06};
  const double la50 = static_cast<double>(model.CriticalAccumulation) * GillSiteTotal / 1e6;
  std::vector<double> totals(41, 0.0);
  double last = 0.0;
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k + 1);
    Observation obs;
    totals[model.GillComp] = GillSiteTotal;
    ASSERT_FALSE(ReadObservation(reader, options, model, obs, totals).failed);
    SetObservationStart(obs, totals, state);
    SearchProblem p{model, state, org, totals, true, obs.ToxicityMode, la50, 4, k + 1, ""};
    const SearchOutcome out = ToxicitySearch(p, last, nullptr, nullptr);
    ASSERT_FALSE(out.result.failed) << out.result.message;
    EXPECT_NEAR(last, expected[k], expected[k] * 0.005);
  }
}

}  // namespace
// Runs with independent observations start every search at the reference water's LC50:
// the water must be a valid observation of the model, its LC50 the one a search on that
// line finds, and it must lie among the LC50s of real waters; a model without an LC50
// there gives the plain start (0).
TEST(ReferenceWater, StartsTheSearchesOfIndependentRuns) {
  RunContext ctx;
  ASSERT_FALSE(LoadParameterFile(VESK_TEST_DATA "/run/copper-reference.dat", ctx.model).failed);
  InitSolverState(ctx.model, ctx.state);
  ctx.options.Algorithm = 4;
  ctx.obsTotals.assign(41, 0.0);
  ctx.obsTotals[ctx.model.GillComp] = GillSiteTotal;
  ctx.DefaultLA50 = static_cast<double>(ctx.model.CriticalAccumulation) * GillSiteTotal / 1e6;
  const std::string line = ReferenceWaterLine(ctx.model);
  EXPECT_EQ(line,
            "reference, 20, 10, 7.5, -999, 2, 0.0003485, 0.0004985, 0.0011428, 5.37e-05, "
            "0.000847, 5.37e-05, 0.0011428, 1e-09");
  const double start = ReferenceWaterLC50(ctx);
  EXPECT_GT(start, 1.6e-7);
  EXPECT_LT(start, 6.6e-6);

  // The same line read from a file and searched from the plain start.
  ChemicalModel model;
  ASSERT_FALSE(LoadParameterFile(VESK_TEST_DATA "/run/copper-reference.dat", model).failed);
  SolverState state;
  InitSolverState(model, state);
  OrganicState org;
  std::istringstream in("1\r\nh\r\n\r\n" + line + "\r\n");
  RunOptions options;
  ObservationReader reader;
  std::vector<double> totals(41, 0.0);
  totals[model.GillComp] = GillSiteTotal;
  Observation obs;
  ASSERT_FALSE(OpenObservationFile(in, "reference", options, reader).failed);
  ASSERT_FALSE(ReadObservation(reader, options, model, obs, totals).failed);
  SetObservationStart(obs, totals, state);
  double lc50 = 0.0;
  SearchProblem p{model, state, org, totals, true, true, ctx.DefaultLA50, 4, 1, ""};
  ASSERT_FALSE(ToxicitySearch(p, lc50, nullptr, nullptr).result.failed);
  EXPECT_NEAR(start, lc50, lc50 * 2 * SearchTolerance);

  ctx.DefaultLA50 = 0.0;
  EXPECT_EQ(ReferenceWaterLC50(ctx), 0.0);
}

}  // namespace vesk
