#include "engine/model/organic_database.h"

#include <cmath>
#include <limits>
#include <string_view>

#include "engine/model/text_reader.h"

namespace vesk {

namespace {

void ReadHumic(FieldReader& r, std::string_view what, HumicParams& h) {
  r.Text("the " + std::string(what) + " record");
  const std::string of = " of the " + std::string(what) + " record";
  h.SiteContent = r.Single("the site content" + of);
  h.PKA = r.Single("pKA" + of);
  h.PKB = r.Single("pKB" + of);
  h.DeltaPKA = r.Single("delta pKA" + of);
  h.DeltaPKB = r.Single("delta pKB" + of);
  h.ElectroP = r.Single("the electrostatic parameter" + of);
  h.BidentateFraction = r.Single("the bidentate fraction" + of);
  h.Radius = r.Single("the radius" + of);
  h.MolWeight = r.Single("the molecular weight" + of);
  r.EndRecord("the " + std::string(what) + " record");
  // Values no organic matter can have; the binding calculation would divide by them or
  // give sites a negative density.
  auto refuse = [&](const char* name, float value, const char* need) {
    r.Fail("the " + std::string(name) + of + " is " + std::to_string(value) + "; it must be " +
           need + ".");
  };
  if (h.SiteContent < 0.0f) refuse("site content", h.SiteContent, "0 or more");
  if (!(h.BidentateFraction >= 0.0f && h.BidentateFraction <= 1.0f))
    refuse("bidentate fraction", h.BidentateFraction, "between 0 and 1");
  if (!(h.Radius > 0.0f)) refuse("radius", h.Radius, "above 0");
  if (!(h.MolWeight > 0.0f)) refuse("molecular weight", h.MolWeight, "above 0");
}

// Every ingredient of every entry must be an entry recorded before it: the loader looks
// an ingredient up by the name recorded for its number, so a missing, later or circular
// ingredient would make the complex silently disappear from the model. A basic ion
// (below 101) lists itself as its own ingredient; a complex may not.
void CheckIngredients(const std::string& fileName, const std::vector<DatabaseRecord>& records) {
  std::vector<int> index(MaxEntries + 1, -1);  // entry number -> position in records
  auto fail = [&](const DatabaseRecord& rec, const std::string& text) {
    throw LoadError(fileName + ", line " + std::to_string(rec.Line) + ": " + text);
  };
  auto named = [&](int number) {
    const int at = index[number];
    return "entry " + std::to_string(number) +
           (at >= 0 ? " (" + records[at].Entry.EntryName + ")" : std::string());
  };
  for (size_t i = 0; i < records.size(); ++i) {
    const DatabaseRecord& rec = records[i];
    if (index[rec.Number] >= 0)
      fail(rec, "entry number " + std::to_string(rec.Number) + " is used twice, on lines " +
                    std::to_string(records[index[rec.Number]].Line) + " and " +
                    std::to_string(rec.Line) + ".");
    index[rec.Number] = static_cast<int>(i);
  }
  // The chain of ingredients from `from` back to `target`, or empty when there is none.
  auto cycleThrough = [&](int target, int from) {
    std::vector<int> path{from};
    std::vector<bool> seen(MaxEntries + 1, false);
    std::vector<std::pair<int, int>> stack{{from, 1}};  // entry, next ingredient to follow
    seen[from] = true;
    while (!stack.empty()) {
      auto& [entry, next] = stack.back();
      if (next > 3) {
        stack.pop_back();
        path.pop_back();
        continue;
      }
      const int ing = records[index[entry]].Entry.Ingredient[next++];
      if (ing == 0 || ing == entry || index[ing] < 0) continue;
      if (ing == target) return path;
      if (seen[ing]) continue;
      seen[ing] = true;
      path.push_back(ing);
      stack.push_back({ing, 1});
    }
    return std::vector<int>{};
  };
  for (size_t i = 0; i < records.size(); ++i) {
    const DatabaseRecord& rec = records[i];
    const int X = rec.Number;
    for (int n = 1; n <= 3; ++n) {
      const int ing = rec.Entry.Ingredient[n];
      if (ing == 0) continue;
      if (ing == X) {
        if (X >= FirstComplexEntry) fail(rec, named(X) + " lists itself as an ingredient.");
        continue;
      }
      if (index[ing] < 0)
        fail(rec, named(X) + " uses entry " + std::to_string(ing) +
                      " as an ingredient, which the database does not hold.");
      if (index[ing] < static_cast<int>(i)) continue;
      const std::vector<int> cycle = cycleThrough(X, ing);
      if (!cycle.empty()) {
        std::string chain = named(X);
        for (int e : cycle) chain += ", made of " + named(e);
        fail(rec, "the ingredients form a cycle: " + chain + ", made of entry " +
                      std::to_string(X) + " again.");
      }
      fail(rec, named(X) + " uses " + named(ing) + " of line " +
                    std::to_string(records[index[ing]].Line) +
                    " as an ingredient; an ingredient must come before the entries that use it.");
    }
  }
}

float LabelledNumber(FieldReader& r, std::string_view what) {
  r.Text(what);
  const float value = r.Single(what);
  r.EndRecord(what);
  return value;
}

double PowerOfTen(double exponent) { return std::pow(10.0, exponent); }

// A species constant in single precision. The constants of database complexes and
// metal sites only document the species (the organic calculation works from the
// database's log K and pK values), so one beyond the range is held at the largest single.
float SingleConstant(double k) {
  return k > std::numeric_limits<float>::max() ? std::numeric_limits<float>::max()
                                               : static_cast<float>(k);
}

// Working copy of the expanded model's species: fields and coefficients per component.
struct SpeciesRow {
  Species S;
  std::vector<float> React, Bal;  // per component 1..NComp
};

class Expansion {
 public:
  Expansion(const std::string& dbName, int nComp) : dbName_(dbName), nComp_(nComp) {
    rows_.emplace_back();  // slot 0
  }

