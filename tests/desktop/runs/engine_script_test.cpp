/*
 * Tests how the desktop prepares an engine run: the option string chosen from prediction kind,
 * organism and metal, the three-line script text, and writing that text to vesk.scr in a folder.
 * The last test starts the real engine binary with the script and compares its .sim output with a
 * recorded golden file, so it ties the script layout to what the engine actually reads.
 */
#include "runs/engine_script.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "sheet/state.h"
#include "support.h"

namespace vesk::runs {
namespace {

using test::ReadBytes;

TEST(EngineOptionString, FollowsPredictionOrganismAndMetal) {
  using sheet::SpeciationPrediction;
  using sheet::ToxicityPrediction;
  struct Case {
    int Prediction;
    int Organism;
    int Metal;
    std::string Options;
  };
  // Toxicity adds "/L /A4" after the base "/w /q", and organism 5 adds "/E". Metal 4 leaves out
  // "/E" whatever the organism.
  const Case cases[] = {
      {ToxicityPrediction, 0, 0, "/w /q /L /A4"},
      {ToxicityPrediction, 5, 0, "/w /q /L /A4 /E"},
      {SpeciationPrediction, 4, 3, "/w /q"},
      {SpeciationPrediction, 5, 2, "/w /q /E"},
      // A parameter file of the user's carries no LA50 column of the sheet.
      {ToxicityPrediction, 5, 4, "/w /q /L /A4"},
      {SpeciationPrediction, 5, 4, "/w /q"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Options);
    EXPECT_EQ(EngineOptionString(c.Prediction, c.Organism, c.Metal), c.Options);
  }
}

TEST(ScriptFile, ThreeLinesReplacingAStaleScript) {
  // The paths go in as given, blanks and comma included, with no quoting, and each of the three
  // lines ends in CR LF.
  const std::string text = ScriptFileText("/opt/vesk/Model/Cu_FHM.dat",
                                          "/home/u/Data/river, 2 sites.vesk", "/w /q /L /A4");
  EXPECT_EQ(text,
            "/opt/vesk/Model/Cu_FHM.dat\r\n/home/u/Data/river, 2 sites.vesk\r\n/w /q /L /A4\r\n");

  const auto folder = test::FreshFolder("script");
  // Writes a longer stale script first, so any leftover bytes from a write that does not truncate
  // would show in the comparison.
  std::ofstream(folder / "vesk.scr", std::ios::binary)
      << "/old/parameter/file/with/a/much/longer/name.dat\r\n/old/input.vesk\r\n/w /q /I /D\r\n";
  const FileWriteResult written = WriteScriptFile(folder, text);
  ASSERT_TRUE(written.Ok) << written.Error;
  EXPECT_EQ(ReadBytes(folder / "vesk.scr"), text);
  // Only vesk.scr is left in the folder, so the write leaves no temporary or backup file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(ScriptFile, FailureNamesTheFileAndReason) {
  // The target folder does not exist; the write must fail and must not create the folder.
  const auto folder = test::FreshFolder("script") / "missing";
  const FileWriteResult written = WriteScriptFile(folder, ScriptFileText("a", "b", "/w /q"));
  EXPECT_FALSE(written.Ok);
  EXPECT_NE(written.Error.find("vesk.scr\": "), std::string::npos) << written.Error;
  // Requires text after the ": " that follows the quoted file name, so a reason is given and not
  // just the name.
  EXPECT_GT(written.Error.size(), written.Error.find(": ") + 2);
  EXPECT_FALSE(std::filesystem::exists(folder));
}

// Splits on CR LF only and keeps a last line that has no line end; a trailing CR LF adds no empty
// line ("a\r\nb\r\n" gives two lines).
std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// The engine started as the desktop starts it, in a folder and with a sheet name holding blanks
// and a comma, finds its files through the script and computes the recorded toxicity run.
TEST(ScriptFile, EngineRunsFromTheScript) {
#ifdef _WIN32
  GTEST_SKIP() << "started through a POSIX shell";
#else
  namespace fs = std::filesystem;
  // The folder name holds blanks and a comma, and the sheet name a blank, so both the shell
  // command and the script must carry such paths intact.
  const fs::path folder = test::FreshFolder("script") / "river run, 2";
  fs::create_directories(folder);
  const fs::path sheet = folder / "two rivers.vesk";
  fs::copy_file(test::SourcePath("tests/golden/data/sheet.vesk"), sheet);
  const fs::path model = test::SourcePath("data/Model/Cu_Fathead_Minnow_1_1_01.dat");

  const std::string options = EngineOptionString(sheet::ToxicityPrediction, 0, 0);
  ASSERT_TRUE(WriteScriptFile(folder, ScriptFileText(model.string(), sheet.string(), options)).Ok);
  // Single quotes keep each path as one shell word; the engine's input and output are cut off, so
  // only its exit status and its .sim file are checked.
  const std::string command = "cd '" + folder.string() + "' && '" + VESK_ENGINE_EXE +
                              "' /s vesk.scr </dev/null >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);

  // The engine names its result after the sheet, with .sim in place of .vesk.
  const fs::path sim = folder / "two rivers.sim";
  ASSERT_TRUE(fs::exists(sim)) << "no result file";
  std::vector<std::string> actual = CrLfLines(ReadBytes(sim));
  std::vector<std::string> expected =
      CrLfLines(ReadBytes(test::SourcePath("tests/golden/data/sheet.sim")));
  ASSERT_GT(expected.size(), 3u);
  ASSERT_EQ(actual.size(), expected.size());
  // The first line names the files and options of the run; the rows must be the recorded ones.
  EXPECT_NE(actual.front().find("/W /Q /L /A4"), std::string::npos) << actual.front();
  // Drops the first line from both sides, since it names this run's own paths.
  actual.erase(actual.begin());
  expected.erase(expected.begin());
  EXPECT_EQ(actual, expected);
#endif
}

}  // namespace
}  // namespace vesk::runs
