// Golden runs: the real engine on generated waters, whose result files must come out
// character for character as recorded. They guard every change meant to make the engine
// faster, not different.
//
// The runs go through whole files in order, as a run does, because each observation
// starts from what the one before left behind (damping state, last LC50, the organic
// working tables, phase statuses). The engine runs in a folder of its own on copies of
// the inputs named without a path, so the run header on line 1 of each file is the same
// wherever the test runs, and it is compared too.
//
// data/ holds the copper / fathead minnow parameter file and its organic binding
// database as they were when the set was recorded, the inputs (tools/gen_waters.py:
// doc_free.txt 40 --doc-free --seed 101, with_doc.txt 40 --seed 102, lc50_a4.txt 15
// --toxicity --seed 103, lc50_d.txt 5 --toxicity --seed 104; sheet.vesk is the shipped
// example sheet) and the results. Recording them again is a deliberate act: run the
// engine in data/ with the options of the table below and commit the result files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* ModelFile = "Cu_Fathead_Minnow_1_1_01.dat";
constexpr const char* DatabaseFile = "VESK_Organic.db";

struct GoldenCase {
  const char* name;
  const char* input;
  const char* options;
  std::vector<const char*> results;
};

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.input << " " << c.options; }

const GoldenCase Cases[] = {
    {"DocFreeSpeciation", "doc_free.txt", "/QQ", {"doc_free.sim", "doc_free.det"}},
    {"SpeciationWithDoc", "with_doc.txt", "/QQ", {"with_doc.sim", "with_doc.det"}},
    {"ToxicityA4", "lc50_a4.txt", "/A4/QQ", {"lc50_a4.sim", "lc50_a4.det"}},
    {"ToxicityDerivatives", "lc50_d.txt", "/D/QQ", {"lc50_d.sim", "lc50_d.det", "lc50_d.der"}},
    {"SheetToxicityA4", "sheet.vesk", "/W/L/A4/QQ", {"sheet.sim", "sheet.det"}},
};

using vesk::test::CrLfLines;
using vesk::test::ReadFile;

class GoldenRun : public ::testing::TestWithParam<GoldenCase> {
 protected:
  void SetUp() override {
    for (const char* f : {ModelFile, DatabaseFile, GetParam().input})
      fs::copy_file(fs::path(VESK_GOLDEN_DATA) / f, dir_ / f);
  }

  vesk::test::ProgramRun RunEngine() const {
    const GoldenCase& c = GetParam();
    return vesk::test::RunEngineProgram(dir_,
                                        std::string(ModelFile) + " " + c.input + " " + c.options);
  }

  vesk::test::ScratchFolder scratch_{"golden"};
  fs::path dir_ = scratch_.Path();
};

TEST_P(GoldenRun, ResultFilesMatchTheRecordedRun) {
  const vesk::test::ProgramRun run = RunEngine();
  ASSERT_EQ(run.status, 0) << run.output;
  for (const char* name : GetParam().results) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(fs::exists(dir_ / name)) << "not written";
    const std::vector<std::string> expected =
        CrLfLines(ReadFile(fs::path(VESK_GOLDEN_DATA) / name));
    const std::vector<std::string> actual = CrLfLines(ReadFile(dir_ / name));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(actual.size(), expected.size()) << "line count";
    int shown = 0;
    for (size_t i = 0; i < std::min(actual.size(), expected.size()) && shown < 5; ++i) {
      if (actual[i] == expected[i]) continue;
      ++shown;
      size_t col = 0;
      while (col < actual[i].size() && col < expected[i].size() &&
             actual[i][col] == expected[i][col])
        ++col;
      ADD_FAILURE() << "line " << i + 1 << " differs from character " << col + 1
                    << "\n  expected: " << expected[i] << "\n  actual:   " << actual[i];
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Waters, GoldenRun, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
