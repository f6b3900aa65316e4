#include "engine/solver/solver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/model/phases.h"
#include "engine/solver/activity.h"
#include "engine/solver/linear.h"
#include "engine/solver/precipitation.h"

namespace vesk {

namespace {

constexpr const char* SingularMessage = "singular matrix";
constexpr const char* IterationsMessage = "Iterations exceeded max.";
constexpr const char* ZeroFixedPrefix =
    "A zero concentration was specified for a fixed activity component (";
constexpr const char* ZeroFixedSuffix = ").";
constexpr const char* StateMismatchMessage =
    "The solver's tables are not sized for the loaded model.";
// Followed by the species name, its value and ").".
constexpr const char* UndefinedConcPrefix = "The solve ended with an undefined concentration of ";

constexpr double GasConstant = 8.314;  // J/(mol K)
constexpr double ZeroTotalStart = 1.0e-5;
constexpr double FloorConc = 1.0e-10;
constexpr double MaxErrorCap = 1.0e33;
constexpr int DampFreeIterations = 20;
constexpr int ChargePasses = 6;

// Species that count in the solution's charge sums and ionic strength: aqueous and
// charged. The organic site components and the metal-site species on them (activity
// method Donnan) carry an ion's charge, but their fixed site totals describe no real
// solution: counted, they inflate the ionic strength the activity coefficients use.
// countDonnan counts them like any charged aqueous species
// (SolverState::CountDonnanInSolutionCharge).
bool CountsInSolutionCharge(const Species& sp, bool countDonnan) {
  return sp.SpeciesType == SpeciesAqueous && (countDonnan || sp.ActivityMethod != ActDonnan);
}

// Exponents of mass action are mostly 1, -1 or 2; those avoid a pow call.
inline double Power(double base, float exponent) {
  if (exponent == 1.0f) return base;
  if (exponent == -1.0f) return 1.0 / base;
  if (exponent == 2.0f) return base * base;
  return std::pow(base, static_cast<double>(exponent));
}

bool StateFits(const ChemicalModel& m, const SolverState& st) {
  const auto nc = static_cast<size_t>(m.NComp) + 1;
  const auto ns = static_cast<size_t>(m.NSpecies) + 1;
  return st.CompTotal.size() >= nc && st.SpeciesConc.size() >= ns + 4 && st.Gamma.size() >= ns &&
         st.Quantity.size() >= ns && st.OrganicBound.size() >= ns &&
         st.Precipitated.size() >= static_cast<size_t>(m.NPhases) + 1 &&
         st.Damping.SavedConc.size() >= nc && st.Residual.size() >= nc && st.Step.size() >= nc &&
         st.Jacobian.Rows() >= m.NComp && st.Jacobian.Cols() >= m.NComp &&
         st.JacobianRow.size() >= nc && st.ListTotal.size() >= static_cast<size_t>(m.NLists) + 1 &&
         st.CompActivity.size() >= nc && st.PositionOfComp.size() >= nc &&
         st.Assemblage.CompType.size() >= nc &&
         st.Assemblage.PhaseStatus.size() >= static_cast<size_t>(m.NPhases) + 1 &&
         st.Assemblage.Transformed.KT.size() >= ns &&
         st.Assemblage.Transformed.CompOrder.size() >= nc &&
         st.Assemblage.Transformed.CompsOfSpecies.size() >= ns &&
         st.Assemblage.Transformed.SpeciesOfComp.size() >= nc;
}

// One solve's context: the model, the observation's values and the organic state.
class Newton {
 public:
  Newton(const ChemicalModel& model, SolverState& state, OrganicState& org, SolveObserver* observer)
      : m_(model), st_(state), tr_(state.Assemblage.Transformed), org_(org), observer_(observer) {}

  SolveResult Run(bool runOrganic);

 private:
  void CorrectForTemperature();
  void PrepareAssemblage();
  SolveResult SetInitialValues();
  void ComputeChargeSums();
  SolveResult EvaluateSpecies();
  SolveResult EvaluateResiduals();
  SolveResult ChargeResidual(double& charge);
  void BuildJacobian();
  void Finish(int iterations);

