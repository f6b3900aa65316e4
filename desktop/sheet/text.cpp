/*
 * Turns doubles into cell and file texts, reads number texts back, pads and trims, and converts
 * between code page 1252 bytes and UTF-8. Number formatting goes through a Decimal: ToDecimal
 * takes the shortest round-trip digits from to_chars, RoundDigits rounds that digit string half
 * away from zero, and FormatFixed or FormatScientific lays the digits out. FormatNumber maps
 * template names to these. The encoding functions share the Cp1252High table with DecodeUtf8 and
 * AppendUtf8, and bytes that are not valid UTF-8 pass through as single bytes.
 */
#include "text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace vesk::sheet {
namespace {

// A non-negative decimal number as its digits and the position of the point: the value is
// 0.d1d2d3... x 10^Point, so "123.45" is digits "12345" with Point 3.
struct Decimal {
  std::string Digits;  // no leading zeros; empty for zero
  int Point = 0;
};

// The shortest decimal text that reads back as the same double.
Decimal ToDecimal(double magnitude) {
  Decimal d;
  // Zero, infinity and NaN give empty digits, which both formatters print as zero.
  if (magnitude == 0.0 || !std::isfinite(magnitude)) return d;
  char buf[64];
  // Scientific form without a precision is the shortest text that reads back exactly, e.g. 123.45
  // gives "1.2345e+02".
  auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
  std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
  const std::size_t e = s.find('e');
  // The mantissa without its point: "1.2345" becomes "12345".
  for (std::size_t i = 0; i < e; ++i)
    if (s[i] != '.') d.Digits.push_back(s[i]);
  int exponent = 0;
  // A '+' is skipped because from_chars refuses it; exponent 2 gives Point 3, since the value is
  // 0.d1d2... x 10^(exponent+1).
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exponent);
  d.Point = exponent + 1;
  while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
  return d;
}

// Keeps `keep` digits (counted from the first digit) and rounds half away from zero on the
// next one. A carry out of the first digit adds a digit and moves the point.
void RoundDigits(Decimal& d, int keep) {
  if (keep < 0) {
    d.Digits.clear();
    return;
  }
  // No digit beyond the kept ones means the value is already exact at this precision.
  if (static_cast<int>(d.Digits.size()) <= keep) return;
  const bool up = d.Digits[static_cast<std::size_t>(keep)] >= '5';
  d.Digits.resize(static_cast<std::size_t>(keep));
  if (up) {
    int i = keep - 1;
    // Carry example: "9996" kept to 3 becomes "999", rounds up, the nines turn to zeros, i reaches
    // -1, '1' goes in front and Point rises, so 0.9996 becomes digits "1" with Point 1, that is 1.
    while (i >= 0 && d.Digits[static_cast<std::size_t>(i)] == '9') {
      d.Digits[static_cast<std::size_t>(i)] = '0';
      --i;
    }
    if (i >= 0) {
      ++d.Digits[static_cast<std::size_t>(i)];
    } else {
      d.Digits.insert(d.Digits.begin(), '1');
      ++d.Point;
    }
  }
  while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
}

std::string FormatFixed(double value, int decimals, bool leadingZero) {
  Decimal d = ToDecimal(std::fabs(value));
  if (!d.Digits.empty()) {
    // Rounding to `decimals` places keeps Point + decimals digits; when that is 0 the
    // first digit decides whether the value rounds up to one unit of the last place.
    const int keep = d.Point + decimals;
    // A negative keep means the value is below half the last place: 0.00004 (digits "4", Point -4)
    // with 3 decimals gives keep -1 and prints as zero.
    if (keep < 0) {
      d.Digits.clear();
    } else if (keep == 0) {
      // Example: 0.0006 has Point -3, so keep is 0; '6' rounds up to digits "1" with Point -2,
      // printed as ".001" after the whole part.
      if (d.Digits[0] >= '5') {
        d.Digits = "1";
        d.Point = 1 - decimals;
      } else {
        d.Digits.clear();
      }
    } else {
      RoundDigits(d, keep);
    }
  }
  std::string whole, fraction;
  if (!d.Digits.empty()) {
    // Digits before Point form the whole part, padded with zeros when Point passes the last digit:
    // "12" with Point 4 gives "1200".
    for (int i = 0; i < d.Point; ++i)
      whole.push_back(i < static_cast<int>(d.Digits.size()) ? d.Digits[static_cast<std::size_t>(i)]
                                                            : '0');
    // A negative Point starts the fraction with zeros: digits "1", Point -2 gives "001".
    for (int i = d.Point; i < static_cast<int>(d.Digits.size()); ++i)
      fraction.push_back(
          i < 0 ? '0' : d.Digits[static_cast<std::size_t>(i)]);  // zeros after the point first
  }
  // The point is always written, so 12 prints as "12." and zero as "0."; the no-leading-zero form
  // prints 0.5 as ".5" and zero as ".".
  if (whole.empty() && leadingZero) whole.push_back('0');
  std::string out;
  // The sign is dropped when rounding left no digits, so -0.0001 with three decimals prints as
  // "0.".
  if (value < 0 && !d.Digits.empty()) out.push_back('-');
  out += whole;
  out.push_back('.');
  out += fraction;
  return out;
}

