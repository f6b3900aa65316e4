#include "engine/run/run_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/model/parameter_file.h"

namespace vesk {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "line without CR LF at " << start;
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(StrNumber, ClassicNumberTexts) {
  struct Case {
    double value;
    int digits;
    const char* text;
  } cases[] = {
      {0.5, 7, " .5"},
      {-0.5, 7, "-.5"},
      {3, 7, " 3"},
      {-3, 7, "-3"},
      {0, 7, " 0"},
      {-0.0, 7, " 0"},
      {1e-5f, 7, " 1E-05"},
      {-2.5e-5f, 7, "-2.5E-05"},
      {0.0001f, 7, " .0001"},
      {1.5e7f, 7, " 1.5E+07"},
      {1e6f, 7, " 1000000"},
      {1e7f, 7, " 1E+07"},
      {12345678.0, 7, " 1.234568E+07"},
      {7.25f, 7, " 7.25"},
      {0.1f, 7, " .1"},
      {0.1f, 15, " .100000001490116"},
      {1.0 / 3.0, 15, " .333333333333333"},
      {1e-100, 15, " 1E-100"},
  };
  for (const Case& c : cases) EXPECT_EQ(StrNumber(c.value, c.digits), c.text) << c.value;
  EXPECT_EQ(TrimmedStr(0.5), ".5");
  EXPECT_EQ(TrimmedStr(-2), "-2");
}

// The log of a fixture model, checked by hand line by line: the five-character
// coefficient cells, "Simulation Type: " for an unknown type, a component name past
// column 15 and reactions past column 65 breaking the line, "-  3*H", " +  2*Ca", the
// 15-digit negative coefficient, and balance coefficients written only above 1.
TEST(RunLog, FixtureModelMatchesExpectedLog) {
  const std::string data = std::string(VESK_TEST_DATA) + "/model/";
  ChemicalModel m;
  const SolveResult r = LoadParameterFile(data + "log-model.dat", m);
  ASSERT_FALSE(r.failed) << r.message;
  std::ostringstream out;
  WriteRunLog(out, m, "log-model.dat");

  const std::vector<std::string> got = Lines(out.str());
  const std::vector<std::string> expected = Lines(ReadAll(data + "log-model.expected.log"));
  ASSERT_FALSE(expected.empty());
  for (size_t i = 0; i < std::min(got.size(), expected.size()); ++i)
    EXPECT_EQ(got[i], expected[i]) << "line " << i + 1;
  EXPECT_EQ(got.size(), expected.size());
}

TEST(RunLog, ReplacesOrAppendsAfterAnEmptyLine) {
  ChemicalModel m;
  ResizeModel(m, 1, 1, 0, 0);
  m.SpeciesTable[1].Name = std::string(1, 'H');
  m.Settings.SimulationType = 1;
  const std::string path =
      (std::filesystem::temp_directory_path() / "vesk_run_log_test.log").string();
  WriteRunLog(path, false, m, "a.dat");
  const std::string once = ReadAll(path);
  EXPECT_NE(once.find("TALVEN ver 3.00 Log for Batch simulation described in a.dat\r\n"),
            std::string::npos);
  WriteRunLog(path, false, m, "a.dat");
  EXPECT_EQ(ReadAll(path), once);
  WriteRunLog(path, true, m, "a.dat");
  std::string twice = once;
  twice.append("\r\n").append(once);
  EXPECT_EQ(ReadAll(path), twice);
  std::filesystem::remove(path);

  // A log that cannot be written is reported to the caller, which ends the run.
  EXPECT_FALSE(WriteRunLog("/nonexistent-folder/VESK.LOG", false, m, "a.dat"));
}

}  // namespace
}  // namespace vesk
