// Reading a parameter file into the chemical model, with the organic binding expansion,
// the phase assignment and the solver's component bookkeeping.
#pragma once

#include <istream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "engine/model/model.h"

namespace vesk {

// Messages of the load, word for word.
inline constexpr std::string_view MsgNotParameterFile = " is not a TALVEN/COLUMN data file.";
inline constexpr std::string_view MsgTooManyComponents = "Number of components is greater than maximum.";
inline constexpr std::string_view MsgTooManySpecies = "Number of species is greater than maximum.";
inline constexpr std::string_view MsgTooManyPhases = "Number of phases is greater than maximum.";
inline constexpr std::string_view MsgTooManyLists = "Number of lists is greater than maximum.";
// "A charge of zero was specified for a charge fraction component (" + name + " )."
inline constexpr std::string_view MsgZeroChargeFraction =
    "A charge of zero was specified for a charge fraction component (";
// "The species " + name + " appears in more than one linked list."
inline constexpr std::string_view MsgTwoLists = " appears in more than one linked list.";
// "File " + name + " not found."
std::string FileNotFoundMessage(const std::string& name);

inline constexpr std::string_view ParameterFileHeader = "Column model parameter file";

// Loads the parameter file at path into model (replacing its contents). On failure the
// result holds the message to show and the model is left as it was. On success the
// special references (MetalComp, GillComp, DOCComp, GillMetal[].Species) and
// EntryOfComp are filled.
SolveResult LoadParameterFile(const std::string& path, ChemicalModel& model);

// The same from a stream; fileName names the file in messages and its folder is where
// the organic binding database is looked for when the name alone does not find it.
SolveResult LoadParameterFile(std::istream& in, const std::string& fileName, ChemicalModel& model);

// Reads only the parameter file's own contents (no organic expansion, no phase
// assignment): a model of the file's counts, settings and keyword entries.
SolveResult ReadParameterFile(std::istream& in, const std::string& fileName, ChemicalModel& model);

// An input error inside a reader; carries the full message (file and line included).
class LoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Comma-separated records and whole lines of the parameter file and the organic binding
// database. A text field runs to the next comma or the line end and is trimmed; a
// number field also ends at a blank. A record may continue on the next line; text
// left after a record's last field (other than blanks and commas) is an error, since
// it would shift every later field. LF and CR LF line ends are accepted.
class FieldReader {
 public:
  FieldReader(std::istream& in, std::string fileName) : in_(in), fileName_(std::move(fileName)) {}

  // Next whole line (the rest of a started line is dropped); false at the end of the file.
  bool NextLine(std::string& line);
  // Skips one line; what names what was expected when the file has ended.
  void SkipLine(std::string_view what);

  std::string Text(std::string_view what);
  double Number(std::string_view what);
  // A number field kept in single precision; a magnitude beyond its range is an error.
  float Single(std::string_view what);
  // A 16-bit integer field (a fractional value is rounded).
  int Integer(std::string_view what);
  void EndRecord(std::string_view what);

  int Line() const { return line_; }
  const std::string& FileName() const { return fileName_; }
  // Throws a LoadError "<file>, line <n>: <text>".
  [[noreturn]] void Fail(std::string_view text) const;
  [[noreturn]] void FailAtEnd(std::string_view what) const;

 private:
  void StartField(std::string_view what);

  std::istream& in_;
  std::string fileName_;
  std::string cur_;
  size_t pos_ = 0;
  bool open_ = false;  // cur_ holds a line whose fields are being read
  int line_ = 0;
};

// Text helpers shared by the readers.
std::string TrimField(std::string_view text);
// Parses the whole text as a number (optional sign, decimal or E notation); false if it
// is not one.
bool ParseNumber(std::string_view text, double& value);

// Longest line the readers take, its line end excluded. Every line of these files is
// far shorter; a longer one, or one holding a NUL character, is no text file of ours
// (a binary file, or a device that never ends a line) and ends the read.
inline constexpr size_t MaxLineLength = 65536;
enum class LineRead { Ok, End, TooLong, Nul };
// Reads one line without its end (LF, CR LF or a lone CR) from in, at most
// MaxLineLength characters; End when the file has ended before the line. A UTF-8
// byte-order mark at the start of the stream is skipped.
LineRead ReadTextLine(std::istream& in, std::string& line);
// What is wrong with a line that gave TooLong or Nul, to follow "line <n> ".
std::string LineFault(LineRead fault);

}  // namespace vesk
