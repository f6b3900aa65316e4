#include "engine/run/formats.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace vesk {

namespace {

std::string RightAlign(std::string_view text, int width) {
  std::string s(text);
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), ' ');
  return s;
}

// Infinity and NaN only arise from doubles outside the single-precision range; they are
// shown as words so a reader by position still finds every later cell in its place.
std::string NonFinite(float v, int width) {
  if (std::isnan(v)) return RightAlign("NaN", width);
  return RightAlign(v < 0 ? "-Inf" : "Inf", width);
}

// Rounds to single precision; -0 becomes +0 so that no cell shows "-0.000".
float Single(double value) { return static_cast<float>(value) + 0.0f; }

// Powers of ten that a double holds exactly.
constexpr double ExactPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// x 10^k with at most three roundings for the |k| <= 50 that single-precision values need.
double Scale10(double x, int k) {
  if (k >= 0) {
    for (; k > 22; k -= 22) x *= 1e22;
    return x * ExactPow10[k];
  }
  for (k = -k; k > 22; k -= 22) x /= 1e22;
  return x / ExactPow10[k];
}

// 10^k for k = -46..39 at [k + 46], only compared against (beyond 10^22 not exact).
constexpr std::array<double, 86> Pow10Table = [] {
  std::array<double, 86> t{};
  double p = 1.0;
  for (int k = 0; k <= 39; ++k, p *= 10.0) t[static_cast<size_t>(k + 46)] = p;
  p = 1.0;
  for (int k = 1; k <= 46; ++k) t[static_cast<size_t>(46 - k)] = (p /= 10.0);
  return t;
}();

// The four significant digits (1000..9999) and the decimal exponent of a positive
// single-precision value, rounded half to even on its exact binary value as printf's
// "%.3e" rounds them. Worked out in double: x 10^(3-e) is off by less than 4e-12, so the
// rounding is certain unless the scaled value lies within 1e-9 of a tie; then it returns
// false and the caller formats the value exactly. (Near 1000 and 10000 either exponent
// gives the same cell, so only the ties matter.)
bool FourDigits(float v, int& digits, int& exponent) {
  const double x = v;
  const int field = static_cast<int>(std::bit_cast<uint32_t>(v) >> 23 & 0xffu);
  int binary = field - 126;  // x in [2^(binary-1), 2^binary)
  if (field == 0) std::frexp(x, &binary);
  int e = ((binary - 1) * 78913) >> 18;  // floor((binary - 1) log10 2), one short at most
  if (x >= Pow10Table[static_cast<size_t>(e + 47)]) ++e;
  double y = Scale10(x, 3 - e);
  while (y < 1000.0) y = Scale10(x, 3 - --e);
  while (y >= 10000.0) y = Scale10(x, 3 - ++e);
  const int whole = static_cast<int>(y);
  const double fraction = y - whole;
  if (std::fabs(fraction - 0.5) < 1e-9) return false;
  digits = whole + (fraction > 0.5 ? 1 : 0);
  if (digits == 10000) {
    digits = 1000;
    ++e;
  }
  exponent = e;
  return true;
}

// Sci10 of a finite single-precision value into cell[0..9].
void WriteSci10(char* cell, float v) {
  int digits = 0, exponent = 0;
  if (v == 0.0f) {
    std::memcpy(cell, " 0.000E+00", 10);
    return;
  }
  if (!FourDigits(std::fabs(v), digits, exponent)) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 3);
    (void)ec;
    const size_t n = static_cast<size_t>(end - buf);  // "1.500e-05" or "-1.500e-05"
    std::memset(cell, ' ', 10);
    std::memcpy(cell + 10 - n, buf, n);
    for (int i = 0; i < 10; ++i)
      if (cell[i] == 'e') cell[i] = 'E';
    return;
  }
  cell[0] = v < 0 ? '-' : ' ';
  cell[1] = static_cast<char>('0' + digits / 1000);
  cell[2] = '.';
  cell[3] = static_cast<char>('0' + digits / 100 % 10);
  cell[4] = static_cast<char>('0' + digits / 10 % 10);
  cell[5] = static_cast<char>('0' + digits % 10);
  cell[6] = 'E';
  cell[7] = exponent < 0 ? '-' : '+';
  const int magnitude = exponent < 0 ? -exponent : exponent;
  cell[8] = static_cast<char>('0' + magnitude / 10);
  cell[9] = static_cast<char>('0' + magnitude % 10);
}

}  // namespace

std::string PrintableText(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (IsControlChar(c)) c = '?';
  return out;
}

std::string FitField(std::string_view text, int width) {
  std::string s(text.substr(0, static_cast<size_t>(width)));
  s.resize(static_cast<size_t>(width), ' ');
  return s;
}

void AppendSci10(std::string& line, double value) {
  const float v = Single(value);
  if (!std::isfinite(v)) {
    line += NonFinite(v, 10);
    return;
  }
  // Finite single-precision values have decimal exponents from -45 to +38, so the
  // two exponent digits always suffice.
  const size_t at = line.size();
  line.resize(at + 10);
  WriteSci10(line.data() + at, v);
}

void AppendSci11(std::string& line, double value) {
  line += ' ';
  AppendSci10(line, value);
}

std::string Sci10(double value) {
  std::string s;
  AppendSci10(s, value);
  return s;
}

std::string Sci11(double value) {
  std::string s;
  AppendSci11(s, value);
  return s;
}

std::string PH7(double value) {
  const float v = Single(value);
  if (!std::isfinite(v)) return NonFinite(v, 7);
  char buf[64];
  // Four decimals when they fit; a value of 100 or more (or -10 or less) gives up
  // decimals so that the cell stays 7 characters wide.
  for (int decimals = 4; decimals >= 0; --decimals) {
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    if (ec == std::errc() && end - buf <= 7) return RightAlign(std::string_view(buf, end - buf), 7);
  }
  // Beyond seven integer places: scientific in 7 characters ("1.0E+07", "-1E+07").
  auto [end, ec] =
      std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, v > 0 ? 1 : 0);
  (void)ec;
  std::string s(buf, end);
  for (char& c : s)
    if (c == 'e') c = 'E';
  return RightAlign(s, 7);
}

}  // namespace vesk
