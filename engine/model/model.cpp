/*
 * Sizes the chemical model's 1-indexed tables and looks things up in them. ResizeModel sizes every
 * table, including the Start assemblage, for a loader or test to fill. The lookups scan by exact
 * name and return 0 when nothing matches. InputComponents gives the component order of an
 * observation line.
 */
#include "engine/model/model.h"

#include <cmath>

namespace vesk {

void ResizeModel(ChemicalModel& model, int nComp, int nSpecies, int nPhases, int nLists) {
  model.NComp = nComp;
  model.NSpecies = nSpecies;
  model.NPhases = nPhases;
  model.NLists = nLists;
  // One extra slot for each table, because slot 0 is unused and species run 1..nSpecies.
  model.SpeciesTable.assign(nSpecies + 1, Species{});
  model.ReactionCoef.Resize(nSpecies, nComp);
  model.BalanceCoef.Resize(nSpecies, nComp);
  model.Phases.assign(nPhases + 1, Phase{});
  for (Phase& p : model.Phases) p.Coef.assign(nComp + 1, 0.0f);
  model.Lists.assign(nLists + 1, LinkedList{});
  model.EntryOfComp.assign(nComp + 1, 0);
  model.Start.CompType.assign(nComp + 1, 0);
  model.Start.PhaseStatus.assign(nPhases + 1, PhaseAbsent);
  Transform& tr = model.Start.Transformed;
  tr.KT.assign(nSpecies + 1, 1.0f);
  tr.KTrans.assign(nSpecies + 1, 1.0f);
  tr.MassActionCoef.Resize(nComp, nSpecies);
  tr.MassBalanceCoef.Resize(nComp, nSpecies);
  tr.CompOrder.assign(nComp + 1, 0);
  tr.NBalance = tr.NActive = 0;
  tr.SpeciesOfComp.assign(nComp + 1, {});
  tr.CompsOfSpecies.assign(nSpecies + 1, {});
  tr.AmountOrder.assign(nPhases + 1, 0);
  tr.TransformOrder.assign(nPhases + 1, 0);
  tr.ControlPhase.assign(nComp + 1, 0);
  tr.TCoef.assign(nPhases + 1, std::vector<float>(nComp + 1, 0.0f));
  tr.TK.assign(nPhases + 1, 1.0f);
  // An empty BuiltFor marks the transformed tables as built for no assemblage yet.
  tr.BuiltFor.clear();
}

float Log10Safe(double x) {
  float v = static_cast<float>(x);
  // A value that rounds to 0 in float, such as 1e-50, becomes 1, so the result is 0 rather than
  // minus infinity.
  if (v == 0.0f) v = 1.0f;
  return std::log10(v);
}

int FindSpecies(const ChemicalModel& model, std::string_view name) {
  for (int s = 1; s <= model.NSpecies; ++s)
    if (model.SpeciesTable[s].Name == name) return s;
  return 0;
}

void FindSpecialSpecies(ChemicalModel& model) {
  // An empty keyword name gives 0 without a search.
  auto find = [&](const std::string& name) { return name.empty() ? 0 : FindSpecies(model, name); };
  model.MetalComp = find(model.MetalName);
  model.GillComp = find(model.GillName);
  model.DOCComp = find(model.DOCName);
  for (GillMetalEntry& g : model.GillMetal) g.Species = find(g.Name);
}

int FindEntry(const OrganicDatabase& db, std::string_view name) {
  for (int i = 1; i <= MaxEntries; ++i)
    if (db.Entries[i].Recorded && db.Entries[i].EntryName == name) return i;
  return 0;
}

std::vector<int> InputComponents(const ChemicalModel& model) {
  // With FileComp 0 and GillComp 5 this gives 1..4. With FileComp 5 and GillComp 3 it gives 1, 2,
  // 4, 5.
  const int last = model.FileComp > 0 ? model.FileComp : model.GillComp - 1;
  std::vector<int> comps;
  for (int c = 1; c <= last && c <= model.NComp; ++c)
    if (c != model.GillComp) comps.push_back(c);
  return comps;
}

}  // namespace vesk
