// Command line and script file: option scan, file names, messages and the usage text.
#include "engine/run/options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace vesk {
namespace {

namespace fs = std::filesystem;

// A folder with a parameter file, an input file and script files, all with mixed-case
// names so that an upper-cased name would not be found.
class CommandLineTest : public ::testing::Test {
 protected:
  // Runs once for the whole suite, before any test. The folder name carries the process id, so a
  // second copy of the test binary running at the same time gets its own folder. Each script holds
  // the parameter file name on its first line, the input file name on its second and options on
  // its third.
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("vesk_options_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    Write("Param.dat", "");
    Write("River.vesk", "");
    // CRLF line ends and lower-case options. The run case expects OptionText "/W /Q /L /A4", so
    // the third line comes back upper-cased and otherwise as written.
    Write("Desk.scr", P() + "\r\n" + I() + "\r\n/w /q /L /A4\r\n");
    // Blanks around both names and LF-only line ends. The run case still expects exactly P() and
    // I(), so the parser must trim each line.
    Write("Padded.scr", "  " + P() + "  \n " + I() + " \n/qq\n");
    Write("TwoLines.scr", P() + "\r\n" + I() + "\r\n");
    // There is no second line, so the input file name reads as empty. The error case expects "File
    // not found." with two blanks where the name would be.
    Write("OneLine.scr", P() + "\r\n");
    // With /d the run case expects AllToxicity as well as Derivatives.
    Write("Deriv.scr", P() + "\n" + I() + "\n/d /a1 /e\n");
  }
  // Also removes home/lib, which SlashesInsideFileNamesAreNotOptions creates inside the same
  // folder.
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  static void Write(const std::string& name, const std::string& text) {
    // Binary mode writes "\r\n" byte for byte instead of translating line ends.
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  static std::string Path(const std::string& name) { return (dir_ / name).string(); }
  static std::string P() { return Path("Param.dat"); }
  static std::string I() { return Path("River.vesk"); }

  // Replaces {P}, {I} and {D} (the folder) in text.
  static std::string Expand(std::string text) {
    // Every occurrence of each key is replaced. The search restarts from the beginning of the text
    // after each replacement.
    for (auto [key, value] :
         {std::pair<std::string, std::string>{"{P}", P()}, {"{I}", I()}, {"{D}", dir_.string()}}) {
      for (size_t pos; (pos = text.find(key)) != std::string::npos;)
        text.replace(pos, key.size(), value);
    }
    return text;
  }

  // Shared by all tests in the suite and set in SetUpTestSuite before any of them runs.
  static fs::path dir_;
};
fs::path CommandLineTest::dir_;

// The defaults describe a plain run: native format on, every other flag off, algorithm 0. Each
// case's designated initializers name only the fields that differ from these.
struct Flags {
  bool allToxicity = false, derivatives = false, expert = false, nativeFormat = true;
  bool quiet = false, veryQuiet = false, inputOnly = false, independent = false;
  int algorithm = 0;
};

// optionText is the expected OptionText. It stays empty unless the options come from a script.
struct RunCase {
  const char* args;
  Flags flags;
  const char* optionText;
};

// Rules shown below: /D also sets AllToxicity, /W clears NativeFormat, /QQ sets both quiet flags,
// and /F sets IndependentObservations. With "/A4 /A1" the first algorithm option wins, giving 4.
// Options may be glued together, as in "/W/E/I".
TEST_F(CommandLineTest, OptionsAndNamesOfRuns) {
  const RunCase cases[] = {
      {"{P} {I}", {}, ""},
      {"  {P}   {I}  ", {}, ""},
      {"{P} {I} /l", {.allToxicity = true}, ""},
      {"{P} {I} /D", {.allToxicity = true, .derivatives = true}, ""},
      {"{P} {I} /W/E/I", {.expert = true, .nativeFormat = false, .inputOnly = true}, ""},
      {"{P} {I} /QQ", {.quiet = true, .veryQuiet = true}, ""},
      {"{P} {I} /q", {.quiet = true}, ""},
      {"{P} {I} /A4 /A1", {.algorithm = 4}, ""},
      {"{P} {I} /a3/a2", {.algorithm = 3}, ""},
      {"{P} {I} /f/L/A4", {.allToxicity = true, .independent = true, .algorithm = 4}, ""},
      {"/s {D}/Desk.scr",
       {.allToxicity = true, .nativeFormat = false, .quiet = true, .algorithm = 4},
       "/W /Q /L /A4"},
      {"/S {D}/Padded.scr", {.quiet = true, .veryQuiet = true}, "/QQ"},
      {"/s {D}/TwoLines.scr", {}, ""},
      {"/s {D}/Deriv.scr",
       {.allToxicity = true, .derivatives = true, .expert = true, .algorithm = 1},
       "/D /A1 /E"},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.args);
    std::ostringstream out;
    StreamConsole console(out, false);
    const ParsedCommandLine r = ParseCommandLine(Expand(c.args), console);
    ASSERT_EQ(r.outcome, ParseOutcome::Run) << r.message;
    // A successful parse writes nothing to the console.
    EXPECT_EQ(out.str(), "");
    const RunOptions& o = r.options;
    EXPECT_EQ(o.ParameterFileName, P());
    EXPECT_EQ(o.InputFileName, I());
    EXPECT_EQ(o.OptionText, c.optionText);
    const std::string_view args = c.args;
    // Every script case here starts with /s or /S, and only those cases should set ScriptUsed.
    EXPECT_EQ(o.ScriptUsed, args.starts_with("/s") || args.starts_with("/S"));
    EXPECT_EQ(o.AllToxicity, c.flags.allToxicity);
    EXPECT_EQ(o.Derivatives, c.flags.derivatives);
    EXPECT_EQ(o.Expert, c.flags.expert);
    EXPECT_EQ(o.NativeFormat, c.flags.nativeFormat);
    EXPECT_EQ(o.Quiet, c.flags.quiet);
    EXPECT_EQ(o.VeryQuiet, c.flags.veryQuiet);
    EXPECT_EQ(o.InputOnly, c.flags.inputOnly);
    EXPECT_EQ(o.IndependentObservations, c.flags.independent);
    EXPECT_EQ(o.Algorithm, c.flags.algorithm);
  }
}

// "Use /H for Help." is added only when the names came from the command line; a missing script
// file gets none. A recognised option is blanked in place and the rest stays in the name. For
// example, " /L /L" loses its first "/L" to two blanks, so the message shows the name, four
// blanks, then "/L".
TEST_F(CommandLineTest, ErrorsNameTheFileAsTyped) {
  const std::pair<const char*, const char*> cases[] = {
      // An option before the names leaves the parameter file name empty.
      {"/L {P} {I}", "File  not found.  Use /H for Help."},
      {"{P}", "File  not found.  Use /H for Help."},
      // Unknown options and repeated ones stay part of the input file name.
      {"{P} {I} /X", "File {I} /X not found.  Use /H for Help."},
      {"{P} {I} /L /L", "File {I}    /L not found.  Use /H for Help."},
      {"{D}/Missing.Dat {I}", "File {D}/Missing.Dat not found.  Use /H for Help."},
      {"{P} {D}/Missing.Vesk", "File {D}/Missing.Vesk not found.  Use /H for Help."},
      // Everything after /S is the script file's name.
      {"/s {D}/Desk.scr /q", "File {D}/Desk.scr /q not found."},
      {"/s {D}/None.scr", "File {D}/None.scr not found."},
      // Lines missing from a script read as empty texts.
      {"/s {D}/OneLine.scr", "File  not found.  Use /H for Help."},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(args);
    std::ostringstream out;
    StreamConsole console(out, false);
    const ParsedCommandLine r = ParseCommandLine(Expand(args), console);
    // On an error the message is returned in r.message and nothing is printed.
    EXPECT_EQ(r.outcome, ParseOutcome::Error);
    EXPECT_EQ(r.message, Expand(message));
    EXPECT_EQ(out.str(), "");
  }
}

// Compared character for character with the console output, so any change to the usage text must
// be made here too.
constexpr const char* Usage =
    "Usage: VESK_AP08  <parameter file name>  <input file name>  [Options]\n"
    "Options:\n"
    "/D  Create a file with derivative information\n"
    "/E  Read LA50 values from the input file\n"
    "/F  Start each observation afresh: its results do not depend on the others\n"
    "/L  Run all observations in metal toxicity mode\n"
    "/Q  Quiet mode (no diagnotic information provided) - Much faster!\n"
    "/QQ Very quiet mode\n"
    "/V  Print the version and build information for this copy of the VESK\n"
    "/W  Use the input file format created by the MS Windows VESK version\n"
    "\n"
    "Options to select convergence algorithm:\n"
    "/A1 uses older algorithm used by VESK_A008\n"
    "/A2 (default) should be much faster than A1 for fish parameter files\n"
    "/A3, /A4 should be faster than A1 for fish, and faster than A2 for inverts\n"
    "\n"
    "Note:  These alternatives are still being evaluated.  /A1 (the older method)\n"
    "is slower, but is also very stable (always converges).  /A2 is considerably\n"
    "faster and also seems to be very stable (default method).  /A3 and /A4 are \n"
    "faster yet, but their converge properties are being evaluated.  \n"
    "Revert to /A2 or /A1 if you have problems.  Send us feedback and bug reports!\n"
    "\n";

// A usage request prints this text and returns an empty message. A version request prints nothing
// and returns the version as its message. An empty or blank command line counts as a usage
// request.
TEST_F(CommandLineTest, UsageAndVersionRequests) {
  constexpr const char* Version = "VESK ver AP08, build 2002-05-07";
  struct Case {
    const char* args;
    ParseOutcome outcome;
    const char* message;
    const char* output;
  };
  // /H and /V count anywhere on the command line, before a script is looked at.
  const Case cases[] = {
      {"", ParseOutcome::Usage, "", Usage},
      {"   ", ParseOutcome::Usage, "", Usage},
      {"/h", ParseOutcome::Usage, "", Usage},
      {"{P} {I} /L /H", ParseOutcome::Usage, "", Usage},
      {"/s {D}/None.scr /h", ParseOutcome::Usage, "", Usage},
      {"/v", ParseOutcome::Version, Version, ""},
      {"{P} {I} /V", ParseOutcome::Version, Version, ""},
      {"/s {D}/None.scr /v", ParseOutcome::Version, Version, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    std::ostringstream out;
    StreamConsole console(out, false);
    const ParsedCommandLine r = ParseCommandLine(Expand(c.args), console);
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(out.str(), c.output);
  }
}

// The path contains "/lib" and "/Dw", which begin like the options /L and /D. The test expects
// neither to be taken as an option: Derivatives stays false and the names come back whole. The
// trailing "/l/a4" is still read as options.
TEST_F(CommandLineTest, SlashesInsideFileNamesAreNotOptions) {
  fs::create_directories(dir_ / "home" / "lib");
  Write("home/lib/Dw.dat", "");
  const std::string param = Path("home/lib/Dw.dat");
  std::ostringstream out;
  StreamConsole console(out, false);
  const ParsedCommandLine r = ParseCommandLine(param + " " + I() + " /l/a4", console);
  ASSERT_EQ(r.outcome, ParseOutcome::Run) << r.message;
  EXPECT_EQ(r.options.ParameterFileName, param);
  EXPECT_EQ(r.options.InputFileName, I());
  EXPECT_TRUE(r.options.AllToxicity);
  EXPECT_TRUE(r.options.NativeFormat);
  EXPECT_FALSE(r.options.Derivatives);
  EXPECT_FALSE(r.options.Expert);
  EXPECT_EQ(r.options.Algorithm, 4);
}

// A folder counts as existing, and an empty name does not. Lower-case "param.dat" is expected to
// be missing, which holds only on a case-sensitive file system.
TEST_F(CommandLineTest, FileExistsCountsFolders) {
  EXPECT_TRUE(FileExists(P()));
  EXPECT_TRUE(FileExists(dir_.string()));
  EXPECT_FALSE(FileExists(Path("param.dat")));
  EXPECT_FALSE(FileExists(""));
}

}  // namespace
}  // namespace vesk
