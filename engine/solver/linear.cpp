#include "engine/solver/linear.h"

#include <algorithm>
#include <cmath>

namespace vesk {

bool SolveLinear(Table2<double>& a, std::vector<double>& b, std::vector<double>& x, int n,
                 LinearWorkspace& ws) {
  if (n <= 0) return true;
  if (static_cast<int>(ws.RowIndex.size()) < n + 1) ws.RowIndex.resize(n + 1);
  if (static_cast<int>(ws.RowScale.size()) < n + 1) ws.RowScale.resize(n + 1);
  int16_t* idx = ws.RowIndex.data();
  double* scale = ws.RowScale.data();

  // Equilibrate: every row divided by its largest magnitude, so the pivot choice
  // compares rows on the same footing.
  for (int i = 1; i <= n; ++i) {
    idx[i] = static_cast<int16_t>(i);
    double* row = a.Row(i);
    double big = 0.0;
    for (int j = 1; j <= n; ++j) big = std::max(big, std::fabs(row[j]));
    if (big == 0.0) return false;  // a zero row cannot be scaled
    scale[i] = big;
    for (int j = 1; j <= n; ++j) row[j] /= big;
    b[i] /= big;
  }

  for (int k = 1; k < n; ++k) {
    int p = k;
    double best = std::fabs(a(idx[k], k));
    for (int i = k + 1; i <= n; ++i) {
      const double v = std::fabs(a(idx[i], k));
      if (v > best) {  // strictly larger: ties keep the upper row
        best = v;
        p = i;
      }
    }
    std::swap(idx[k], idx[p]);
    const int q = idx[k];
    const double* pivotRow = a.Row(q);
    // A zero pivot makes the pivot product 0; nothing is left to eliminate with.
    if (pivotRow[k] == 0.0) return false;
    for (int i = k + 1; i <= n; ++i) {
      double* row = a.Row(idx[i]);
      const double m = row[k] / pivotRow[k];
      if (m == 0.0) continue;
      for (int j = k + 1; j <= n; ++j) row[j] -= pivotRow[j] * m;
      b[idx[i]] -= m * b[q];
    }
  }

  double det = 1.0;
  for (int i = 1; i <= n; ++i) det *= a(idx[i], i);
  if (det == 0.0 || std::isnan(det)) return false;

  x[n] = b[idx[n]] / a(idx[n], n);
  for (int i = n - 1; i >= 1; --i) {
    const double* row = a.Row(idx[i]);
    double sum = 0.0;
    for (int j = i + 1; j <= n; ++j) sum += x[j] * row[j];
    x[i] = (b[idx[i]] - sum) / row[i];
  }
  return true;
}

}  // namespace vesk
