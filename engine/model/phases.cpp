#include "engine/model/phases.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace vesk {

namespace {

// A phase that is present fixes its controlling component's activity.
bool IsPresent(const PhaseAssemblage& a, int p) { return a.PhaseStatus[p] == PhasePresent; }

// Places the phases one at a time, cycling through the unplaced ones and starting each
// look after the phase examined last. Fails when a whole cycle places nothing (a chain
// of phases that depend on each other), which the mutual-dependence check rules out
// for two phases but not for longer chains.
template <class CanPlace>
bool CyclePlace(int nPhases, std::vector<int>& order, CanPlace canPlace) {
  std::vector<bool> placed(nPhases + 1, false);
  int examined = 0;  // the phase examined last
  int sinceLastPlaced = 0;
  for (int pos = 1; pos <= nPhases;) {
    examined = examined % nPhases + 1;
    if (placed[examined]) continue;
    if (canPlace(examined, placed)) {
      placed[examined] = true;
      order[pos++] = examined;
      sinceLastPlaced = 0;
    } else if (++sinceLastPlaced > nPhases) {
      return false;
    }
  }
  return true;
}

// The present phases that take part in the elimination, in transform order.
bool Eliminates(const ChemicalModel& model, const PhaseAssemblage& a, int p) {
  const int c = model.Phases[p].ControlComp;
  return IsPresent(a, p) && c != 0 && a.Transformed.TCoef[p][c] != 0.0f;
}

// A phase-controlled component whose constant comes from its phase, not from KT.
bool FromPhase(const PhaseAssemblage& a, int j) {
  const int p = a.Transformed.ControlPhase[j];
  return a.CompType[j] == CompPhaseControlled && p != 0 && a.Transformed.TCoef[p][j] != 0.0f;
}

// Whether the tables were built for the present phase statuses and component types.
bool BuiltForCurrentAssemblage(const ChemicalModel& model, const PhaseAssemblage& a) {
  const std::vector<int16_t>& key = a.Transformed.BuiltFor;
  const size_t nPhases = static_cast<size_t>(model.NPhases);
  if (key.size() != nPhases + static_cast<size_t>(model.NComp)) return false;
  for (int p = 1; p <= model.NPhases; ++p)
    if (key[p - 1] != a.PhaseStatus[p]) return false;
  for (int c = 1; c <= model.NComp; ++c)
    if (key[nPhases + c - 1] != a.CompType[c]) return false;
  return true;
}

}  // namespace

void StartFromFile(ChemicalModel& model) {
  PhaseAssemblage& a = model.Start;
  a.CompType.assign(model.NComp + 1, 0);
  for (int c = 1; c <= model.NComp; ++c) a.CompType[c] = model.SpeciesTable[c].CompType;
  a.PhaseStatus.assign(model.NPhases + 1, PhaseAbsent);
  for (int p = 1; p <= model.NPhases; ++p) a.PhaseStatus[p] = model.Phases[p].Status;
  a.Transformed.BuiltFor.clear();
}

