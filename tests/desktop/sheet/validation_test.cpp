/*
 * Checks the rules that decide whether a value typed into a sheet cell is kept: its number form,
 * its sign, non-zero, per-parameter limits that follow the column's unit and, for LA50, the metal,
 * and the cell format an accepted value is rewritten in. ValidateEnteredValue gives a verdict
 * without touching the sheet. ValidateCell applies that verdict to a cell, emptying it on
 * rejection and returning the message only when messages are on or the fault is always shown.
 * ValidateSheet does the same over the observation rows of a loaded sheet, and IsOutOfRange
 * answers whether a stored value lies outside its column's range. CopperSheet and SheetForMetal
 * build fresh documents for each case, and ExpectVerdict holds the checks that every verdict case
 * shares.
 */
#include "sheet/validation.h"

#include <gtest/gtest.h>

#include "sheet/text.h"
#include "support.h"

namespace vesk::sheet {
namespace {

// Columns of the default copper sheet.
constexpr int TempColumn = 3;
constexpr int PHColumn = 4;
constexpr int MetalColumn = 5;
constexpr int HAColumn = 7;
constexpr int CaColumn = 8;
constexpr int SColumn = 15;
// Where the LA50 column is inserted, just after the S column.
constexpr int LA50At = 16;

// Split so that the hex escape does not absorb the C or F that follows it, since both are hex
// digits.
const std::string DegC =
    "\xC2\xB0"
    "C";
const std::string DegF =
    "\xC2\xB0"
    "F";
const std::string DegK =
    "\xC2\xB0"
    "K";

// Each call builds a fresh AppState and default document, so a case that edits one cannot affect
// another.
SheetDocument CopperSheet() {
  AppState state;
  return test::DefaultDocument(state);
}

// Same default columns with the metal renamed; both MetalName and the second component are set, so
// the metal column and the metal named in messages agree.
SheetDocument SheetForMetal(const std::string& metal) {
  AppState state;
  ParameterComponents components = test::DefaultComponents();
  components.MetalName = metal;
  components.Components[1] = metal;
  SheetDocument doc;
  LoadParameterColumns(doc, components, test::ShippedUnits(), state);
  return doc;
}

struct VerdictCase {
  int Column;
  std::string Entered;
  bool Accepted;
  std::string Text;     // the cell's new text when accepted
  std::string Message;  // when rejected
  // True when the message is shown even with validation messages switched off, as ValidateCell
  // shows for 1.2.3.
  bool ShowAlways;
};

// For accepted non-blank text the value must be what NumberValue reads from the entered text, and
// a rejection must carry an empty text and a zero value.
void ExpectVerdict(const SheetDocument& doc, const VerdictCase& c) {
  SCOPED_TRACE("column " + std::to_string(c.Column) + " text '" + c.Entered + "'");
  const ValueVerdict v = ValidateEnteredValue(doc, c.Column, c.Entered);
  EXPECT_EQ(v.Accepted, c.Accepted);
  EXPECT_EQ(v.Message, c.Message);
  EXPECT_EQ(v.ShowAlways, c.ShowAlways);
  if (c.Accepted) {
    EXPECT_EQ(v.Text, c.Text);
    // Blank text is accepted as it stands and has no number to compare.
    if (!IsBlank(c.Entered)) {
      EXPECT_DOUBLE_EQ(v.Value, NumberValue(c.Entered));
    }
  } else {
    EXPECT_EQ(v.Text, "");
    EXPECT_EQ(v.Value, 0.0);
  }
}

TEST(ValidateEnteredValue, NumberFormAndSign) {
  const SheetDocument doc = CopperSheet();
  const std::string numeric = "Enter a numeric value for Ca";
  // Blank text, spaces included, is accepted untouched; a leading minus gives the positive-value
  // message even after spaces; a lone sign or point reads as zero rather than as non-numeric, and
  // so does 0e5.
  const VerdictCase cases[] = {
      {CaColumn, "", true, "", "", false},
      {CaColumn, "   ", true, "   ", "", false},
      {CaColumn, "-5", false, "", "Enter a positive value for Ca", false},
      {CaColumn, " -5", false, "", "Enter a positive value for Ca", false},
      {CaColumn, "e5", false, "", numeric, false},
      {CaColumn, "E5", false, "", numeric, false},
      {CaColumn, "12a", false, "", numeric, false},
      {CaColumn, "1,5", false, "", numeric, false},
      // Typing slips shown even while messages are off.
      {CaColumn, "1.2.3", false, "", numeric, true},
      {CaColumn, "1e5e2", false, "", numeric, true},
      {CaColumn, "1E2e", false, "", numeric, true},
      {CaColumn, "1e.5", false, "", numeric, true},
      // The first fault found decides whether the message is always shown.
      {CaColumn, "1x..", false, "", numeric, false},
      {CaColumn, "1..x", false, "", numeric, true},
      {CaColumn, "0", false, "", "Enter a non-zero value for Ca", false},
      {CaColumn, "0.000", false, "", "Enter a non-zero value for Ca", false},
      {CaColumn, "+", false, "", "Enter a non-zero value for Ca", false},
      {CaColumn, ".", false, "", "Enter a non-zero value for Ca", false},
      {CaColumn, "0e5", false, "", "Enter a non-zero value for Ca", false},
      {MetalColumn, "-0.1", false, "", "Enter a positive value for Cu", false},
      {SColumn, "0", false, "", "Enter a non-zero value for S", false},
  };
  for (const VerdictCase& c : cases) ExpectVerdict(doc, c);
}

TEST(ValidateEnteredValue, AcceptedValuesTakeTheCellFormat) {
  const SheetDocument doc = CopperSheet();
  // Magnitudes from 0.0001 up to 9999.9999 are written plainly, rounded to four decimals with
  // trailing zeros dropped but the point kept (+3 becomes 3.); values below or above that range
  // take the Sci4 exponent form.
  const VerdictCase cases[] = {
      {CaColumn, "0.00005", true, FormatNumber(0.00005, NumberTemplate::Sci4), "", false},
      {CaColumn, "12345", true, FormatNumber(12345.0, NumberTemplate::Sci4), "", false},
      {CaColumn, "0.0001", true, "0.0001", "", false},
      {CaColumn, "9999.9999", true, "9999.9999", "", false},
      {CaColumn, "10000", true, FormatNumber(10000.0, NumberTemplate::Sci4), "", false},
      {CaColumn, " 12.5 ", true, "12.5", "", false},
      {CaColumn, "+3", true, "3.", "", false},
      {CaColumn, "2.5e1", true, "25.", "", false},
      {CaColumn, "1.23456", true, "1.2346", "", false},
      // Signs are free inside the number; the text reads up to the first one that ends it.
      {CaColumn, "1-2", true, "1.", "", false},
  };
  for (const VerdictCase& c : cases) ExpectVerdict(doc, c);
  // The exponent pattern really is the one outside the plain range.
  EXPECT_NE(ValidateEnteredValue(doc, CaColumn, "0.00005").Text.find("E-"), std::string::npos);
  EXPECT_NE(ValidateEnteredValue(doc, CaColumn, "12345").Text.find("E+"), std::string::npos);
}

TEST(ValidateEnteredValue, ParameterLimits) {
  const SheetDocument doc = CopperSheet();
  const std::string boiling = "Temperature should be lesser than the boiling point of water (";
  // Limits are inclusive: 100 C, 100 percent HA and pH 14 pass, and anything just above them fails
  // with the parameter's own message.
  const VerdictCase cases[] = {
      {TempColumn, "100", true, "100.", "", false},
      {TempColumn, "101", false, "", boiling + "100 " + DegC + ")", false},
      {TempColumn, "0.5", true, "0.5", "", false},
      {HAColumn, "100", true, "100.", "", false},
      {HAColumn, "100.01", false, "", "HA should be less than or equal to 100%.", false},
      {PHColumn, "14", true, "14.", "", false},
      {PHColumn, "14.01", false, "", "pH should be less than 14.", false},
      // The limits belong to their own columns only.
      {CaColumn, "150", true, "150.", "", false},
      {MetalColumn, "500", true, "500.", "", false},
  };
  for (const VerdictCase& c : cases) ExpectVerdict(doc, c);
}

TEST(ValidateEnteredValue, TemperatureLimitsFollowTheUnit) {
  const std::string freezing = "Temperature should be greater than the freezing point of water (";
  const std::string boiling = "Temperature should be lesser than the boiling point of water (";
  struct Case {
    std::string Unit;
    std::string Entered;
    std::string Message;  // empty when accepted
  };
  // Freezing and boiling points of water in the column's unit are 32 to 212 for F and 273.15 to
  // 373.15 for K, with both ends accepted; plain "K", unlike DegK, gets no limits.
  const Case cases[] = {
      {DegF, "31.9", freezing + "32 " + DegF + ")"},
      {DegF, "32", ""},
      {DegF, "212", ""},
      {DegF, "212.1", boiling + "212 " + DegF + ")"},
      {DegK, "273.1", freezing + "273.15 " + DegK + ")"},
      {DegK, "273.15", ""},
      {DegK, "373.15", ""},
      {DegK, "373.2", boiling + "373.15 " + DegK + ")"},
      // No limits for a unit that is not a temperature unit.
      {"K", "5000", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Unit + " " + c.Entered);
    SheetDocument doc = CopperSheet();
    // Only Units is changed here, so the different limits can come only from the unit text.
    doc.Param(doc.Ids.ParTemp).Units = c.Unit;
    const ValueVerdict v = ValidateEnteredValue(doc, TempColumn, c.Entered);
    EXPECT_EQ(v.Accepted, c.Message.empty());
    EXPECT_EQ(v.Message, c.Message);
  }
}

TEST(ValidateEnteredValue, LA50LimitFollowsTheMetalColumn) {
  struct Case {
    std::string Metal;
    std::string Entered;
    bool Accepted;
  };
  // The LA50 limit is exclusive and depends on the metal: below 30 for Cu and Zn, below 35 for Ag
  // and below 80 for Cd, while Ni accepts 5000.
  const Case cases[] = {
      {"Cu", "29.9", true}, {"Cu", "30", false},  {"Ag", "34.9", true},
      {"Ag", "35", false},  {"Cd", "79.9", true}, {"Cd", "80", false},
      {"Zn", "29.9", true}, {"Zn", "30", false},  {"Ni", "5000", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Metal + " " + c.Entered);
    SheetDocument doc = SheetForMetal(c.Metal);
    InsertLA50Column(doc, LA50At);
    // Makes sure the insert landed at the tested column before validating it.
    ASSERT_EQ(doc.LA50Column, LA50At);
    const ValueVerdict v = ValidateEnteredValue(doc, LA50At, c.Entered);
    EXPECT_EQ(v.Accepted, c.Accepted);
    if (!c.Accepted) {
      EXPECT_EQ(v.Message,
                "LA50 should be lesser than the biotic ligand binding site density in the " +
                    c.Metal + " VESK.");
    }
  }
}

TEST(ValidateCell, RejectionEmptiesTheCellAndMessagesFollowTheSwitch) {
  struct Case {
    std::string Entered;
    bool MessagesOn;
    bool Accepted;
    std::string Shown;  // the message the window shows, empty for none
  };
  const Case cases[] = {
      {"1.2.3", false, false, "Enter a numeric value for Ca"},
      {"1.2.3", true, false, "Enter a numeric value for Ca"},
      {"-5", false, false, ""},
      {"-5", true, false, "Enter a positive value for Ca"},
      {"0", true, false, "Enter a non-zero value for Ca"},
      {"12345", true, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Entered + (c.MessagesOn ? " on" : " off"));
    SheetDocument doc = CopperSheet();
    AppState state;
    state.ShowValidationMessages = c.MessagesOn;
    Cell& cell = doc.At(2, CaColumn);
    // The value 7.0 does not match the text, so an accepted cell shows that its value was reread
    // from the text, and a rejected one shows that it was zeroed.
    cell = Cell{c.Entered, 7.0};
    // The returned message is empty unless messages are on or the fault is always shown: -5 is
    // silent with messages off, but 1.2.3 is not.
    const auto shown = ValidateCell(doc, state, 2, CaColumn);
    EXPECT_EQ(shown.value_or(""), c.Shown);
    if (c.Accepted) {
      // Accepted text is rewritten in the cell format, which puts 12345 in the exponent form.
      EXPECT_EQ(cell.Text, FormatCellValue(NumberValue(c.Entered)));
      EXPECT_DOUBLE_EQ(cell.Value, NumberValue(c.Entered));
    } else {
      EXPECT_EQ(cell.Text, "");
      EXPECT_EQ(cell.Value, 0.0);
    }
  }
}

TEST(ValidateCell, LeavesEmptyAndLabelCellsAlone) {
  SheetDocument doc = CopperSheet();
  AppState state;
  doc.At(2, CaColumn) = Cell{"", 3.0};
  // The site column holds labels, so a text that starts with a minus sign and contains points is
  // not checked as a number.
  doc.At(2, SiteColumn) = Cell{"-river e.1.1", 0.0};
  // Empty text produces no message and leaves the stored value 3.0 as it was.
  EXPECT_FALSE(ValidateCell(doc, state, 2, CaColumn));
  EXPECT_FALSE(ValidateCell(doc, state, 2, SiteColumn));
  EXPECT_EQ(doc.At(2, CaColumn).Value, 3.0);
  EXPECT_EQ(doc.At(2, SiteColumn).Text, "-river e.1.1");
}

TEST(ValidateSheet, ChecksStoredValuesOfTheObservationRows) {
  SheetDocument doc = CopperSheet();
  // With two observations, rows 2 and 3 are checked and row 4 is left alone.
  doc.ObservationCount = 2;
  doc.At(2, CaColumn) = Cell{"5.E-5", 0.00005};
  doc.At(2, PHColumn) = Cell{"15.", 15.0};   // too high
  doc.At(3, TempColumn) = Cell{"0", 0.0};    // a missing value read from a file
  doc.At(3, HAColumn) = Cell{"junk", 40.0};  // the stored value is what counts
  doc.At(4, PHColumn) = Cell{"15.", 15.0};   // beyond the observations: untouched

  AppState quiet;
  quiet.ShowValidationMessages = false;
  SheetDocument loaded = doc;
  // With messages off nothing is returned, yet rejected cells are still emptied and accepted ones
  // rewritten from their stored values.
  EXPECT_TRUE(ValidateSheet(loaded, quiet).empty());
  EXPECT_EQ(loaded.At(2, CaColumn).Text, FormatCellValue(0.00005));
  EXPECT_EQ(loaded.At(2, PHColumn).Text, "");
  EXPECT_EQ(loaded.At(2, PHColumn).Value, 0.0);
  // A stored 0 in the temperature column fails the non-zero rule and is emptied.
  EXPECT_EQ(loaded.At(3, TempColumn).Text, "");
  // HA keeps 40 because the stored value, not the text junk, is what gets validated.
  EXPECT_EQ(loaded.At(3, HAColumn).Text, "40.");
  EXPECT_EQ(loaded.At(4, PHColumn).Text, "15.");

  // With messages on, every rejection is reported in visiting order; blank cells are skipped.
  AppState talkative;
  SheetDocument edited = doc;
  const std::vector<std::string> expected = {"pH should be less than 14.",
                                             "Enter a non-zero value for Temp."};
  // talkative is a default AppState and shows messages; the Ca cell at 5e-5 passes, so only the pH
  // and temperature rejections appear, row 2 before row 3.
  EXPECT_EQ(ValidateSheet(edited, talkative), expected);
}

TEST(IsOutOfRange, ComparesTheCellValueWithItsRange) {
  SheetDocument doc = CopperSheet();
  InsertLA50Column(doc, LA50At);
  struct Case {
    int Row;
    int Column;
    Cell Value;
    bool Red;
  };
  // The temperature range 10 to 25 is inclusive at both ends; S at 0.001 and pH at 9.3 are marked;
  // empty cells, the site column and heading row 1 are not; LA50 compares with the Cu limit 30, so
  // 31 is red and 29 is not.
  const Case cases[] = {
      {2, TempColumn, {"9.99", 9.99}, true}, {2, TempColumn, {"10.", 10.0}, false},
      {2, TempColumn, {"25.", 25.0}, false}, {2, TempColumn, {"25.01", 25.01}, true},
      {2, TempColumn, {"", 0.0}, false},     {2, SColumn, {"0.001", 0.001}, true},
      {2, PHColumn, {"9.3", 9.3}, true},     {2, LA50At, {"31.", 31.0}, true},
      {2, LA50At, {"29.", 29.0}, false},     {2, SiteColumn, {"x", -1.0}, false},
      {1, TempColumn, {"x", -1.0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("row " + std::to_string(c.Row) + " column " + std::to_string(c.Column) + " " +
                 c.Value.Text);
    // The cases share one document, and each writes only its own cell before asking.
    doc.At(c.Row, c.Column) = c.Value;
    EXPECT_EQ(IsOutOfRange(doc, c.Row, c.Column), c.Red);
  }
}

}  // namespace
}  // namespace vesk::sheet