  int Count() const { return static_cast<int>(rows_.size()) - 1; }
  SpeciesRow& Row(int s) { return rows_[s]; }

  SpeciesRow& Add(const Species& sp, int line) {
    if (Count() >= MaxExpandedSpecies)
      throw LoadError(dbName_ + ", line " + std::to_string(line) +
                      ": the organic binding database adds more species than the model can hold (" +
                      std::to_string(MaxExpandedSpecies) + ").");
    SpeciesRow& row = rows_.emplace_back();
    row.S = sp;
    row.React.assign(nComp_ + 1, 0.0f);
    row.Bal.assign(nComp_ + 1, 0.0f);
    return row;
  }

  int Find(std::string_view name) const {
    for (int s = 1; s <= Count(); ++s)
      if (rows_[s].S.Name == name) return s;
    return 0;
  }
  // Species number of name when it is a component, else 0.
  int FindComponent(std::string_view name) const {
    const int s = Find(name);
    return s >= 1 && s <= nComp_ ? s : 0;
  }

 private:
  std::string dbName_;
  int nComp_;
  std::vector<SpeciesRow> rows_;
};

}  // namespace

float SitePK(const HumicParams& h, int k) {
  const float pk = k <= 4 ? h.PKA : h.PKB;
  const float delta = k <= 4 ? h.DeltaPKA : h.DeltaPKB;
  switch ((k - 1) % 4) {
    case 0: return pk - delta / 2.0f;
    case 1: return pk - delta / 6.0f;
    case 2: return pk + delta / 6.0f;
    default: return pk + delta / 2.0f;
  }
}

SolveResult ReadOrganicDatabase(std::istream& in, const std::string& fileName,
                                DatabaseContents& db) {
  try {
    FieldReader r(in, fileName);
    DatabaseContents out;
    r.SkipLine("the title");
    ReadHumic(r, "humic acid", out.Humic[1]);
    ReadHumic(r, "fulvic acid", out.Humic[2]);
    out.DonnanMaxFraction = LabelledNumber(r, "the Donnan maximum fraction");
    // It bounds the summed volume fractions of the Donnan layers.
    if (!(out.DonnanMaxFraction > 0.0f && out.DonnanMaxFraction <= 1.0f))
      r.Fail("the Donnan maximum fraction is " + std::to_string(out.DonnanMaxFraction) +
             "; it must be above 0 and at most 1.");
    out.DonnanChargeConst = LabelledNumber(r, "the Donnan charge constant");
    r.Text("the number of entries");
    const int count = r.Integer("the number of entries");
    r.EndRecord("the number of entries");
    if (count < 0) r.Fail("the number of entries must not be negative.");
    for (int i = 1; i <= count; ++i) {
      const std::string what = "entry record " + std::to_string(i) + " of " + std::to_string(count);
      DatabaseRecord rec;
      rec.Number = r.Integer("the entry number of " + what);
      rec.Line = r.Line();
      if (rec.Number < 1 || rec.Number > MaxEntries)
        r.Fail("entry number " + std::to_string(rec.Number) + " is outside 1 to " +
               std::to_string(MaxEntries) + ".");
      DatabaseEntry& e = rec.Entry;
      e.EntryName = r.Text("the name of " + what);
      const std::string of = " of entry " + e.EntryName;
      e.EntryCharge = static_cast<int16_t>(r.Integer("the charge" + of));
      for (int n = 1; n <= 3; ++n) {
        const int ingredient = r.Integer("ingredient " + std::to_string(n) + of);
        if (ingredient < 0 || ingredient > MaxEntries)
          r.Fail("ingredient " + std::to_string(n) + of + " is entry " +
                 std::to_string(ingredient) + ", outside 0 to " + std::to_string(MaxEntries) + ".");
        e.Ingredient[n] = static_cast<int16_t>(ingredient);
      }
      for (int n = 1; n <= 3; ++n)
        e.IngredientCoef[n] = static_cast<int16_t>(
            r.Integer("the coefficient of ingredient " + std::to_string(n) + of));
      e.EntryLogK = r.Single("log K" + of);
      e.EntryEnthalpy = r.Single("the enthalpy" + of);
      e.PKMHumic = r.Single("the humic acid pK" + of);
      e.PKMFulvic = r.Single("the fulvic acid pK" + of);
      e.Binds = e.PKMHumic != 999.0f;
      e.Recorded = true;
      r.EndRecord("entry " + e.EntryName);
      out.Records.push_back(std::move(rec));
    }
    CheckIngredients(fileName, out.Records);
    db = std::move(out);
    return SolveResult::Ok();
  } catch (const LoadError& e) {
    return SolveResult::Fail(e.what());
  }
}

namespace {

// Building the expanded model of a parameter file (f) and a database, step by step.
class OrganicModelBuilder {
 public:
  OrganicModelBuilder(const ChemicalModel& f, const DatabaseContents& db, const std::string& dbName)
      : f_(f),
        db_(db),
        dbName_(dbName),
        fileComp_(f.NComp),
        nComp_(f.NComp + OrganicSiteCount),
        x_(dbName, f.NComp + OrganicSiteCount) {}

