#include "engine/run/search.h"

#include <cmath>
#include <cstdio>

namespace vesk {
namespace {

std::string Num(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

std::string ObservationName(const SearchProblem& p) {
  return "Observation " + std::to_string(p.obsNumber) + " (" + p.obsLabel + ")";
}

// nmol/g wet, the unit of the critical accumulation.
double PerGram(double working, double gillTotal) { return 1e6 * working / gillTotal; }

double FalsePosition(const SearchState& s) { return s.XB + s.EB * (s.XA - s.XB) / (s.EB - s.EA); }

// While no bracket is known the trial moves a decade towards the target. The newest
// trial goes to XA when its error is negative and to XB when it is positive, so the
// first bracket pairs it with the trial before the previous one.
double DecadeStep(SearchState& s, double m, double e) {
  if (e < 0) {
    s.XB = s.XA;
    s.EB = s.EA;
    s.XA = m;
    s.EA = e;
    return m * 10.0;
  }
  s.XA = s.XB;
  s.EA = s.EB;
  s.XB = m;
  s.EB = e;
  return m / 10.0;
}

}  // namespace

double NewtonEstimate(double m, double e, double la50, double gillTotal) {
  // Gill sites S (nmol/g), target C and error D in the same unit; k is the binding
  // constant of a one-site curve S k m / (1 + k m) through the current trial.
  const double S = 1e6 * gillTotal;
  const double C = 1e6 * la50 / gillTotal;
  const double D = 1e6 * e / gillTotal;
  const double k = (C + D) / ((S - D - C) * m);
  const double q = k * (m * k + S - S * k * m) / ((m * k + 1) * (m * k + 1));
  return m - D / q;
}

double SearchStep(SearchState& s, int algorithm, int iteration, double m, double e, double la50,
                  double gillTotal) {
  if (algorithm < 1 || algorithm > 4) algorithm = 2;
  const bool positive = e >= 0;

  const double newton = algorithm == 1 ? 0.0 : NewtonEstimate(m, e, la50, gillTotal);

  if (iteration == 1) {
    s.XA = s.XB = m;
    s.EA = s.EB = e;
    s.Bracketed = false;
  }
  if (!s.Bracketed && (s.EB >= 0) != positive) s.Bracketed = true;

  if (!s.Bracketed) return DecadeStep(s, m, e);

  if (positive) {
    s.XA = m;
    s.EA = e;
  } else {
    s.XB = m;
    s.EB = e;
  }
  if (algorithm == 1) return FalsePosition(s);
  if (iteration > 10) return (s.XA + s.XB) / 2;
  if (algorithm >= 3 && iteration >= 4) return FalsePosition(s);
  // A Newton estimate outside the bracket (or none at all, when the curve through the
  // trial is flat or undefined) gives way to false position.
  if (!std::isfinite(newton) || s.XB > newton || s.XA < newton) return FalsePosition(s);
  return newton;
}

float GillAccumulation(const ChemicalModel& model, const SolverState& state) {
  float sum = 0.0f;
  for (const GillMetalEntry& g : model.GillMetal)
    if (g.Counted)
      sum = static_cast<float>(static_cast<double>(sum) + state.SpeciesConc[g.Species]);
  return sum;
}

void LoadTotals(const ChemicalModel& model, const std::vector<double>& obsTotals,
                SolverState& state) {
  for (int c = 1; c <= model.NComp; ++c) {
    state.CompTotal[c] = obsTotals[c];
    state.SpeciesConc[c] = obsTotals[c];
  }
}

SearchOutcome ToxicitySearch(const SearchProblem& p, double& lastLC50, SolveObserver* solveObserver,
                             SearchObserver* searchObserver) {
  SearchOutcome out;
  const ChemicalModel& model = p.model;
  double& metal = p.obsTotals[model.MetalComp];
  const double gillTotal = p.obsTotals[model.GillComp];

  if (p.toxicityMode && lastLC50 > 0) metal = lastLC50;
  // The steps scale the trial total, so a search cannot move from a total of 0: it
  // starts where one for a metal not given starts.
  if (p.toxicityMode && p.compute && !(metal > 0)) metal = MetalSearchStart;
  LoadTotals(model, p.obsTotals, p.state);
  if (!p.compute) return out;
  if (!(p.la50 > 0)) {
    out.result =
        SolveResult::Fail(ObservationName(p) + ": the LA50 is " + Num(PerGram(p.la50, gillTotal)) +
                          " nmol/g wet, so there is no LC50 to search for.");
    return out;
  }

  SearchState s;
  for (int iteration = 1;; ++iteration) {
    if (iteration > 1) LoadTotals(model, p.obsTotals, p.state);
    out.result = p.solve(p.model, p.state, p.org, solveObserver);
    ++out.solves;
    if (out.result.failed) return out;

    out.accumulation = GillAccumulation(model, p.state);
    const double e = static_cast<double>(out.accumulation) - p.la50;
    const double relative = std::fabs(e) / p.la50;
    if (searchObserver) searchObserver->OnTrial(100.0 * relative);
    if (relative < SearchTolerance) {
      lastLC50 = metal;
      return out;
    }
    if (iteration > MaxSearchSteps) {
      out.result = SolveResult::Fail(
          ObservationName(p) + ": no LC50 found in " + std::to_string(MaxSearchSteps) +
          " steps; the last trial metal total " + Num(metal) +
          " mol/L gave a gill accumulation of " + Num(PerGram(out.accumulation, gillTotal)) +
          " nmol/g wet for an LA50 of " + Num(PerGram(p.la50, gillTotal)) + " nmol/g wet.");
      return out;
    }
    metal = SearchStep(s, p.algorithm, iteration, metal, e, p.la50, gillTotal);
  }
}

SearchOutcome DerivativePasses(const SearchProblem& p, double& lastLC50,
                               std::vector<double>& derivativeLC50, SolveObserver* solveObserver,
                               SearchObserver* searchObserver,
                               DerivativeObserver* derivativeObserver) {
  const ChemicalModel& model = p.model;
  SearchOutcome total;
  derivativeLC50[model.GillComp] = lastLC50;
  const std::vector<int> inputs = InputComponents(model);
  for (auto it = inputs.rbegin(); it != inputs.rend(); ++it) {
    const int d = *it;
    if (d == model.MetalComp) continue;
    const double kept = p.obsTotals[d];
    // Slot 1 holds the hydrogen total, so the total is raised, not the pH.
    p.obsTotals[d] = 1.1 * kept;
    if (derivativeObserver) derivativeObserver->OnDerivativePass(d);
    const SearchOutcome pass = ToxicitySearch(p, lastLC50, solveObserver, searchObserver);
    total.solves += pass.solves;
    total.accumulation = pass.accumulation;
    if (pass.result.failed) {
      total.result = pass.result;
      return total;
    }
    derivativeLC50[d] = lastLC50;
    p.obsTotals[d] = kept;
  }
  if (derivativeObserver) derivativeObserver->OnDerivativePass(0);
  return total;
}

double LC50Derivative(const ChemicalModel& model, const SolverState& state,
                      const std::vector<double>& derivativeLC50, int c) {
  auto at = [](const std::vector<double>& v, int i) {
    return i >= 0 && static_cast<size_t>(i) < v.size() ? v[i] : 0.0;
  };
  const double change = at(derivativeLC50, c) - at(derivativeLC50, model.GillComp);
  double derivative = 0.0;
  if (c == 1) {
    const double h = at(state.SpeciesConc, 1);
    const float step = Log10Safe(0.9 * h) - Log10Safe(h);
    if (step != 0.0f) derivative = change / static_cast<double>(step);
  } else {
    const double step = 0.1 * at(state.CompTotal, c);
    if (step != 0.0) {
      derivative = change / step;
      if (c == model.DOCComp) derivative = derivative * OrganicMatterPerMgC;
    }
  }
  return derivative;
}

}  // namespace vesk
