#include "engine/run/formats.h"

namespace vesk {

std::string FitField(std::string_view text, int width) {
  std::string s(text.substr(0, static_cast<size_t>(width)));
  s.resize(static_cast<size_t>(width), ' ');
  return s;
}
float Log10Safe(double) { return 0.0f; }
std::string Sci11(double) { return std::string(11, '?'); }
std::string Sci10(double) { return std::string(10, '?'); }
std::string PH7(double) { return std::string(7, '?'); }

}  // namespace vesk
