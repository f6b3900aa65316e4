/*
 * Tests the fixed-width cell formatters and the three result-file row writers built on them. The
 * formatter cases show that values are rounded to single precision before printing, that exponent
 * ties go half to even, and that overflow prints as Inf or NaN at full cell width. Fixture builds
 * a small solved model, a state and an observation. Row bundles these into the ResultRow that
 * WriteSimRow, WriteDetRow and WriteDerRow take along with a row number. Row number 1 also writes
 * the heading lines, and Lines splits the output on CR LF.
 */
#include "engine/run/result_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "engine/run/formats.h"

namespace vesk {
namespace {

// ---- Cell formats -------------------------------------------------------------------

TEST(Formats, ScientificCells) {
  // Each value is paired with its expected ten-character cell; Sci11 must give the same text with
  // one extra leading space.
  struct Case {
    double value;
    const char* sci10;
  } cases[] = {
      {0.000015, " 1.500E-05"},
      {-999.0, "-9.990E+02"},
      {0.0, " 0.000E+00"},
      {-0.0, " 0.000E+00"},
      {1.0, " 1.000E+00"},
      {123456.0, " 1.235E+05"},
      {-1.5e-7, "-1.500E-07"},
      {9.9996, " 1.000E+01"},
      {3e38, " 3.000E+38"},
      // Ties of the single value round half to even, also into the next exponent.
      {1234.5, " 1.234E+03"},
      {-1235.5, "-1.236E+03"},
      {9999.5, " 1.000E+04"},
      {1.0005, " 1.000E+00"},
      {1e10, " 1.000E+10"},
      {1e-10, " 1.000E-10"},
      {1.4e-45, " 1.401E-45"},
      {3.4028234e38, " 3.403E+38"},
      // Beyond single precision: tiny values become 0, huge ones keep the cell's width.
      {1e-300, " 0.000E+00"},
      {1e300, "       Inf"},
      {-1e300, "      -Inf"},
      {std::numeric_limits<double>::quiet_NaN(), "       NaN"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sci10(c.value), c.sci10) << c.value;
    EXPECT_EQ(Sci11(c.value), std::string(" ") + c.sci10) << c.value;
  }
}

// PH7 keeps seven characters, so decimals shrink as the integer part grows: 10.0 gives "10.0000",
// 100.0 gives "100.000" and 123456.0 gives " 123456". At 1e8 the cell switches to exponent form.
TEST(Formats, PHCells) {
  struct Case {
    double value;
    const char* ph7;
  } cases[] = {
      {7.25, " 7.2500"},     {10.0, "10.0000"},     {0.5, " 0.5000"},   {-1.5, "-1.5000"},
      {-0.0, " 0.0000"},     {99.99999, "100.000"}, {100.0, "100.000"}, {-10.0, "-10.000"},
      {123456.0, " 123456"}, {1e8, "1.0E+08"},      {-1e8, " -1E+08"},  {1e300, "    Inf"},
  };
  for (const Case& c : cases) EXPECT_EQ(PH7(c.value), c.ph7) << c.value;
}

TEST(Formats, ValuesAreRoundedToSinglePrecisionFirst) {
  // 1.2345 is just below the tie in double and just above it in single precision;
  // 7.00005 and 6.99995 likewise for four decimals.
  EXPECT_EQ(Sci10(1.2345), " 1.235E+00");
  EXPECT_EQ(PH7(7.00005), " 7.0001");
  EXPECT_EQ(PH7(6.99995), " 6.9999");
}

// FitField pads with spaces or cuts to exactly the given width. Log10Safe gives 0 instead of minus
// infinity for values that are zero in single precision.
TEST(Formats, FitFieldAndLog10Safe) {
  EXPECT_EQ(FitField("pH", 5), "pH   ");
  EXPECT_EQ(FitField("Gill (kg wet)", 10), "Gill (kg w");
  EXPECT_EQ(FitField("", 3), "   ");
  EXPECT_EQ(Log10Safe(0.0), 0.0f);
  EXPECT_EQ(Log10Safe(1e-60), 0.0f);  // zero in single precision
  EXPECT_EQ(Log10Safe(100.0), 2.0f);
  EXPECT_FLOAT_EQ(Log10Safe(1e-7), -7.0f);
}

// ---- Result files ---------------------------------------------------------------------

// Components H, Cu (metal), DOC, Ca, Gill, and DonH (a Donnan component); species CuOH,
// the two gill-metal species (the second entered with "/N") and a Donnan copper species;
// one phase.
struct Fixture {
  ChemicalModel model;
  SolverState state;
  Observation obs;
  // Indexed by component number; slot 0 is unused here.
  std::vector<double> totals = std::vector<double>(41, 0.0);

