/*
 * Tests SolveLinear on small dense systems. Each System holds its rows 0-based, and the helpers
 * copy them into the 1-based Table2 and right-hand side the solver takes. The parameterized test
 * either checks the residual of every original equation or, for a singular case, checks that the
 * solver reports failure and leaves x as it was. Separate tests cover the 1x1 quotient,
 * tie-breaking between equal scaled pivots through ws.RowIndex, and n = 0.
 */
#include "engine/solver/linear.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vesk {
namespace {

struct System {
  std::string name;
  int n;
  std::vector<std::vector<double>> a;  // rows
  std::vector<double> b;
  bool singular;
};

Table2<double> MakeMatrix(const System& s) {
  Table2<double> m(s.n, s.n);
  for (int i = 1; i <= s.n; ++i)
    for (int j = 1; j <= s.n; ++j) m(i, j) = s.a[i - 1][j - 1];
  return m;
}

// Slot 0 stays 0.0 and is unused, so row i of the system lands at b[i].
std::vector<double> MakeRhs(const System& s) {
  std::vector<double> b(s.n + 1, 0.0);
  for (int i = 1; i <= s.n; ++i) b[i] = s.b[i - 1];
  return b;
}

class LinearSystems : public testing::TestWithParam<System> {};

// A solved system satisfies the original equations; a singular one leaves x untouched.
TEST_P(LinearSystems, SolvesOrReportsSingular) {
  const System& s = GetParam();
  Table2<double> a = MakeMatrix(s);
  std::vector<double> b = MakeRhs(s);
  // The -7.0 fill marks untouched entries, which lets a singular case prove that x was never
  // written.
  std::vector<double> x(s.n + 1, -7.0);
  LinearWorkspace ws;
  const bool ok = SolveLinear(a, b, x, s.n, ws);
  ASSERT_EQ(ok, !s.singular);
  if (s.singular) {
    for (int i = 1; i <= s.n; ++i) EXPECT_EQ(x[i], -7.0);
    return;
  }
  // Residuals come from s.a and s.b rather than the a and b handed to the solver, and the
  // tolerance grows with |b|. For b = 7e6 it is about 7e-6.
  for (int i = 0; i < s.n; ++i) {
    double lhs = 0.0;
    for (int j = 0; j < s.n; ++j) lhs += s.a[i][j] * x[j + 1];
    EXPECT_NEAR(lhs, s.b[i], 1e-12 * (1.0 + std::abs(s.b[i]))) << "row " << i + 1;
  }
}

// Pivots 1e-120 (three of them) are each fine, but their product underflows to 0.
const System kUnderflow{"underflowing_pivot_product",
                        4,
                        {{1e-120, 1, 0, 0}, {0, 1e-120, 1, 0}, {0, 0, 1e-120, 1}, {0, 0, 0, 1}},
                        {1, 1, 1, 1},
                        true};

// The name lambda makes each System's name its test name, so names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinearSystems,
    testing::Values(System{"one_by_one", 1, {{4.0}}, {2.0}, false},
                    System{
                        "needs_pivoting", 3, {{0, 2, 1}, {1, 1, 1}, {3, 0, -1}}, {5, 6, 2}, false},
                    System{"badly_scaled_rows",
                           3,
                           {{1e-9, 2e-9, 0}, {3e6, 1e6, 2e6}, {0.5, 0, 1}},
                           {3e-9, 7e6, 2},
                           false},
                    System{"zero_row", 2, {{1, 2}, {0, 0}}, {1, 1}, true},
                    System{"dependent_rows", 2, {{1, 2}, {2, 4}}, {1, 2}, true}, kUnderflow),
    [](const testing::TestParamInfo<System>& info) { return info.param.name; });

TEST(SolveLinear, OneByOneIsQuotient) {
  Table2<double> a(1, 1);
  a(1, 1) = 4.0;
  std::vector<double> b{0.0, 3.0}, x(2, 0.0);
  LinearWorkspace ws;
  ASSERT_TRUE(SolveLinear(a, b, x, 1, ws));
  EXPECT_DOUBLE_EQ(x[1], 0.75);
}

// Rows (2, 1) and (2, -1) scale to equal pivot candidates: the upper row stays the pivot.
TEST(SolveLinear, TiedPivotsKeepUpperRow) {
  Table2<double> a(2, 2);
  a(1, 1) = 2;
  a(1, 2) = 1;
  a(2, 1) = 2;
  a(2, 2) = -1;
  // With x = (1, 1), row 1 gives 2 + 1 = 3 and row 2 gives 2 - 1 = 1.
  std::vector<double> b{0, 3, 1}, x(3, 0.0);
  LinearWorkspace ws;
  ASSERT_TRUE(SolveLinear(a, b, x, 2, ws));
  EXPECT_EQ(ws.RowIndex[1], 1);
  EXPECT_DOUBLE_EQ(x[1], 1.0);
  EXPECT_DOUBLE_EQ(x[2], 1.0);
}

TEST(SolveLinear, EmptySystemLeavesSolutionUnchanged) {
  Table2<double> a(2, 2);
  // The 2x2 table is left unfilled; with n = 0 the solver reads none of it.
  std::vector<double> b(3, 1.0), x(3, 5.0);
  LinearWorkspace ws;
  EXPECT_TRUE(SolveLinear(a, b, x, 0, ws));
  EXPECT_EQ(x[1], 5.0);
}

}  // namespace
}  // namespace vesk
