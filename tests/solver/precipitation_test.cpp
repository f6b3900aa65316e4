#include "engine/solver/precipitation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vesk {
namespace {

TEST(IonActivityProduct, ProductOfActivitiesToTheCoefficients) {
  ChemicalModel model;
  ResizeModel(model, 3, 3, 1, 0);
  model.Phases[1].Coef = {0.0f, 1.0f, 2.0f, 0.0f};
  SolverState state;
  InitSolverState(model, state);
  state.SpeciesConc[1] = 1e-3;
  state.Gamma[1] = 0.5;
  state.SpeciesConc[2] = 2e-4;
  state.Gamma[2] = 0.8;
  state.SpeciesConc[3] = 0.0;  // coefficient 0: not a factor
  EXPECT_NEAR(IonActivityProduct(model, state, 1), 5e-4 * std::pow(1.6e-4, 2), 1e-24);
}

// One component controlled by one phase of K = 1e-3; the iterate sits at the given
// saturation ratio.
struct CheckCase {
  const char* what;
  int16_t status;
  float amount;
  double ratio;
  double formed;
  bool converged;
  int16_t statusAfter;
  int16_t compTypeAfter;
};

TEST(CheckPhases, Table) {
  const CheckCase cases[] = {
      {"present within 0.1 %", PhasePresent, 1e-3f, 1.0005, 0.0, true, PhasePresent,
       CompPhaseControlled},
      {"present, still supersaturated", PhasePresent, 1e-3f, 1.002, 0.0, false, PhasePresent,
       CompPhaseControlled},
      {"present, more dissolved than there was", PhasePresent, 1e-3f, 1.0, -2e-3, false,
       PhaseDissolved, CompTotalGiven},
      {"present, partly dissolved", PhasePresent, 1e-3f, 1.0, -0.5e-3, true, PhasePresent,
       CompPhaseControlled},
      {"amount -1 is never checked", PhasePresent, -1.0f, 5.0, -10.0, true, PhasePresent,
       CompPhaseControlled},
      {"absent, supersaturated", PhaseAbsent, 0.0f, 1.01, 0.0, false, PhasePresent,
       CompPhaseControlled},
      {"absent, undersaturated", PhaseAbsent, 0.0f, 0.99, 0.0, true, PhaseAbsent, CompTotalGiven},
      {"dissolved, saturated again", PhaseDissolved, 1e-3f, 1.5, -1e-3, false, PhasePresent,
       CompPhaseControlled},
  };
  for (const CheckCase& c : cases) {
    ChemicalModel model;
    ResizeModel(model, 1, 1, 1, 0);
    Phase& ph = model.Phases[1];
    ph.Coef[1] = 1.0f;
    ph.K = 1e-3f;
    ph.ControlComp = 1;
    ph.Amount = c.amount;
    model.Start.PhaseStatus[1] = c.status;
    model.Start.CompType[1] = c.status == PhasePresent ? CompPhaseControlled : CompTotalGiven;
    SolverState state;
    InitSolverState(model, state);
    state.SpeciesConc[1] = c.ratio * static_cast<double>(ph.K);
    state.Precipitated[1] = c.formed;
    bool converged = true;
    CheckPhases(model, state, converged);
    EXPECT_EQ(converged, c.converged) << c.what;
    EXPECT_EQ(state.Assemblage.PhaseStatus[1], c.statusAfter) << c.what;
    EXPECT_EQ(state.Assemblage.CompType[1], c.compTypeAfter) << c.what;
    // The model keeps the assemblage every observation starts from.
    EXPECT_EQ(model.Start.PhaseStatus[1], c.status) << c.what;
  }
}

// Ca (1) and CO3 (2), a complex counting once in each; phase 1 (Ca + CO3, controls Ca)
// present, phase 2 (Ca + 2 CO3, controls CO3) dissolved, amounts taken phase 2 first.
TEST(EvaluatePhaseAmounts, PresentAndDissolvedPhases) {
  ChemicalModel model;
  ResizeModel(model, 2, 3, 2, 0);
  model.BalanceCoef(3, 1) = 1.0f;
  model.BalanceCoef(3, 2) = 1.0f;
  model.Phases[1].Coef = {0.0f, 1.0f, 1.0f};
  model.Phases[1].ControlComp = 1;
  model.Start.PhaseStatus[1] = PhasePresent;
  model.Phases[2].Coef = {0.0f, 1.0f, 2.0f};
  model.Phases[2].ControlComp = 2;
  model.Start.PhaseStatus[2] = PhaseDissolved;
  model.Phases[2].Amount = 3e-4f;
  model.Start.Transformed.AmountOrder = {0, 2, 1};
  SolverState state;
  InitSolverState(model, state);
  state.CompTotal[1] = 2e-3;
  state.CompTotal[2] = 1e-3;
  state.SpeciesConc[1] = 5e-4;
  state.SpeciesConc[2] = 2e-4;
  state.SpeciesConc[3] = 1e-4;
  EvaluatePhaseAmounts(model, state);
  const double amount2 = model.Phases[2].Amount;
  EXPECT_DOUBLE_EQ(state.Precipitated[2], -amount2);
  // Ca outside phase 1: free + complex + phase 2's share (1 per 2 CO3); then phase 2's
  // dissolved CO3 is credited to phase 1 (1 per 2).
  const double outside = 5e-4 + 1e-4 - amount2 / 2;
  EXPECT_NEAR(state.Precipitated[1], 2e-3 - outside + amount2 / 2, 1e-15);

  state.Assemblage.PhaseStatus[1] = PhaseAbsent;
  EvaluatePhaseAmounts(model, state);
  EXPECT_EQ(state.Precipitated[1], 0.0);
}

}  // namespace
}  // namespace vesk
