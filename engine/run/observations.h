// Observation input: the engine's own layout and the desktop's sheet-file layout.
//
// Engine layout: line 1 holds the observation count N as its first item, lines 2 and 3
// are skipped, lines 4 to N + 3 hold one observation each. Sheet-file layout (/W): 19
// header lines, the count line, 3 more lines (description, headings, units), then the
// observations. LF and lone CR line ends are accepted like CR LF.
#pragma once

#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/model.h"
#include "engine/run/run_types.h"

namespace vesk {

inline constexpr std::string_view MsgTooManyFields = "Too many data fields in input file.";
// Followed by the field count with one leading blank and ").".
inline constexpr std::string_view MsgTooFewFields = "Too few data fields in input file (";
inline constexpr std::string_view MsgNoLA50Column =
    "Must include a valid LA50 column in the input file to run in expert mode.";
inline constexpr std::string_view MsgNegativeLA50 = "Must input valid LA50 to run in expert mode.";

// Separators of an observation line.
inline constexpr bool IsFieldSeparator(char c) { return c == ' ' || c == ','; }
// A line whose separator count exceeds this has too many fields.
inline constexpr int MaxSeparators = 17;
// A line with fewer fields than this is rejected.
inline constexpr int MinFields = 14;
// Lines before the count line of a sheet file, and after it.
inline constexpr int SheetHeaderLines = 19;
inline constexpr int SheetLinesAfterCount = 3;
inline constexpr int NativeLinesAfterCount = 2;
// Observation counts are 16-bit in the file format.
inline constexpr int MaxObsCount = 32767;
// A metal input at or below this asks for the LC50; the metal slot then holds the
// search's start, MetalSearchStart.
inline constexpr double MetalNotGiven = -990.0;
// Start total of each organic site component (a single-precision value).
inline constexpr float OrganicSiteStart = 0.0001f;

struct ObservationReader {
  std::istream* in = nullptr;
  std::string fileName;  // for messages
  bool nativeFormat = true;
  long lineNumber = 0;  // lines consumed so far
  int obsCount = 0;
  int obsRead = 0;
  std::vector<std::string> fields;  // of the last observation line read
  // InputComponents of the run's model and their names in messages ("pH", "DOC",
  // "Ca value"), set by the first read.
  std::vector<int> inputs;
  std::vector<std::string> inputNames;
};

// Reads the header of the observation file up to the first observation line and gives
// the observation count in reader.obsCount. Fails with a message naming the file and
// line when the count line is missing, not a number, negative or beyond MaxObsCount.
SolveResult OpenObservationFile(std::istream& in, const std::string& fileName,
                                const RunOptions& options, ObservationReader& reader);

// Reads the next observation into obs and obsTotals (solver units): slot 1 the hydrogen
// total 10^-pH, the DOC slot as organic matter in g/L (OrganicMatterPerMgC), the metal
// slot in mol/L (MetalSearchStart in toxicity mode), the sixteen organic site slots
// OrganicSiteStart. The gill slot of obsTotals must already hold GillSiteTotal (expert LA50s are
// scaled by it); obsTotals is grown to NComp + 1 slots if it is shorter. The solver state is the
// run's to set (SetObservationStart). A file that ends before reader.obsCount observations fails
// with a message giving how many were read. The line must hold exactly the fields the model reads:
// the labels (and in a sheet file the flag), temperature, humic acid, one value per InputComponents
// entry and, in expert mode, the LA50; each value must be a number filling its whole field.
SolveResult ReadObservation(ObservationReader& reader, const RunOptions& options,
                            const ChemicalModel& model, Observation& obs,
                            std::vector<double>& obsTotals);

// Bounds of the values of an observation that is solved. The file format itself sets
// none; these keep out what no water has and what the chemistry cannot take (the
// mass balances of a negative total, an ionic strength beyond any activity model).
inline constexpr double MinPH = 0.0, MaxPH = 14.0;
inline constexpr double MinTempC = 0.0, MaxTempC = 100.0;
inline constexpr double MaxConcentration = 10.0;  // mol/L
inline constexpr double MaxDOC = 1000.0;          // mg C/L

// "Observation 17 (\"River A\")", or with a site label (sheet file)
// "Observation 17 (site \"Upper\", sample \"River A\")"; labels without their quotes
// and padding.
std::string DescribeObservation(int number, const Observation& obs);

// Checks the values of the observation just read (number `number`) before it is solved:
// each a number, pH, temperature and humic fraction within their bounds, every
// concentration 0 or above and within its bound (a metal marked as not given passes),
// and in expert mode a finite LA50. The message names the file, line and observation.
SolveResult CheckObservationValues(const ObservationReader& reader, const RunOptions& options,
                                   const ChemicalModel& model, const Observation& obs, int number);

// Fields of a line, separators blank and comma. A double quote starts a quoted field
// that runs to the next double quote and keeps both quotes; separators inside it belong
// to it. Unquoted fields run between separators; fields are never empty; a quote left
// open at the end of the line gives no field.
std::vector<std::string> SplitFields(std::string_view line);
// Separator runs outside quotes plus closing quotes, not counting a separator that ends
// the line: fields - 1 for unquoted fields, the field count for a sheet-file line.
int CountSeparators(std::string_view line);
// The number at the start of text (blanks skipped, sign, digits, point, exponent E or D);
// 0 when text does not start with a number.
double LeadingNumber(std::string_view text);

}  // namespace vesk