  // The file's components, the sixteen proton-binding site components, then the file's
  // species: the file's species move up by sixteen.
  void AddComponentsAndFileSpecies() {
    for (int c = 1; c <= fileComp_; ++c) AddFileSpecies(c);
    for (int t = 0; t < OrganicSiteCount; ++t) {
      Species sp;
      sp.Name = OrganicSiteNames[t];
      sp.Charge = 0.0f;
      sp.SpeciesType = SpeciesAqueous;
      sp.CompType = CompTotalGiven;
      sp.ActivityMethod = ActDonnan;
      sp.SiteDensity = 1.0f;
      sp.K = 1.0f;
      SpeciesRow& row = x_.Add(sp, 0);
      row.React[fileComp_ + 1 + t] = 1.0f;
      row.Bal[fileComp_ + 1 + t] = 1.0f;
    }
    for (int s = fileComp_ + 1; s <= f_.NSpecies; ++s) AddFileSpecies(s);
  }

  // Deprotonated sites: site component - H+, K = 10^-pK of the site.
  void AddDeprotonatedSites() {
    for (int t = 0; t < OrganicSiteCount; ++t) {
      const HumicParams& h = db_.Humic[t < 8 ? 1 : 2];
      Species sp;
      sp.Name = std::string(OrganicSiteNames[t], 3);
      sp.K = SingleConstant(PowerOfTen(-static_cast<double>(SitePK(h, t % 8 + 1))));
      sp.Charge = -1.0f;
      sp.SpeciesType = SpeciesAqueous;
      sp.ActivityMethod = ActDonnan;
      sp.TempCorrect = 0;
      sp.Enthalpy = 0.0f;
      sp.RefTemp = 273.0f;
      sp.OrganicComputed = true;
      SpeciesRow& row = x_.Add(sp, 0);
      row.React[fileComp_ + 1 + t] = row.Bal[fileComp_ + 1 + t] = 1.0f;
      row.React[1] = row.Bal[1] = -1.0f;
    }
  }

