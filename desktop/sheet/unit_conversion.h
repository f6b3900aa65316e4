// The units window and the inorganic carbon option window as plain functions over the sheet:
// which columns the units window lists, which units it offers, when a new unit or a new carbon
// option touches data, the conversion question, and the conversion of the data and the range
// limits when the window is confirmed. The windows themselves only show these results and
// forward the user's clicks and answers.
//
// The flow of the units window: OpenUnitsDialog (menu) or ShowCarbonUnits (after a new carbon
// option), then UnitChoices and ChooseUnit per click; "Ok" asks ConversionQuestion when it is
// not empty and passes the answer to ConvertUnits; "Cancel" calls CancelUnitsDialog.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "document.h"
#include "units.h"

namespace vesk::sheet {

inline constexpr int UnitsHelpContext = 10202;  // both windows

// Units window.
inline constexpr const char* UnitsBoxTitle = "Select Units";
inline constexpr const char* UnitsBoxTitleFor = "Select Units for ";  // + the carbon heading
inline constexpr const char* UnitsComponentListHeading = "Select Component:";
inline constexpr const char* UnitsUnitListHeading = "Select Units:";

// Carbon option window. No option is marked when it opens, yet its choice starts as DIC.
inline constexpr const char* CarbonOptionBoxTitle = "Select DIC input option";
inline constexpr const char* CarbonOptionText =
    "Inorganic carbon is assumed to be controlled as a :";
inline const std::array<const char*, 3> CarbonOptionLabels = {
    "closed system, input DIC", "closed system, input alkalinity", "open system, input pCO2"};
inline constexpr int InitialCarbonChoice = 0;
// The open system (pCO2) is shown but cannot be chosen.
inline constexpr bool CarbonOptionEnabled(int option) { return option == 0 || option == 1; }

// The conversion question and the note that follows it after a change of carbon option.
inline constexpr const char* ConvertDataQuestion = "Convert existing data to new units?";
inline constexpr const char* AlkalinityWithoutPHNote =
    " (Please note that alkalinity for observations with DIC data but lacking pH will be set to 0)";
inline constexpr const char* DICWithoutPHNote =
    " (Please note that DIC for observations with alkalinity data but lacking pH will be set to 0)";

// One line of the component list.
struct UnitsEntry {
  int Column = 0;
  int Id = 0;
  std::string Label;  // the heading; "Temperature" for "Temp.", the carbon heading for carbon
  std::string
      Component;  // the units-master component: "H" for pH, the carbon heading, else the heading
};

// The open units window.
struct UnitsDialog {
  std::string BoxTitle;
  std::vector<UnitsEntry> Entries;      // parameter columns in column order, LA50 excepted
  std::map<int, std::string> NewUnits;  // sheet column -> unit chosen in this window
  int SelectedEntry = -1;               // entry selected on opening; -1 for none
  UnitsMaster Units;                    // the window's own copy of the units master tables
};

// Opens the units window on the document's units master tables, or on `units` (the window
// reads its own copy of the file each time it opens). Opened from the menu, it clears
// DataUnitsChanged; opened after a carbon option change it keeps it.
UnitsDialog OpenUnitsDialog(SheetDocument& doc, bool fromCarbonOption);
UnitsDialog OpenUnitsDialog(SheetDocument& doc, const UnitsMaster& units, bool fromCarbonOption);

// The unit names offered for `entry` (all units of its component's group; none when the
// component is not in the tables) and, in `currentIndex` when given, the index of the unit to
// highlight: the unit chosen in this window, else the column's unit; -1 when not offered.
std::vector<std::string> UnitChoices(const SheetDocument& doc, const UnitsDialog& dialog, int entry,
                                     int* currentIndex);

// Records `unit` as the new unit of `entry`'s column. Sets DataUnitsChanged when the column
// holds data and the unit differs from its current one.
void ChooseUnit(SheetDocument& doc, UnitsDialog& dialog, int entry, const std::string& unit);

// "Cancel" in the units window: a carbon option changed on the way in returns to the previous
// one, heading included.
void CancelUnitsDialog(SheetDocument& doc);

// "Ok" in the carbon option window with the window's choice. A new option renames the carbon
// column and opens the units window on it (ShowUnits with Dialog); the same option, or one that
// cannot be chosen, changes nothing.
struct CarbonOptionResult {
  bool ShowUnits = false;
  UnitsDialog Dialog;
};
CarbonOptionResult ApplyCarbonOption(SheetDocument& doc, int choice);

// After a change of carbon option: the carbon column takes the new heading, DataUnitsChanged
// is set when the column holds data, and the units window opens on the carbon column.
UnitsDialog ShowCarbonUnits(SheetDocument& doc);

// The question "Ok" in the units window asks before converting (with the note for a new
// carbon option), or empty when no column with data got a new unit.
std::string ConversionQuestion(const SheetDocument& doc);

enum class Answer { Yes, No, Cancel };

// "Ok" in the units window. `answer` is the answer to ConversionQuestion and is ignored when
// that question is empty. Yes converts the data to the new units; No keeps the numbers, which
// are from then on read in the new units; either way the range limits follow the new units.
// Cancel changes nothing and returns to the previous carbon option.
void ConvertUnits(SheetDocument& doc, const UnitsDialog& dialog, Answer answer);

}  // namespace vesk::sheet
