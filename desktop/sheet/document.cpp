/*
 * Keeps the sheet's grid of cells and its per-id parameter table (name, units, factor, column,
 * range) in step with each other. LoadParameterColumns builds the columns from a parameter file's
 * component list, and EditColumn inserts or removes extra columns, renumbering ids, column
 * numbers, the LA50 column and the grid together. ClearSheet empties cells and removes every
 * inserted column. Switching parameter files runs CompareParameterColumns first, which lists the
 * headings that would vanish and builds the question, then RefreshSheetColumns. That call carries
 * the surviving values through base units into the new layout. ShareColumnWidths fits column
 * widths to the window width.
 */
#include "document.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "text.h"
#include "validation.h"

namespace vesk::sheet {
namespace {

// Range limits of the standard parameters in their default units, by id variable.
struct DefaultRange {
  // A pointer to the id variable, so the range follows whichever id LoadParameterColumns gave that
  // variable rather than a fixed id number.
  int ParamIds::*Id;
  double Low;
  double High;
};
// Applied only after every id is assigned; sulfide's range is 0 to 0.
constexpr DefaultRange DefaultRanges[] = {
    {&ParamIds::ParTemp, 10, 25},     {&ParamIds::ParPH, 4.9, 9.2},
    {&ParamIds::ParMetal, 1e-6, 1e6}, {&ParamIds::ParDOC, 0.05, 29.65},
    {&ParamIds::ParHA, 10, 60},       {&ParamIds::ParCa, 0.204, 120.24},
    {&ParamIds::ParMg, 0.024, 51.9},  {&ParamIds::ParNa, 0.16, 236.9},
    {&ParamIds::ParK, 0.039, 156},    {&ParamIds::ParSO4, 0.096, 278.4},
    {&ParamIds::ParCl, 0.32, 279.72}, {&ParamIds::ParCarbon, 1.99, 360},
    {&ParamIds::ParS, 0, 0},
};

// Major ions and sulfide: a component of this name takes the standard id of that variable.
struct NamedComponent {
  const char* Name;
  int ParamIds::*Id;
};
// Only the first component with each name takes the standard id; a repeat falls through to an
// extra column.
constexpr NamedComponent IonComponents[] = {
    {"Ca", &ParamIds::ParCa}, {"Mg", &ParamIds::ParMg},   {"Na", &ParamIds::ParNa},
    {"K", &ParamIds::ParK},   {"SO4", &ParamIds::ParSO4}, {"Cl", &ParamIds::ParCl},
    {"S", &ParamIds::ParS},
};

void BlankCell(Cell& cell) {
  cell.Text.clear();
  cell.Value = 0.0;
}

// Text of a carried or converted value: blank for 0.
std::string CarriedText(double value) {
  // A carried or converted 0 shows as an empty cell, not as "0.0000".
  if (value == 0.0) return {};
  const double a = std::fabs(value);
  // Example: 12.5 takes the fixed template; 0.00005 and 12000 take the scientific one.
  if (a >= 0.0001 && a < 9999.9999) return FormatNumber(value, NumberTemplate::Fixed4);
  return FormatNumber(value, NumberTemplate::Sci4);
}

}  // namespace

void MonteCarloBlock::Clear() {
  for (auto& t : Median) t.clear();
  for (auto& t : Variation) t.clear();
  for (auto& t : Correlation) t.clear();
}

SheetDocument::SheetDocument() {
  // Grid holds one vector of cells per column, columns 0 to 15 to start; Params is indexed by id,
  // which counts from 1.
  Grid.assign(16, std::vector<Cell>(SheetRowCount));
  Params.assign(MaxParamIds + 1, ParamInfo{});
  // Default columns before any parameter file is read.
  const std::pair<int ParamIds::*, int> columns[] = {
      {&ParamIds::ParTemp, 3}, {&ParamIds::ParPH, 4},  {&ParamIds::ParMetal, 5},
      {&ParamIds::ParDOC, 6},  {&ParamIds::ParHA, 7},  {&ParamIds::ParCa, 8},
      {&ParamIds::ParMg, 9},   {&ParamIds::ParNa, 10}, {&ParamIds::ParK, 11},
      {&ParamIds::ParSO4, 12}, {&ParamIds::ParCl, 13}, {&ParamIds::ParCarbon, 14},
      {&ParamIds::ParS, 15}};
  for (const auto& [id, column] : columns) Param(Ids.*id).Column = column;
  At(0, SiteColumn).Text = "Site Label";
  At(0, SampleColumn).Text = "Sample Label";
  // Row numbers count observations, so the first observation row shows "1".
  for (int row = FirstObservationRow; row < SheetRowCount; ++row)
    At(row, 0).Text = std::to_string(row - 1);
}

int SheetDocument::IdOfColumn(int column) const {
  // Label and row-number columns own no id; 0 also means that no id owns the column.
  if (column < FirstParamColumn) return 0;
  for (int id = 1; id <= ParamCount(); ++id)
    if (Param(id).Column == column) return id;
  return 0;
}

// Scans from the bottom with the label columns included, so a row holding only a site label
// counts; an empty sheet gives FirstObservationRow - 1.
int SheetDocument::LastUsedRow() const {
  for (int row = LastObservationRow; row >= FirstObservationRow; --row)
    for (int column = 1; column <= LastColumn(); ++column)
      if (!IsBlank(At(row, column).Text)) return row;
  return FirstObservationRow - 1;
}

std::vector<std::string> MissingStandardComponents(const ParameterComponents& components) {
  std::vector<std::string> missing;
  auto has = [&](std::string_view name) {
    return std::any_of(components.Components.begin(), components.Components.end(),
                       [&](const std::string& c) { return Trim(c) == name; });
  };
  // An empty metal name cannot be shown, so it is reported as "[Metal]".
  if (components.MetalName.empty() || !has(components.MetalName))
    missing.push_back(components.MetalName.empty() ? "[Metal]" : components.MetalName);
  for (const char* name : {"H", "DOC", "Ca", "Mg", "Na", "K", "SO4", "Cl", "CO3", "S"})
    if (!has(name)) missing.push_back(name);
  return missing;
}

std::string HeadingOfComponent(std::string_view component, int carbonInput) {
  if (component == "H") return "pH";
  if (component == "CO3") return CarbonHeading(carbonInput);
  // An empty heading tells callers that the gill component gets no column.
  if (component == "Gill") return {};
  return std::string(component);
}

void LoadParameterColumns(SheetDocument& doc, const ParameterComponents& components,
                          const UnitsMaster& units, AppState& state) {
  doc.Units = units;
  doc.ObservationCount = 0;
  int nextColumn = FirstParamColumn;
  int nextId = 1;
  ParamIds& ids = doc.Ids;

  // Names, units and column of one id.
  auto assign = [&](int id, const std::string& heading, std::string_view unitName, int column) {
    ParamInfo& p = doc.Param(id);
    p.Name = heading;
    p.Units = LookupComponentUnits(doc, id, unitName);
    p.Column = column;
  };

  // Temp always takes id 1 and the first parameter column. HA takes id 2, but its column waits for
  // DOC so that HA sits right after it.
  ids.ParTemp = nextId++;
  assign(ids.ParTemp, "Temp.", "Temp.", nextColumn++);
  ids.ParHA = nextId++;
  assign(ids.ParHA, "HA", "HA", 0);  // its column follows DOC

  struct {
    bool PH = false, DOC = false, Carbon = false;
    bool Ion[std::size(IonComponents)] = {};
  } assigned;
  bool assignedMetal = false;
  // Components are taken in file order, so later ids and columns follow the file's order.
  for (const std::string& raw : components.Components) {
    const std::string name = Trim(raw);
    if (name == "Gill") continue;
    if (name == "H" && !assigned.PH) {
      assigned.PH = true;
      ids.ParPH = nextId++;
      assign(ids.ParPH, "pH", "H", nextColumn++);
    } else if (name == components.MetalName && !assignedMetal) {
      assignedMetal = true;
      ids.ParMetal = nextId++;
      assign(ids.ParMetal, name, name, nextColumn++);
      // The display name changes only for a user-selected metal, preferring the units table's long
      // name over the component name.
      if (state.MetalIndex == UserSelectedMetal) {
        const UnitComponent* c = FindUnitComponent(units, name);
        state.MetalNames[UserSelectedMetal] = c != nullptr ? c->LongName : name;
      }
    } else if (name == "DOC" && !assigned.DOC) {
      assigned.DOC = true;
      ids.ParDOC = nextId++;
      assign(ids.ParDOC, "DOC", "DOC", nextColumn++);
      doc.Param(ids.ParHA).Column = nextColumn++;
    } else if (name == "CO3" && !assigned.Carbon) {
      assigned.Carbon = true;
      ids.ParCarbon = nextId++;
      const std::string heading = CarbonHeading(doc.Carbon.CarbonInput);
      assign(ids.ParCarbon, heading, heading, nextColumn++);
    } else {
      // A name already placed, standard or ion, matches nothing here and ends up as an extra
      // column.
      const NamedComponent* ion = nullptr;
      for (const auto& c : IonComponents)
        if (name == c.Name && !assigned.Ion[&c - IonComponents]) ion = &c;
      if (ion != nullptr) {
        assigned.Ion[ion - IonComponents] = true;
        ids.*(ion->Id) = nextId++;
        assign(ids.*(ion->Id), name, name, nextColumn++);
      } else if (nextId <= MaxParamIds && doc.ExtraParamCount < MaxInsertedParams) {
        // Any other component: an extra column of its own.
        const int id = nextId++;
        const int column = nextColumn++;
        ParamInfo& p = doc.Param(id);
        p.Name = name;
        p.Units = LookupComponentUnits(doc, id, name);
        // Copied first because EditColumn assigns p.Units from the view it is given, which would
        // otherwise point into p.Units itself.
        const std::string unit = p.Units;
        // The column is the next free one, so no column already placed shifts.
        EditColumn(doc, ColumnAction::Insert, name, unit, column, id);
        LookupComponentUnits(doc, id, name);  // the insertion set the factor to 1
      }
    }
  }

  // A model without one of the standard components (callers refuse such a file first, see
  // MissingStandardComponents) still gets a column for it, so that every id owns one column.
  std::vector<int ParamIds::*> unassigned;
  // Missing standard components get ids and columns in this order: metal, pH, the ions, DOC, then
  // carbon.
  if (!assignedMetal) unassigned.push_back(&ParamIds::ParMetal);
  if (!assigned.PH) unassigned.push_back(&ParamIds::ParPH);
  for (const auto& c : IonComponents)
    if (!assigned.Ion[&c - IonComponents]) unassigned.push_back(c.Id);
  if (!assigned.DOC) unassigned.push_back(&ParamIds::ParDOC);
  if (!assigned.Carbon) unassigned.push_back(&ParamIds::ParCarbon);
  for (int ParamIds::*var : unassigned) {
    ids.*var = nextId++;
    std::string heading = var == &ParamIds::ParMetal    ? components.MetalName
                          : var == &ParamIds::ParPH     ? "pH"
                          : var == &ParamIds::ParCarbon ? CarbonHeading(doc.Carbon.CarbonInput)
                                                        : "";
    for (const auto& c : IonComponents)
      if (c.Id == var) heading = c.Name;
    if (var == &ParamIds::ParDOC) heading = "DOC";
    // pH's units are looked up under "H", as when the file lists it.
    assign(ids.*var, heading, heading == "pH" ? "H" : heading, nextColumn++);
    if (var == &ParamIds::ParDOC) doc.Param(ids.ParHA).Column = nextColumn++;
  }
  if (doc.Param(ids.ParHA).Column == 0) doc.Param(ids.ParHA).Column = nextColumn++;

  for (const auto& r : DefaultRanges) {
    ParamInfo& p = doc.Param(ids.*(r.Id));
    p.RangeLow = r.Low;
    p.RangeHigh = r.High;
  }
  for (int id = 1; id <= doc.ParamCount(); ++id) {
    const ParamInfo& p = doc.Param(id);
    // An id whose column lies outside the grid gets no heading or unit text.
    if (p.Column < FirstParamColumn || p.Column > doc.LastColumn()) continue;
    doc.At(0, p.Column).Text = p.Name;
    doc.At(1, p.Column).Text = p.Units;
  }
}

void EditColumn(SheetDocument& doc, ColumnAction action, std::string_view heading,
                std::string_view unit, int column, int id) {
  if (action == ColumnAction::Insert) {
    // A column or id out of range leaves the document unchanged.
    if (column < FirstParamColumn || column > doc.ColumnCount() || id < 1 || id > MaxParamIds)
      return;
    ++doc.ExtraParamCount;
    doc.InsertedParams.push_back(id);
    // Every parameter at or right of `column` moves one to the right, matching the grid insertion
    // below so that IdOfColumn stays correct.
    for (int other = 1; other <= doc.ParamCount(); ++other)
      if (other != id && doc.Param(other).Column >= column) ++doc.Param(other).Column;
    ParamInfo& p = doc.Param(id);
    p.Factor = 1.0;
    p.Column = column;
    if (heading == LA50Heading) {
      doc.LA50Column = column;
      p.Name = LA50Heading;
      p.Units = LA50Unit;
      p.RangeLow = 0;
      // The gill's binding site density of the metal; no limit to speak of for another metal.
      p.RangeHigh = LA50Limit(doc.Param(doc.Ids.ParMetal).Name).value_or(1e6);
    } else {
      // A non-LA50 insertion at or left of the LA50 column pushes it right.
      if (doc.LA50Column >= column) ++doc.LA50Column;
      p.Name = std::string(heading);
      p.Units = std::string(unit);
      p.RangeLow = 0;
      p.RangeHigh = 1e6;
    }
    // A new blank column at `column`: every cell right of it moves one column on.
    doc.Grid.insert(doc.Grid.begin() + column, std::vector<Cell>(SheetRowCount));
    doc.At(0, column).Text = std::string(heading);
    doc.At(1, column).Text = std::string(unit);
    return;
  }

  // Delete the inserted column at `column`.
  auto it = std::find_if(doc.InsertedParams.begin(), doc.InsertedParams.end(),
                         [&](int k) { return doc.Param(k).Column == column; });
  if (it == doc.InsertedParams.end()) return;
  const int k = *it;
  doc.InsertedParams.erase(it);
  // Inserted ids above k move down one, matching the Params table shifted below.
  for (int& other : doc.InsertedParams)
    if (other > k) --other;
  ParamIds& ids = doc.Ids;
  for (int ParamIds::*var :
       {&ParamIds::ParTemp, &ParamIds::ParHA, &ParamIds::ParPH, &ParamIds::ParMetal,
        &ParamIds::ParDOC, &ParamIds::ParCa, &ParamIds::ParMg, &ParamIds::ParNa, &ParamIds::ParK,
        &ParamIds::ParSO4, &ParamIds::ParCl, &ParamIds::ParCarbon, &ParamIds::ParS})
    if (ids.*var > k) --(ids.*var);
  // The per-id tables of the ids above k move down by one.
  const int last = doc.ParamCount();
  // Example: deleting id 14 when ids reach 16 copies 15 into 14 and 16 into 15, then blanks 16.
  for (int id = k; id < last; ++id) doc.Param(id) = doc.Param(id + 1);
  doc.Param(last) = ParamInfo{};
  for (int id = 1; id < last; ++id)
    if (doc.Param(id).Column > column) --doc.Param(id).Column;
  // The caller can force the LA50 column to be forgotten by passing its heading, even if the
  // column numbers do not match.
  if (heading == LA50Heading || doc.LA50Column == column) {
    doc.LA50Column = 0;
  } else if (doc.LA50Column > column) {
    --doc.LA50Column;
  }
  doc.Grid.erase(doc.Grid.begin() + column);
  --doc.ExtraParamCount;
}

void InsertLA50Column(SheetDocument& doc, int column) {
  // The standard ids are 1 to 13, so the first free id is 14 plus the extras already inserted;
  // with one extra, LA50 takes id 15.
  EditColumn(doc, ColumnAction::Insert, LA50Heading, LA50Unit, column, doc.ExtraParamCount + 14);
}

void ClearSheet(SheetDocument& doc, ClearForm form) {
  // Full keeps the heading and unit rows but empties labels and values. Columns keeps the label
  // columns whole and empties every parameter column, headings included.
  if (form == ClearForm::Full) {
    for (int column = 1; column <= doc.LastColumn(); ++column)
      for (int row = FirstObservationRow; row < SheetRowCount; ++row)
        BlankCell(doc.At(row, column));
  } else {
    for (int column = FirstParamColumn; column <= doc.LastColumn(); ++column)
      for (int row = 0; row < SheetRowCount; ++row) BlankCell(doc.At(row, column));
  }
  // Columns keep their numbers; only names, units and factors are cleared.
  for (int id = 1; id <= doc.ParamCount(); ++id) {
    ParamInfo& p = doc.Param(id);
    p.Name.clear();
    p.Units.clear();
    p.Factor = 0.0;
  }
  doc.Carbon.CarbonInput = 1;
  doc.Carbon.PreviousCarbonInput = 1;
  if (form == ClearForm::Full) doc.Description.clear();
  while (!doc.InsertedParams.empty()) {
    const int column = doc.Param(doc.InsertedParams.front()).Column;
    const bool la50 = column == doc.LA50Column;
    const std::size_t before = doc.InsertedParams.size();
    EditColumn(doc, ColumnAction::Delete, la50 ? LA50Heading : "", "", column, 0);
    // Drops an entry EditColumn could not match, so every pass shortens the list and the loop
    // ends.
    if (doc.InsertedParams.size() == before) doc.InsertedParams.erase(doc.InsertedParams.begin());
  }
  if (form == ClearForm::Full) doc.MonteCarlo.Clear();
  doc.ExtraParamCount = 0;
  doc.LA50Column = 0;
  doc.DataChanged = false;
  doc.InputChecked = false;
}

ColumnComparison CompareParameterColumns(const SheetDocument& doc,
                                         const ParameterComponents& newComponents,
                                         const AppState& /*state*/, bool fromBuiltInSelection) {
  // Temp and HA are added because LoadParameterColumns always creates them, though no file lists
  // them.
  std::vector<std::string> fresh = {"Temp.", "HA"};
  for (const auto& raw : newComponents.Components) {
    const std::string heading = HeadingOfComponent(Trim(raw), doc.Carbon.CarbonInput);
    if (!heading.empty()) fresh.push_back(heading);
  }
  std::vector<std::string> current;
  for (int id = 1; id <= doc.ParamCount(); ++id) {
    if (doc.LA50Column != 0 && doc.Param(id).Column == doc.LA50Column) continue;
    current.push_back(doc.Param(id).Name);
  }
  // Strike every heading found in both lists, one occurrence each.
  ColumnComparison result;
  // Each match is struck once. Example: current {Temp., HA, pH, Cu, Ca} against fresh {Temp., HA,
  // pH, Zn, Ca} loses only Cu.
  for (const auto& heading : current) {
    auto match = std::find(fresh.begin(), fresh.end(), heading);
    if (match != fresh.end()) {
      fresh.erase(match);
    } else {
      result.Lost.push_back(heading);
    }
  }
  // The LA50 column counts as lost unless the switch came from the built-in selection.
  if (doc.LA50Column != 0 && !fromBuiltInSelection) result.Lost.push_back(LA50Heading);
  if (!result.Lost.empty()) {
    std::string list;
    for (std::size_t i = 0; i < result.Lost.size(); ++i) {
      // Example: {Cu, Zn, Fe} gives "Delete Cu, Zn and Fe columns?"; two headings are joined by "
      // and " alone.
      if (i > 0) list += i + 1 == result.Lost.size() ? " and " : ", ";
      list += result.Lost[i];
    }
    result.Question = "Delete " + list + " columns?";
  }
  return result;
}

void RefreshSheetColumns(SheetDocument& doc, const std::vector<std::string>& lost,
                         const ParameterComponents& newComponents, const UnitsMaster& units,
                         AppState& state) {
  // A last used row of 5 gives 4 observations, rows 2 to 5; an empty sheet gives 0.
  const int observations = doc.LastUsedRow() - 1;
  doc.ObservationCount = observations;
  const ParamIds& ids = doc.Ids;

  // Every surviving value in base units, remembered with its heading.
  struct Remembered {
    std::string Heading;
    std::vector<std::pair<int, double>> Values;  // (row, base value)
  };
  std::vector<Remembered> carried;
  std::vector<double> phByRow(SheetRowCount, 0.0);
  std::vector<bool> hasPH(SheetRowCount, false);
  // pH is read before anything is converted, so each row's carbon factor can use it. A blank or
  // non-positive pH counts as absent.
  for (int row = FirstObservationRow; row <= observations + 1; ++row) {
    const Cell& ph = doc.ParamCell(row, ids.ParPH);
    if (!IsBlank(ph.Text)) {
      phByRow[static_cast<std::size_t>(row)] = ph.Value;
      hasPH[static_cast<std::size_t>(row)] = ph.Value > 0;
    }
  }
  // Values are kept by heading, not by id, because the reload reassigns ids and columns.
  for (int id = 1; id <= doc.ParamCount(); ++id) {
    const ParamInfo& p = doc.Param(id);
    if (std::find(lost.begin(), lost.end(), p.Name) != lost.end()) continue;
    // LA50 values are not carried.
    if (id == doc.IdOfColumn(doc.LA50Column) && doc.LA50Column != 0) continue;
    Remembered r{p.Name, {}};
    for (int row = FirstObservationRow; row <= observations + 1; ++row) {
      const Cell& cell = doc.At(row, p.Column);
      if (IsBlank(cell.Text)) continue;
      double factor = p.Factor;
      double value = cell.Value;
      if (id == ids.ParTemp) value = TemperatureToCelsius(value, p.Units);
      // With carbon input 1 the factor depends on the row's pH and on the value itself, so it is
      // worked out per row instead of taking p.Factor.
      if (id == ids.ParCarbon && doc.Carbon.CarbonInput == 1) {
        factor = hasPH[static_cast<std::size_t>(row)]
                     ? AlkalinityFactor(doc, phByRow[static_cast<std::size_t>(row)], value)
                     : AlkalinityFactorWithoutPH(doc, 1.0);
      }
      r.Values.emplace_back(row, BaseValue(value, factor));
    }
    carried.push_back(std::move(r));
  }

  // The carbon option is the user's choice and outlives the parameter file.
  const CarbonState carbon = doc.Carbon;
  // The Columns form keeps the label columns, so site and sample text survive the reload.
  ClearSheet(doc, ClearForm::Columns);
  doc.Carbon.CarbonInput = carbon.CarbonInput;
  doc.Carbon.PreviousCarbonInput = carbon.CarbonInput;
  LoadParameterColumns(doc, newComponents, units, state);
  // Set again because LoadParameterColumns resets it to 0.
  doc.ObservationCount = observations;

  // The base-unit pH of each row, for the carbon factor.
  std::vector<double> basePH(SheetRowCount, 0.0);
  // The carbon factor is computed from base-unit pH, as it was on the way out.
  for (const auto& r : carried)
    if (r.Heading == "pH")
      for (const auto& [row, value] : r.Values) basePH[static_cast<std::size_t>(row)] = value;

  for (int id = 1; id <= doc.ParamCount(); ++id) {
    const ParamInfo& p = doc.Param(id);
    auto match = std::find_if(carried.begin(), carried.end(),
                              [&](const Remembered& r) { return r.Heading == p.Name; });
    if (match == carried.end()) continue;
    for (const auto& [row, base] : match->Values) {
      double value = base;
      double factor = p.Factor;
      if (id == doc.Ids.ParTemp) value = CelsiusToTemperature(value, p.Units);
      if (id == doc.Ids.ParCarbon && doc.Carbon.CarbonInput == 1) {
        const double ph = basePH[static_cast<std::size_t>(row)];
        factor = ph > 0 ? AlkalinityFactor(doc, ph, base) : AlkalinityFactorWithoutPH(doc, 1.0);
        doc.Param(id).Factor = factor;
      }
      Cell& cell = doc.At(row, p.Column);
      cell.Value = value * factor;
      // CarriedText leaves a cell whose result is 0 blank.
      cell.Text = CarriedText(cell.Value);
    }
  }
}

std::string ColumnSampleText(const SheetDocument& doc, int column) {
  if (column == 0) return "9999999";
  // The sample text chosen depends on the column's kind. LA50 is checked before the id lookups,
  // and any column not matched (ions, extras) gets the scientific-notation sample.
  if (column == SiteColumn || column == SampleColumn) return "ABCDEFGHIJKLMNOPQRSTUV";
  if (doc.LA50Column != 0 && column == doc.LA50Column) return "  nmol/g wet";
  const int id = doc.IdOfColumn(column);
  const ParamIds& ids = doc.Ids;
  if (id == ids.ParTemp) return "122.000";
  if (id == ids.ParHA) return "   fraction";
  if (id == ids.ParPH) return "107.123";
  if (id == ids.ParDOC) return "1100.000";
  if (id == ids.ParCarbon) return "  mg/L CaCO3";
  return "11.234E-01";
}

std::vector<int> ShareColumnWidths(const std::vector<int>& widths, int sheetWidth,
                                   const LayoutMetrics& m) {
  // widths[0] is the row-number column; with no column beside it the widths come back unchanged.
  std::vector<int> out = widths;
  const int last = static_cast<int>(out.size()) - 1;
  if (last < 1) return out;
  auto sum = [&](int from, int to) {
    long s = 0;
    for (int i = from; i <= to; ++i) s += out[static_cast<std::size_t>(i)];
    return static_cast<int>(s);
  };
  const int total = sum(0, last);
  if (sheetWidth > total + m.Margin) {
    // Spare room shared equally among the columns right of the row numbers, in whole steps;
    // the first label column takes what is left.
    const int spare = sheetWidth - total - m.Margin;
    // The share is rounded down to whole Steps. Example: widths {40,100,100,100}, Margin 10, Step
    // 5, Slack 2 and sheetWidth 507 give spare 157 and share 50. The columns total 490, so column
    // 1 gets 507 - 500 - 2 = 5 more, ending at 155.
    const int q = (spare - spare % last) / last / m.Step * m.Step;
    for (int i = 1; i <= last; ++i) out[static_cast<std::size_t>(i)] += q;
    out[1] += sheetWidth - (sum(0, last) + m.Margin) - m.Slack;
  } else {
    // Narrower than the columns: the columns that fit beside the row numbers, counted from
    // the right, share what room remains.
    int room = sheetWidth - out[0] - m.Margin;
    int k = last;
    // Columns are counted from the right while each is narrower than the room left. Example:
    // {40,100,100,100} with sheetWidth 300 and Margin 10 starts with room 250; columns 3 and 2
    // fit, leaving 50, and column 1 stops the count.
    while (k >= 1 && out[static_cast<std::size_t>(k)] < room) {
      room -= out[static_cast<std::size_t>(k)];
      --k;
    }
    const int count = last - k;
    if (count > 0) {
      // Continuing the example with Step 5 and Slack 2: the share is 25 - 5 = 20, giving 120 and
      // 120. Column 2 then gains 300 - (40 + 240 + 10) - 2 = 8, ending at 128.
      const int q = (room - room % count) / count / m.Step * m.Step - m.Step;
      for (int i = k + 1; i <= last; ++i) out[static_cast<std::size_t>(i)] += q;
      out[static_cast<std::size_t>(k + 1)] +=
          sheetWidth - (out[0] + sum(k + 1, last) + m.Margin) - m.Slack;
    }
  }
  // Negative shares or slack could push a width below zero; widths are clamped at 0.
  for (int& w : out) w = std::max(w, 0);
  return out;
}

}  // namespace vesk::sheet
