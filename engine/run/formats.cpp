#include "engine/run/formats.h"

#include <charconv>
#include <cmath>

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

}  // namespace

std::string FitField(std::string_view text, int width) {
  std::string s(text.substr(0, static_cast<size_t>(width)));
  s.resize(static_cast<size_t>(width), ' ');
  return s;
}

float Log10Safe(double x) {
  float v = static_cast<float>(x);
  if (v == 0.0f) v = 1.0f;
  return std::log10(v);
}

std::string Sci10(double value) {
  const float v = Single(value);
  if (!std::isfinite(v)) return NonFinite(v, 10);
  // Finite single-precision values have decimal exponents from -45 to +38, so the
  // two exponent digits always suffice.
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 3);
  (void)ec;
  std::string s(buf, end);  // "1.500e-05" or "-1.500e-05"
  for (char& c : s)
    if (c == 'e') c = 'E';
  return RightAlign(s, 10);
}

std::string Sci11(double value) {
  std::string s(1, ' ');
  s += Sci10(value);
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
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific,
                                 v > 0 ? 1 : 0);
  (void)ec;
  std::string s(buf, end);
  for (char& c : s)
    if (c == 'e') c = 'E';
  return RightAlign(s, 7);
}

}  // namespace vesk
