/*
 * Looks up components and units in the units master tables and converts between shown and base
 * values. Both lookups trim both sides and keep the last match. UnitFactor scales a record's
 * factor by molar mass when flagged, and LookupComponentUnits stores the result on a parameter.
 * Temperature is converted by formula before any factor applies, and the carbonate functions give
 * a per-row factor between DIC in mol/L and the carbon column's unit, reading the option state
 * from doc.Carbon.
 */
#include "units.h"

#include <cmath>

#include "document.h"
#include "text.h"

namespace vesk::sheet {

// Scans every record without stopping, so a duplicated name resolves to the later record.
const UnitComponent* FindUnitComponent(const UnitsMaster& units, std::string_view name) {
  const std::string wanted = Trim(name);
  const UnitComponent* found = nullptr;
  for (const auto& c : units.Components)
    if (Trim(c.Name) == wanted) found = &c;
  return found;
}

const UnitRecord* FindUnitRecord(const UnitsMaster& units, int group, std::string_view name) {
  const std::string wanted = Trim(name);
  const UnitRecord* found = nullptr;
  for (const auto& u : units.Units)
    if (u.Group == group && Trim(u.Name) == wanted) found = &u;
  return found;
}

// For example, a factor of 1000 flagged for a component of molar mass 40 gives 40000.
double UnitFactor(const UnitRecord& unit, double molarMass) {
  return unit.TimesMolarMass ? unit.Factor * molarMass : unit.Factor;
}

// A missing component clears the long name and sets factor 0, which BaseValue treats as no
// conversion. A default unit missing from its group also gives factor 0 but still returns the unit
// name.
std::string LookupComponentUnits(SheetDocument& doc, int id, std::string_view name) {
  ParamInfo& p = doc.Param(id);
  const UnitComponent* component = FindUnitComponent(doc.Units, name);
  if (component == nullptr) {
    p.LongName.clear();
    p.Factor = 0.0;
    return {};
  }
  p.LongName = component->LongName;
  const UnitRecord* unit = FindUnitRecord(doc.Units, component->Group, component->DefaultUnit);
  p.Factor = unit != nullptr ? UnitFactor(*unit, component->MolarMass) : 0.0;
  return component->DefaultUnit;
}

namespace {
constexpr std::string_view DegreesF =
    "\xC2\xB0"
    "F";
constexpr std::string_view DegreesK =
    "\xC2\xB0"
    "K";
constexpr double FahrenheitScale = 1.8;
constexpr double FahrenheitOffset = 32.0;
constexpr double KelvinOffset = 273.15;
}  // namespace

double TemperatureToCelsius(double value, std::string_view units) {
  const std::string unit = Trim(units);
  // Any other unit passes through as degrees C. For example, 212 in the Fahrenheit unit gives (212
  // - 32) / 1.8 = 100, and CelsiusToTemperature turns 100 back into 212.
  if (unit == DegreesF) return (value - FahrenheitOffset) / FahrenheitScale;
  if (unit == DegreesK) return value - KelvinOffset;
  return value;
}

double CelsiusToTemperature(double celsius, std::string_view units) {
  const std::string unit = Trim(units);
  if (unit == DegreesF) return celsius * FahrenheitScale + FahrenheitOffset;
  if (unit == DegreesK) return celsius + KelvinOffset;
  return celsius;
}

// The division is skipped for factor 0, so the value stays as shown.
double BaseValue(double shown, double factor) { return factor != 0.0 ? shown / factor : shown; }

double AlkalinityFactor(const SheetDocument& doc, double pH, double carbon) {
  const CarbonState& c = doc.Carbon;
  // The proton activity; for example, pH 7 gives 1e-7.
  const double h = std::pow(10.0, -pH);
  if (c.CarbonInput == 1 || (c.CarbonInputChanged && c.PreviousCarbonInput == 1)) {
    // DIC = alkalinity (eq/L) x A / B, from the carbonate and bicarbonate fractions.
    const double a = h / CarbonK1 + 1.0 + CarbonK2 / h;
    const double b = CarbonTwoK2 / h + 1.0;
    // The reciprocal turns DIC in mol/L into alkalinity in mg/L CaCO3; under meq/L this is scaled
    // again by 2/100.089.
    double factor = 1.0 / ((a / b) * 2.0 / CaCO3MilligramsPerMole);
    if (Trim(doc.Param(doc.Ids.ParCarbon).Units) == "meq/L") factor *= MeqPerMgCaCO3;
    return factor;
  }
  // Here carbon is the cell's own value x, so the factor itself depends on the number being
  // converted.
  if (c.CarbonInput == 2) {
    // Open system: DIC in equilibrium with the partial pressure 10^-x atm.
    return HenryCO2 * std::pow(10.0, -carbon) * (1.0 + CarbonK1 / h + CarbonK1K2 / (h * h));
  }
  // DIC input is already in the base quantity.
  return 1.0;
}

double AlkalinityFactorWithoutPH(const SheetDocument& doc, double current) {
  const std::string units = Trim(doc.Param(doc.Ids.ParCarbon).Units);
  if (units == "mg/L CaCO3") return 1.0;
  if (units == "meq/L") return MeqPerMgCaCO3;
  return current;
}

// Every option other than 0 and 2 gets the alkalinity heading.
const char* CarbonHeading(int carbonInput) {
  switch (carbonInput) {
    case 0: return "DIC";
    case 2: return "pCO2";
    default: return "Alkalinity";
  }
}

}  // namespace vesk::sheet