  Fixture() {
    // Six components, ten species and one phase; species 1 to 6 carry the component names.
    ResizeModel(model, 6, 10, 1, 0);
    const char* names[] = {"H",    "Cu",   "DOC",     "Ca",        "Gill",
                           "DonH", "CuOH", "Gill-Cu", "Gill-CuOH", "Cu-Donnan"};
    for (int s = 1; s <= 10; ++s) model.SpeciesTable[s].Name = names[s - 1];
    // The heading asserted in the DetFile test has no column for either species marked here as
    // Donnan.
    model.SpeciesTable[6].ActivityMethod = ActDonnan;
    model.SpeciesTable[10].ActivityMethod = ActDonnan;
    model.Phases[1].Name = "Malachite";
    model.Phases[1].Amount = 0.5f;
    model.FileComp = 5;  // DonH stands for an organic site component
    model.MetalComp = 2;
    model.DOCComp = 3;
    model.GillComp = 5;
    model.GillMetal = {{"Gill-Cu", true, 8}, {"Gill-CuOH", false, 9}};
    // Copper's balance coefficients: Cu 1, CuOH 1, Cu-Donnan 2. The TOrg Cu cell of a sim row sums
    // the bound amounts by these: 3e-8 + 1e-8 + 2 * 5e-9 = 5e-8.
    model.BalanceCoef(2, 2) = 1.0f;
    model.BalanceCoef(7, 2) = 1.0f;
    model.BalanceCoef(10, 2) = 2.0f;

    InitSolverState(model, state);
    // Slot 0 shows up as the det row's iteration count, rounded from 12.6 to 13. Slots 11 and 12
    // appear as its Charge and Ionic S. cells. Slot 1 (H, 1e-7) gives pH 7.
    double conc[] = {12.6,   1e-7,     2.5e-9,   9e-3, 6.9e-4,  1.7e-5, 0,
                     1.2e-9, 5.34e-11, 1.78e-11, 0,    -1.5e-6, 2.1e-3};
    for (int s = 0; s <= 12; ++s) state.SpeciesConc[s] = conc[s];
    // Free Cu 2.5e-9 times 0.4 gives the sim row's Actv Cu of 1e-9.
    state.Gamma[2] = 0.4;
    state.OrganicBound[2] = 3e-8;
    state.OrganicBound[7] = 1e-8;
    state.OrganicBound[10] = 5e-9;
    state.Precipitated[1] = 2e-6;
    state.CompTotal = {0, 1e-6, 4.2e-8, 0.01, 0.0, 1.78e-5, 1e-3};

    // The quoted label is 22 characters, and rows keep only 21 of them, so the closing quote is
    // cut, as in Labels.
    obs.SiteLabel = "\"River A" + std::string(13, ' ') + "\"";
    obs.SampleLabel = "\"S1" + std::string(18, ' ') + "\"";
    obs.ObservationTemp = 298.0f;
    // Printed as HA% 1.000E+01.
    obs.HAFraction = 0.1f;
    obs.Compute = true;
    totals[1] = 1e-6;
    totals[2] = 4.2e-8;
    totals[3] = 0.01;
    totals[4] = 6.97e-4;
    totals[5] = GillSiteTotal;
    totals[6] = 1e-3;
  }
  ResultRow Row() const { return {model, state, obs, totals}; }
};

// Every line must end in CR LF; the check after the loop fails the test if any text follows the
// last one.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "text after the last CR LF";
  return lines;
}

// The two labels, each cut to 21 characters, that begin every data row.
const std::string Labels = "\"River A             \"S1                  ";

TEST(SimFile, HeadingsOnlyWithTheFirstRow) {
  Fixture f;
  std::ostringstream out;
  // Only row number 1 writes the heading and unit lines, so two rows give four lines.
  WriteSimRow(out, 1, f.Row());
  WriteSimRow(out, 2, f.Row());
  const std::vector<std::string> lines = Lines(out.str());
  ASSERT_EQ(lines.size(), 4u);
  // Two 21-character label columns, then 11-character cells. The gill-metal columns take their
  // names from GillMetal, including the species entered with "/N".
  EXPECT_EQ(lines[0],
            "Site Label           "
            "Data Label           "
            "Mode       "
            "pH         "
            "Dis. Cu    "
            "Free Cu    "
            "Actv Cu    "
            "Org Cu     "
            "TOrg Cu    "
            "Gill-Cu    "
            "Gill-CuOH  "
            "DOC        "
            "HA%        "
            "T.Ca       "
            "T.DonH     ");
  EXPECT_EQ(lines[1],
            "                     "
            "                     "
            "           "
            "           "
            "mol/L      "
            "mol/L      "
            "mol/L      "
            "mol/L      "
            "mol/L      "
            "nmol/gw    "
            "nmol/gw    "
            "mg/L       "
            "           "
            "mol/L      "
            "mol/L      ");
  EXPECT_EQ(lines[2], lines[3]);
}

TEST(SimFile, DataRows) {
  struct Case {
    bool compute, toxicity;
    const char* mode;
    // Everything from the pH cell on, after the 42 label characters and the 11-character mode.
    std::string fromPH;  // pH onward
  } cases[] = {
      {true, false, "Dissolved  ",
       " 7.0000"
       "  4.200E-08"
       "  2.500E-09"
       "  1.000E-09"
       "  3.000E-08"
       "  5.000E-08"
       "  3.000E+00"
       "  1.000E+00"
       "  5.000E+00"
       "  1.000E+01"
       "  6.970E-04"
       "  1.000E-03"},
      {true, true, "LC50       ",
       " 7.0000"
       "  4.200E-08"
       "  2.500E-09"
       "  1.000E-09"
       "  3.000E-08"
       "  5.000E-08"
       "  3.000E+00"
       "  1.000E+00"
       "  5.000E+00"
       "  1.000E+01"
       "  6.970E-04"
       "  1.000E-03"},
      // Not solved: the input pH from the hydrogen total, -999 for every result.
      {false, true, "Incomplete ",
       " 6.0000"
       "  4.200E-08"
       " -9.990E+02"
       " -9.990E+02"
       " -9.990E+02"
       " -9.990E+02"
       " -9.990E+02"
       " -9.990E+02"
       "  5.000E+00"
       "  1.000E+01"
       "  6.970E-04"
       "  1.000E-03"},
  };
  // The mode cell follows Compute and ToxicityMode: Dissolved, LC50, or Incomplete when not
  // solved.
  for (const Case& c : cases) {
    Fixture f;
    f.obs.Compute = c.compute;
    f.obs.ToxicityMode = c.toxicity;
    std::ostringstream out;
    WriteSimRow(out, 2, f.Row());
    const std::vector<std::string> lines = Lines(out.str());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], Labels + c.mode + c.fromPH) << c.mode;
    // The offset is 42 label characters plus 11 mode characters plus the 7-character pH cell.
    EXPECT_EQ(lines[0].substr(60, 11), "  4.200E-08");  // "Dis." in characters 61 to 71
  }
}

