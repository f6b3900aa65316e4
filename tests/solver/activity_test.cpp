#include "engine/solver/activity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace vesk {
namespace {

struct DaviesCase {
  double z, ionic, log10Gamma;
};

// At I = 0 every charge gets 1; at I = 0.1, z = 2: -0.5 x 4 x (0.24025 - 0.02). Beyond the
// equation's range the log turns positive: up to 3 it is kept, above 3 the coefficient is 1.
TEST(Davies, Table) {
  const DaviesCase cases[] = {
      {1, 0.0, 0.0},        {2, 0.0, 0.0},       {3, 0.0, 0.0},
      {0, 0.1, 0.0},        {2, 0.1, -0.440506}, {1, 0.1, -0.110126},
      {-1, 0.1, -0.110126}, {1, 10.0, 0.620127}, {1, 100.0, 0.0},
  };
  for (const DaviesCase& c : cases)
    EXPECT_NEAR(std::log10(DaviesGamma(c.z, c.ionic)), c.log10Gamma, 1e-6)
        << "z " << c.z << " I " << c.ionic;
}

TEST(DebyeHuckel, CoefficientAndIonSize) {
  EXPECT_NEAR(DebyeHuckelA(298.15), 0.50852, 1e-12);
  EXPECT_EQ(DebyeHuckelGamma(0, 0.05, 298.15), 1.0);
  const double a = 0.27 + 0.0008 * 290.0;
  const double r = std::sqrt(0.01);
  struct {
    double z, size;
  } cases[] = {{1, 3}, {-2, 6}, {3, 9}, {4, 12}, {1.5, 4.5}};
  for (const auto& c : cases)
    EXPECT_NEAR(std::log10(DebyeHuckelGamma(c.z, 0.01, 290.0)),
                -a * c.z * c.z * r / (1.0 + c.size * 0.33 * r), 1e-12)
        << "z " << c.z;
}

// A model with one species per method, two linked lists (mole and charge fraction) and
// room for the faulty cases.
struct ActivityFixture : testing::Test {
  ChemicalModel model;
  SolverState state;

  void SetUp() override {
    ResizeModel(model, 2, 9, 0, 2);
    const struct {
      const char* name;
      int16_t method;
      float charge;
    } species[] = {
        {"None", ActNone, 1},         {"Davies", ActDavies, 2},     {"DH", ActDebyeHuckel, -1},
        {"Donnan", ActDonnan, 2},     {"M1", ActMoleFraction, 0},   {"M2", ActMoleFraction, 1},
        {"C1", ActChargeFraction, 1}, {"C2", ActChargeFraction, 2}, {"Neutral", ActDebyeHuckel, 0}};
    for (int s = 1; s <= 9; ++s) {
      model.SpeciesTable[s].Name = species[s - 1].name;
      model.SpeciesTable[s].ActivityMethod = species[s - 1].method;
      model.SpeciesTable[s].Charge = species[s - 1].charge;
    }
    model.Lists[1].Members = {5, 6};
    model.Lists[2].Members = {7, 8};
    for (int s : {5, 6}) model.SpeciesTable[s].ListHead = 5;
    for (int s : {7, 8}) model.SpeciesTable[s].ListHead = 7;
    InitSolverState(model, state);
    state.ObservationTemp = 280.0f;
    state.DebyeHuckelTemp = 300.0f;
  }
};

TEST_F(ActivityFixture, EveryMethod) {
  state.SpeciesConc[5] = 1e-6;
  state.SpeciesConc[6] = 3e-6;
  state.SpeciesConc[7] = 2e-6;
  state.SpeciesConc[8] = 1e-6;
  const double ionic = 0.02;
  ASSERT_FALSE(ComputeActivityCoefficients(model, state, ionic).failed);
  EXPECT_EQ(state.Gamma[1], 1.0);
  EXPECT_DOUBLE_EQ(state.Gamma[2], DaviesGamma(2, ionic));
  // Debye-Huckel takes the temperature the organic calculation set, not the observation's.
  EXPECT_DOUBLE_EQ(state.Gamma[3], DebyeHuckelGamma(-1, ionic, 300.0));
  EXPECT_EQ(state.Gamma[4], 1.0);
  // Activities become fractions of the list: 1e-6 / 4e-6 by moles, 2 x 1e-6 / 4e-6 by charge.
  EXPECT_DOUBLE_EQ(state.Gamma[5] * state.SpeciesConc[5], 0.25);
  EXPECT_DOUBLE_EQ(state.Gamma[6] * state.SpeciesConc[6], 0.75);
  EXPECT_DOUBLE_EQ(state.Gamma[7] * state.SpeciesConc[7], 0.5);
  EXPECT_DOUBLE_EQ(state.Gamma[8] * state.SpeciesConc[8], 0.5);
  EXPECT_EQ(state.Gamma[9], 1.0);
}

TEST_F(ActivityFixture, EmptyListsCountAsOne) {
  ASSERT_FALSE(ComputeActivityCoefficients(model, state, 0.0).failed);
  EXPECT_EQ(state.Gamma[5], 1.0);
  EXPECT_EQ(state.Gamma[6], 1.0);
  EXPECT_EQ(state.Gamma[8], 2.0);
}

TEST_F(ActivityFixture, Failures) {
  struct {
    const char* what;
    void (*spoil)(ChemicalModel&);
    const char* message;
  } cases[] = {
      {"list headed by a Davies species",
       [](ChemicalModel& m) { m.SpeciesTable[5].ActivityMethod = ActDavies; },
       "The species M1 has an inappropriate activity\rcorrection method specified."},
      {"method 7", [](ChemicalModel& m) { m.SpeciesTable[2].ActivityMethod = 7; },
       "Unknown activity correction method was specified for species Davies"},
      {"fraction species outside a list",
       [](ChemicalModel& m) { m.SpeciesTable[1].ActivityMethod = ActMoleFraction; },
       "The species None has a fraction activity correction method but belongs to no linked "
       "list."},
  };
  for (const auto& c : cases) {
    SetUp();
    c.spoil(model);
    state.Gamma.assign(state.Gamma.size(), 0.5);
    const SolveResult r = ComputeActivityCoefficients(model, state, 0.01);
    EXPECT_TRUE(r.failed) << c.what;
    EXPECT_EQ(r.message, c.message) << c.what;
  }
  // Species after the failing one keep their old coefficients.
  EXPECT_EQ(state.Gamma[2], 0.5);
}

}  // namespace
}  // namespace vesk
