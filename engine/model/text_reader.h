// Reading outside text: whole lines of any line-end convention, comma-separated records
// of the parameter file and the organic binding database, and numbers. Every reader of
// the engine takes its lines and numbers from here.
#pragma once

#include <cstddef>
#include <istream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace vesk {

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

// The text without its leading and trailing blanks and tabs.
std::string TrimField(std::string_view text);
// The text in single quotes, as messages show a found value.
std::string Quoted(std::string_view text);

// Numbers. One scanner reads the number at the start of a text: blanks skipped, an
// optional sign, digits with at most one point (at least one digit), then an optional
// exponent E or D with an optional sign and at least one digit. It also notes the
// spellings only some files may use, so that each reader applies its rule to one scan.
struct ScannedNumber {
  size_t length = 0;  // characters consumed, leading blanks included; 0 when no number
  double value = 0.0;
  bool fortranExponent = false;  // 1D2 for 100
  bool pointZero = false;        // ".E+0", the desktop's spelling of zero
  bool outOfRange = false;       // beyond the double range: value is 0 or +-HUGE_VAL
};
ScannedNumber ScanNumber(std::string_view text);

// The decimal rule of the parameter file and the organic binding database: the whole
// text is one number in plain decimal or E notation (one leading '+' allowed), without
// leading blanks, D exponents or a point without digits, and within the double range.
// False when the text is not such a number.
bool ParseDecimalNumber(std::string_view text, double& value);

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
