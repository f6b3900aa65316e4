/*
 * Drives the units window and the carbon option window as state changes on a SheetDocument.
 * OpenUnitsDialog, or ApplyCarbonOption through ShowCarbonUnits, builds a UnitsDialog listing the
 * parameter columns; UnitChoices and ChooseUnit then fill its NewUnits map. The flags in
 * doc.Carbon (CarbonInputChanged, DataUnitsChanged, PreviousCarbonInput) carry the state between
 * these calls and ConversionQuestion. ConvertUnits or CancelUnitsDialog clears both flags at the
 * end. ConvertUnits takes data and range limits to base units with the old factors, installs the
 * chosen units, then brings both back with the new factors.
 */
#include "unit_conversion.h"

#include <cstddef>
#include <string_view>

#include "text.h"

namespace vesk::sheet {

namespace {

// The pH column finds its units under the hydrogen ion.
constexpr std::string_view HydrogenComponent = "H";

// Range limits of the carbon column in base units before its unit factor: alkalinity in mg/L
// CaCO3 (halved and scaled for meq/L), DIC in mol/L.
constexpr double AlkalinityLow = 1.99;
constexpr double AlkalinityHigh = 360.0;
constexpr double DICLow = 5.57e-5;
constexpr double DICHigh = 0.0449;

// True only when id names a parameter and its column lies within the parameter columns in use; ids
// start at 1, so the 0 that IdOfColumn gives for no parameter never passes.
bool HasColumn(const SheetDocument& doc, int id) {
  if (id < 1 || id > doc.ParamCount()) return false;
  const int column = doc.Param(id).Column;
  return column >= FirstParamColumn && column <= doc.LastColumn();
}

// Scans every observation row, not only the used ones. One non-blank text is enough, and a column
// outside the parameter columns counts as empty.
bool ColumnHoldsData(const SheetDocument& doc, int column) {
  if (column < FirstParamColumn || column > doc.LastColumn()) return false;
  const auto& cells = doc.Grid[static_cast<std::size_t>(column)];
  for (int row = FirstObservationRow; row <= LastObservationRow; ++row)
    if (!IsBlank(cells[static_cast<std::size_t>(row)].Text)) return true;
  return false;
}

// Renames the carbon parameter and, when it has a column, writes the same name into row 0 so the
// parameter and the sheet heading stay equal; an out-of-range carbon id does nothing.
void SetCarbonHeading(SheetDocument& doc, int option) {
  const int id = doc.Ids.ParCarbon;
  if (id < 1 || id > doc.ParamCount()) return;
  doc.Param(id).Name = CarbonHeading(option);
  if (HasColumn(doc, id)) doc.At(0, doc.Param(id).Column).Text = doc.Param(id).Name;
}

// Returns to the option before the last change; the carbon window's change is undone.
void RestoreCarbonOption(SheetDocument& doc) {
  CarbonState& carbon = doc.Carbon;
  // Only a carbon option changed on the way in is rolled back, heading included; both flags are
  // cleared either way so the next window starts fresh.
  if (carbon.CarbonInputChanged) {
    carbon.CarbonInput = carbon.PreviousCarbonInput;
    SetCarbonHeading(doc, carbon.CarbonInput);
  }
  carbon.CarbonInputChanged = false;
  carbon.DataUnitsChanged = false;
}

// The first entry for a sheet column, or null; ConvertUnits uses it to map a NewUnits key back to
// its parameter id and units component.
const UnitsEntry* EntryOfColumn(const UnitsDialog& dialog, int column) {
  for (const auto& e : dialog.Entries)
    if (e.Column == column) return &e;
  return nullptr;
}

// Carbon limits follow the option and the unit rather than the factor, which for alkalinity
// varies from row to row.
void SetCarbonLimits(SheetDocument& doc) {
  // Param is not range-checked here; ConvertUnits calls this only after checking that ParCarbon is
  // a valid id.
  ParamInfo& p = doc.Param(doc.Ids.ParCarbon);
  switch (doc.Carbon.CarbonInput) {
    case 1:
      // Alkalinity limits are fixed per unit: for meq/L, 1.99 and 360 mg/L CaCO3 become 2 x 1.99 /
      // 100.089 ≈ 0.0398 and 2 x 360 / 100.089 ≈ 7.19; any other unit takes the mg/L numbers
      // unchanged.
      if (Trim(p.Units) == "meq/L") {
        p.RangeLow = 2.0 * AlkalinityLow / CaCO3GramsPerMole;
        p.RangeHigh = 2.0 * AlkalinityHigh / CaCO3GramsPerMole;
      } else {
        p.RangeLow = AlkalinityLow;
        p.RangeHigh = AlkalinityHigh;
      }
      break;
    case 0:
      // DIC limits are in mol/L, so they scale with the column's factor like any other
      // concentration.
      p.RangeLow = DICLow * p.Factor;
      p.RangeHigh = DICHigh * p.Factor;
      break;
    default:
      // Any other option, pCO2 included, gets a range of 0 to 0.
      p.RangeLow = 0.0;
      p.RangeHigh = 0.0;
      break;
  }
}

}  // namespace

UnitsDialog OpenUnitsDialog(SheetDocument& doc, bool fromCarbonOption) {
  return OpenUnitsDialog(doc, doc.Units, fromCarbonOption);
}

UnitsDialog OpenUnitsDialog(SheetDocument& doc, const UnitsMaster& units, bool fromCarbonOption) {
  // From the menu a new session starts, so earlier data-change marks are dropped; after a carbon
  // option change, ShowCarbonUnits has just set the flag and it must survive.
  if (!fromCarbonOption) doc.Carbon.DataUnitsChanged = false;
  UnitsDialog dialog;
  dialog.Units = units;
  const std::string carbonHeading = CarbonHeading(doc.Carbon.CarbonInput);
  if (fromCarbonOption) {
    dialog.BoxTitle = UnitsBoxTitleFor;
    dialog.BoxTitle.append(carbonHeading);
  } else {
    dialog.BoxTitle = UnitsBoxTitle;
  }
  // Lists the parameter columns left to right; the LA50 column (when LA50Column is nonzero) and
  // columns without a parameter id are left out.
  for (int column = FirstParamColumn; column <= doc.LastColumn(); ++column) {
    if (doc.LA50Column != 0 && column == doc.LA50Column) continue;
    const int id = doc.IdOfColumn(column);
    if (id == 0) continue;
    UnitsEntry e;
    e.Column = column;
    e.Id = id;
    const std::string& heading = doc.Param(id).Name;
    // Carbon is looked up in the tables under the current option's heading, so a new option can
    // bring a different unit group. pH is looked up under the hydrogen component, and temperature
    // is labelled "Temperature" but still looked up by its heading.
    if (id == doc.Ids.ParCarbon) {
      e.Label = carbonHeading;
      e.Component = carbonHeading;
    } else if (id == doc.Ids.ParPH) {
      e.Label = heading;
      e.Component = std::string(HydrogenComponent);
    } else {
      e.Label = id == doc.Ids.ParTemp ? std::string("Temperature") : heading;
      e.Component = heading;
    }
    // The size before push_back is the index the carbon entry is about to take, so the window
    // opens on it; SelectedEntry stays -1 from the menu or when carbon has no column.
    if (fromCarbonOption && id == doc.Ids.ParCarbon)
      dialog.SelectedEntry = static_cast<int>(dialog.Entries.size());
    dialog.Entries.push_back(std::move(e));
  }
  return dialog;
}

std::vector<std::string> UnitChoices(const SheetDocument& doc, const UnitsDialog& dialog, int entry,
                                     int* currentIndex) {
  // Reset first so every early return reports -1.
  if (currentIndex != nullptr) *currentIndex = -1;
  std::vector<std::string> names;
  // An out-of-range entry, or a component missing from the tables, offers an empty list.
  if (entry < 0 || entry >= static_cast<int>(dialog.Entries.size())) return names;
  const UnitsEntry& e = dialog.Entries[static_cast<std::size_t>(entry)];
  const UnitComponent* component = FindUnitComponent(dialog.Units, e.Component);
  if (component == nullptr) return names;

  // A unit already chosen in this window wins over the column's stored unit, so reopening the list
  // keeps the user's pick highlighted.
  const auto chosen = dialog.NewUnits.find(e.Column);
  const std::string current =
      Trim(chosen != dialog.NewUnits.end() ? chosen->second : doc.Param(e.Id).Units);
  for (const auto& u : dialog.Units.Units) {
    if (u.Group != component->Group) continue;
    // Names keep the tables' order; when a group holds the same trimmed name twice, the first one
    // is highlighted.
    if (currentIndex != nullptr && *currentIndex < 0 && Trim(u.Name) == current)
      *currentIndex = static_cast<int>(names.size());
    names.push_back(u.Name);
  }
  return names;
}

void ChooseUnit(SheetDocument& doc, UnitsDialog& dialog, int entry, const std::string& unit) {
  if (entry < 0 || entry >= static_cast<int>(dialog.Entries.size())) return;
  const UnitsEntry& e = dialog.Entries[static_cast<std::size_t>(entry)];
  // The choice is recorded even when it equals the current unit. Only a real change in a column
  // with data sets DataUnitsChanged, which makes ConversionQuestion non-empty.
  dialog.NewUnits[e.Column] = unit;
  if (Trim(unit) != Trim(doc.Param(e.Id).Units) && ColumnHoldsData(doc, e.Column))
    doc.Carbon.DataUnitsChanged = true;
}

void CancelUnitsDialog(SheetDocument& doc) { RestoreCarbonOption(doc); }

CarbonOptionResult ApplyCarbonOption(SheetDocument& doc, int choice) {
  CarbonOptionResult result;
  // A disabled option (pCO2) or the current one returns ShowUnits false and an empty dialog.
  // Otherwise the old option is kept for Cancel and for the conversion note before the switch.
  if (!CarbonOptionEnabled(choice) || choice == doc.Carbon.CarbonInput) return result;
  doc.Carbon.PreviousCarbonInput = doc.Carbon.CarbonInput;
  doc.Carbon.CarbonInput = choice;
  result.ShowUnits = true;
  result.Dialog = ShowCarbonUnits(doc);
  return result;
}

UnitsDialog ShowCarbonUnits(SheetDocument& doc) {
  // The heading changes before the window opens, so the units tables are searched under the new
  // component name.
  SetCarbonHeading(doc, doc.Carbon.CarbonInput);
  // Data already in the carbon column must be reread under the new option, so the question is
  // asked even if the user picks no new unit.
  if (HasColumn(doc, doc.Ids.ParCarbon) &&
      ColumnHoldsData(doc, doc.Param(doc.Ids.ParCarbon).Column))
    doc.Carbon.DataUnitsChanged = true;
  doc.Carbon.CarbonInputChanged = true;
  return OpenUnitsDialog(doc, true);
}

// Empty means ConvertUnits needs no answer. The note is added only when the option really differs
// from the previous one; for example, DIC to alkalinity adds the alkalinity note.
std::string ConversionQuestion(const SheetDocument& doc) {
  const CarbonState& carbon = doc.Carbon;
  if (!carbon.DataUnitsChanged) return {};
  std::string question = ConvertDataQuestion;
  if (carbon.CarbonInputChanged && carbon.CarbonInput != carbon.PreviousCarbonInput) {
    if (carbon.CarbonInput == 1)
      question += AlkalinityWithoutPHNote;
    else if (carbon.CarbonInput == 0)
      question += DICWithoutPHNote;
  }
  return question;
}

void ConvertUnits(SheetDocument& doc, const UnitsDialog& dialog, Answer answer) {
  CarbonState& carbon = doc.Carbon;
  const bool asked = carbon.DataUnitsChanged;
  // Cancel counts only when a question was asked; without one, any answer proceeds as No.
  if (asked && answer == Answer::Cancel) {
    RestoreCarbonOption(doc);
    return;
  }
  // Only Yes to an asked question converts numbers. With No, the cells keep their numbers in the
  // new units, but the range limits still move.
  const bool convert = asked && answer == Answer::Yes;
  const bool optionChanged =
      carbon.CarbonInputChanged && carbon.CarbonInput != carbon.PreviousCarbonInput;
  // The option the carbon numbers were entered under.
  const bool oldAlkalinity =
      carbon.CarbonInputChanged ? carbon.PreviousCarbonInput == 1 : carbon.CarbonInput == 1;
  const ParamIds& ids = doc.Ids;
  const int paramCount = doc.ParamCount();
  const bool hasCarbon = HasColumn(doc, ids.ParCarbon);
  // Without conversion, lastRow lies below the first observation row, so every row loop runs zero
  // times.
  const int lastRow = convert ? doc.LastUsedRow() : FirstObservationRow - 1;
  bool changed = optionChanged;  // the carbon column already carries the new heading

  // The pH of every row, 0 for a row without a usable pH: such rows take the plain carbon
  // factor of their unit, as the carbonate balance needs a proton activity.
  std::vector<double> rowPH;
  if (convert && hasCarbon) {
    // Indexed by sheet row. A blank pH or a pH of 0 or below stays 0, which selects the no-pH
    // factor later and keeps AlkalinityFactor from ever seeing a pH of 0 or below.
    rowPH.assign(static_cast<std::size_t>(lastRow) + 1, 0.0);
    if (HasColumn(doc, ids.ParPH)) {
      for (int row = FirstObservationRow; row <= lastRow; ++row) {
        const Cell& cell = doc.ParamCell(row, ids.ParPH);
        if (!IsBlank(cell.Text) && cell.Value > 0.0)
          rowPH[static_cast<std::size_t>(row)] = cell.Value;
      }
    }
  }

  // Data to base units, in the units the columns show now.
  if (convert) {
    // The first pass divides each non-blank cell by the factor of the unit it was entered in;
    // temperature is first turned into degrees C by formula.
    for (int id = 1; id <= paramCount; ++id) {
      if (!HasColumn(doc, id)) continue;
      const ParamInfo& p = doc.Param(id);
      const bool isTemp = id == ids.ParTemp;
      // The old option decides, because the numbers were entered under it. An alkalinity column's
      // factor depends on each row's pH and value, since carbon is stored as DIC.
      const bool alkalinityColumn = id == ids.ParCarbon && oldAlkalinity;
      auto& cells = doc.Grid[static_cast<std::size_t>(p.Column)];
      for (int row = FirstObservationRow; row <= lastRow; ++row) {
        Cell& cell = cells[static_cast<std::size_t>(row)];
        if (IsBlank(cell.Text)) continue;
        double v = cell.Value;
        if (isTemp) v = TemperatureToCelsius(v, p.Units);
        double factor = p.Factor;
        if (alkalinityColumn) {
          const double ph = rowPH[static_cast<std::size_t>(row)];
          factor =
              ph > 0.0 ? AlkalinityFactor(doc, ph, v) : AlkalinityFactorWithoutPH(doc, p.Factor);
        }
        // A factor of 0 leaves the number as shown.
        cell.Value = BaseValue(v, factor);
      }
    }
  }

  // Range limits to base units.
  for (int id = 1; id <= paramCount; ++id) {
    ParamInfo& p = doc.Param(id);
    if (id == ids.ParTemp) {
      p.RangeLow = TemperatureToCelsius(p.RangeLow, p.Units);
      p.RangeHigh = TemperatureToCelsius(p.RangeHigh, p.Units);
    } else if (id != ids.ParCarbon) {
      p.RangeLow = BaseValue(p.RangeLow, p.Factor);
      p.RangeHigh = BaseValue(p.RangeHigh, p.Factor);
    }
  }

  // The chosen units.
  for (const auto& [column, unit] : dialog.NewUnits) {
    const UnitsEntry* e = EntryOfColumn(dialog, column);
    // A chosen unit applies only when its entry still maps to a parameter at that column and the
    // unit exists in the component's group; otherwise the column keeps its unit and factor.
    if (e == nullptr || !HasColumn(doc, e->Id) || doc.Param(e->Id).Column != column) continue;
    const UnitComponent* component = FindUnitComponent(dialog.Units, e->Component);
    if (component == nullptr) continue;
    const UnitRecord* record = FindUnitRecord(dialog.Units, component->Group, unit);
    if (record == nullptr) continue;
    ParamInfo& p = doc.Param(e->Id);
    // Row 1 holds each column's unit; changed is raised only when its text really differs.
    Cell& unitCell = doc.At(1, column);
    if (unitCell.Text != record->Name) changed = true;
    unitCell.Text = record->Name;
    p.Units = record->Name;
    // The record's factor, multiplied by the component's molar mass when the record is flagged.
    p.Factor = UnitFactor(*record, component->MolarMass);
    if (e->Id == ids.ParCarbon) SetCarbonHeading(doc, carbon.CarbonInput);
  }

  // Range limits back to the shown units.
  for (int id = 1; id <= paramCount; ++id) {
    ParamInfo& p = doc.Param(id);
    if (id == ids.ParTemp) {
      p.RangeLow = CelsiusToTemperature(p.RangeLow, p.Units);
      p.RangeHigh = CelsiusToTemperature(p.RangeHigh, p.Units);
    } else if (id != ids.ParCarbon) {
      p.RangeLow *= p.Factor;
      p.RangeHigh *= p.Factor;
    }
  }
  if (ids.ParCarbon >= 1 && ids.ParCarbon <= paramCount) SetCarbonLimits(doc);

  // Data back to the shown units, in the new units and the new carbon option.
  if (convert) {
    // The second pass multiplies each non-blank cell by its new factor and rewrites the cell's
    // text in the display form; a result of 0 becomes blank text.
    for (int id = 1; id <= paramCount; ++id) {
      if (!HasColumn(doc, id)) continue;
      const ParamInfo& p = doc.Param(id);
      const bool isTemp = id == ids.ParTemp;
      const bool isCarbon = id == ids.ParCarbon;
      auto& cells = doc.Grid[static_cast<std::size_t>(p.Column)];
      for (int row = FirstObservationRow; row <= lastRow; ++row) {
        Cell& cell = cells[static_cast<std::size_t>(row)];
        if (IsBlank(cell.Text)) continue;
        double v = cell.Value;
        if (isTemp) v = CelsiusToTemperature(v, p.Units);
        double factor = p.Factor;
        if (isCarbon) {
          const double ph = rowPH[static_cast<std::size_t>(row)];
          // Under alkalinity, rows with pH take the per-row factor, and rows without pH take the
          // plain factor; after a switch from DIC those rows are zeroed. Under DIC, the column's
          // own factor applies, and rows without pH are zeroed after a switch from alkalinity.
          if (carbon.CarbonInput == 1) {
            if (ph > 0.0) {
              factor = AlkalinityFactor(doc, ph, v);
            } else {
              factor = AlkalinityFactorWithoutPH(doc, p.Factor);
              // DIC without pH gives no alkalinity.
              if (optionChanged) v = 0.0;
            }
          } else if (optionChanged && carbon.CarbonInput == 0 && ph <= 0.0) {
            v = 0.0;  // alkalinity without pH gives no DIC
          }
        }
        v *= factor;
        cell.Value = v;
        std::string text = v == 0.0 ? std::string() : FormatCellValue(v);
        // The text is compared before writing, so changed reflects only real edits.
        if (text != cell.Text) {
          changed = true;
          cell.Text = std::move(text);
        }
      }
    }
  }

  // Both flags are cleared whatever was answered; DataChanged is raised only when a heading, unit
  // or cell text changed.
  carbon.CarbonInputChanged = false;
  carbon.DataUnitsChanged = false;
  if (changed) doc.DataChanged = true;
}

}  // namespace vesk::sheet