  double MassAction(int s, int skip) const {
    double product = 1.0;
    const std::vector<int>& comps = tr_.CompsOfSpecies[s];
    for (int b : comps)
      if (b != skip) product *= Power(st_.CompActivity[b], tr_.MassActionCoef(b, s));
    return tr_.KTrans[s] * product / st_.Gamma[s];
  }

  const ChemicalModel& m_;
  SolverState& st_;
  Transform& tr_;  // the reactions of the state's assemblage
  OrganicState& org_;
  SolveObserver* observer_;
};

void Newton::CorrectForTemperature() {
  const double t = st_.ObservationTemp;
  for (int s = m_.NComp + 1; s <= m_.NSpecies; ++s) {
    const Species& sp = m_.SpeciesTable[s];
    if (sp.TempCorrect != 0) {
      const double shift = (1.0 / sp.RefTemp - 1.0 / t) * sp.Enthalpy / GasConstant;
      tr_.KT[s] = static_cast<float>(sp.K * std::exp(shift));
    } else {
      tr_.KT[s] = sp.K;
    }
  }
}

// Bookkeeping that follows the component order: each component's position, and the
// species that enter the charge sums.
void Newton::PrepareAssemblage() {
  std::fill(st_.PositionOfComp.begin(), st_.PositionOfComp.end(), 0);
  for (int i = 1; i <= m_.NComp; ++i) {
    const int h = tr_.CompOrder[i];
    if (h > 0 && h <= m_.NComp) st_.PositionOfComp[h] = i;
  }
  st_.ChargedSpecies.clear();
  for (int s = 1; s <= m_.NSpecies; ++s)
    if (m_.SpeciesTable[s].Charge != 0.0f &&
        CountsInSolutionCharge(m_.SpeciesTable[s], st_.CountDonnanInSolutionCharge))
      st_.ChargedSpecies.push_back(s);
}

SolveResult Newton::SetInitialValues() {
  const Transform& tr = tr_;
  std::vector<double>& conc = st_.SpeciesConc;
  for (int i = 1; i <= m_.NComp; ++i) {
    const int h = tr.CompOrder[i];
    if (h <= 0 || h > m_.NComp) continue;
    const double total = st_.CompTotal[h];
    const double qty = st_.Quantity[h];
    // An ion of the organic binding database gets its free value from the organic
    // calculation, which takes the value it starts from as the ion's activity: with a
    // zero total the ion is absent and starts at 0, not at a made-up concentration.
    const bool organicIon =
        h > 1 && h < static_cast<int>(m_.EntryOfComp.size()) && m_.EntryOfComp[h] != 0;
    if (i <= tr.NBalance) {
      if (conc[h] <= 0.0) {
        conc[h] = std::fabs(total / (qty * 1000.0));
        if (conc[h] == 0.0 && !organicIon) conc[h] = ZeroTotalStart;
      }
    } else if (i <= tr.NActive) {
      if (conc[h] == 0.0) {
        if (total == 0.0 && !organicIon)
          return SolveResult::Fail(std::string(ZeroFixedPrefix) + m_.SpeciesTable[h].Name +
                                   ZeroFixedSuffix);
        conc[h] = total / qty;
      }
    } else {
      conc[h] = m_.SpeciesTable[h].SiteDensity * total / qty;
    }
  }
  return SolveResult::Ok();
}

void Newton::ComputeChargeSums() {
  std::vector<double>& conc = st_.SpeciesConc;
  double sum = 0.0, ionic = 0.0, positive = 0.0, negative = 0.0;
  for (int s : st_.ChargedSpecies) {
    const double z = m_.SpeciesTable[s].Charge;
    const double term = z * conc[s];
    sum += term;
    ionic += z * z * conc[s];
    if (z >= 0.0)
      positive += term;
    else
      negative += term;
  }
  conc[ChargeSumIndex(m_)] = sum;
  conc[IonicStrengthIndex(m_)] = 0.5 * ionic;
  conc[PositiveSumIndex(m_)] = positive;
  conc[NegativeSumIndex(m_)] = negative;
}

SolveResult Newton::EvaluateSpecies() {
  ComputeChargeSums();
  SolveResult r = ComputeActivityCoefficients(m_, st_, IonicStrength(m_, st_));
  if (r.failed) return r;

  std::vector<double>& conc = st_.SpeciesConc;
  for (int c = 1; c <= m_.NComp; ++c) st_.CompActivity[c] = st_.Gamma[c] * conc[c];

  // A present phase fixes its controlling component through the phase equilibrium.
  for (int i = 1; i <= m_.NPhases; ++i) {
    const int p = tr_.TransformOrder[i];
    if (p == 0 || st_.Assemblage.PhaseStatus[p] != PhasePresent) continue;
    const int c = m_.Phases[p].ControlComp;
    if (c == 0) continue;
    conc[c] = MassAction(c, c);
    st_.CompActivity[c] = st_.Gamma[c] * conc[c];
  }

  for (int s = m_.NComp + 1; s <= m_.NSpecies; ++s)
    if (!m_.SpeciesTable[s].OrganicComputed) conc[s] = MassAction(s, 0);

  // Organic binding runs once per solve, at the starting concentrations.
  if (!st_.OrganicDone) {
    st_.OrganicDone = true;
    r = EvaluateOrganicBinding(m_, st_, org_);
    if (r.failed) return r;
  }
  return SolveResult::Ok();
}

// Charge sum of the solution once the ionic strength has settled: each pass re-evaluates
// the species at the current charge sums, until I changes by less than 0.1 %.
SolveResult Newton::ChargeResidual(double& charge) {
  double remembered = 0.0;
  for (int pass = 1; pass <= ChargePasses; ++pass) {
    SolveResult r = EvaluateSpecies();
    if (r.failed) return r;
    const double ionic = IonicStrength(m_, st_);
    charge = ChargeSum(m_, st_);
    if (std::fabs((ionic - remembered) / ionic) < 0.001) break;
    remembered = ionic;
  }
  return SolveResult::Ok();
}

SolveResult Newton::EvaluateResiduals() {
  if (m_.NPhases > 0) EvaluatePhaseAmounts(m_, st_);
  const Transform& tr = tr_;
  const std::vector<double>& conc = st_.SpeciesConc;
  st_.MaxError = 0.0f;
  for (int i = 1; i <= tr.NActive; ++i) {
    const int h = tr.CompOrder[i];
    const float* balance = tr.MassBalanceCoef.Row(h);
    double calc = 0.0, scale = 0.0, known = 0.0;
    for (int s : tr.SpeciesOfComp[i]) {
      const double term = balance[s] * conc[s] * st_.Quantity[s];
      calc += term;
      scale += std::fabs(term);
      if (s <= m_.NComp) known += m_.SpeciesTable[s].SiteDensity * st_.CompTotal[s] * balance[s];
    }
    double residual = 0.0;
    const int16_t type = st_.Assemblage.CompType[h];
    if (type == CompTotalGiven) {
      residual = calc - known;
    } else if (type == CompChargeBalance) {
      st_.CompTotal[h] = calc;
      SolveResult r = ChargeResidual(residual);
      if (r.failed) return r;
    } else if (type == CompFixedActivity) {
      st_.CompTotal[h] = calc;
    }
    st_.Residual[i] = residual;
    if (scale != 0.0 && i <= tr.NBalance) {
      const double err = type == CompChargeBalance
                             ? std::fabs(residual / conc[IonicStrengthIndex(m_)])
                             : std::fabs(residual / scale);
      if (err > st_.MaxError) {
        st_.MaxError = static_cast<float>(std::min(err, MaxErrorCap));
        st_.WorstComp = h;
      }
    }
  }
  return SolveResult::Ok();
}

// Analytic Jacobian of the mass balances in the free concentrations: d(calc_a)/d(c_b) =
// sum over the species k of a of balance(a,k) x action(b,k) x c_k x Q_k / c_b. The row of
// a charge-balance component differentiates the solution's charge sum instead.
void Newton::BuildJacobian() {
  const Transform& tr = tr_;
  const int nb = tr.NBalance;
  const std::vector<double>& conc = st_.SpeciesConc;
  std::vector<double>& row = st_.JacobianRow;
  for (int i = 1; i <= nb; ++i) {
    const int a = tr.CompOrder[i];
    double* jac = st_.Jacobian.Row(i);
    if (st_.Assemblage.CompType[a] == CompChargeBalance) {
      for (int j = 1; j <= nb; ++j) {
        const int b = tr.CompOrder[j];
        const float* balance = tr.MassBalanceCoef.Row(b);
        double sum = 0.0;
        for (int k : tr.SpeciesOfComp[j]) {
          const Species& sp = m_.SpeciesTable[k];
          if (CountsInSolutionCharge(sp, st_.CountDonnanInSolutionCharge))
            sum += balance[k] * conc[k] * sp.Charge;
        }
        jac[j] = sum / conc[b];
      }
      continue;
    }
    std::fill(row.begin(), row.begin() + nb + 1, 0.0);
    const float* balance = tr.MassBalanceCoef.Row(a);
    for (int k : tr.SpeciesOfComp[i]) {
      for (int b : tr.CompsOfSpecies[k]) {
        const int j = st_.PositionOfComp[b];
        if (j >= 1 && j <= nb)
          row[j] += balance[k] * tr.MassActionCoef(b, k) * conc[k] * st_.Quantity[k];
      }
    }
    // Most components share no species with this one: a zero sum over a positive
    // concentration is the zero itself, without the division.
    for (int j = 1; j <= nb; ++j) {
      const double c = conc[tr.CompOrder[j]];
      if (c != 0.0) jac[j] = row[j] == 0.0 && c > 0.0 ? row[j] : row[j] / c;
    }
  }
}

void Newton::Finish(int iterations) {
  ComputeChargeSums();
  st_.SpeciesConc[IterationCountIndex] = iterations;
  // The organic calculation recorded the observation's totals; they replace the totals
  // that the fixed-activity and charge-balance rows overwrote.
  const int last = std::min<int>(m_.NComp, static_cast<int>(m_.EntryOfComp.size()) - 1);
  for (int j = 2; j <= last; ++j) {
    const int entry = m_.EntryOfComp[j];
    if (entry > 0 && entry <= MaxEntries)
      st_.CompTotal[j] = st_.Quantity[j] * org_.EntryTotal[entry];
  }
}

SolveResult Newton::Run(bool runOrganic) {
  if (!StateFits(m_, st_)) return SolveResult::Fail(StateMismatchMessage);

  CorrectForTemperature();
  RefreshTransform(m_, st_.Assemblage);
  PrepareAssemblage();
  SolveResult r = SetInitialValues();
  if (r.failed) return r;
  st_.OrganicDone = !runOrganic;

  r = EvaluateSpecies();
  if (r.failed) return r;
  r = EvaluateResiduals();
  if (r.failed) return r;

  DampingState& damping = st_.Damping;
  const int maxIter = m_.Settings.MaxIter;
  const float criterion = m_.Settings.ConvergenceCriterion;
  int n = 0;
  bool converged = false;
  do {
    converged = false;
    ++n;
    if (!damping.Retry) {
      BuildJacobian();
      if (!SolveLinear(st_.Jacobian, st_.Residual, st_.Step, tr_.NBalance, st_.Linear))
        return SolveResult::Fail(SingularMessage);
    }
    UpdateConcentrations(m_, st_, n);
    r = EvaluateSpecies();
    if (r.failed) return r;
    r = EvaluateResiduals();
    if (r.failed) return r;

    if (observer_ != nullptr)
      observer_->OnIteration(st_.MaxError, m_.SpeciesTable[st_.WorstComp].Name, n);
    if (std::fabs(st_.MaxError) < criterion) converged = true;
    if (observer_ != nullptr && observer_->AbortRequested()) return SolveResult::Fail(AbortMessage);

    if (converged) {
      CheckPhases(m_, st_, converged);
      if (!converged) {
        RefreshTransform(m_, st_.Assemblage);
        PrepareAssemblage();
      }
    }
    // Tested before the exit, so a solve makes at most MaxIter passes.
    if (n > maxIter) return SolveResult::Fail(IterationsMessage);
  } while (!converged || damping.Retry);

  // An infinite or undefined term drops out of the convergence test (its relative error
  // is undefined), so a solve can pass with it: never report such a solution.
  for (int s = 1; s <= m_.NSpecies; ++s) {
    const double c = st_.SpeciesConc[s];
    if (!(c >= 0.0) || std::isinf(c)) {
      char value[32];
      std::snprintf(value, sizeof value, "%g", c);
      return SolveResult::Fail(std::string(UndefinedConcPrefix) + m_.SpeciesTable[s].Name + " (" +
                               value + ").");
    }
  }
  Finish(n);
  SolveResult solved = SolveResult::Ok();
  solved.iterations = n;
  return solved;
}

}  // namespace

void UpdateConcentrations(const ChemicalModel& model, SolverState& state, int iteration) {
  DampingState& d = state.Damping;
  const int n = iteration;
  const float e = state.MaxError;
  std::vector<double>& saved = d.SavedConc;
  std::vector<double>& conc = state.SpeciesConc;

  if (n == 1) {
    std::fill(saved.begin() + 1, saved.begin() + model.NComp + 1, 0.0);
    saved[0] = e;
  }
  if (n > DampFreeIterations) d.DampActive = true;
  if (d.Retry) {
    // The pass after a repeated step evaluates that step and moves nothing.
    d.Retry = false;
    return;
  }

  if (d.DampActive) {
    if (n == 1) {
      if (d.DampFactor < 0.05f) d.DampFactor = 1.0f;
      d.RaiseAfter = 0;
    } else if (e > 1.3 * d.PrevError || d.FlatSteps > 10) {
      // The error grew by more than 30 % (or stalled): smaller factor, step again.
      d.GoodSteps = 0;
      d.FlatSteps = 0;
      ++d.BadSteps;
      if (d.BadSteps <= 5) {
        d.DampFactor = static_cast<float>(d.DampFactor / 1.5);
        if (d.DampFactor == 0.0f) d.DampFactor = 0.05f;
        d.Retry = true;
      } else {
        ++d.BadCycles;
        if (d.BadCycles > 5) d.BadSteps = 1;
      }
    } else if (e < d.PrevError) {
      d.BadSteps = 0;
      ++d.GoodSteps;
      if (d.GoodSteps > n / 3.0 + 3 && d.GoodSteps > d.RaiseAfter && d.DampFactor < 1.0f) {
        d.FlatSteps = 0;
        d.RaiseAfter = static_cast<int>(std::lround(d.GoodSteps / 5.0));
        d.DampFactor = std::min(1.0f, static_cast<float>(1.5 * d.DampFactor));
      }
    } else {
      ++d.FlatSteps;
    }
  }
  if (!d.DampActive) d.DampFactor = 1.0f;

  const Transform& tr = state.Assemblage.Transformed;
  for (int i = 1; i <= tr.NBalance; ++i) {
    const int h = tr.CompOrder[i];
    const double step = d.DampFactor * state.Step[i];
    // A step that would reach zero or below divides the concentration by 10 instead.
    const double from = d.Retry ? saved[h] : conc[h];
    if (!d.Retry) saved[h] = conc[h];
    conc[h] = from > step ? from - step : from / 10.0;
    if (conc[h] <= 0.0) conc[h] = FloorConc;
  }

  d.PrevError = e;
  if (saved[0] > e) saved[0] = e;
}

SolveResult SolveSpeciation(const ChemicalModel& model, SolverState& state, OrganicState& org,
                            SolveObserver* observer) {
  return Newton(model, state, org, observer).Run(true);
}

SolveResult SolveSpeciationKeepingOrganic(const ChemicalModel& model, SolverState& state,
                                          OrganicState& org, SolveObserver* observer) {
  return Newton(model, state, org, observer).Run(false);
}

}  // namespace vesk
