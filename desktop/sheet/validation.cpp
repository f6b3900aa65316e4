/*
 * Checks text typed or loaded into parameter cells and keeps it, reformats it or rejects it.
 * ValidateEnteredValue runs its checks in a fixed order: blank text passes, a leading minus or
 * exponent letter fails, CheckNumberForm tests the characters, NumberValue reads the number, zero
 * fails, and CheckParameterLimits applies the LA50, humic acid, temperature and pH limits.
 * ValidateCell and ValidateSheet write each verdict into its cell through ApplyVerdict and collect
 * the messages that AppState lets through. IsOutOfRange compares a cell with its parameter's range
 * limits separately.
 */
#include "validation.h"

#include <algorithm>

#include "text.h"

namespace vesk::sheet {

namespace {

// showAlways is set only for the typing slips found by CheckNumberForm.
ValueVerdict Rejected(std::string message, bool showAlways = false) {
  ValueVerdict v;
  v.Accepted = false;
  v.Message = std::move(message);
  v.ShowAlways = showAlways;
  return v;
}

bool IsExponentLetter(char c) { return c == 'e' || c == 'E'; }

// The form of the text: only signs, digits, one point and one exponent letter not followed by
// a point. A second point or exponent letter, or a point after the exponent letter, is a typing
// slip worth telling about even while a file is being opened.
std::optional<ValueVerdict> CheckNumberForm(const std::string& text, const std::string& name) {
  bool point = false;
  bool exponent = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.') {
      // A second point ("1.2.3") or a point right after the exponent letter ("1e.5") fails, while
      // "1.5e3" passes. Signs are not checked, so "1+2" gets through and later reads as 1.
      if (point || (i > 0 && IsExponentLetter(text[i - 1])))
        return Rejected(NumericValueMessage + name, true);
      point = true;
    } else if (IsExponentLetter(c)) {
      if (exponent) return Rejected(NumericValueMessage + name, true);
      exponent = true;
    } else if (c != '+' && c != '-' && (c < '0' || c > '9')) {
      return Rejected(NumericValueMessage + name);
    }
  }
  return std::nullopt;
}

// The physical limits of the column's parameter.
std::optional<ValueVerdict> CheckParameterLimits(const SheetDocument& doc, int column, int id,
                                                 double value) {
  // The LA50 column is checked against the metal's limit only. For example, with Cu, 30 or more is
  // rejected and 29.9 passes; a metal without a limit accepts any value.
  if (doc.LA50Column != 0 && column == doc.LA50Column) {
    const std::string metal = Trim(doc.Param(doc.Ids.ParMetal).Name);
    const auto limit = LA50Limit(metal);
    if (limit && value >= *limit) return Rejected(LA50MessageStart + metal + LA50MessageEnd);
    return std::nullopt;
  }
  if (id == doc.Ids.ParHA) {
    if (value > 100.0) return Rejected(HumicAcidMessage);
  } else if (id == doc.Ids.ParTemp) {
    const std::string unit = Trim(doc.Param(id).Units);
    // Only the three recognised units have limits. For example, 10 in the Fahrenheit unit is below
    // 32 and is rejected with 32 and the unit in the message.
    if (const auto limits = WaterTemperatureLimits(unit)) {
      if (value < limits->Low)
        return Rejected(FreezingPointMessage + DecimalText(limits->Low) + " " + unit + ")");
      if (value > limits->High)
        return Rejected(BoilingPointMessage + DecimalText(limits->High) + " " + unit + ")");
    }
  } else if (id == doc.Ids.ParPH) {
    if (value > 14.0) return Rejected(PHMessage);
  }
  return std::nullopt;
}

bool IsParameterCell(const SheetDocument& doc, int row, int column) {
  return row >= FirstObservationRow && row <= LastObservationRow && column >= FirstParamColumn &&
         column <= doc.LastColumn();
}

// Puts a verdict into its cell; empty accepted text leaves the cell as it is.
void ApplyVerdict(Cell& cell, const ValueVerdict& verdict) {
  // Otherwise the cell takes the verdict's Text and Value, so a rejected entry is overwritten with
  // the values the verdict was default-constructed with.
  if (verdict.Accepted && verdict.Text.empty()) return;
  cell.Text = verdict.Text;
  cell.Value = verdict.Value;
}

}  // namespace