TEST(SimFile, OrganicMetalSumsEveryComplexByItsCoefficient) {
  Fixture f;
  f.state.OrganicBound[7] = 4e-8;  // TOrg = 3e-8 + 4e-8 + 2 * 5e-9
  std::ostringstream out;
  WriteSimRow(out, 2, f.Row());
  // The fifth 11-character cell after pH is TOrg Cu, which must become 8e-8 once species 7 binds
  // 4e-8.
  EXPECT_EQ(out.str().substr(60 + 4 * 11, 11), "  8.000E-08");
}

// The det heading uses 10-character cells, so "MC." plus the phase name and "Gill (kg wet)" are
// cut to 10 characters.
TEST(DetFile, HeadingAndRowsWithoutDonnanSpecies) {
  Fixture f;
  std::ostringstream out;
  WriteDetRow(out, 1, f.Row());
  // Without Compute the det row shrinks to the labels and a padded "Incomplete".
  f.obs.Compute = false;
  WriteDetRow(out, 2, f.Row());
  const std::vector<std::string> lines = Lines(out.str());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0],
            "Site Label           "
            "Data Label           "
            "H         "
            "Cu        "
            "DOC       "
            "Ca        "
            "Gill      "
            "CuOH      "
            "Gill-Cu   "
            "Gill-CuOH "
            "MC.Malachi"
            "Charge    "
            "Ionic S.  "
            "Temp (K)  "
            "Water (L) "
            "Gill (kg w"
            "# Iter.   "
            "T.H       "
            "T.Cu      "
            "T.DOC     "
            "T.Ca      "
            "T.Gill    "
            "T.Malachit");
  EXPECT_EQ(lines[1], Labels +
                          " 1.000E-07"
                          " 2.500E-09"
                          " 9.000E-03"
                          " 6.900E-04"
                          " 1.700E-05"
                          " 1.200E-09"
                          " 5.340E-11"
                          " 1.780E-11"  // species
                          " 2.000E-06"  // phase formed
                          "-1.500E-06"
                          " 2.100E-03"
                          " 2.980E+02"
                          " 1.000E+00"
                          " 1.000E+00"
                          " 1.300E+01"  // 12.6 iterations rounded
                          " 1.000E-06"
                          " 4.200E-08"
                          " 1.000E-02"
                          " 6.970E-04"
                          " 1.780E-05"
                          " 5.000E-01");  // initial phase amount
  // Every cell has the width of its heading, so the row lines up with the heading.
  EXPECT_EQ(lines[1].size(), lines[0].size());
  EXPECT_EQ(lines[2], Labels + "Incomplete           ");
}

