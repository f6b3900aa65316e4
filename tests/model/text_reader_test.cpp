#include "engine/model/text_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace vesk {
namespace {

// One scan, two rules: the observation files take every spelling the scanner knows (the
// desktop's ".E+0", Fortran's D exponent, values beyond the double range as 0 or
// infinite); the parameter file and the database take plain decimal and E notation only.
TEST(Numbers, EachReaderAppliesItsRuleToOneScan) {
  const struct {
    const char* text;
    bool scansWhole;  // ScanNumber consumes the whole text
    double scanned;   // its value
    bool decimal;     // ParseDecimalNumber accepts it
  } cases[] = {
      {"7.5", true, 7.5, true},     {"-1e-06", true, -1e-06, true},   {"+2", true, 2, true},
      {"5.", true, 5, true},        {".25", true, 0.25, true},        {"1D2", true, 100, false},
      {".E+0", true, 0, false},     {"1e999", true, HUGE_VAL, false}, {"1e-999", true, 0, false},
      {" 3", true, 3, false},       {"++3", false, 0, false},         {"20C", false, 20, false},
      {"7.5.1", false, 7.5, false}, {"1e", false, 1, false},          {"inf", false, 0, false},
      {"", false, 0, false},
  };
  for (const auto& c : cases) {
    const std::string text = c.text;
    const ScannedNumber n = ScanNumber(text);
    EXPECT_EQ(n.length == text.size() && !text.empty(), c.scansWhole) << text;
    EXPECT_EQ(n.value, c.scanned) << text;
    double value = -1.0;
    EXPECT_EQ(ParseDecimalNumber(text, value), c.decimal) << text;
    if (c.decimal) {
      EXPECT_EQ(value, c.scanned) << text;
    }
  }
}

}  // namespace
}  // namespace vesk
