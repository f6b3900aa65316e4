// The input sheet as a document, without widgets: a grid of text cells with a number per cell,
// one observation (water sample) per row from row 2, one parameter per column from column 3,
// and the parameter identifiers that tie each column to a component of the parameter file.
//
// Row 0 holds the headings, row 1 the units, rows 2 to 1001 the observations. Column 0 holds
// the row numbers, column 1 the site label, column 2 the sample label. Parameter ids run from 1
// to 13 + ExtraParamCount: temperature is always 1 and the humic acid fraction always 2, then
// the components in the order the parameter file lists them. The sheet file stores values in
// id order, which is the engine's input order.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "state.h"
#include "units.h"

namespace vesk::sheet {

inline constexpr int SheetRowCount = 1002;
inline constexpr int FirstObservationRow = 2;
inline constexpr int LastObservationRow = 1001;
inline constexpr int MaxObservations = 1000;
inline constexpr int StandardParamCount = 13;
inline constexpr int MaxParamIds = 1000;
inline constexpr int MaxInsertedParams = 987;
inline constexpr int LabelLimit = 20;  // characters of a site or sample label
inline constexpr int SiteColumn = 1;
inline constexpr int SampleColumn = 2;
inline constexpr int FirstParamColumn = 3;

inline constexpr const char* LA50Heading = "LA50";
inline constexpr const char* LA50Unit = "nmol/g wet";

struct Cell {
  std::string Text;    // as shown (UTF-8)
  double Value = 0.0;  // CellValue: the number kept in step with the text
};

// The ids of the thirteen standard parameters.
struct ParamIds {
  int ParTemp = 1;
  int ParHA = 2;
  int ParPH = 3;
  int ParMetal = 4;
  int ParDOC = 5;
  int ParCa = 6;
  int ParMg = 7;
  int ParNa = 8;
  int ParK = 9;
  int ParSO4 = 10;
  int ParCl = 11;
  int ParCarbon = 12;
  int ParS = 13;
};

// Per-id tables.
struct ParamInfo {
  int Column = 0;                // ParamColumn
  std::string Name;              // ParamName: the heading
  std::string Units;             // ParamUnits: the shown unit
  std::string LongName;          // ParamLongName, from the units master file
  double Factor = 0.0;           // ParamFactor: base unit -> shown unit
  std::string Format = "0.###";  // ParamFormat
  double RangeLow = 0.0;         // range limits of the input check, in shown units
  double RangeHigh = 0.0;
};

// Inorganic carbon input: 0 DIC (closed system), 1 alkalinity (closed system, the default),
// 2 pCO2 (open system, not offered).
struct CarbonState {
  int CarbonInput = 1;
  int PreviousCarbonInput = 1;
  bool CarbonInputChanged = false;  // from a change of option until the units window ends
  bool DataUnitsChanged = false;    // a column holding data got a new unit
};

// The Monte Carlo block of a sheet file, kept as texts and written back unchanged in meaning.
// Parameters in the block's own order: temperature, pH, Cu, DOC, HA, Ca, Mg, Na, K, SO4, Cl,
// alkalinity, sulfide. Line r (0..12) has 12 - r correlations, one with each later parameter.
struct MonteCarloBlock {
  std::array<std::string, 13> Median;
  std::array<std::string, 13> Variation;
  std::array<std::string, 78> Correlation;
  // Index into Correlation of the k-th correlation (0-based) of line r (0-based).
  static int CorrelationIndex(int r, int k) { return r * 12 - r * (r - 1) / 2 + k; }
  void Clear();
};

// The component list of a parameter file as the sheet needs it.
struct ParameterComponents {
  std::string MetalName;                // from the "[Metal]:" line
  std::vector<std::string> Components;  // first item of each component line, in file order
};

struct SheetDocument {
  SheetDocument();  // 16 columns, headings, row numbers, the default columns and ids

  std::vector<std::vector<Cell>> Grid;  // Grid[column][row]
  ParamIds Ids;
  std::vector<ParamInfo> Params;  // indexed by id, 0..MaxParamIds; slot 0 unused
  int ExtraParamCount = 0;
  std::vector<int> InsertedParams;  // ids of inserted columns, in insertion order
  int LA50Column = 0;               // sheet column of the LA50 column, 0 when none
  int ObservationCount = 0;
  CarbonState Carbon;
  MonteCarloBlock MonteCarlo;
  std::string Description;  // the description box, line 21 of the sheet file
  bool DataChanged = false;
  bool InputChecked = false;
  UnitsMaster Units;  // the tables the columns were built from

