// The engine run: helpers of the run, the console layer, and the real program end to end.
#include "engine/run/engine.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/run/options.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;

TEST(RunHelpers, ElapsedSecondsAddsADayPastMidnight) {
  EXPECT_EQ(ElapsedSeconds(86390, 10), 20);
  EXPECT_EQ(ElapsedSeconds(100, 150), 50);
  EXPECT_EQ(ElapsedSeconds(3600, 3600), 0);
  EXPECT_EQ(ElapsedSeconds(86399, 0), 1);
}

TEST(RunHelpers, FileStemCutsTheFileNameOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"river.vesk", "river"},
      {"river.data.vesk", "river"},
      {"river", "river"},
      {"./river.vesk", "./river"},
      {"../data/river.vesk", "../data/river"},
      {"C:\\data\\river.vesk", "C:\\data\\river"},
      {"C:\\my.data\\river.vesk", "C:\\my.data\\river"},
      {"/home/me/my.data/river.data.vesk", "/home/me/my.data/river"},
      {"my.data/river", "my.data/river"},
  };
  for (const auto& [name, stem] : cases) {
    EXPECT_EQ(FileStem(name), stem) << name;
  }
}

TEST(RunHelpers, RunHeaderShowsTheCommandLineUpperCased) {
  RunOptions o;
  o.ParameterFileName = "Model/cu.dat";
  o.InputFileName = "Data/River.vesk";
  EXPECT_EQ(RunHeader(o, "  Model/cu.dat Data/River.vesk /l  "),
            "ver AP08, build 2002-05-07, Model/cu.dat, Data/River.vesk, "
            "MODEL/CU.DAT DATA/RIVER.VESK /L, ");
  o.OptionText = "/W /Q /L /A4";
  EXPECT_EQ(RunHeader(o, "/s vesk.scr"),
            "ver AP08, build 2002-05-07, Model/cu.dat, Data/River.vesk, /S VESK.SCR, "
            "/W /Q /L /A4");
}

// Components H, Cu, DOC, Gill; species Gill-Cu, CuOH.
ChemicalModel SmallModel() {
  ChemicalModel m;
  ResizeModel(m, 4, 6, 0, 0);
  const char* names[] = {"", "H", "Cu", "DOC", "Gill", "Gill-Cu", "CuOH"};
  for (int s = 1; s <= 6; ++s) m.Spec[s].Name = names[s];
  m.MetalName = "Cu";
  m.GillName = "Gill";
  m.DOCName = "DOC";
  m.GillMetal = {{"Gill-Cu", true, 0}, {"CuOH", false, 0}};
  return m;
}

TEST(RunHelpers, SpecialSpeciesAreFoundOrNamedInTheMessage) {
  ChemicalModel ok = SmallModel();
  ASSERT_FALSE(FindSpecialSpecies(ok, "cu.dat").failed);
  EXPECT_EQ(ok.MetalComp, 2);
  EXPECT_EQ(ok.GillComp, 4);
  EXPECT_EQ(ok.DOCComp, 3);
  EXPECT_EQ(ok.GillMetal[0].Species, 5);
  EXPECT_EQ(ok.GillMetal[1].Species, 6);

  struct Case {
    void (*change)(ChemicalModel&);
    const char* message;
  };
  const Case cases[] = {
      {[](ChemicalModel& m) { m.MetalName = "Zn"; },
       "Parameter file cu.dat: the [Metal] entry \"Zn\" is not a species of the model."},
      {[](ChemicalModel& m) { m.GillName.clear(); },
       "Parameter file cu.dat has no [Gill] entry."},
      {[](ChemicalModel& m) { m.DOCName = "CuOH"; },
       "Parameter file cu.dat: the [DOC] entry \"CuOH\" is a species, not a component, of "
       "the model."},
      {[](ChemicalModel& m) { m.GillMetal[1].Name = "Gill-Zn"; },
       "Parameter file cu.dat: the [Gill-Metal] entry \"Gill-Zn\" is not a species of the "
       "model."},
  };
  for (const Case& c : cases) {
    ChemicalModel m = SmallModel();
    c.change(m);
    const SolveResult r = FindSpecialSpecies(m, "cu.dat");
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.message, c.message);
  }
}

