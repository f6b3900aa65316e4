// Fixed-width number and text cells of the result files.
#pragma once

#include <string>
#include <string_view>

namespace vesk {

std::string FitField(std::string_view text, int width);
// Base-10 logarithm in single precision; exactly 0 counts as 1.
float Log10Safe(double x);
std::string Sci11(double value);  // " ##.###^^^^"
std::string Sci10(double value);  // "##.###^^^^"
std::string PH7(double value);    // "##.####"

}  // namespace vesk
