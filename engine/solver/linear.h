// Dense linear solve of the Newton system: Gaussian elimination with row equilibration
// and partial pivoting through a row index (rows never move in memory), then back
// substitution. Singularity is decided by the product of the pivots.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/model/model.h"

namespace vesk {

// Working storage of one solve, kept by the caller so that a solve allocates nothing
// once the vectors have reached the system's order.
struct LinearWorkspace {
  std::vector<int16_t> RowIndex;  // positions 1..n: the pivot order
  std::vector<double> RowScale;   // per row: its largest |entry|
};

// Solves a x = b for positions 1..n (a is addressed a(row, col) from 1). a and b are
// overwritten. Returns false when the system is singular: a zero row, or a pivot
// product that is 0 or not a number (an underflowing product counts as singular);
// x then keeps its previous contents. With n <= 0 it returns true at once and leaves
// x unchanged.
bool SolveLinear(Table2<double>& a, std::vector<double>& b, std::vector<double>& x, int n,
                 LinearWorkspace& ws);

}  // namespace vesk