  // Entry by entry in file order: whether the model holds the ion, the database
  // complexes whose ingredients are all present, and the metal-site species of every
  // entry that binds to the humic sites. Then the binding tables.
  void AddDatabaseEntries() {
    org_.Humic = db_.Humic;
    org_.DonnanMaxFraction = db_.DonnanMaxFraction;
    org_.DonnanChargeConst = db_.DonnanChargeConst;
    present_.assign(MaxEntries + 1, false);
    for (const DatabaseRecord& rec : db_.Records) AddEntry(rec);
    BuildBindingTables(org_);
  }

  // The expanded model, sized for its counts, with the file's phases, lists, settings
  // and keyword entries.
  ChemicalModel Assemble() {
    ChemicalModel m;
    const int nSpecies = x_.Count();
    ResizeModel(m, nComp_, nSpecies, f_.NPhases, f_.NLists);
    m.FileComp = fileComp_;
    for (int s = 1; s <= nSpecies; ++s) {
      SpeciesRow& row = x_.Row(s);
      m.SpeciesTable[s] = std::move(row.S);
      for (int k = 1; k <= nComp_; ++k) {
        m.ReactionCoef(s, k) = row.React[k];
        m.BalanceCoef(s, k) = row.Bal[k];
      }
    }
    for (int p = 1; p <= f_.NPhases; ++p) {
      std::vector<float> coef = m.Phases[p].Coef;
      m.Phases[p] = f_.Phases[p];
      for (int k = 1; k <= fileComp_; ++k) coef[k] = f_.Phases[p].Coef[k];
      m.Phases[p].Coef = std::move(coef);
    }
    for (int l = 1; l <= f_.NLists; ++l)
      for (int member : f_.Lists[l].Members) m.Lists[l].Members.push_back(NewNumber(member));
    m.Settings = f_.Settings;
    m.MetalName = f_.MetalName;
    m.GillName = f_.GillName;
    m.DOCName = f_.DOCName;
    m.ThermoFile = f_.ThermoFile;
    m.GillMetal = f_.GillMetal;
    m.CriticalAccumulation = f_.CriticalAccumulation;
    m.Organic = std::move(org_);
    return m;
  }

 private:
  int NewNumber(int s) const { return s > fileComp_ ? s + OrganicSiteCount : s; }

  // A species of the file with all its fields, its list head renumbered.
  void AddFileSpecies(int s) {
    SpeciesRow& row = x_.Add(f_.SpeciesTable[s], 0);
    row.S.ListHead = row.S.ListHead ? NewNumber(row.S.ListHead) : 0;
    for (int k = 1; k <= fileComp_; ++k) {
      row.React[k] = f_.ReactionCoef(s, k);
      row.Bal[k] = f_.BalanceCoef(s, k);
    }
  }