std::string FormatScientific(double value, int decimals, bool withPoint, bool plusSign) {
  Decimal d = ToDecimal(std::fabs(value));
  std::string out;
  if (value < 0 && !d.Digits.empty()) out.push_back('-');
  int exponent = 0;
  if (!d.Digits.empty()) {
    // Rounding to 1 + decimals significant digits can carry: 9.99995 with 4 decimals becomes
    // digits "1" with Point 2, so the exponent is taken only after rounding and gives "1.E+1".
    RoundDigits(d, 1 + decimals);
    exponent = d.Point - 1;
    out.push_back(d.Digits[0]);
  } else if (!withPoint) {
    out.push_back('0');
  }
  if (withPoint) {
    out.push_back('.');
    // Only the digits left after rounding and trimming follow the point, so 1.5 with Sci4 gives
    // "1.5E+0".
    if (d.Digits.size() > 1) out.append(d.Digits, 1, std::string::npos);
  }
  out.push_back('E');
  if (exponent < 0) {
    out.push_back('-');
  } else if (plusSign) {
    out.push_back('+');
  }
  // The exponent has no padding: 0.00012 with Sci0 gives "1E-4".
  out += std::to_string(std::abs(exponent));
  return out;
}

// Code points for bytes 0x80 to 0x9F, indexed by byte - 0x80; entries of 0xFFFD are never matched
// when mapping back.
constexpr std::array<char16_t, 32> Cp1252High = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Writes one code point as one to four UTF-8 bytes, the lead byte carrying the length.
void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Decodes one UTF-8 sequence at text[i]; returns its length, or 0 when malformed.
std::size_t DecodeUtf8(std::string_view text, std::size_t i, std::uint32_t& cp) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  std::size_t len = 0;
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    cp = b0 & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text counts as malformed.
  if (i + len > text.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(text[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // Overlong encodings are rejected, e.g. the two bytes C0 80 for code point 0.
  if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000)) return 0;
  return len;
}

}  // namespace

std::string FormatNumber(double value, NumberTemplate tmpl) {
  switch (tmpl) {
    case NumberTemplate::Fixed3: return FormatFixed(value, 3, true);
    case NumberTemplate::Fixed3NoZero: return FormatFixed(value, 3, false);
    case NumberTemplate::Sci0: return FormatScientific(value, 0, false, false);
    case NumberTemplate::Sci6: return FormatScientific(value, 6, true, true);
    case NumberTemplate::Fixed4: return FormatFixed(value, 4, true);
    case NumberTemplate::Sci4: return FormatScientific(value, 4, true, true);
  }
  // Reached only for a value outside the enumerators.
  return FormatFixed(value, 3, true);
}

// Any other template text, the default "0.###" included, takes Fixed3.
std::string FormatNumber(double value, std::string_view tmpl) {
  if (tmpl == "#.###") return FormatNumber(value, NumberTemplate::Fixed3NoZero);
  if (tmpl == "#E-0#") return FormatNumber(value, NumberTemplate::Sci0);
  if (tmpl == "#.######E+0#") return FormatNumber(value, NumberTemplate::Sci6);
  if (tmpl == "0.####") return FormatNumber(value, NumberTemplate::Fixed4);
  if (tmpl == "#.####E+0#") return FormatNumber(value, NumberTemplate::Sci4);
  return FormatNumber(value, NumberTemplate::Fixed3);
}

std::string FormatCellValue(double value) {
  const double a = std::fabs(value);
  // Values from 0.0001 to 9999.9999 in magnitude get four decimals, others Sci4: 12345 gives
  // "1.2345E+4", and zero falls to Sci4.
  if (a >= 0.0001 && a <= 9999.9999) return FormatNumber(value, NumberTemplate::Fixed4);
  return FormatNumber(value, NumberTemplate::Sci4);
}

std::string SpacedNumber(long value) {
  // A space stands where a minus sign would, so 5 gives " 5" and -5 gives "-5".
  std::string out = value < 0 ? std::string() : std::string(1, ' ');
  out += std::to_string(value);
  return out;
}

std::string PlainNumber(long value) { return std::to_string(value); }

std::string DecimalText(double value) {
  if (!std::isfinite(value)) return "0";
  if (value == 0.0) return "0";
  char buf[64];
  const double a = std::fabs(value);
  // Fixed notation from 1e-4 up to 1e15, scientific outside; without a precision to_chars writes
  // the shortest round-trip text.
  const auto fmt =
      (a >= 1e-4 && a < 1e15) ? std::chars_format::fixed : std::chars_format::scientific;
  auto res = std::to_chars(buf, buf + sizeof buf, value, fmt);
  std::string s(buf, res.ptr);
  for (char& c : s)
    if (c == 'e') c = 'E';
  // to_chars writes at least two exponent digits ("1e-05"); the sheet writes "1E-5".
  const std::size_t e = s.find('E');
  if (e != std::string::npos) {
    // Starts after 'E' and its sign, which to_chars always writes in scientific form, and keeps
    // the last digit: "1E-05" becomes "1E-5", "1E+00" becomes "1E+0".
    std::size_t digits = e + 2;
    while (digits + 1 < s.size() && s[digits] == '0') s.erase(digits, 1);
  }
  return s;
}

