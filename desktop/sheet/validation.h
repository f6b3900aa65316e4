// The check of every number entered in a parameter cell, and the range test behind the red
// colouring of out-of-range cells.
//
// A verdict is a value: whether the text is accepted, the text and number the cell takes, and
// the message that explains a rejection. Whether the message is shown depends on the message
// switch of AppState (off while a sheet file is being opened), except for the malformed-number
// cases that are always shown. The window only shows the messages these functions return.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document.h"
#include "state.h"

namespace vesk::sheet {

inline constexpr const char* PositiveValueMessage = "Enter a positive value for ";
inline constexpr const char* NumericValueMessage = "Enter a numeric value for ";
inline constexpr const char* NonZeroValueMessage = "Enter a non-zero value for ";
inline constexpr const char* LA50MessageStart =
    "LA50 should be lesser than the biotic ligand binding site density in the ";
inline constexpr const char* LA50MessageEnd = " VESK.";
inline constexpr const char* HumicAcidMessage = "HA should be less than or equal to 100%.";
inline constexpr const char* FreezingPointMessage =
    "Temperature should be greater than the freezing point of water (";
inline constexpr const char* BoilingPointMessage =
    "Temperature should be lesser than the boiling point of water (";
inline constexpr const char* PHMessage = "pH should be less than 14.";

struct ValueVerdict {
  bool Accepted = true;
  std::string Text;         // the cell's new text: the formatted number, the unchanged empty
                            // text, or empty after a rejection
  double Value = 0.0;       // the number read from the entered text (0 after a rejection)
  std::string Message;      // why the text was rejected; empty when accepted
  bool ShowAlways = false;  // shown even while validation messages are off

  // Whether the window shows Message under the given state.
  bool ShowsMessage(const AppState& state) const {
    return !Message.empty() && (state.ShowValidationMessages || ShowAlways);
  }
};

// The LA50 limit of a metal by its component name ("Cu" 30, "Ag" 35, "Cd" 80, "Zn" 30); no
// limit for any other metal.
std::optional<double> LA50Limit(std::string_view metal);

// The freezing and boiling points of water in a temperature unit ("°C", "°F", "°K"); no limits
// for any other unit.
struct TemperatureLimits {
  double Low = 0.0;
  double High = 0.0;
};
std::optional<TemperatureLimits> WaterTemperatureLimits(std::string_view unit);

// The verdict for `text` entered in sheet column `column` (a parameter column). The parameter
// limits come from the column: the LA50 column (limit by the heading of the metal's column),
// humic acid, temperature (by the column's unit) and pH.
ValueVerdict ValidateEnteredValue(const SheetDocument& doc, int column, std::string_view text);

// Validates the cell at (row, column) in place: an accepted value takes the formatted text and
// its number, a rejected one is emptied with the value 0, empty text stays as it is. Returns the
// message to show, if any.
std::optional<std::string> ValidateCell(SheetDocument& doc, const AppState& state, int row,
                                        int column);

// Validates every non-blank parameter cell of the observation rows (rows 2 to
// ObservationCount + 1, row by row, columns 3 to the last), checking each cell's stored value
// written as a number. Returns the messages to show, in visiting order.
std::vector<std::string> ValidateSheet(SheetDocument& doc, const AppState& state);

// A non-blank parameter cell of an observation row whose value lies below RangeLow or above
// RangeHigh of its parameter; drawn in red.
bool IsOutOfRange(const SheetDocument& doc, int row, int column);

}  // namespace vesk::sheet