SolveResult AssignPhaseControl(ChemicalModel& model) {
  const int nComp = model.NComp;
  const int nPhases = model.NPhases;
  std::vector<Phase>& ph = model.Phases;
  PhaseAssemblage& start = model.Start;
  Transform& tr = start.Transformed;

  tr.BuiltFor.clear();  // the phase orders change what the tables are built from
  std::vector<bool> available(nComp + 1, false);
  for (int c = 1; c <= nComp; ++c) available[c] = start.CompType[c] == CompTotalGiven;
  for (int c = 1; c <= nComp; ++c) tr.ControlPhase[c] = 0;
  for (int p = 1; p <= nPhases; ++p) ph[p].ControlComp = 0;

  std::vector<int> order(nPhases + 1);  // phases by position
  std::vector<int> count(nPhases + 1, 0);
  std::vector<bool> assigned(nPhases + 1, false);
  for (int p = 1; p <= nPhases; ++p) order[p] = p;

  for (int j = 1; j <= nPhases; ++j) {
    for (int p = 1; p <= nPhases; ++p) {
      if (assigned[p]) {
        count[p] = -1;
        continue;
      }
      count[p] = 0;
      for (int c = 1; c <= nComp; ++c)
        if (available[c] && ph[p].Coef[c] != 0.0f) ++count[p];
      if (count[p] == 0) return SolveResult::Fail(std::string(MsgGibbsViolation));
    }
    // Stable exchange sort: neighbours swap only when the later count is strictly smaller.
    for (int pass = 1; pass < nPhases; ++pass)
      for (int i = 1; i < nPhases; ++i)
        if (count[order[i + 1]] < count[order[i]]) std::swap(order[i], order[i + 1]);

    // The smallest |coefficient| controls; equal coefficients go to the highest number.
    const int s = order[j];
    int chosen = 0;
    long held = 0;
    for (int c = 1; c <= nComp; ++c) {
      const float coef = ph[s].Coef[c];
      if (!available[c] || coef == 0.0f) continue;
      const float mag = std::fabs(coef);
      if (chosen == 0 || held == 0 || mag <= static_cast<float>(held)) {
        chosen = c;
        held = std::lrint(mag);  // a coefficient magnitude rounded half to even
      }
    }
    if (chosen != 0) {
      ph[s].ControlComp = chosen;
      tr.ControlPhase[chosen] = s;
      if (IsPresent(start, s)) start.CompType[chosen] = CompPhaseControlled;
      available[chosen] = false;
      assigned[s] = true;
    }
  }

  for (int p = 1; p <= nPhases; ++p)
    for (int q = p + 1; q <= nPhases; ++q) {
      const int cp = ph[p].ControlComp, cq = ph[q].ControlComp;
      if (cp != 0 && cq != 0 && ph[p].Coef[cq] != 0.0f && ph[q].Coef[cp] != 0.0f)
        return SolveResult::Fail(std::string(MsgPhasesMutual));
    }

  // Amounts: a phase goes after every phase that uses its controlling component.
  const bool amountOk =
      CyclePlace(nPhases, tr.AmountOrder, [&](int p, const std::vector<bool>& placed) {
        const int c = ph[p].ControlComp;
        for (int q = 1; q <= nPhases; ++q)
          if (q != p && !placed[q] && c != 0 && ph[q].Coef[c] != 0.0f) return false;
        return true;
      });
  // Transformation: a phase goes after the phases controlling its other components.
  const bool transformOk =
      CyclePlace(nPhases, tr.TransformOrder, [&](int p, const std::vector<bool>& placed) {
        for (int c = 1; c <= nComp; ++c) {
          if (c == ph[p].ControlComp || ph[p].Coef[c] == 0.0f) continue;
          const int q = tr.ControlPhase[c];
          if (q != 0 && q != p && !placed[q]) return false;
        }
        return true;
      });
  if (!amountOk || !transformOk) return SolveResult::Fail(std::string(MsgPhasesMutual));
  return SolveResult::Ok();
}

void TransformForPhases(const ChemicalModel& model, PhaseAssemblage& assemblage) {
  const int nComp = model.NComp;
  const int nSpecies = model.NSpecies;
  Transform& tr = assemblage.Transformed;
  const std::vector<Phase>& ph = model.Phases;
  std::vector<std::vector<float>>& tcoef = tr.TCoef;

  for (int p = 1; p <= model.NPhases; ++p)
    if (IsPresent(assemblage, p) && ph[p].ControlComp != 0)
      assemblage.CompType[ph[p].ControlComp] = CompPhaseControlled;

  // Phase reactions: the later present phases are rewritten without the controlling
  // component of the first present one.
  int first = 0;
  for (int t = 1; t <= model.NPhases; ++t) {
    const int q = tr.TransformOrder[t];
    if (q == 0 || !IsPresent(assemblage, q) || ph[q].ControlComp == 0) continue;
    if (first == 0) {
      first = q;
      for (int k = 1; k <= nComp; ++k) tcoef[q][k] = ph[q].Coef[k];
      tr.TK[q] = ph[q].K;
      continue;
    }
    const Phase& p = ph[first];
    const int c = p.ControlComp;
    const float b = -ph[q].Coef[c] / p.Coef[c];
    for (int k = 1; k <= nComp; ++k) tcoef[q][k] = (k == c) ? 0.0f : b * p.Coef[k] + ph[q].Coef[k];
    tr.TK[q] = static_cast<float>(std::pow(static_cast<double>(p.K), static_cast<double>(b)) *
                                  static_cast<double>(ph[q].K));
  }

  for (int s = 1; s <= nSpecies; ++s) {
    for (int k = 1; k <= nComp; ++k) {
      tr.MassActionCoef(k, s) = model.ReactionCoef(s, k);
      tr.MassBalanceCoef(k, s) = model.BalanceCoef(s, k);
    }
    tr.KTrans[s] = tr.KT[s];
  }
  if (tr.PhaseKFactor.Rows() != model.NPhases || tr.PhaseKFactor.Cols() != nSpecies)
    tr.PhaseKFactor.Resize(model.NPhases, nSpecies);

  // Eliminate each present phase's controlling component from the species reactions.
  for (int t = 1; t <= model.NPhases; ++t) {
    const int p = tr.TransformOrder[t];
    if (p == 0 || !Eliminates(model, assemblage, p)) continue;
    const int c = ph[p].ControlComp;
    const std::vector<float>& tc = tcoef[p];
    const float pivot = tc[c];
    for (int s = nComp + 1; s <= nSpecies; ++s) {
      const float v = tr.MassActionCoef(c, s);
      const float w = tr.MassBalanceCoef(c, s);
      for (int k = 1; k <= nComp; ++k) {
        float& ma = tr.MassActionCoef(k, s);
        float& mb = tr.MassBalanceCoef(k, s);
        ma -= tc[k] * v / pivot;
        mb -= tc[k] * w / pivot;
        // Rounding leftovers of the elimination are not real stoichiometry.
        if (ma != 0.0f && std::fabs(ma) < 0.1f) {
          ma = 0.0f;
          mb = 0.0f;
        }
      }
      const double factor = std::pow(static_cast<double>(tr.TK[p]), static_cast<double>(v / pivot));
      tr.PhaseKFactor(t, s) = factor;
      tr.KTrans[s] = static_cast<float>(static_cast<double>(tr.KTrans[s]) * factor);
    }
  }

  // A phase-controlled component is computed from its phase's equilibrium; its total
  // is carried into the mass balances of the phase's other components.
  for (int j = 1; j <= nComp; ++j) {
    const int p = tr.ControlPhase[j];
    if (!FromPhase(assemblage, j)) {
      tr.MassActionCoef(j, j) = model.ReactionCoef(j, j);
      tr.MassBalanceCoef(j, j) = model.BalanceCoef(j, j);
      continue;
    }
    tr.MassActionCoef(j, j) = 0.0f;
    tr.MassBalanceCoef(j, j) = 0.0f;
    for (int k = 1; k <= nComp; ++k) {
      if (k == j) continue;
      tr.MassActionCoef(k, j) = -tcoef[p][k];
      tr.MassBalanceCoef(k, j) = -tcoef[p][k];
    }
    tr.KTrans[j] = static_cast<float>(
        std::pow(static_cast<double>(tr.TK[p]), 1.0 / static_cast<double>(tcoef[p][j])));
  }

  BuildComponentOrder(model, assemblage);

  tr.BuiltFor.resize(static_cast<size_t>(model.NPhases + nComp));
  for (int p = 1; p <= model.NPhases; ++p) tr.BuiltFor[p - 1] = assemblage.PhaseStatus[p];
  for (int c = 1; c <= nComp; ++c) tr.BuiltFor[model.NPhases + c - 1] = assemblage.CompType[c];
}