bool IsNumber(std::string_view text) {
  // Blank counts as a number; beyond that only the characters and the counts of points and
  // exponent letters are checked, not their order, so "1-2" passes and NumberValue reads its
  // leading part.
  if (IsBlank(text)) return true;
  int points = 0, exponents = 0;
  for (char c : text) {
    if (c == '.') {
      if (++points > 1) return false;
    } else if (c == 'e' || c == 'E') {
      if (++exponents > 1) return false;
    } else if (c != '+' && c != '-' && (c < '0' || c > '9')) {
      return false;
    }
  }
  return true;
}

double NumberValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  std::string buf;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) buf.push_back(text[i++]);
  bool digits = false;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    buf.push_back(text[i++]);
    digits = true;
  }
  if (i < text.size() && text[i] == '.') {
    buf.push_back(text[i++]);
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      buf.push_back(text[i++]);
      digits = true;
    }
  }
  if (!digits) return 0.0;
  // An exponent counts only with digits, so "1e" and "1e+" read as 1.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    std::string exp = "e";
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exp.push_back(text[j++]);
    bool expDigits = false;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') {
      exp.push_back(text[j++]);
      expDigits = true;
    }
    if (expDigits) buf += exp;
  }
  // strtod in the "C" locale is what the program runs under; std::from_chars is locale-free
  // but refuses a leading "+".
  const char* first = buf.c_str();
  if (*first == '+') ++first;
  double value = 0.0;
  auto res = std::from_chars(first, buf.c_str() + buf.size(), value);
  // Example: "1e999" gives infinity, "-1e999" minus infinity, "1e-999" zero.
  if (res.ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: the sign of the text with infinity or zero.
    const bool negative = buf[0] == '-';
    const bool tiny = buf.find("e-") != std::string::npos;
    return tiny ? 0.0 : (negative ? -HUGE_VAL : HUGE_VAL);
  }
  return value;
}

std::string Trim(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  return std::string(text.substr(b, e - b));
}

bool IsBlank(std::string_view text) {
  for (char c : text)
    if (c != ' ' && c != '\t') return false;
  return true;
}

std::string RightAlign(std::string_view text, std::size_t n) {
  // Longer texts are cut to their first n bytes in both alignments.
  if (text.size() >= n) return std::string(text.substr(0, n));
  return std::string(n - text.size(), ' ') + std::string(text);
}

std::string LeftAlign(std::string_view text, std::size_t n) {
  if (text.size() >= n) return std::string(text.substr(0, n));
  return std::string(text) + std::string(n - text.size(), ' ');
}

std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    // ASCII passes unchanged, bytes 0xA0 to 0xFF become the same code point, and only 0x80 to 0x9F
    // go through the table.
    if (b < 0x80) {
      out.push_back(ch);
    } else if (b < 0xA0) {
      AppendUtf8(out, Cp1252High[b - 0x80]);
    } else {
      AppendUtf8(out, b);
    }
  }
  return out;
}

std::string Utf8ToCp1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::uint32_t cp = 0;
    const std::size_t len = DecodeUtf8(text, i, cp);
    if (len == 0) {  // not UTF-8: keep the byte as it stands
      out.push_back(text[i++]);
      continue;
    }
    i += len;
    // Code points that are one byte in the page map straight back.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      out.push_back(static_cast<char>(cp));
      continue;
    }
    char mapped = '?';
    // Reverse lookup in the table; anything without a match becomes '?'.
    for (std::size_t k = 0; k < Cp1252High.size(); ++k)
      if (Cp1252High[k] == cp && cp != 0xFFFD) mapped = static_cast<char>(0x80 + k);
    out.push_back(mapped);
  }
  return out;
}

std::size_t Utf8Length(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++n) {
    std::uint32_t cp = 0;
    const std::size_t len = DecodeUtf8(text, i, cp);
    // A malformed byte counts as one character, so the loop always advances.
    i += len == 0 ? 1 : len;
  }
  return n;
}

std::string Utf8Left(std::string_view text, std::size_t n) {
  std::size_t i = 0;
  // Stops after n characters without splitting a UTF-8 sequence; texts shorter than n come back
  // whole.
  for (std::size_t count = 0; i < text.size() && count < n; ++count) {
    std::uint32_t cp = 0;
    const std::size_t len = DecodeUtf8(text, i, cp);
    i += len == 0 ? 1 : len;
  }
  return std::string(text.substr(0, i));
}

}  // namespace vesk::sheet
