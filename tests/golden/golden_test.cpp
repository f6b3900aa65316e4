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
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Lines split at CR LF; a last piece without CR LF is kept as a line of its own, so a
// missing line end shows as a difference.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

class GoldenRun : public ::testing::TestWithParam<GoldenCase> {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("vesk_golden_" + std::to_string(getpid()) + "_" + GetParam().name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const char* f : {ModelFile, DatabaseFile, GetParam().input})
      fs::copy_file(fs::path(VESK_GOLDEN_DATA) / f, dir_ / f);
  }
  void TearDown() override { fs::remove_all(dir_); }

  int RunEngine(std::string& output) const {
    const GoldenCase& c = GetParam();
    const std::string command = "cd '" + dir_.string() + "' && '" + VESK_ENGINE_EXE + "' " +
                                ModelFile + " " + c.input + " " + c.options + " </dev/null 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path dir_;
};

TEST_P(GoldenRun, ResultFilesMatchTheRecordedRun) {
  std::string output;
  ASSERT_EQ(RunEngine(output), 0) << output;
  for (const char* name : GetParam().results) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(fs::exists(dir_ / name)) << "not written";
    const std::vector<std::string> expected = Lines(ReadFile(fs::path(VESK_GOLDEN_DATA) / name));
    const std::vector<std::string> actual = Lines(ReadFile(dir_ / name));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(actual.size(), expected.size()) << "line count";
    int shown = 0;
    for (size_t i = 0; i < std::min(actual.size(), expected.size()) && shown < 5; ++i) {
      if (actual[i] == expected[i]) continue;
      ++shown;
      size_t col = 0;
      while (col < actual[i].size() && col < expected[i].size() && actual[i][col] == expected[i][col])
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
