// Small models built inside the solver tests, the way the loader leaves a model, and an
// observation set up on them the way the run sets it.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/model/model.h"
#include "engine/model/phases.h"
#include "engine/solver/solver_state.h"

namespace vesk::test {

struct CompDef {
  const char* name;
  float charge;
  int16_t type;
  int16_t method = ActNone;
  float siteDensity = 1.0f;
};

struct Coef {
  int comp;
  float action;
  float balance;
};

struct SpeciesDef {
  const char* name;
  std::vector<Coef> coefs;
  double logK;
  int16_t method = ActNone;
  int16_t speciesType = SpeciesAqueous;
};

// A model built the way the loader leaves it: components with unit self-coefficients,
// species charges from their reactions, the transformed tables and component order.
inline ChemicalModel BuildModel(const std::vector<CompDef>& comps,
                                const std::vector<SpeciesDef>& species, float criterion = 1e-9f,
                                int nPhases = 0) {
  ChemicalModel m;
  const int nc = static_cast<int>(comps.size());
  ResizeModel(m, nc, nc + static_cast<int>(species.size()), nPhases, 0);
  m.FileComp = nc;
  for (int c = 1; c <= nc; ++c) {
    Species& sp = m.SpeciesTable[c];
    sp.Name = comps[c - 1].name;
    sp.Charge = comps[c - 1].charge;
    sp.CompType = comps[c - 1].type;
    sp.ActivityMethod = comps[c - 1].method;
    sp.SiteDensity = comps[c - 1].siteDensity;
    m.ReactionCoef(c, c) = m.BalanceCoef(c, c) = 1.0f;
  }
  for (size_t i = 0; i < species.size(); ++i) {
    const int s = nc + 1 + static_cast<int>(i);
    Species& sp = m.SpeciesTable[s];
    sp.Name = species[i].name;
    sp.ActivityMethod = species[i].method;
    sp.SpeciesType = species[i].speciesType;
    sp.K = static_cast<float>(std::pow(10.0, species[i].logK));
    for (const Coef& k : species[i].coefs) {
      m.ReactionCoef(s, k.comp) = k.action;
      m.BalanceCoef(s, k.comp) = k.balance;
      sp.Charge += m.SpeciesTable[k.comp].Charge * k.action;
    }
  }
  m.Settings.ConvergenceCriterion = criterion;
  m.Settings.MaxIter = DefaultMaxIter;
  StartFromFile(m);
  m.Start.Transformed.KT.assign(m.NSpecies + 1, 1.0f);
  TransformForPhases(m, m.Start);
  return m;
}

// The observation as the run sets it: totals, free concentrations starting at the totals.
inline void SetObservation(const ChemicalModel& m, SolverState& st,
                           const std::vector<double>& totals, float temperature = 298.15f) {
  for (int c = 1; c <= m.NComp; ++c) st.CompTotal[c] = st.SpeciesConc[c] = totals[c - 1];
  st.ObservationTemp = temperature;
}

// A fresh solver state for the model with the observation set on it.
inline void StartObservation(const ChemicalModel& m, SolverState& st,
                             const std::vector<double>& totals, float temperature = 298.15f) {
  InitSolverState(m, st);
  SetObservation(m, st, totals, temperature);
}

}  // namespace vesk::test
