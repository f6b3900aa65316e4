/*
 * Drives the units window and the carbon option of a sheet document the way the desktop does, and
 * checks what each step leaves in the cells, the column's unit heading, its conversion factor and
 * its limits. A conversion runs in a fixed order: OpenUnitsDialog, or ApplyCarbonOption, which
 * returns a dialog already pointed at the carbon column; then ChooseUnit on an entry index; then
 * ConvertUnits with the answer to the conversion question. Yes rewrites the numbers, No only
 * relabels and rescales factor and limits, and Cancel leaves the sheet as it was. The fixture
 * keeps one default document per test and writes cells through Put so that text and value agree.
 * DICOfAlkalinity recomputes the expected alkalinity-to-DIC numbers by itself, apart from the code
 * under test.
 */
#include "sheet/unit_conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sheet/text.h"
#include "support.h"

namespace vesk::sheet {
namespace {

// The escape and the letter are separate literals because a hex escape runs on through any hex
// digits that follow it, and C and F are hex digits, so written together they would be read as one
// escape; the third constant keeps the same form.
const std::string DegC =
    "\xC2\xB0"
    "C";
const std::string DegF =
    "\xC2\xB0"
    "F";
const std::string DegK =
    "\xC2\xB0"
    "K";

// Alkalinity in mg/L CaCO3 as DIC in mol/L at a given pH, from the carbonate balance.
double DICOfAlkalinity(double alkalinity, double pH) {
  // h is 10 to the minus pH, so pH 7 gives h = 1e-7.
  const double h = std::pow(10.0, -pH);
  // a is the inverse of the bicarbonate share of DIC and b is one plus twice the
  // carbonate-to-bicarbonate ratio, so alkalinity equals DIC times b over a when hydroxide and
  // hydrogen ions are left out; solving for DIC gives the a/b scaling below.
  const double a = h / CarbonK1 + 1.0 + CarbonK2 / h;
  const double b = 2.0 * CarbonK2 / h + 1.0;
  // Dividing mg/L by the milligrams per mole gives mol/L of CaCO3, and the factor 2 turns that
  // into equivalents, since each CaCO3 counts twice; the checks below multiply the mol/L result by
  // 1000 to compare with mmol/L.
  return alkalinity * 2.0 / CaCO3MilligramsPerMole * a / b;
}

// Each test gets a fresh AppState and a default document built from it; Put, At and ChangeUnit all
// work on that one document.
class UnitConversion : public ::testing::Test {
 protected:
  UnitConversion() : doc(test::DefaultDocument(state)) {}

  void Put(int row, int id, const std::string& text) {
    Cell& cell = doc.ParamCell(row, id);
    cell.Text = text;
    // Parses the text with the sheet's own NumberValue so the stored value matches what a typed
    // entry would hold; setting only Text would leave the old Value behind.
    cell.Value = NumberValue(text);
  }
  const Cell& At(int row, int id) const { return doc.ParamCell(row, id); }

  // Maps a parameter id to its position in the dialog's entry list by linear search; -1 when no
  // entry carries the id.
  int EntryOf(const UnitsDialog& dialog, int id) const {
    for (std::size_t i = 0; i < dialog.Entries.size(); ++i)
      if (dialog.Entries[i].Id == id) return static_cast<int>(i);
    return -1;
  }

  // Opens the units window from the menu, chooses `unit` for `id` and confirms with `answer`.
  void ChangeUnit(int id, const std::string& unit, Answer answer) {
    // The dialog is local to this call, so the chosen unit lives in it only until ConvertUnits has
    // read it.
    UnitsDialog dialog = OpenUnitsDialog(doc, false);
    ChooseUnit(doc, dialog, EntryOf(dialog, id), unit);
    ConvertUnits(doc, dialog, answer);
  }

