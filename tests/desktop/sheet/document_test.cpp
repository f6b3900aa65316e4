/*
 * Tests how SheetDocument builds and keeps its parameter columns. It covers loading them from a
 * component list and units, the map from ids to columns, inserting and deleting columns (including
 * the LA50 column), clearing the sheet, comparing against a new component list, refreshing columns
 * so data follows its heading, and the arithmetic that shares window width among columns.
 * ExpectConsistent is the invariant every editing test ends with: each id from 1 to ParamCount
 * owns one distinct column in the parameter range, and that column's heading equals the id's Name.
 * Starting documents, components and units come from the support helpers.
 */
#include "sheet/document.h"

#include <gtest/gtest.h>

#include "sheet/text.h"
#include "support.h"

namespace vesk::sheet {
namespace {

using test::DefaultComponents;
using test::DefaultDocument;
using test::ShippedUnits;

// Headings of columns 3 to the last, in column order.
std::vector<std::string> Headings(const SheetDocument& doc) {
  // Row 0 holds the headings.
  std::vector<std::string> out;
  for (int column = FirstParamColumn; column <= doc.LastColumn(); ++column)
    out.push_back(doc.At(0, column).Text);
  return out;
}

// Every id's column is that id's heading's column, and every column has exactly one id.
void ExpectConsistent(const SheetDocument& doc) {
  // The vector is indexed by column number, so every parameter column must be below ColumnCount.
  std::vector<int> owner(static_cast<std::size_t>(doc.ColumnCount()), 0);
  for (int id = 1; id <= doc.ParamCount(); ++id) {
    const int column = doc.Param(id).Column;
    ASSERT_GE(column, FirstParamColumn) << "id " << id;
    ASSERT_LE(column, doc.LastColumn()) << "id " << id;
    EXPECT_EQ(owner[static_cast<std::size_t>(column)], 0) << "column " << column << " has two ids";
    owner[static_cast<std::size_t>(column)] = id;
    EXPECT_EQ(doc.At(0, column).Text, doc.Param(id).Name) << "id " << id;
  }
  // Grid holds one entry for each column.
  EXPECT_EQ(static_cast<int>(doc.Grid.size()), doc.ColumnCount());
}

TEST(ParameterColumns, DefaultFileGivesTheStandardColumnsAndIds) {
  AppState state;
  const SheetDocument doc = DefaultDocument(state);
  EXPECT_EQ(Headings(doc), (std::vector<std::string>{"Temp.", "pH", "Cu", "DOC", "HA", "Ca", "Mg",
                                                     "Na", "K", "SO4", "Cl", "Alkalinity", "S"}));
  const ParamIds& ids = doc.Ids;
  // Id order differs from column order: HA is id 2 yet sits in column 7, while pH is id 3 in
  // column 4. The loop checks both the id number and its column.
  const std::pair<int, int> idAndColumn[] = {
      {ids.ParTemp, 3}, {ids.ParHA, 7},      {ids.ParPH, 4},  {ids.ParMetal, 5}, {ids.ParDOC, 6},
      {ids.ParCa, 8},   {ids.ParMg, 9},      {ids.ParNa, 10}, {ids.ParK, 11},    {ids.ParSO4, 12},
      {ids.ParCl, 13},  {ids.ParCarbon, 14}, {ids.ParS, 15}};
  for (int expectedId = 1; expectedId <= 13; ++expectedId) {
    EXPECT_EQ(idAndColumn[expectedId - 1].first, expectedId);
    EXPECT_EQ(doc.Param(expectedId).Column, idAndColumn[expectedId - 1].second);
  }
  EXPECT_EQ(doc.ExtraParamCount, 0);
  EXPECT_EQ(doc.At(1, 3).Text,
            "\xC2\xB0"
            "C");
  EXPECT_EQ(doc.At(1, 5).Text, "ug/L");
  EXPECT_DOUBLE_EQ(doc.Param(ids.ParMetal).Factor, 1e6 * 63.546);
  EXPECT_DOUBLE_EQ(doc.Param(ids.ParCa).Factor, 1000 * 40.078);
  EXPECT_EQ(doc.Param(ids.ParCa).LongName, "Calcium");
  EXPECT_EQ(doc.At(0, 1).Text, "Site Label");
  // Column 0 numbers the observations: row 1001 shows "1000", so the observation rows 2 to 1001
  // show 1 to 1000.
  EXPECT_EQ(doc.At(1001, 0).Text, "1000");
  EXPECT_DOUBLE_EQ(doc.Param(ids.ParCl).RangeHigh, 279.72);
  ExpectConsistent(doc);
}

TEST(ParameterColumns, ExtraComponentGetsItsOwnColumnAndGillNone) {
  AppState state;
  SheetDocument doc;
  // "Fe" is not a standard component. It gets a column between Cl and the carbon column, and every
  // later column moves right by one.
  LoadParameterColumns(
      doc, {"Cu", {"H", "Cu", "DOC", "Ca", "Mg", "Na", "K", "SO4", "Cl", "Fe", "CO3", "S"}},
      ShippedUnits(), state);
  EXPECT_EQ(Headings(doc),
            (std::vector<std::string>{"Temp.", "pH", "Cu", "DOC", "HA", "Ca", "Mg", "Na", "K",
                                      "SO4", "Cl", "Fe", "Alkalinity", "S"}));
  EXPECT_EQ(doc.ExtraParamCount, 1);
  // The extra component takes id 12, which pushes the carbon and S ids to 13 and 14.
  EXPECT_EQ(doc.InsertedParams, std::vector<int>{12});
  EXPECT_EQ(doc.Ids.ParCarbon, 13);
  EXPECT_EQ(doc.Ids.ParS, 14);
  EXPECT_EQ(doc.Param(doc.Ids.ParCarbon).Column, 15);
  EXPECT_EQ(doc.Param(doc.Ids.ParS).Column, 16);
  EXPECT_EQ(doc.Param(12).RangeHigh, 1e6);
  // A component with no entry in the units file gets a RangeHigh of 1e6 and a Factor of 0.
  EXPECT_EQ(doc.Param(12).Factor, 0.0);  // not in the units master file
  ExpectConsistent(doc);
}

TEST(ParameterColumns, NamesAreCaseSensitiveAndUserMetalTakesItsLongName) {
  AppState state;
  // With the user-selected metal index, loading stores the long name of the file's metal.
  state.MetalIndex = UserSelectedMetal;
  SheetDocument doc;
  const ParameterComponents zinc{
      "Zn", {"H", "Zn", "DOC", "ca", "Mg", "Na", "K", "SO4", "Cl", "CO3", "S"}};
  LoadParameterColumns(doc, zinc, ShippedUnits(), state);
  EXPECT_EQ(state.MetalNames[UserSelectedMetal], "Zinc");
  // Name matching is case-sensitive, so "ca" becomes an extra column.
  EXPECT_EQ(doc.InsertedParams.size(), 1u);  // "ca" is not calcium
  EXPECT_EQ(doc.Param(doc.InsertedParams[0]).Name, "ca");
  // Calcium still owns a column, and the file is reported as lacking it.
  EXPECT_EQ(doc.Param(doc.Ids.ParCa).Name, "Ca");
  ExpectConsistent(doc);
  EXPECT_EQ(MissingStandardComponents(zinc), std::vector<std::string>{"Ca"});
  EXPECT_TRUE(MissingStandardComponents(DefaultComponents()).empty());
  // A missing metal name is reported first, as "[Metal]".
  EXPECT_EQ(MissingStandardComponents({"", {"H"}}).front(), "[Metal]");
}

TEST(ParameterColumns, CarbonHeadingFollowsTheCarbonOption) {
  // CarbonInput values 0, 1 and 2 choose the carbon heading.
  for (const auto& [option, heading] : {std::pair{0, "DIC"}, {1, "Alkalinity"}, {2, "pCO2"}}) {
    AppState state;
    SheetDocument doc;
    doc.Carbon.CarbonInput = option;
    LoadParameterColumns(doc, DefaultComponents(), ShippedUnits(), state);
    EXPECT_EQ(doc.Param(doc.Ids.ParCarbon).Name, heading);
  }
}

TEST(EditColumn, InsertAndDeleteMoveCellsIdsAndTheLA50Column) {
  AppState state;
  SheetDocument doc = DefaultDocument(state);
  doc.At(2, 15).Text = "1E-10";  // sulfide of observation 1
  doc.At(2, 15).Value = 1e-10;
  doc.ObservationCount = 1;

  // LA50 goes into column 16, just right of S in column 15, and gets id 14. Its range is taken
  // from the metal.
  InsertLA50Column(doc, 16);
  EXPECT_EQ(doc.LA50Column, 16);
  EXPECT_EQ(doc.InsertedParams, std::vector<int>{14});
  EXPECT_EQ(doc.At(0, 16).Text, "LA50");
  EXPECT_EQ(doc.At(1, 16).Text, "nmol/g wet");
  EXPECT_EQ(doc.Param(14).RangeHigh, 30);  // copper's gill site density
  ExpectConsistent(doc);

  // An extra column before the LA50 column moves it and the cells right of the insertion.
  EditColumn(doc, ColumnAction::Insert, "Fe", "mg/L", 14, 15);
  EXPECT_EQ(doc.LA50Column, 17);
  EXPECT_EQ(doc.Param(doc.Ids.ParCarbon).Column, 15);
  EXPECT_EQ(doc.At(2, 16).Text, "1E-10");
  EXPECT_EQ(doc.At(2, 14).Text, "");
  ExpectConsistent(doc);

  // Deleting the extra column (id 15 of 15) gives everything back.
  EditColumn(doc, ColumnAction::Delete, "Fe", "", 14, 0);
  EXPECT_EQ(doc.LA50Column, 16);
  EXPECT_EQ(doc.At(2, 15).Text, "1E-10");
  ExpectConsistent(doc);

  // Deleting the LA50 column also clears LA50Column and the count of extra columns.
  EditColumn(doc, ColumnAction::Delete, "LA50", "", 16, 0);
  EXPECT_EQ(doc.LA50Column, 0);
  EXPECT_EQ(doc.ExtraParamCount, 0);
  EXPECT_TRUE(doc.InsertedParams.empty());
  ExpectConsistent(doc);
}

TEST(EditColumn, DeletingAnEarlierIdRenumbersTheLaterOnes) {
  AppState state;
  SheetDocument doc;
  LoadParameterColumns(
      doc, {"Cu", {"H", "Cu", "DOC", "Fe", "Ca", "Mg", "Na", "K", "SO4", "Cl", "CO3", "S"}},
      ShippedUnits(), state);
  // ids: 1 Temp, 2 HA, 3 pH, 4 Cu, 5 DOC, 6 Fe (column 8), 7 Ca ... 13 carbon, 14 S
  ASSERT_EQ(doc.Param(6).Name, "Fe");
  const int feColumn = doc.Param(6).Column;
  doc.At(2, doc.Param(doc.Ids.ParCa).Column).Text = "20";
  // When Fe is removed, every later id moves down by one: Ca takes id 6 and Fe's column, along
  // with its data, and id 14 is left with no name.
  EditColumn(doc, ColumnAction::Delete, "Fe", "", feColumn, 0);
  EXPECT_EQ(doc.Ids.ParCa, 6);
  EXPECT_EQ(doc.Param(6).Name, "Ca");
  EXPECT_EQ(doc.Param(doc.Ids.ParCa).Column, feColumn);
  EXPECT_EQ(doc.At(2, feColumn).Text, "20");
  EXPECT_EQ(doc.Ids.ParS, 13);
  EXPECT_EQ(doc.Param(14).Name, "");
  ExpectConsistent(doc);
}

TEST(ClearSheet, FullAndColumnForms) {
  AppState state;
  SheetDocument doc = DefaultDocument(state);
  doc.At(2, 1).Text = "site";
  doc.At(2, 3).Text = "20";
  doc.At(2, 3).Value = 20;
  doc.Description = "a description";
  doc.MonteCarlo.Median[0] = "12";
  doc.Carbon.CarbonInput = 0;
  doc.DataChanged = true;
  InsertLA50Column(doc, 16);

  // The copy lets both clear forms start from the same data.
  SheetDocument columns = doc;
  // The Columns form clears the parameter headings and data and the LA50 column. It keeps the
  // labels, description and Monte Carlo medians, resets CarbonInput to 1, and clears DataChanged.
  ClearSheet(columns, ClearForm::Columns);
  EXPECT_EQ(columns.At(2, 1).Text, "site");  // labels stay
  EXPECT_EQ(columns.At(2, 3).Text, "");
  EXPECT_EQ(columns.At(0, 3).Text, "");
  EXPECT_EQ(columns.Description, "a description");
  EXPECT_EQ(columns.MonteCarlo.Median[0], "12");
  EXPECT_EQ(columns.ColumnCount(), 16);
  EXPECT_EQ(columns.LA50Column, 0);
  EXPECT_EQ(columns.Carbon.CarbonInput, 1);
  EXPECT_FALSE(columns.DataChanged);

  // The Full form also empties the labels, description and medians, but restores the "Site Label"
  // heading. Both forms end with 16 columns.
  ClearSheet(doc, ClearForm::Full);
  EXPECT_EQ(doc.At(2, 1).Text, "");
  EXPECT_EQ(doc.At(2, 3).Value, 0.0);
  EXPECT_EQ(doc.At(0, 1).Text, "Site Label");
  EXPECT_EQ(doc.Description, "");
  EXPECT_EQ(doc.MonteCarlo.Median[0], "");
  EXPECT_EQ(doc.ColumnCount(), 16);
}

TEST(CompareParameterColumns, NamesTheColumnsANewFileWouldLose) {
  AppState state;
  SheetDocument doc = DefaultDocument(state);
  ParameterComponents silver{
      "Ag", {"H", "Ag", "DOC", "Ca", "Mg", "Na", "K", "SO4", "Cl", "CO3", "S", "Gill"}};

  // Ag replaces Cu, so only the Cu column would be lost.
  auto c = CompareParameterColumns(doc, silver, state, true);
  EXPECT_EQ(c.Lost, std::vector<std::string>{"Cu"});
  EXPECT_EQ(c.Question, "Delete Cu columns?");

  InsertLA50Column(doc, 16);
  // With an LA50 column present, a false final argument adds LA50 to the question, while true
  // leaves it out.
  EXPECT_EQ(CompareParameterColumns(doc, silver, state, false).Question,
            "Delete Cu and LA50 columns?");
  EXPECT_EQ(CompareParameterColumns(doc, silver, state, true).Question, "Delete Cu columns?");

  ParameterComponents small{"Cu", {"H", "Cu", "DOC", "Ca", "Mg", "CO3"}};
  // Several names are joined with commas, with "and" before the last one.
  EXPECT_EQ(CompareParameterColumns(doc, small, state, true).Question,
            "Delete Na, K, SO4, Cl and S columns?");
  EXPECT_TRUE(CompareParameterColumns(doc, DefaultComponents(), state, true).Question.empty());
}

TEST(RefreshSheetColumns, CarriesDataByHeadingAndRecomputesCarbon) {
  AppState state;
  SheetDocument doc = DefaultDocument(state);
  const ParamIds ids = doc.Ids;
  // Writes both the Value and its display text, as user input would.
  auto put = [&](int row, int id, double value) {
    doc.ParamCell(row, id).Value = value;
    doc.ParamCell(row, id).Text = FormatCellValue(value);
  };
  put(2, ids.ParTemp, 20);
  put(2, ids.ParPH, 7);
  put(2, ids.ParCa, 17.474);
  put(2, ids.ParMetal, 12);
  put(2, ids.ParCarbon, 50);  // mg/L CaCO3 at pH 7
  put(3, ids.ParCarbon, 40);  // no pH: stored as is
  doc.At(3, SiteColumn).Text = "second";

  // Copper to a model with an extra component before calcium and no copper.
  ParameterComponents next{
      "Ag", {"H", "Ag", "DOC", "Fe", "Ca", "Mg", "Na", "K", "SO4", "Cl", "CO3", "S"}};
  const auto cmp = CompareParameterColumns(doc, next, state, true);
  // The Lost list from the comparison drives what the refresh drops.
  RefreshSheetColumns(doc, cmp.Lost, next, ShippedUnits(), state);
  const ParamIds& n = doc.Ids;
  EXPECT_EQ(doc.ObservationCount, 2);
  // Fe now sits before Ca, so ids and columns have moved, yet each value is found again under its
  // heading.
  EXPECT_EQ(doc.ParamCell(2, n.ParTemp).Text, "20.");
  EXPECT_EQ(doc.ParamCell(2, n.ParPH).Text, "7.");
  EXPECT_NEAR(doc.ParamCell(2, n.ParCa).Value, 17.474, 1e-9);
  EXPECT_EQ(doc.ParamCell(2, n.ParCa).Text, "17.474");
  // At pH 7 the recomputed carbon value comes back as 50. Row 3, which has no pH, keeps 40
  // unchanged.
  EXPECT_NEAR(doc.ParamCell(2, n.ParCarbon).Value, 50, 1e-9);
  EXPECT_NEAR(doc.ParamCell(3, n.ParCarbon).Value, 40, 1e-9);
  EXPECT_EQ(doc.ParamCell(2, n.ParMetal).Text, "");  // silver: copper's value was not carried
  EXPECT_EQ(doc.At(3, SiteColumn).Text, "second");
  EXPECT_EQ(doc.At(0, doc.Param(n.ParMetal).Column).Text, "Ag");
  ExpectConsistent(doc);
}

TEST(RefreshSheetColumns, KeepsTheDICOptionAndItsData) {
  AppState state;
  SheetDocument doc;
  doc.Carbon.CarbonInput = 0;
  LoadParameterColumns(doc, DefaultComponents(), ShippedUnits(), state);
  doc.ParamCell(2, doc.Ids.ParCarbon).Text = "1.2";  // mg C/L
  doc.ParamCell(2, doc.Ids.ParCarbon).Value = 1.2;
  ParameterComponents zinc{"Zn",
                           {"H", "Zn", "DOC", "Ca", "Mg", "Na", "K", "SO4", "Cl", "CO3", "S"}};
  const auto cmp = CompareParameterColumns(doc, zinc, state, true);
  RefreshSheetColumns(doc, cmp.Lost, zinc, ShippedUnits(), state);
  EXPECT_EQ(doc.Param(doc.Ids.ParCarbon).Name, "DIC");
  // Under the DIC option the carbon value is carried across as it was.
  EXPECT_NEAR(doc.ParamCell(2, doc.Ids.ParCarbon).Value, 1.2, 1e-9);
}

TEST(WindowLayout, SharesSpareWidthAndFitsColumnsFromTheRight) {
  // Wide window: 100 spare (after the margin) among 3 columns -> 30 each, remainder to column 1.
  const std::vector<int> widths = {50, 100, 100, 100};
  const LayoutMetrics m{10, 5, 10};
  std::vector<int> wide = ShareColumnWidths(widths, 360 + 100, m);
  // Column 0 keeps its width. The others share the spare width, and column 1 also takes the
  // leftover part.
  EXPECT_EQ(wide, (std::vector<int>{50, 100 + 30 + 5, 130, 130}));
  EXPECT_EQ(wide[0] + wide[1] + wide[2] + wide[3] + m.Margin + m.Slack, 460);

  // Narrow window: room 300 - 50 - 10 = 240 fits the last two columns with 40 to share.
  std::vector<int> narrow = ShareColumnWidths(widths, 300, m);
  EXPECT_EQ(narrow[1], 100);
  EXPECT_EQ(narrow[2] + narrow[3] + narrow[0] + m.Margin + m.Slack, 300);
  EXPECT_EQ(narrow[3], 100 + 20 - 10);

  AppState state;
  const SheetDocument doc = DefaultDocument(state);
  // ColumnSampleText gives a fixed text for each column: seven nines for column 0, the unit padded
  // with spaces for HA and the carbon column, and a number pattern for column 8.
  EXPECT_EQ(ColumnSampleText(doc, 0), "9999999");
  EXPECT_EQ(ColumnSampleText(doc, 7), "   fraction");  // HA
  EXPECT_EQ(ColumnSampleText(doc, 14), "  mg/L CaCO3");
  EXPECT_EQ(ColumnSampleText(doc, 8), "11.234E-01");
}

}  // namespace
}  // namespace vesk::sheet