std::optional<double> LA50Limit(std::string_view metal) {
  if (metal == "Cu" || metal == "Zn") return 30.0;
  if (metal == "Ag") return 35.0;
  if (metal == "Cd") return 80.0;
  return std::nullopt;
}

std::optional<TemperatureLimits> WaterTemperatureLimits(std::string_view unit) {
  if (unit ==
      "\xC2\xB0"
      "C")
    return TemperatureLimits{0.0, 100.0};
  if (unit ==
      "\xC2\xB0"
      "F")
    return TemperatureLimits{32.0, 212.0};
  if (unit ==
      "\xC2\xB0"
      "K")
    return TemperatureLimits{273.15, 373.15};
  return std::nullopt;
}

ValueVerdict ValidateEnteredValue(const SheetDocument& doc, int column, std::string_view text) {
  const std::string trimmed = Trim(text);
  // Blank text passes and keeps the text exactly as entered, spaces included.
  if (trimmed.empty()) {
    ValueVerdict v;
    v.Text = std::string(text);
    return v;
  }
  const int id = doc.IdOfColumn(column);
  const std::string name = id > 0 ? doc.Param(id).Name : std::string();

  // The order decides the message: "-5" gets the positive-value message, and "e5" gets the numeric
  // one.
  if (trimmed.front() == '-') return Rejected(PositiveValueMessage + name);
  if (IsExponentLetter(trimmed.front())) return Rejected(NumericValueMessage + name);
  if (auto bad = CheckNumberForm(trimmed, name)) return *bad;

  const double value = NumberValue(trimmed);
  // Zero is rejected, so "0", "0.0" and "0e5" all fail.
  if (value == 0.0) return Rejected(NonZeroValueMessage + name);
  if (auto bad = CheckParameterLimits(doc, column, id, value)) return *bad;

  ValueVerdict v;
  // Accepted text is rewritten in the display form; for example, "12.34567" becomes "12.3457".
  v.Text = FormatCellValue(value);
  v.Value = value;
  return v;
}

std::optional<std::string> ValidateCell(SheetDocument& doc, const AppState& state, int row,
                                        int column) {
  if (!IsParameterCell(doc, row, column)) return std::nullopt;
  Cell& cell = doc.At(row, column);
  const ValueVerdict verdict = ValidateEnteredValue(doc, column, cell.Text);
  ApplyVerdict(cell, verdict);
  if (verdict.ShowsMessage(state)) return verdict.Message;
  return std::nullopt;
}

std::vector<std::string> ValidateSheet(SheetDocument& doc, const AppState& state) {
  std::vector<std::string> shown;
  // Rows run through one past the observation count, capped at the last observation row.
  const int lastRow = std::min(doc.ObservationCount + 1, LastObservationRow);
  for (int row = FirstObservationRow; row <= lastRow; ++row) {
    for (int column = FirstParamColumn; column <= doc.LastColumn(); ++column) {
      Cell& cell = doc.At(row, column);
      if (IsBlank(cell.Text)) continue;
      // Each cell is checked from its stored value rather than its text, so every accepted cell is
      // rewritten in the display form.
      const ValueVerdict verdict = ValidateEnteredValue(doc, column, DecimalText(cell.Value));
      ApplyVerdict(cell, verdict);
      if (verdict.ShowsMessage(state)) shown.push_back(verdict.Message);
    }
  }
  return shown;
}

bool IsOutOfRange(const SheetDocument& doc, int row, int column) {
  if (!IsParameterCell(doc, row, column)) return false;
  const int id = doc.IdOfColumn(column);
  if (id <= 0) return false;
  const Cell& cell = doc.At(row, column);
  if (IsBlank(cell.Text)) return false;
  const ParamInfo& param = doc.Param(id);
  // The comparison is in shown units. With limits of 0 and 0, as SetCarbonLimits gives for pCO2,
  // any positive value counts as out of range.
  return cell.Value < param.RangeLow || cell.Value > param.RangeHigh;
}

}  // namespace vesk::sheet
