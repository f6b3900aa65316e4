// The LC50 search: the total dissolved metal at which the metal bound to the gill
// equals the critical accumulation LA50, found by repeated speciation solves.
#pragma once

#include <string>
#include <vector>

#include "engine/model/model.h"
#include "engine/run/run_types.h"
#include "engine/solver/organic.h"
#include "engine/solver/solver.h"
#include "engine/solver/solver_state.h"

namespace vesk {

// Relative error of the gill accumulation below which a search has converged.
inline constexpr double SearchTolerance = 0.001;
// Steps after which a search that has not converged gives up.
inline constexpr int MaxSearchSteps = 200;
// The first metal total (mol/L) a search tries when the observation gives none: an LC50
// asked for, or a metal total of 0.
inline constexpr double MetalSearchStart = 1e-08;

// The step rule's memory within one search. Once bracketed, XA is the latest trial with
// an error of zero or above (too much metal), XB the latest with a negative error.
struct SearchState {
  double XA = 0.0, EA = 0.0;
  double XB = 0.0, EB = 0.0;
  bool Bracketed = false;
};

// One step of the search: from the trial metal total m with error e (accumulation
// minus la50) at the given iteration (1 for the first solve), the next trial total.
// algorithm is 1 to 4; any other value acts as 2. gillTotal is the gill site total.
double SearchStep(SearchState& s, int algorithm, int iteration, double m, double e, double la50,
                  double gillTotal);

// The Newton estimate of algorithms 2 to 4: a one-site binding curve through the
// current trial, solved for the total that gives la50.
double NewtonEstimate(double m, double e, double la50, double gillTotal);

// Metal bound to the gill: the sum of the counted gill-metal species, in single
// precision and in the order of the entries.
float GillAccumulation(const ChemicalModel& model, const SolverState& state);

// Told of every trial of a search (the "LC50 % Error" line).
class SearchObserver {
 public:
  virtual ~SearchObserver() = default;
  virtual void OnTrial(double relativeErrorPercent) = 0;
};

// The observation a search works on.
struct SearchProblem {
  const ChemicalModel& model;
  SolverState& state;
  OrganicState& org;
  std::vector<double>& obsTotals;  // the metal slot holds the trial total
  bool compute = true;
  bool toxicityMode = true;
  double la50 = 0.0;
  int algorithm = 0;
  // For messages.
  int obsNumber = 0;
  std::string obsLabel;
  // The speciation solve (a test may put a binding curve of its own here).
  SolveResult (*solve)(const ChemicalModel&, SolverState&, OrganicState&,
                       SolveObserver*) = SolveSpeciation;
};

struct SearchOutcome {
  SolveResult result;
  int solves = 0;
  float accumulation = 0.0f;  // at the last trial
};

// Copies obsTotals into the solver's totals and starting free concentrations.
void LoadTotals(const ChemicalModel& model, const std::vector<double>& obsTotals,
                SolverState& state);

// Runs the search on p. It starts from lastLC50 (when above 0 and in toxicity mode)
// and leaves the LC50 in the metal slot of obsTotals and in lastLC50. Fails with the
// solver's message, or when the target is 0 or the search does not converge.
SearchOutcome ToxicitySearch(const SearchProblem& p, double& lastLC50, SolveObserver* solveObserver,
                             SearchObserver* searchObserver);

// The derivative passes after the search of an observation: the search again with each
// input component (InputComponents, last to first, skipping the metal) raised by 10 %.
// derivativeLC50 gets the LC50 of each pass by component, and at GillComp the
// unperturbed LC50. onPass is told the component of each pass before its search, and 0
// after the last.
class DerivativeObserver {
 public:
  virtual ~DerivativeObserver() = default;
  virtual void OnDerivativePass(int component) = 0;
};
// The LC50's derivative by input component c from the LC50s of DerivativePasses (state
// as the observation's own solve left it): per pH unit for the hydrogen ion, whose pass
// lowers the free ion by 10 % (a step of log10(0.9), taken in single precision); per
// mg C/L for DOC; per mol/L for every other component. 0 when the step is 0 (a total
// of 0).
double LC50Derivative(const ChemicalModel& model, const SolverState& state,
                      const std::vector<double>& derivativeLC50, int c);

SearchOutcome DerivativePasses(const SearchProblem& p, double& lastLC50,
                               std::vector<double>& derivativeLC50, SolveObserver* solveObserver,
                               SearchObserver* searchObserver,
                               DerivativeObserver* derivativeObserver);

}  // namespace vesk
