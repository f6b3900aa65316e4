// Units of the sheet's parameter columns: the units master tables, the default unit and factor
// of a component, and the carbonate chemistry between alkalinity and dissolved inorganic carbon.
//
// Shown value = base value x factor. Base units: degrees C (temperature, converted to F and K
// by formula with the factor applied on top), % (humic acid), pH, mg C/L (DOC), mol/L for
// every other concentration (inorganic carbon as DIC).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vesk::sheet {

struct SheetDocument;

// One component record of "Units_Master.prn".
struct UnitComponent {
  std::string Name;        // as in headings and parameter files: "Temp.", "Ca", "Alkalinity"...
  std::string LongName;    // "Calcium"
  double MolarMass = 0.0;  // g/mol
  int Group = 0;           // unit group
  std::string DefaultUnit;
};

// One unit record: the factor from the group's base unit, times the molar mass when flagged.
struct UnitRecord {
  int Group = 0;
  std::string Name;
  double Factor = 0.0;
  bool TimesMolarMass = false;
};

// The two tables of the units master file (UTF-8 texts), at most 1000 records each.
struct UnitsMaster {
  std::vector<UnitComponent> Components;
  std::vector<UnitRecord> Units;
};
inline constexpr std::size_t MaxUnitRecords = 1000;

// The component record by name (the last one whose trimmed name matches), or null.
const UnitComponent* FindUnitComponent(const UnitsMaster& units, std::string_view name);
// The unit record of a group by name (the last match), or null.
const UnitRecord* FindUnitRecord(const UnitsMaster& units, int group, std::string_view name);
// The factor of a unit record for a component of molar mass m.
double UnitFactor(const UnitRecord& unit, double molarMass);

// The default unit of component `name`; sets ParamFactor and ParamLongName of `id` from the
// document's units master tables. A component missing from the tables gives an empty unit
// and the factor 0.
std::string LookupComponentUnits(SheetDocument& doc, int id, std::string_view name);

// Temperature between its shown unit ("°F", "°K", otherwise degrees C) and degrees C, the base
// unit; the column's factor applies on top.
double TemperatureToCelsius(double value, std::string_view units);
double CelsiusToTemperature(double celsius, std::string_view units);

// A shown value in base units: divided by its column's factor. A factor of 0 belongs to a unit
// missing from the units master tables; such a column keeps its numbers as shown rather than
// turning them into infinities.
double BaseValue(double shown, double factor);

// Carbonate system constants at 25 degrees C, independent of the sample's temperature.
inline constexpr double CarbonK1 = 4.4463126746910836e-7;   // 10^-6.352
inline constexpr double CarbonK2 = 4.6881338214526456e-11;  // 10^-10.329
inline constexpr double CarbonTwoK2 = 9.376267642905291e-11;
inline constexpr double CarbonK1K2 = 2.0844908830972844e-17;  // 10^-16.681
inline constexpr double HenryCO2 = 0.033884415613920256;      // mol/L/atm, 10^-1.47
inline constexpr double CaCO3MilligramsPerMole = 100089.2;
inline constexpr double CaCO3GramsPerMole = 100.089;  // used for "meq/L"
// Factor of a row without pH: alkalinity stored as DIC by 1 (mg/L CaCO3) or 2/100.089 (meq/L).
inline constexpr double MeqPerMgCaCO3 = 2.0 / CaCO3GramsPerMole;

// The carbon column's factor for a row with this pH and carbon value: from DIC in mol/L to
// alkalinity in the column's unit when the (old) option is alkalinity, 1 for DIC, and the
// open-system DIC for pCO2. Never called with a pH of 0 or below.
double AlkalinityFactor(const SheetDocument& doc, double pH, double carbon);
// The factor of a row without pH under alkalinity input: 1 for "mg/L CaCO3", 2/100.089 for
// "meq/L", otherwise `current`.
double AlkalinityFactorWithoutPH(const SheetDocument& doc, double current);

// The carbon column's heading for an option: 0 "DIC", 1 "Alkalinity", 2 "pCO2".
const char* CarbonHeading(int carbonInput);

}  // namespace vesk::sheet