  // Declared before doc on purpose: members are constructed in declaration order, so state already
  // exists when the constructor passes it to DefaultDocument.
  AppState state;
  SheetDocument doc;
};

TEST_F(UnitConversion, UnitsWindowListsTheParameterColumnsWithoutLA50) {
  // The LA50 column is added last, and the window must still list 13 entries, so leaving it out
  // shows in the count.
  InsertLA50Column(doc, doc.ColumnCount());
  const UnitsDialog dialog = OpenUnitsDialog(doc, false);
  EXPECT_EQ(dialog.BoxTitle, "Select Units");
  // Opened from the menu, no entry is preselected; ApplyCarbonOption, by contrast, preselects the
  // carbon entry.
  EXPECT_EQ(dialog.SelectedEntry, -1);
  ASSERT_EQ(dialog.Entries.size(), 13u);
  // Entries must come in strictly increasing column order.
  for (std::size_t i = 1; i < dialog.Entries.size(); ++i)
    EXPECT_LT(dialog.Entries[i - 1].Column, dialog.Entries[i].Column);

  // The label is the heading shown in the list, and the component is the name that picks the unit
  // group; for temperature and pH the two differ.
  const struct {
    int id;
    const char* label;
    const char* component;
  } expected[] = {
      {doc.Ids.ParTemp, "Temperature", "Temp."},
      {doc.Ids.ParPH, "pH", "H"},
      {doc.Ids.ParMetal, "Cu", "Cu"},
      {doc.Ids.ParCarbon, "Alkalinity", "Alkalinity"},
  };
  for (const auto& e : expected) {
    const int entry = EntryOf(dialog, e.id);
    ASSERT_GE(entry, 0) << e.label;
    EXPECT_EQ(dialog.Entries[static_cast<std::size_t>(entry)].Label, e.label);
    EXPECT_EQ(dialog.Entries[static_cast<std::size_t>(entry)].Component, e.component);
  }
}

TEST_F(UnitConversion, UnitChoicesOfferTheGroupAndHighlightTheCurrentUnit) {
  UnitsDialog dialog = OpenUnitsDialog(doc, false);
  const struct {
    int id;
    std::vector<std::string> units;
    // Index of the column's present unit within units, or -1 when it is not among them.
    int current;
  } cases[] = {
      {doc.Ids.ParTemp, {DegC, DegF, DegK}, 0},
      {doc.Ids.ParPH, {"pH"}, 0},
      {doc.Ids.ParCa, {"mol/L", "mmol/L", "umol/L", "mg/L", "ug/L", "g/L"}, 3},
      {doc.Ids.ParCarbon, {"mg/L CaCO3", "meq/L"}, 0},
  };
  // Ca defaults to mg/L, the fourth unit of its group, so its expected index is 3.
  for (const auto& c : cases) {
    // Starts at -2 so that an out-parameter left unwritten cannot pass for either a found index or
    // -1.
    int current = -2;
    EXPECT_EQ(UnitChoices(doc, dialog, EntryOf(dialog, c.id), &current), c.units) << c.id;
    EXPECT_EQ(current, c.current) << c.id;
  }

  // A unit chosen in this window is the one highlighted when the entry is chosen again.
  ChooseUnit(doc, dialog, EntryOf(dialog, doc.Ids.ParCa), "ug/L");
  // The pending choice in the dialog, not the column's stored unit, decides the highlight: ug/L is
  // fifth in the group, so the index is 4.
  int current = -2;
  UnitChoices(doc, dialog, EntryOf(dialog, doc.Ids.ParCa), &current);
  EXPECT_EQ(current, 4);
}

TEST(UnitConversionExtra, ComponentMissingFromTheUnitsMasterOffersNoUnits) {
  AppState state;
  SheetDocument doc;
  ParameterComponents components = test::DefaultComponents();
  // Fe is inserted at position 9 of the default list; the shipped units master has no Fe group, so
  // the column exists but has no units to offer.
  components.Components.insert(components.Components.begin() + 9, "Fe");
  LoadParameterColumns(doc, components, test::ShippedUnits(), state);
  const UnitsDialog dialog = OpenUnitsDialog(doc, false);
  int entry = -1;
  // Found by label because EntryOf belongs to the fixture, and this test builds its own document.
  for (std::size_t i = 0; i < dialog.Entries.size(); ++i)
    if (dialog.Entries[i].Label == "Fe") entry = static_cast<int>(i);
  ASSERT_GE(entry, 0);
  int current = -2;
  EXPECT_TRUE(UnitChoices(doc, dialog, entry, &current).empty());
  // -1 rather than the -2 start value: the call reports that there is no current unit even when
  // the list is empty.
  EXPECT_EQ(current, -1);
}

TEST_F(UnitConversion, ANewUnitMarksDataOnlyWhenTheColumnHoldsDataAndTheUnitDiffers) {
  const struct {
    const char* name;
    bool data;
    const char* unit;
    bool marked;
  } cases[] = {
      {"data, other unit", true, "mmol/L", true},
      {"data, same unit", true, "mg/L", false},
      {"no data, other unit", false, "mmol/L", false},
  };
  for (const auto& c : cases) {
    SheetDocument sheet = test::DefaultDocument(state);
    // Only Text is set; in these cases a non-empty text in the last observation row is enough to
    // count as data.
    if (c.data) sheet.ParamCell(LastObservationRow, sheet.Ids.ParCa).Text = "5";
    sheet.Carbon.DataUnitsChanged = true;  // left over: opening from the menu clears it
    UnitsDialog dialog = OpenUnitsDialog(sheet, false);
    EXPECT_FALSE(sheet.Carbon.DataUnitsChanged) << c.name;
    // Choosing marks DataUnitsChanged only when the unit differs from the column's mg/L and the
    // column holds data, and in each case ConversionQuestion is empty exactly when nothing is
    // marked.
    ChooseUnit(sheet, dialog, EntryOf(dialog, sheet.Ids.ParCa), c.unit);
    EXPECT_EQ(sheet.Carbon.DataUnitsChanged, c.marked) << c.name;
    EXPECT_EQ(ConversionQuestion(sheet), c.marked ? "Convert existing data to new units?" : "")
        << c.name;
  }
}

TEST_F(UnitConversion, TemperatureToFahrenheitConvertsDataAndLimits) {
  Put(2, doc.Ids.ParTemp, "20");
  Put(3, doc.Ids.ParTemp, "0");
  // Limits start at 10 and 25 degrees C, and the conversion must move them along with the data.
  ASSERT_EQ(doc.Param(doc.Ids.ParTemp).RangeLow, 10);
  ASSERT_EQ(doc.Param(doc.Ids.ParTemp).RangeHigh, 25);

  // Yes converts each cell with F = C times 9/5 plus 32: 20 gives 68 and 0 gives 32, and the
  // limits 10 and 25 become 50 and 77.
  ChangeUnit(doc.Ids.ParTemp, DegF, Answer::Yes);

  // Converted cells are written in the cell format, where a whole number keeps a trailing point.
  EXPECT_EQ(At(2, doc.Ids.ParTemp).Text, "68.");
  EXPECT_DOUBLE_EQ(At(2, doc.Ids.ParTemp).Value, 68);
  EXPECT_EQ(At(3, doc.Ids.ParTemp).Text, "32.");
  EXPECT_DOUBLE_EQ(doc.Param(doc.Ids.ParTemp).RangeLow, 50);
  EXPECT_DOUBLE_EQ(doc.Param(doc.Ids.ParTemp).RangeHigh, 77);
  // Row 1 of the column holds the unit heading, which must match the parameter's Units.
  EXPECT_EQ(doc.At(1, doc.Param(doc.Ids.ParTemp).Column).Text, DegF);
  EXPECT_EQ(doc.Param(doc.Ids.ParTemp).Units, DegF);
  // The conversion sets DataChanged, while DataUnitsChanged, which was set when the unit was
  // chosen, is cleared again.
  EXPECT_TRUE(doc.DataChanged);
  EXPECT_FALSE(doc.Carbon.DataUnitsChanged);

  // On to kelvin: the old unit is read back through degrees C.
  ChangeUnit(doc.Ids.ParTemp, DegK, Answer::Yes);
  // 68 F goes back to 20 C and then on to 293.15 K, and the high limit 77 F goes to 25 C and then
  // 298.15 K; the route passes through floating-point steps, hence the tolerance.
  EXPECT_NEAR(At(2, doc.Ids.ParTemp).Value, 293.15, 1e-9);
  EXPECT_EQ(At(2, doc.Ids.ParTemp).Text, "293.15");
  EXPECT_NEAR(doc.Param(doc.Ids.ParTemp).RangeHigh, 298.15, 1e-9);
}

TEST_F(UnitConversion, ConcentrationsFollowTheFactorsOfTheirUnits) {
  const struct {
    const char* name;
    int id;
    const char* text;
    const char* unit;
    const char* converted;
    // Expected Factor, the amount of the new unit in one base unit: 1000 mmol per mol, 1e6 umol
    // per mol, and for Na in ug/L its 22.99 g per mole times 1e6.
    double factor;
  } cases[] = {
      {"Ca mg/L to mmol/L", doc.Ids.ParCa, "40.078", "mmol/L", "1.", 1000},
      {"Cu ug/L to umol/L", doc.Ids.ParMetal, "127.092", "umol/L", "2.", 1e6},
      {"Na mg/L to mol/L, small", doc.Ids.ParNa, "1.1495", "mol/L", "5.E-5", 1},
      {"Na mg/L to ug/L, large", doc.Ids.ParNa, "22.99", "ug/L", "2.299E+4", 22.99e6},
      {"HA % to fraction", doc.Ids.ParHA, "50", "fraction", "0.5", 0.01},
  };
  // Worked values: 40.078 mg/L of Ca is 1 mmol/L at 40.078 g per mole, 127.092 ug/L of Cu is 2
  // umol/L, and 1.1495 mg/L of Na is 5e-5 mol/L, which is written in the exponent form because it
  // lies below the plain range.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SheetDocument before = test::DefaultDocument(state);
    // The fixture's document is reset to a fresh default copy on each pass, so one case's
    // conversion cannot leak into the next.
    doc = before;
    Put(2, c.id, c.text);
    // Holds the old factor and limits to compare with once the unit has changed.
    const ParamInfo old = doc.Param(c.id);
    ChangeUnit(c.id, c.unit, Answer::Yes);
    EXPECT_EQ(At(2, c.id).Text, c.converted);
    EXPECT_NEAR(doc.Param(c.id).Factor, c.factor, c.factor * 1e-12);
    // The limits keep their meaning in base units.
    EXPECT_NEAR(doc.Param(c.id).RangeLow / doc.Param(c.id).Factor, old.RangeLow / old.Factor,
                1e-12 * old.RangeLow / old.Factor);
    EXPECT_NEAR(doc.Param(c.id).RangeHigh / doc.Param(c.id).Factor, old.RangeHigh / old.Factor,
                1e-12 * old.RangeHigh / old.Factor);
  }
}

TEST_F(UnitConversion, AlkalinityInMilliequivalentsUsesTheEquivalentMass) {
  Put(2, doc.Ids.ParPH, "7");
  Put(2, doc.Ids.ParCarbon, "50");
  Put(3, doc.Ids.ParCarbon, "50");  // no pH: converted by the unit alone
  // meq/L takes 2 equivalents per 100.089 mg of CaCO3 and does not use pH: 50 mg/L gives
  // 100/100.089 = 0.99911 in rows 2 and 3 alike.
  ChangeUnit(doc.Ids.ParCarbon, "meq/L", Answer::Yes);

  for (int row : {2, 3}) {
    EXPECT_NEAR(At(row, doc.Ids.ParCarbon).Value, 0.99911, 5e-6) << row;
    // The plain format keeps four decimals, so 0.99911 is written 0.9991.
    EXPECT_EQ(At(row, doc.Ids.ParCarbon).Text, "0.9991") << row;
  }
  // The limits go the same way: 1.99 and 360 mg/L become 3.98/100.089 and 720/100.089 meq/L.
  EXPECT_NEAR(doc.Param(doc.Ids.ParCarbon).RangeLow, 3.98 / 100.089, 1e-15);
  EXPECT_NEAR(doc.Param(doc.Ids.ParCarbon).RangeHigh, 720 / 100.089, 1e-12);
  // The pH cell comes back in the cell format, '7' as '7.', although only the carbon unit changed.
  EXPECT_EQ(At(2, doc.Ids.ParPH).Text, "7.");

  // Going back must restore the numbers, and the limits must compare exactly equal to 1.99 and
  // 360.
  ChangeUnit(doc.Ids.ParCarbon, "mg/L CaCO3", Answer::Yes);
  EXPECT_NEAR(At(2, doc.Ids.ParCarbon).Value, 50, 1e-9);
  EXPECT_EQ(At(2, doc.Ids.ParCarbon).Text, "50.");
  EXPECT_EQ(doc.Param(doc.Ids.ParCarbon).RangeLow, 1.99);
  EXPECT_EQ(doc.Param(doc.Ids.ParCarbon).RangeHigh, 360);
}

TEST_F(UnitConversion, AlkalinityToDICAndBackWithConversion) {
  Put(2, doc.Ids.ParPH, "7");
  Put(2, doc.Ids.ParCarbon, "50");
  Put(3, doc.Ids.ParPH, "8.5");
  Put(3, doc.Ids.ParCarbon, "120");
  Put(4, doc.Ids.ParCarbon, "50");  // no pH
  Put(5, doc.Ids.ParCa, "10");      // a row without carbon stays without

  // Choice 0 switches the carbon column from alkalinity to DIC and returns a units dialog with the
  // carbon entry preselected; the question warns about rows without pH, which the conversion
  // needs.
  CarbonOptionResult toDIC = ApplyCarbonOption(doc, 0);
  ASSERT_TRUE(toDIC.ShowUnits);
  EXPECT_EQ(ConversionQuestion(doc),
            "Convert existing data to new units? (Please note that DIC for observations with "
            "alkalinity data but lacking pH will be set to 0)");
  // mmol/L, so the expected values are the mol/L results of DICOfAlkalinity times 1000.
  ChooseUnit(doc, toDIC.Dialog, toDIC.Dialog.SelectedEntry, "mmol/L");
  ConvertUnits(doc, toDIC.Dialog, Answer::Yes);

  // After the conversion the new option stays in CarbonInput and the changed flag is cleared.
  EXPECT_EQ(doc.Carbon.CarbonInput, 0);
  EXPECT_FALSE(doc.Carbon.CarbonInputChanged);
  // Row 0 holds the column name and row 1 its unit.
  EXPECT_EQ(doc.At(0, doc.Param(doc.Ids.ParCarbon).Column).Text, "DIC");
  EXPECT_EQ(doc.At(1, doc.Param(doc.Ids.ParCarbon).Column).Text, "mmol/L");
  EXPECT_NEAR(At(2, doc.Ids.ParCarbon).Value, DICOfAlkalinity(50, 7) * 1000, 1e-12);
  EXPECT_NEAR(At(3, doc.Ids.ParCarbon).Value, DICOfAlkalinity(120, 8.5) * 1000, 1e-12);
  // Alkalinity without pH is not converted; the cell is set to 0 with an empty text, as the
  // question warned.
  EXPECT_EQ(At(4, doc.Ids.ParCarbon).Text, "");
  EXPECT_EQ(At(4, doc.Ids.ParCarbon).Value, 0);
  EXPECT_EQ(At(5, doc.Ids.ParCarbon).Text, "");
  // The limits become 5.57e-5 to 0.0449 mol/L of DIC, scaled here to mmol/L.
  EXPECT_NEAR(doc.Param(doc.Ids.ParCarbon).RangeLow, 5.57e-5 * 1000, 1e-15);
  EXPECT_NEAR(doc.Param(doc.Ids.ParCarbon).RangeHigh, 0.0449 * 1000, 1e-12);

  Put(6, doc.Ids.ParCarbon, "1");  // DIC entered without pH
  // Choice 1 returns to alkalinity, this time with DIC data in the column.
  CarbonOptionResult back = ApplyCarbonOption(doc, 1);
  ASSERT_TRUE(back.ShowUnits);
  EXPECT_EQ(ConversionQuestion(doc),
            "Convert existing data to new units? (Please note that alkalinity for observations "
            "with DIC data but lacking pH will be set to 0)");
  ChooseUnit(doc, back.Dialog, back.Dialog.SelectedEntry, "mg/L CaCO3");
  ConvertUnits(doc, back.Dialog, Answer::Yes);

  EXPECT_EQ(doc.At(0, doc.Param(doc.Ids.ParCarbon).Column).Text, "Alkalinity");
  // The round trip restores 50 and 120 mg/L to within 1e-9.
  EXPECT_NEAR(At(2, doc.Ids.ParCarbon).Value, 50, 1e-9);
  EXPECT_EQ(At(2, doc.Ids.ParCarbon).Text, "50.");
  EXPECT_NEAR(At(3, doc.Ids.ParCarbon).Value, 120, 1e-9);
  // Row 6, DIC without pH, is emptied, as the question warned.
  EXPECT_EQ(At(6, doc.Ids.ParCarbon).Text, "");
  EXPECT_EQ(doc.Param(doc.Ids.ParCarbon).RangeHigh, 360);
}

TEST_F(UnitConversion, AnswerNoKeepsTheNumbersAndChangesLabelFactorAndLimits) {
  Put(2, doc.Ids.ParCa, "40");
  Put(2, doc.Ids.ParTemp, "20");
  const SheetDocument before = doc;
  // No keeps every number as typed but still relabels the column and rescales Factor and limits to
  // the new unit, so the 40 now reads as 40 mmol/L.
  ChangeUnit(doc.Ids.ParCa, "mmol/L", Answer::No);

  EXPECT_EQ(At(2, doc.Ids.ParCa).Text, "40");
  EXPECT_EQ(At(2, doc.Ids.ParCa).Value, 40);
  EXPECT_EQ(At(2, doc.Ids.ParTemp).Text, "20");
  const ParamInfo& ca = doc.Param(doc.Ids.ParCa);
  EXPECT_EQ(ca.Units, "mmol/L");
  EXPECT_EQ(doc.At(1, ca.Column).Text, "mmol/L");
  EXPECT_DOUBLE_EQ(ca.Factor, 1000);
  // Limits in mg/L divided by 40.078 g per mole of Ca give mmol/L: 0.204 and 120.24 become about
  // 0.00509 and 3.
  EXPECT_NEAR(ca.RangeLow, 0.204 / 40.078, 1e-15);
  EXPECT_NEAR(ca.RangeHigh, 120.24 / 40.078, 1e-12);
  // The sheet counts as changed even though no number was rewritten.
  EXPECT_TRUE(doc.DataChanged);
  // Every other column is untouched.
  for (int id = 1; id <= doc.ParamCount(); ++id) {
    if (id == doc.Ids.ParCa) continue;
    EXPECT_EQ(doc.Param(id).Units, before.Param(id).Units) << id;
    // Limits are compared with a tolerance, and the larger high limits get the looser one.
    EXPECT_NEAR(doc.Param(id).RangeLow, before.Param(id).RangeLow, 1e-12) << id;
    EXPECT_NEAR(doc.Param(id).RangeHigh, before.Param(id).RangeHigh, 1e-9) << id;
  }
}

// Compares every cell and each parameter's name, unit, factor and limits with exact equality, so a
// cancelled change must leave every value as it was, not merely close to it.
void ExpectSameSheet(const SheetDocument& a, const SheetDocument& b) {
  ASSERT_EQ(a.ColumnCount(), b.ColumnCount());
  for (int column = 0; column < a.ColumnCount(); ++column)
    for (int row = 0; row < SheetRowCount; ++row) {
      EXPECT_EQ(a.At(row, column).Text, b.At(row, column).Text) << row << "," << column;
      EXPECT_EQ(a.At(row, column).Value, b.At(row, column).Value) << row << "," << column;
    }
  for (int id = 1; id <= a.ParamCount(); ++id) {
    EXPECT_EQ(a.Param(id).Name, b.Param(id).Name) << id;
    EXPECT_EQ(a.Param(id).Units, b.Param(id).Units) << id;
    EXPECT_EQ(a.Param(id).Factor, b.Param(id).Factor) << id;
    EXPECT_EQ(a.Param(id).RangeLow, b.Param(id).RangeLow) << id;
    EXPECT_EQ(a.Param(id).RangeHigh, b.Param(id).RangeHigh) << id;
  }
  EXPECT_EQ(a.Carbon.CarbonInput, b.Carbon.CarbonInput);
  EXPECT_EQ(a.DataChanged, b.DataChanged);
}

TEST_F(UnitConversion, AnswerCancelChangesNothing) {
  Put(2, doc.Ids.ParPH, "7");
  Put(2, doc.Ids.ParCarbon, "50");
  Put(2, doc.Ids.ParTemp, "20");
  const SheetDocument before = doc;

  // Cancel at the question undoes the chosen unit: cells, headings, factors and limits match the
  // copy taken before.
  ChangeUnit(doc.Ids.ParTemp, DegF, Answer::Cancel);
  ExpectSameSheet(doc, before);

  // A new carbon option cancelled at the question returns to the old one.
  CarbonOptionResult result = ApplyCarbonOption(doc, 0);
  // Cancelling the question after a switch of carbon option also restores CarbonInput and leaves
  // both flags cleared.
  ConvertUnits(doc, result.Dialog, Answer::Cancel);
  ExpectSameSheet(doc, before);
  EXPECT_FALSE(doc.Carbon.CarbonInputChanged);
  EXPECT_FALSE(doc.Carbon.DataUnitsChanged);
}

TEST_F(UnitConversion, CancelInTheUnitsWindowReturnsToThePreviousCarbonOption) {
  ApplyCarbonOption(doc, 0);
  ASSERT_EQ(doc.At(0, doc.Param(doc.Ids.ParCarbon).Column).Text, "DIC");
  // Cancelling the units window itself, before any question, reverts the option to 1 and restores
  // the column name along with it.
  CancelUnitsDialog(doc);
  EXPECT_EQ(doc.Carbon.CarbonInput, 1);
  EXPECT_FALSE(doc.Carbon.CarbonInputChanged);
  EXPECT_EQ(doc.Param(doc.Ids.ParCarbon).Name, "Alkalinity");
  EXPECT_EQ(doc.At(0, doc.Param(doc.Ids.ParCarbon).Column).Text, "Alkalinity");
}

TEST_F(UnitConversion, CarbonOptionWindowOkWithoutAClickChoosesDIC) {
  ASSERT_EQ(doc.Carbon.CarbonInput, 1);
  // InitialCarbonChoice stands for OK pressed without a click; the default sheet is on alkalinity
  // (1), so the result is DIC (0).
  const CarbonOptionResult result = ApplyCarbonOption(doc, InitialCarbonChoice);
  ASSERT_TRUE(result.ShowUnits);
  EXPECT_EQ(doc.Carbon.CarbonInput, 0);
  // The old option is kept so that a later cancel can return to it.
  EXPECT_EQ(doc.Carbon.PreviousCarbonInput, 1);
  EXPECT_TRUE(doc.Carbon.CarbonInputChanged);
  EXPECT_EQ(result.Dialog.BoxTitle, "Select Units for DIC");
  ASSERT_GE(result.Dialog.SelectedEntry, 0);
  const UnitsEntry& entry =
      result.Dialog.Entries[static_cast<std::size_t>(result.Dialog.SelectedEntry)];
  EXPECT_EQ(entry.Id, doc.Ids.ParCarbon);
  EXPECT_EQ(entry.Component, "DIC");
  // The column's unit belongs to the old option: nothing is highlighted among the DIC units.
  int current = -2;
  // Five DIC units are offered; the column still holds mg/L CaCO3, so current is -1.
  EXPECT_EQ(UnitChoices(doc, result.Dialog, result.Dialog.SelectedEntry, &current).size(), 5u);
  EXPECT_EQ(current, -1);
}

TEST_F(UnitConversion, CarbonOptionThatIsCurrentOrNotOfferedChangesNothing) {
  // 1 is already current, and 2, -1 and 3 are not offered; each leaves the option and flag
  // untouched and opens no units window.
  for (int choice : {1, 2, -1, 3}) {
    const CarbonOptionResult result = ApplyCarbonOption(doc, choice);
    EXPECT_FALSE(result.ShowUnits) << choice;
    EXPECT_EQ(doc.Carbon.CarbonInput, 1) << choice;
    EXPECT_FALSE(doc.Carbon.CarbonInputChanged) << choice;
  }
}

TEST_F(UnitConversion, NewCarbonOptionAsksOnlyWhenTheCarbonColumnHoldsData) {
  Put(2, doc.Ids.ParCa, "10");
  CarbonOptionResult empty = ApplyCarbonOption(doc, 0);
  // With the carbon column empty there is nothing to convert, so no question is asked.
  EXPECT_EQ(ConversionQuestion(doc), "");
  ConvertUnits(doc, empty.Dialog, Answer::Cancel);  // no question: the answer does not count
  EXPECT_EQ(doc.Carbon.CarbonInput, 0);
  EXPECT_EQ(doc.Param(doc.Ids.ParCarbon).Name, "DIC");
  EXPECT_EQ(At(2, doc.Ids.ParCa).Text, "10");

  // Once the carbon column holds data, switching back asks the question with the alkalinity
  // warning.
  Put(2, doc.Ids.ParCarbon, "0.001");
  ApplyCarbonOption(doc, 1);
  EXPECT_EQ(ConversionQuestion(doc),
            "Convert existing data to new units? (Please note that alkalinity for observations "
            "with DIC data but lacking pH will be set to 0)");
}

}  // namespace
}  // namespace vesk::sheet