void RefreshTransform(const ChemicalModel& model, PhaseAssemblage& assemblage) {
  if (!BuiltForCurrentAssemblage(model, assemblage)) {
    TransformForPhases(model, assemblage);
    return;
  }
  // The same reactions and component order: each constant is KT scaled by the factors
  // of the eliminations, in the same order and with the same single rounding per step
  // as the full transformation.
  Transform& tr = assemblage.Transformed;
  for (int j = 1; j <= model.NComp; ++j)
    if (!FromPhase(assemblage, j)) tr.KTrans[j] = tr.KT[j];
  for (int s = model.NComp + 1; s <= model.NSpecies; ++s) tr.KTrans[s] = tr.KT[s];
  for (int t = 1; t <= model.NPhases; ++t) {
    const int p = tr.TransformOrder[t];
    if (p == 0 || !Eliminates(model, assemblage, p)) continue;
    const double* factor = tr.PhaseKFactor.Row(t);
    for (int s = model.NComp + 1; s <= model.NSpecies; ++s)
      tr.KTrans[s] = static_cast<float>(static_cast<double>(tr.KTrans[s]) * factor[s]);
  }
}

void BuildComponentOrder(const ChemicalModel& model, PhaseAssemblage& assemblage) {
  const int nComp = model.NComp;
  const int nSpecies = model.NSpecies;
  Transform& tr = assemblage.Transformed;

  int front = 0;
  int back = nComp + 1;
  std::vector<int>& order = tr.CompOrder;
  for (int c = 1; c <= nComp; ++c) {
    if (assemblage.CompType[c] == CompFixedActivity) continue;
    bool dependent = false;
    for (int s = nComp + 1; s <= nSpecies && !dependent; ++s)
      dependent = tr.MassActionCoef(c, s) != 0.0f || tr.MassBalanceCoef(c, s) != 0.0f;
    if (dependent)
      order[++front] = c;
    else
      order[--back] = c;
  }
  tr.NBalance = front;
  // The fixed-activity components fill the positions between, in number order.
  int next = front;
  for (int c = 1; c <= nComp; ++c)
    if (assemblage.CompType[c] == CompFixedActivity) order[++next] = c;
  tr.NActive = next;

  for (auto& list : tr.SpeciesOfComp) list.clear();
  for (auto& list : tr.CompsOfSpecies) list.clear();
  for (int i = 1; i <= tr.NActive; ++i) {
    const int h = order[i];
    for (int s = 1; s <= nSpecies; ++s) {
      if (tr.MassBalanceCoef(h, s) != 0.0f) tr.SpeciesOfComp[i].push_back(s);
      if (tr.MassActionCoef(h, s) != 0.0f) tr.CompsOfSpecies[s].push_back(h);
    }
  }
}

}  // namespace vesk
