/*
 * Writes one row of each fixed-column result file (.sim, .det, .der) from a ResultRow, adding that
 * file's heading line(s) first when k is 1. Each writer builds the whole line in one string with
 * FitField and the AppendSci formatters, and EndLine then adds CR LF and writes it in one call.
 * Every read of a solver or input vector goes through At, so an index past a table's end writes 0
 * instead. Heading and data rows pick their components through the same helpers (ForSimTotals,
 * ForDerComps) and the same Donnan test, which keeps heading cells and value cells in the same
 * columns.
 */
#include "engine/run/result_files.h"

#include <algorithm>
#include <cmath>

#include "engine/run/formats.h"
#include "engine/run/search.h"
#include "engine/solver/organic.h"

namespace vesk {

namespace {

// Value i of a table, 0 when the table does not reach it.
template <class T>
double At(const std::vector<T>& v, int i) {
  // A negative or past-the-end index gives 0.0; with a vector of size 5, At(v, 5) is 0. Float
  // tables are widened to double here.
  return i >= 0 && static_cast<size_t>(i) < v.size() ? static_cast<double>(v[i]) : 0.0;
}

// An index outside 1..NSpecies, or past the species table, gives an empty name, so a heading such
// as "Dis. " then carries no species name.
std::string_view NameOf(const ChemicalModel& m, int s) {
  return s >= 1 && s <= m.NSpecies && static_cast<size_t>(s) < m.SpeciesTable.size()
             ? std::string_view(m.SpeciesTable[s].Name)
             : std::string_view();
}

// A gill-metal entry with a species (Species > 0) is titled by that species' name, otherwise by
// the entry's own Name.
std::string_view GillMetalName(const ChemicalModel& m, const GillMetalEntry& e) {
  return e.Species > 0 ? NameOf(m, e.Species) : std::string_view(e.Name);
}

// No bounds check: callers pass only 1..NSpecies or 1..NComp.
bool IsDonnan(const ChemicalModel& m, int s) {
  return m.SpeciesTable[s].ActivityMethod == ActDonnan;
}

std::string Concat(std::string_view a, std::string_view b) {
  std::string s(a);
  s += b;
  return s;
}

// The line keeps its CR LF afterwards, so callers clear it before building the next line.
void EndLine(std::ostream& out, std::string& line) {
  line += LineEnd;
  out.write(line.data(), static_cast<std::streamsize>(line.size()));
}

// The ".sim" file's "T." columns: components 2 to 12 except metal, DOC and gill.
template <class F>
void ForSimTotals(const ChemicalModel& m, F&& f) {
  // The upper bound is clamped to NComp; with NComp 8 the columns are components 2..8 minus metal,
  // DOC and gill.
  const int last = std::min(12, m.NComp);
  for (int c = 2; c <= last; ++c)
    if (c != m.MetalComp && c != m.DOCComp && c != m.GillComp) f(c);
}

// The ".der" file's components: the input components except the metal.
template <class F>
void ForDerComps(const ChemicalModel& m, F&& f) {
  for (int c : InputComponents(m))
    if (c != m.MetalComp) f(c);
}

}  // namespace

void WriteSimRow(std::ostream& out, int k, const ResultRow& row) {
  const ChemicalModel& m = row.model;
  const SolverState& st = row.state;
  const Observation& obs = row.obs;
  const int metal = m.MetalComp;
  std::string line;
  line.reserve(static_cast<size_t>(64 + 11 * (m.GillMetal.size() + 20)));

  // Two heading lines, names then units; the widths here (21, 21, 11, then 11 per cell) must match
  // the data cells below.
  if (k == 1) {
    const std::string_view metalName = NameOf(m, metal);
    line += FitField("Site Label", 21);
    line += FitField("Data Label", 21);
    line += FitField("Mode", 11);
    line += FitField("pH", 11);
    for (std::string_view form : {"Dis. ", "Free ", "Actv ", "Org ", "TOrg "})
      line += FitField(Concat(form, metalName), 11);
    for (const GillMetalEntry& e : m.GillMetal) line += FitField(GillMetalName(m, e), 11);
    line += FitField("DOC", 11);
    line += FitField("HA%", 11);
    ForSimTotals(m, [&](int c) { line += FitField(Concat("T.", NameOf(m, c)), 11); });
    EndLine(out, line);

    line.clear();
    line += FitField("", 21);
    line += FitField("", 21);
    line += FitField("", 11);
    line += FitField("", 11);
    for (int i = 0; i < 5; ++i) line += FitField("mol/L", 11);
    for (size_t i = 0; i < m.GillMetal.size(); ++i) line += FitField("nmol/gw", 11);
    line += FitField("mg/L", 11);
    line += FitField("", 11);
    ForSimTotals(m, [&](int) { line += FitField("mol/L", 11); });
    EndLine(out, line);
    line.clear();
  }

  // A row that was not computed shows "Incomplete" as its mode and -999 for the free, active,
  // organic and total-organic metal cells. The dissolved cell still comes from the input totals.
  const bool computed = obs.Compute;
  line += FitField(obs.SiteLabel, 21);
  line += FitField(obs.SampleLabel, 21);
  line += FitField(!computed ? "Incomplete" : obs.ToxicityMode ? "LC50" : "Dissolved", 11);
  // The solution's pH from the free hydrogen ion; the input pH when nothing was solved.
  line += PH7(-Log10Safe(computed ? At(st.SpeciesConc, 1) : At(st.CompTotal, 1)));
  AppendSci11(line, At(row.obsTotals, metal));
  if (computed) {
    AppendSci11(line, At(st.SpeciesConc, metal));
    // The active metal is its activity coefficient times its free concentration.
    AppendSci11(line, At(st.Gamma, metal) * At(st.SpeciesConc, metal));
    AppendSci11(line, At(st.OrganicBound, metal));
    AppendSci11(line, TotalOrganicallyBound(m, st, metal));
  } else {
    for (int i = 0; i < 4; ++i) AppendSci11(line, NotComputed);
  }
  // Gill accumulation in nmol/g wet, the unit of the critical accumulation.
  const double gillTotal = At(st.CompTotal, m.GillComp);
  // An entry with no species gets -999 even in a computed row. Worked number: a species at 3e-12
  // with a gill total of 1e-6 gives 1e6 * 3e-12 / 1e-6 = 3 nmol/g.
  for (const GillMetalEntry& e : m.GillMetal) {
    if (computed && e.Species > 0)
      AppendSci11(line, 1000000.0 * At(st.SpeciesConc, e.Species) / gillTotal);
    else
      AppendSci11(line, NotComputed);
  }
  // DOC is held as organic matter in the totals and is turned back into mg C/L here.
  AppendSci11(line, At(row.obsTotals, m.DOCComp) * MgCPerOrganicMatter);
  // The humic fraction is shown as a percent: 0.1 becomes 10.
  AppendSci11(line, 100.0 * static_cast<double>(obs.HAFraction));
  ForSimTotals(m, [&](int c) { AppendSci11(line, At(row.obsTotals, c)); });
  EndLine(out, line);
}

void WriteDetRow(std::ostream& out, int k, const ResultRow& row) {
  const ChemicalModel& m = row.model;
  const SolverState& st = row.state;
  const Observation& obs = row.obs;
  std::string line;
  line.reserve(static_cast<size_t>(64 + 10 * (m.NSpecies + m.NComp + 2 * m.NPhases + 6)));

  // The .det file has one heading line. Donnan species are skipped in the heading and data loops
  // by the same test.
  if (k == 1) {
    line += FitField("Site Label", 21);
    line += FitField("Data Label", 21);
    for (int s = 1; s <= m.NSpecies; ++s)
      if (!IsDonnan(m, s)) line += FitField(m.SpeciesTable[s].Name, 10);
    for (int p = 1; p <= m.NPhases; ++p) line += FitField(Concat("MC.", m.Phases[p].Name), 10);
    for (std::string_view h :
         {"Charge", "Ionic S.", "Temp (K)", "Water (L)", "Gill (kg wet)", "# Iter."})
      line += FitField(h, 10);
    for (int c = 1; c <= m.NComp; ++c)
      if (!IsDonnan(m, c)) line += FitField(Concat("T.", m.SpeciesTable[c].Name), 10);
    for (int p = 1; p <= m.NPhases; ++p) line += FitField(Concat("T.", m.Phases[p].Name), 10);
    EndLine(out, line);
    line.clear();
  }

  line += FitField(obs.SiteLabel, 21);
  line += FitField(obs.SampleLabel, 21);
  // An incomplete row holds only the two labels and "Incomplete", so it is shorter than a computed
  // row.
  if (!obs.Compute) {
    line += FitField(IncompleteText, 21);
    EndLine(out, line);
    return;
  }
  for (int s = 1; s <= m.NSpecies; ++s)
    if (!IsDonnan(m, s)) AppendSci10(line, At(st.SpeciesConc, s));
  for (int p = 1; p <= m.NPhases; ++p) AppendSci10(line, At(st.Precipitated, p));
  // The charge sum, ionic strength and iteration count are stored in SpeciesConc past the species,
  // at the positions these index functions give. The iteration count is rounded to a whole number.
  AppendSci10(line, At(st.SpeciesConc, ChargeSumIndex(m)));
  AppendSci10(line, At(st.SpeciesConc, IonicStrengthIndex(m)));
  AppendSci10(line, obs.ObservationTemp);
  AppendSci10(line, 1.0);  // water, L
  AppendSci10(line, 1.0);  // gill, kg wet
  AppendSci10(line, std::nearbyint(At(st.SpeciesConc, IterationCountIndex)));
  for (int c = 1; c <= m.NComp; ++c)
    if (!IsDonnan(m, c)) AppendSci10(line, At(row.obsTotals, c));
  // Phase totals come from the model's Phases, not from the solver state.
  for (int p = 1; p <= m.NPhases; ++p) AppendSci10(line, m.Phases[p].Amount);
  EndLine(out, line);
}

void WriteDerRow(std::ostream& out, int k, const ResultRow& row,
                 const std::vector<double>& derivativeLC50, double lastLC50) {
  const ChemicalModel& m = row.model;
  const SolverState& st = row.state;
  std::string line;

  // The first group heads the derivative columns, with component 1 titled pH. The second group
  // heads the LC50 columns by component name.
  if (k == 1) {
    line += FitField("Data Label", 21);
    ForDerComps(m, [&](int c) { line += FitField(c == 1 ? "pH" : m.SpeciesTable[c].Name, 11); });
    ForDerComps(m, [&](int c) { line += FitField(m.SpeciesTable[c].Name, 11); });
    EndLine(out, line);
    line.clear();
  }

  line += FitField(row.obs.SampleLabel, 21);
  if (!row.obs.Compute) {
    ForDerComps(m, [&](int) { AppendSci11(line, 0.0); });
    ForDerComps(m, [&](int) { AppendSci11(line, lastLC50); });
    EndLine(out, line);
    return;
  }
  ForDerComps(m, [&](int c) { AppendSci11(line, LC50Derivative(m, st, derivativeLC50, c)); });
  ForDerComps(m, [&](int c) { AppendSci11(line, At(derivativeLC50, c)); });
  EndLine(out, line);
}

}  // namespace vesk