// The der heading has a Data Label but no Site Label. It shows derivative columns for pH, DOC and
// Ca, then the raw LC50 for H, DOC and Ca.
TEST(DerFile, HeadingAndDerivatives) {
  Fixture f;
  // LC50 per raised component; GillComp holds the unperturbed LC50. Ca has a total of 0.
  const std::vector<double> lc50 = {0, 1.2e-7, 0, 1.5e-7, 0.9e-7, 1e-7, 0, 0};
  std::ostringstream out;
  // The last argument is the LC50 written in the LC50 columns of an incomplete row.
  WriteDerRow(out, 1, f.Row(), lc50, 1e-7);
  f.obs.Compute = false;
  WriteDerRow(out, 2, f.Row(), lc50, 3.3e-8);
  const std::vector<std::string> lines = Lines(out.str());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0],
            "Data Label           "
            "pH         "
            "DOC        "
            "Ca         "
            "H          "
            "DOC        "
            "Ca         ");
  const std::string sample = "\"S1                  ";
  // pH: 2e-8 / log10(0.9); DOC: 5e-8 / (0.1 * 0.01) per 0.002 (mg C/L); Ca: zero total.
  EXPECT_EQ(lines[1], sample +
                          " -4.371E-07"
                          "  1.000E-07"
                          "  0.000E+00"
                          "  1.200E-07"
                          "  1.500E-07"
                          "  9.000E-08");
  // Without Compute every derivative is 0, and each LC50 column repeats the passed 3.3e-8.
  EXPECT_EQ(lines[2], sample +
                          "  0.000E+00"
                          "  0.000E+00"
                          "  0.000E+00"
                          "  3.300E-08"
                          "  3.300E-08"
                          "  3.300E-08");
}

}  // namespace
}  // namespace vesk