  void AddEntry(const DatabaseRecord& rec) {
    const int X = rec.Number;
    DatabaseEntry e = rec.Entry;
    e.ModelSpecies = 0;
    if (x_.Find(e.EntryName) != 0 || X == HydroxideEntry) {
      org_.PresentEntries.push_back(X);
      present_[X] = true;
    }
    bool complete = true;
    for (int n = 1; n <= 3; ++n)
      if (e.Ingredient[n] != 0 && !present_[e.Ingredient[n]]) complete = false;
    if (complete) {
      e.ModelSpecies = X < FirstComplexEntry ? BasicIonSpecies(rec, e) : AddComplex(rec, e);
      if (e.Binds) AddMetalSiteSpecies(rec, e);
    }
    org_.Entries[X] = e;
  }

  [[noreturn]] void Fail(const DatabaseRecord& rec, const std::string& text) const {
    throw LoadError(dbName_ + ", line " + std::to_string(rec.Line) + ": " + text);
  }

  // Component of ingredient n of e, found by the name recorded for its entry number;
  // 0 when that ion is no component of the model.
  int IngredientComponent(const DatabaseRecord& rec, const DatabaseEntry& e, int n) const {
    const int ing = e.Ingredient[n];
    if (!org_.Entries[ing].Recorded)
      Fail(rec, "entry " + e.EntryName + " uses entry " + std::to_string(ing) +
                    ", which is not recorded before it.");
    return x_.FindComponent(org_.Entries[ing].EntryName);
  }

  // The model's species of a basic ion (0 when the model does not list it).
  int BasicIonSpecies(const DatabaseRecord& rec, const DatabaseEntry& e) {
    const int X = rec.Number;
    const int species = x_.Find(e.EntryName);
    // Entry 1 is the hydrogen ion, the model's component 1: the calculation takes its
    // activity from the pH and gives its concentration back. Any other entry naming
    // component 1, or entry 1 naming another species, would overwrite a species with
    // a value computed for something else.
    if (X != HydrogenEntry && species == 1)
      Fail(rec, "entry " + std::to_string(X) + " (" + e.EntryName +
                    ") names the model's first component, the hydrogen ion, which is entry 1.");
    if (X == HydrogenEntry && species > 1)
      Fail(rec, "entry 1, the hydrogen ion, names " + e.EntryName +
                    ", which is not the model's first component " + x_.Row(1).S.Name + ".");
    return species;
  }

  // A database complex as a species of its ingredients' components; its number.
  int AddComplex(const DatabaseRecord& rec, const DatabaseEntry& e) {
    Species sp;
    sp.Name = e.EntryName;
    sp.K = SingleConstant(PowerOfTen(static_cast<double>(e.EntryLogK)));
    sp.Enthalpy = e.EntryEnthalpy;
    sp.TempCorrect = 0;
    sp.SpeciesType = SpeciesAqueous;
    sp.ActivityMethod = ActDebyeHuckel;
    sp.Charge = static_cast<float>(e.EntryCharge);
    sp.OrganicComputed = true;
    // The ingredients' coefficients for those that are components of the model
    // (an ion such as OH that the model does not list adds none).
    std::array<int, 4> comp{};
    for (int n = 1; n <= 3; ++n)
      if (e.Ingredient[n] != 0) comp[n] = IngredientComponent(rec, e, n);
    SpeciesRow& row = x_.Add(sp, rec.Line);
    for (int n = 1; n <= 3; ++n)
      if (comp[n] != 0) {
        row.React[comp[n]] += e.IngredientCoef[n];
        row.Bal[comp[n]] += e.IngredientCoef[n];
      }
    return x_.Count();
  }

