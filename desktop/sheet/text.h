// Text helpers of the desktop: the number templates of the sheet and its files, the number
// check of entered text, trimming and fixed-width fields, and the Windows-1252 codec used at
// every file boundary. All of it is independent of the locale: a point is the decimal
// separator whatever the user's regional settings.
//
// Texts inside the desktop are UTF-8; files are single-byte Windows-1252. Convert with
// Cp1252ToUtf8 when reading and Utf8ToCp1252 when writing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vesk::sheet {

// The number templates. Each rounds half away from zero on the shortest decimal text of the
// double (so 2.675 rounds to 2.68, as a person reading the number expects).
//   "0.###"          fixed, at most 3 decimals, trailing zeros dropped, point always written:
//                    7 -> "7."   0.5 -> "0.5"   12.3456 -> "12.346"
//   "#.###"          as "0.###" without a lone zero before the point: 0.5 -> ".5"; -0.25 -> "-.25"
//   "#E-0#"          one rounded mantissa digit, no point, exponent sign only when negative:
//                    0.0005 -> "5E-4"   1500 -> "2E3"
//   "#.######E+0#"   one digit, point, at most 6 decimals, exponent sign always:
//                    0.0000125 -> "1.25E-5"   2 -> "2.E+0"   0 -> ".E+0"
//   "0.####", "#.####E+0#"  as above with at most 4 decimals.
enum class NumberTemplate {
  Fixed3,        // "0.###"
  Fixed3NoZero,  // "#.###"
  Sci0,          // "#E-0#"
  Sci6,          // "#.######E+0#"
  Fixed4,        // "0.####"
  Sci4,          // "#.####E+0#"
};

std::string FormatNumber(double value, NumberTemplate tmpl);
// The template by its written form ("0.###", ...); an unknown form formats with "0.###".
std::string FormatNumber(double value, std::string_view tmpl);

// The display rule of converted and validated cells: "0.####" from 0.0001 to 9999.9999,
// "#.####E+0#" otherwise (callers leave a zero blank where their rule says so).
std::string FormatCellValue(double value);

// A number with one leading space when it is not negative (" 13"), and without it.
std::string SpacedNumber(long value);
std::string PlainNumber(long value);

// The plain decimal text of a double, as a cell's value is copied to the clipboard: the
// shortest text that reads back as the same double, in fixed notation from 1e-4 to below 1e15
// ("0.0005", "1747.4") and as mantissa "E" exponent outside ("5E-5", "2.5E+16").
std::string DecimalText(double value);

// The entered-number check: empty or blank text passes; otherwise only "+", "-", ".", "e",
// "E" and digits, at most one point and at most one exponent letter. Signs are free in
// number and place ("+-1" passes).
bool IsNumber(std::string_view text);

// The numeric value of a text as the sheet reads it: leading blanks skipped, then the longest
// leading number (sign, digits, point, exponent); 0 when there is none. "12a" reads as 12.
double NumberValue(std::string_view text);

// Blanks (spaces and tabs) removed at both ends.
std::string Trim(std::string_view text);
bool IsBlank(std::string_view text);

// Fixed-width fields of the files, on single-byte text: padded with blanks to exactly n
// characters, a longer text cut to its first n.
std::string RightAlign(std::string_view text, std::size_t n);
std::string LeftAlign(std::string_view text, std::size_t n);

// Windows-1252 <-> UTF-8. Characters without a Windows-1252 byte are written as "?";
// malformed UTF-8 bytes are taken as Windows-1252 bytes.
std::string Cp1252ToUtf8(std::string_view bytes);
std::string Utf8ToCp1252(std::string_view text);

// Length in characters of UTF-8 text, and its first n characters (labels hold 20).
std::size_t Utf8Length(std::string_view text);
std::string Utf8Left(std::string_view text, std::size_t n);

}  // namespace vesk::sheet
