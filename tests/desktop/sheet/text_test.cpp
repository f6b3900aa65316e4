/*
 * Tests the sheet's text helpers. They cover numbers written through named templates and format
 * strings, the rule that chooses a cell's display form, integer and decimal texts, the number
 * check, reading a leading number, padding and cutting to a fixed width, and conversion between
 * Windows-1252 and UTF-8, including label lengths counted in characters. Most tests loop over a
 * table of inputs and expected texts.
 */
#include "sheet/text.h"

#include <gtest/gtest.h>

namespace vesk::sheet {
namespace {

struct TemplateCase {
  double Value;
  NumberTemplate Template;
  const char* Expected;
};

TEST(NumberTemplates, WriteTheDocumentedTexts) {
  // The Fixed templates drop trailing zeros but keep the point ("7."), and NoZero also drops the
  // leading 0. Sci6 and Sci4 write a plus sign on exponents of zero or more. With Sci0, 96 rounds
  // to a mantissa of 10, which carries into "1E2".
  const TemplateCase cases[] = {
      {7, NumberTemplate::Fixed3, "7."},
      {0.5, NumberTemplate::Fixed3, "0.5"},
      {12.3456, NumberTemplate::Fixed3, "12.346"},
      {0.0005, NumberTemplate::Fixed3, "0.001"},  // half away from zero at the last place
      {0.0004, NumberTemplate::Fixed3, "0."},
      {2.675, NumberTemplate::Fixed3, "2.675"},
      {9.9996, NumberTemplate::Fixed3, "10."},
      {-12.3456, NumberTemplate::Fixed3, "-12.346"},
      {0, NumberTemplate::Fixed3, "0."},
      {0.5, NumberTemplate::Fixed3NoZero, ".5"},
      {-0.25, NumberTemplate::Fixed3NoZero, "-.25"},
      {7, NumberTemplate::Fixed3NoZero, "7."},
      {123.456, NumberTemplate::Fixed3NoZero, "123.456"},
      {0.0005, NumberTemplate::Sci0, "5E-4"},
      {1500, NumberTemplate::Sci0, "2E3"},
      {5000, NumberTemplate::Sci0, "5E3"},
      {96, NumberTemplate::Sci0, "1E2"},  // the rounded mantissa carries into the exponent
      {0.0000125, NumberTemplate::Sci6, "1.25E-5"},
      {2, NumberTemplate::Sci6, "2.E+0"},
      {0, NumberTemplate::Sci6, ".E+0"},
      {4.36e-5, NumberTemplate::Sci6, "4.36E-5"},
      {1.14285714e-3, NumberTemplate::Sci6, "1.142857E-3"},
      {-3.5e12, NumberTemplate::Sci6, "-3.5E+12"},
      {9.99999951, NumberTemplate::Sci6, "1.E+1"},
      {1.74740076, NumberTemplate::Fixed4, "1.7474"},
      {20, NumberTemplate::Fixed4, "20."},
      {0.00005, NumberTemplate::Sci4, "5.E-5"},
      {12345, NumberTemplate::Sci4, "1.2345E+4"},
      {123456, NumberTemplate::Sci4, "1.2346E+5"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.Value, c.Template), c.Expected) << c.Value;
  // A format string gives the same text as the matching named template.
  EXPECT_EQ(FormatNumber(0.5, "#.###"), ".5");
  EXPECT_EQ(FormatNumber(2, "#.######E+0#"), "2.E+0");
  EXPECT_EQ(FormatNumber(12.3456, "0.###"), "12.346");
}

TEST(NumberTemplates, CellRuleSwitchesToExponentOutsideTheFixedRange) {
  // From 0.0001 up to 9999.9999 a cell shows fixed form with up to four places. Outside that range
  // it switches to the Sci4 form.
  EXPECT_EQ(FormatCellValue(0.0001), "0.0001");
  EXPECT_EQ(FormatCellValue(9999.9999), "9999.9999");
  EXPECT_EQ(FormatCellValue(0.00005), "5.E-5");
  EXPECT_EQ(FormatCellValue(12345), "1.2345E+4");
}

TEST(NumberTexts, SpacedPlainAndDecimal) {
  // A number that is not negative gets a space where the sign would go.
  EXPECT_EQ(SpacedNumber(13), " 13");
  EXPECT_EQ(SpacedNumber(-2), "-2");
  EXPECT_EQ(PlainNumber(13), "13");
  EXPECT_EQ(DecimalText(0.0005), "0.0005");
  EXPECT_EQ(DecimalText(0.00005), "5E-5");
  EXPECT_EQ(DecimalText(1747.4), "1747.4");
  EXPECT_EQ(DecimalText(1e-20), "1E-20");
  EXPECT_EQ(DecimalText(2.5e16), "2.5E+16");
  EXPECT_EQ(DecimalText(0), "0");
  // DecimalText keeps enough digits for NumberValue to return exactly the same double.
  for (double v : {0.1, 1.0 / 3.0, 4.36e-5 * 40078.0, 6.02e23, -7.25e-9})
    EXPECT_EQ(NumberValue(DecimalText(v)), v) << DecimalText(v);
}

TEST(NumberCheck, AcceptsOnlyPlainNumberCharacters) {
  // Only characters are checked, not their order: empty, blank and "+-1" pass. A second point or a
  // second e, a comma, a letter or an inner space fails.
  const std::pair<const char*, bool> cases[] = {
      {"1.5E-3", true}, {"", true},       {"  ", true},   {"+-1", true},  {"12", true},
      {"1.2.3", false}, {"1e2e3", false}, {"1,5", false}, {"12a", false}, {"1 2", false},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(IsNumber(text), expected) << '"' << text << '"';
}

TEST(NumberCheck, ValueIsTheLeadingNumber) {
  // Reading stops at the first character that cannot continue the number. Text with no number
  // gives 0, and a dangling "e" is ignored.
  EXPECT_EQ(NumberValue("12a"), 12);
  EXPECT_EQ(NumberValue(" -1.5e2"), -150);
  EXPECT_EQ(NumberValue("+3"), 3);
  EXPECT_EQ(NumberValue(".E+0"), 0);
  EXPECT_EQ(NumberValue("1.E-10"), 1e-10);
  EXPECT_EQ(NumberValue("abc"), 0);
  EXPECT_EQ(NumberValue("2e"), 2);
}

TEST(FixedWidth, PadsAndCuts) {
  EXPECT_EQ(RightAlign("-.5", 5), "  -.5");
  // A text that is too long is cut from the right, so the first characters survive.
  EXPECT_EQ(RightAlign("123.456", 6), "123.45");
  EXPECT_EQ(LeftAlign(" 13", 5), " 13  ");
  EXPECT_EQ(LeftAlign("ABCDEFGHIJKLMNOPQRSTUV", 20), "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(Trim(" \tpH 7 \t"), "pH 7");
}

TEST(Codec, DegreeSignAndWindowsCharactersBothWays) {
  EXPECT_EQ(Cp1252ToUtf8("\xB0"
                         "C"),
            "\xC2\xB0"
            "C");
  EXPECT_EQ(Utf8ToCp1252("\xC2\xB0"
                         "F"),
            "\xB0"
            "F");
  EXPECT_EQ(Cp1252ToUtf8("\x80"), "\xE2\x82\xAC");  // euro sign
  EXPECT_EQ(Utf8ToCp1252("\xE2\x82\xAC"), "\x80");
  EXPECT_EQ(Utf8ToCp1252("\xE6\xB0\xB4"), "?");  // no Windows-1252 byte
  EXPECT_EQ(Utf8ToCp1252("M\xFC"
                         "ll"),
            "M\xFC"
            "ll");  // not UTF-8: bytes kept
  std::string all;
  // Every byte from 1 to 255 is included except the five that Windows-1252 leaves undefined.
  for (int b = 1; b < 256; ++b)
    if (b < 0x80 || b >= 0xA0 || (b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D))
      all.push_back(static_cast<char>(b));
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(Codec, LabelsCountCharactersNotBytes) {
  const std::string label =
      "M\xC3\xBC"
      "ggelsee Station 12 Nord";
  // The two-byte u-umlaut counts as one character, so 26 bytes make 25 characters. Cutting to 20
  // characters keeps that character whole and ends after "12".
  EXPECT_EQ(Utf8Length(label), 25u);
  EXPECT_EQ(Utf8Left(label, 20),
            "M\xC3\xBC"
            "ggelsee Station 12");
}

}  // namespace
}  // namespace vesk::sheet