  // The sixteen species of e bound to the humic and fulvic sites.
  void AddMetalSiteSpecies(const DatabaseRecord& rec, const DatabaseEntry& e) {
    // The metal's components: the entry itself when it is a component, else the
    // components of its ingredients.
    std::array<int, 4> metal{};
    const int self = x_.Find(e.EntryName);
    if (self < nComp_) {
      metal[1] = self;
    } else {
      for (int n = 1; n <= 3; ++n)
        if (e.Ingredient[n] != 0) metal[n] = IngredientComponent(rec, e, n);
    }
    for (int t = 0; t < OrganicSiteCount; ++t) {
      Species sp;
      sp.Name = std::string(OrganicSiteNames[t], 3) + "-" + e.EntryName;
      sp.K = SingleConstant(PowerOfTen(-static_cast<double>(t < 8 ? e.PKMHumic : e.PKMFulvic)));
      sp.SpeciesType = SpeciesAqueous;
      sp.ActivityMethod = ActDonnan;
      sp.TempCorrect = 0;
      sp.Enthalpy = e.EntryEnthalpy;
      sp.Charge = static_cast<float>(e.EntryCharge);
      SpeciesRow& row = x_.Add(sp, rec.Line);
      row.React[fileComp_ + 1 + t] = row.Bal[fileComp_ + 1 + t] = 1.0f;
      row.React[1] = row.Bal[1] = -1.0f;
      for (int n = 1; n <= 3; ++n)
        if (metal[n] != 0) {
          row.React[metal[n]] += 1.0f;
          row.Bal[metal[n]] += 1.0f;
        }
    }
  }

  const ChemicalModel& f_;
  const DatabaseContents& db_;
  const std::string& dbName_;
  const int fileComp_;
  const int nComp_;
  Expansion x_;
  OrganicDatabase org_;
  std::vector<bool> present_;
};

}  // namespace

SolveResult AddOrganicModel(const ChemicalModel& f, const DatabaseContents& db,
                            const std::string& dbName, ChemicalModel& out) {
  try {
    OrganicModelBuilder builder(f, db, dbName);
    builder.AddComponentsAndFileSpecies();
    builder.AddDeprotonatedSites();
    builder.AddDatabaseEntries();
    out = builder.Assemble();
    return SolveResult::Ok();
  } catch (const LoadError& e) {
    return SolveResult::Fail(e.what());
  }
}

void BuildBindingTables(OrganicDatabase& db) {
  for (int e = 1; e <= 2; ++e) {
    const HumicParams& h = db.Humic[e];
    for (int k = 1; k <= 8; ++k) {
      db.ProtonK[e][k] = PowerOfTen(-static_cast<double>(SitePK(h, k)));
      db.MonoDensity[e][k] = static_cast<double>(h.SiteContent) *
                             (1.0 - static_cast<double>(h.BidentateFraction)) /
                             (k <= 4 ? 4.0 : 8.0);
    }
    for (int j = 1; j <= 12; ++j)
      db.BiDensity[e][j] =
          static_cast<double>(h.SiteContent) * static_cast<double>(h.BidentateFraction) / 16.0;
  }
  for (int i = 1; i <= MaxEntries; ++i) {
    const DatabaseEntry& entry = db.Entries[i];
    auto& k = db.MetalK[i];
    k = {};
    if (!entry.Recorded || !entry.Binds || entry.EntryName.empty()) continue;
    const double humic = entry.PKMHumic;
    const double fulvic = entry.PKMFulvic;
    for (int s = 1; s <= 4; ++s) {
      k[1][s] = PowerOfTen(-humic);
      k[2][s] = PowerOfTen(-fulvic);
    }
    // Kind-B sites bind more weakly, by the fixed relations of the binding model.
    for (int s = 5; s <= 8; ++s) {
      k[1][s] = PowerOfTen(-(3.0 * humic - 3.0));
      k[2][s] = PowerOfTen(-(3.96 * fulvic));
    }
  }
}

}  // namespace vesk