TEST(ConsoleText, NumbersAndFixedFormats) {
  EXPECT_EQ(ConsoleNumber(3), " 3 ");
  EXPECT_EQ(ConsoleNumber(-12), "-12 ");
  EXPECT_EQ(ConsoleNumber(0), " 0 ");
  EXPECT_EQ(FormatFixed8(0.5), "   0.500");
  EXPECT_EQ(FormatFixed8(1234.5678), "1234.568");
  EXPECT_EQ(FormatSci9(1.234e-5), " 1.23E-05");
  EXPECT_EQ(FormatSci9(1e33), " 1.00E+33");
  EXPECT_EQ(FormatSci9(-0.5), "-5.00E-01");
}

TEST(ConsoleText, PlainOutputKeepsEveryTextInOrder) {
  std::ostringstream out;
  StreamConsole console(out, false);
  console.ClearScreen();
  console.MoveTo(8, 43);
  console.PrintLine("Obs  1  of  2 ");
  console.MoveTo(9, 43);
  console.Print("Max Error");
  console.MoveTo(9, 54);
  console.Print(" 1.00E-02");
  console.MoveTo(10, 43);
  console.Print("Component");
  console.MoveTo(12, 43);
  console.PrintLine("LC50 % Error:    0.050");
  console.PrintLine("Seconds elapsed:  0 ");
  EXPECT_EQ(out.str(),
            "Obs  1  of  2 \n"
            "Max Error   1.00E-02\n"
            "Component\n"
            "LC50 % Error:    0.050\n"
            "Seconds elapsed:  0 \n");
}

TEST(ConsoleText, TerminalOutputPlacesTheCursor) {
  std::ostringstream out;
  StreamConsole console(out, true);
  console.ClearScreen();
  console.MoveTo(12, 43);
  console.PrintLine("x");
  EXPECT_EQ(out.str(), "\x1b[2J\x1b[H\x1b[12;43Hx\n");
}

// The real program, started in a folder of its own.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("vesk_engine_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  struct Result {
    int status = -1;
    std::string output;
  };
  Result Run(const std::string& args) const {
    const std::string command = "cd '" + dir_.string() + "' && '" + VESK_ENGINE_EXE + "' " +
                                args + " </dev/null 2>&1";
    Result r;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) r.output.append(buffer, n);
    const int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
  }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }

  fs::path dir_;
};

TEST_F(ProgramTest, UsageAndVersionEndWithSuccess) {
  Result usage = Run("/h");
  EXPECT_EQ(usage.status, 0);
  std::ostringstream expected;
  StreamConsole console(expected, false);
  PrintUsage(console);
  EXPECT_EQ(usage.output, expected.str());
  EXPECT_EQ(Run("").output, expected.str());

  Result version = Run("/V");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, "\nVESK ver AP08, build 2002-05-07\n\n");
}

TEST_F(ProgramTest, CommandLineAndLoadErrorsEndWithFailure) {
  Result missing = Run("Model.dat River.vesk /L");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.output, "\nFile Model.dat not found.  Use /H for Help.\n\n");

  Result noScript = Run("/s Vesk.scr");
  EXPECT_EQ(noScript.status, 1);
  EXPECT_EQ(noScript.output, "\nFile Vesk.scr not found.\n\n");

  // A parameter file that cannot be loaded: its message framed by empty lines, no files.
  Write("Empty.dat", "");
  Write("River.vesk", "0\r\nLabel\r\n\r\n");
  Result load = Run("Empty.dat River.vesk /Q");
  EXPECT_EQ(load.status, 1);
  ASSERT_GE(load.output.size(), 4u);
  EXPECT_EQ(load.output.substr(0, 1), "\n");
  EXPECT_EQ(load.output.substr(load.output.size() - 2), "\n\n");
  EXPECT_FALSE(fs::exists(dir_ / "River.sim"));
  EXPECT_FALSE(fs::exists(dir_ / "River.det"));
  EXPECT_FALSE(fs::exists(dir_ / "elapsed"));
}

}  // namespace
}  // namespace vesk
