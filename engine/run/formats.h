// Fixed-width number and text cells of the result files.
//
// Every number is rounded to single precision before it is formatted, and the text
// never depends on the locale. A value too large for its cell still gets exactly the
// cell's width (fewer decimals, or "Inf"/"NaN" right-aligned for a value beyond the
// single-precision range).
#pragma once

#include <string>
#include <string_view>

namespace vesk {

// text left-justified in width characters: padded with blanks or cut to its first width.
std::string FitField(std::string_view text, int width);
// text with every control character (below 32, and 127) replaced by '?': a label read
// from a file can then neither drive a terminal nor end a fixed-column row early.
std::string PrintableText(std::string_view text);
inline constexpr bool IsControlChar(char c) {
  return static_cast<unsigned char>(c) < 32 || c == '\x7f';
}
// Scientific, a blank then Sci10: 0.000015 -> "  1.500E-05" (" ##.###^^^^").
std::string Sci11(double value);
// Scientific, sign position, one digit, three decimals, two-digit exponent:
// 0.000015 -> " 1.500E-05", -999 -> "-9.990E+02" ("##.###^^^^").
std::string Sci10(double value);
// Sci10 / Sci11 appended to a line under construction.
void AppendSci10(std::string& line, double value);
void AppendSci11(std::string& line, double value);
// Fixed point, four decimals, width 7: 7.25 -> " 7.2500", 10 -> "10.0000" ("##.####").
std::string PH7(double value);

}  // namespace vesk