  int ColumnCount() const { return 16 + ExtraParamCount; }
  int LastColumn() const { return 15 + ExtraParamCount; }
  int ParamCount() const { return StandardParamCount + ExtraParamCount; }
  Cell& At(int row, int column) {
    return Grid[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)];
  }
  const Cell& At(int row, int column) const {
    return Grid[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)];
  }
  ParamInfo& Param(int id) { return Params[static_cast<std::size_t>(id)]; }
  const ParamInfo& Param(int id) const { return Params[static_cast<std::size_t>(id)]; }
  // The id whose column is `column`, 0 for the row-number and label columns.
  int IdOfColumn(int column) const;
  // The largest row (2..1001) with a non-blank cell in columns 1 to the last; 1 when none.
  int LastUsedRow() const;
  // The cell of parameter `id` in `row`.
  Cell& ParamCell(int row, int id) { return At(row, Param(id).Column); }
  const Cell& ParamCell(int row, int id) const { return At(row, Param(id).Column); }
};

// Builds ids, headings, units, factors, columns, extra columns and default range limits from a
// parameter file's component list, on a sheet without inserted columns. Reads the units master
// tables from `units` into the document. With MetalIndex 4 the metal's long name becomes
// MetalNames[4].
void LoadParameterColumns(SheetDocument& doc, const ParameterComponents& components,
                          const UnitsMaster& units, AppState& state);

enum class ColumnAction { Insert, Delete };
// Inserts a column for id `id` at sheet column `column` with heading and unit, or deletes the
// inserted column at `column` (pass the heading "LA50" for the LA50 column).
void EditColumn(SheetDocument& doc, ColumnAction action, std::string_view heading,
                std::string_view unit, int column, int id);
// Inserts the LA50 column at `column` (id ExtraParamCount + 14).
void InsertLA50Column(SheetDocument& doc, int column);

enum class ClearForm { Full = 1, Columns = 2 };
// Blanks the sheet (observations and labels for Full; headings, units and parameter cells for
// Columns), deletes all inserted columns, resets the carbon option to alkalinity. Full also
// empties the description and the Monte Carlo block.
void ClearSheet(SheetDocument& doc, ClearForm form);

// What a change of parameter file would lose.
struct ColumnComparison {
  std::vector<std::string> Lost;  // headings of the current columns the new file lacks
  std::string Question;           // "Delete Cu and LA50 columns?"; empty when nothing is lost
};
// `fromBuiltInSelection`: the change comes from choosing a built-in organism and metal, which
// handles the LA50 column itself.
ColumnComparison CompareParameterColumns(const SheetDocument& doc,
                                         const ParameterComponents& newComponents,
                                         const AppState& state, bool fromBuiltInSelection);
// Rebuilds the columns for the new parameter file, deleting the `lost` columns and carrying
// the data of every column whose heading survives (carbon recomputed from the row's pH).
void RefreshSheetColumns(SheetDocument& doc, const std::vector<std::string>& lost,
                         const ParameterComponents& newComponents, const UnitsMaster& units,
                         AppState& state);

// The standard components a parameter file lacks (the metal named by its "[Metal]:" line, "H",
// "DOC", the major ions, "CO3" and "S"): the sheet file and the engine need all of them, so a
// file that lacks one cannot serve the sheet.
std::vector<std::string> MissingStandardComponents(const ParameterComponents& components);

// The heading a component takes in the sheet ("H" -> "pH", "CO3" -> the carbon heading),
// empty for "Gill".
std::string HeadingOfComponent(std::string_view component, int carbonInput);

// Width sharing of the window layout, in any length unit. `widths` are the natural widths of
// columns 0 to the last; `sheetWidth` the width of the sheet. Returns the widths to use.
struct LayoutMetrics {
  int Margin = 250;  // room for the row header and scroll bar (twips)
  int Slack = 35;
  int Step = 10;
};
std::vector<int> ShareColumnWidths(const std::vector<int>& widths, int sheetWidth,
                                   const LayoutMetrics& metrics = {});
// The sample text whose width gives a column's natural width.
std::string ColumnSampleText(const SheetDocument& doc, int column);

}  // namespace vesk::sheet
