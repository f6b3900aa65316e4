// Hostile inputs end to end: the real engine, in a folder of its own, on a parameter file,
// organic binding database, observation file or script file that is damaged in one way.
// Every run must end within a few seconds with status 1 and a message that names the
// file and line or the observation; rows written before the fault stay. Also zero totals,
// which are valid input: an ion that is absent.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

namespace test = vesk::test;

namespace fs = std::filesystem;

const fs::path kModelDir = fs::path(VESK_SOURCE_DIR) / "data" / "Model";
constexpr const char* kParameterFile = "Cu_Fathead_Minnow_1_1_01.dat";
constexpr const char* kDatabase = "VESK_Organic.db";
// A run of a few observations takes milliseconds; the bound leaves room for sanitizers
// and a busy machine, and still catches a hang or a search that runs away.
constexpr double kMaxSeconds = 5.0;

// Engine-layout waters (label, temperature, HA, pH, Cu, DOC, Ca, Mg, Na, K, SO4, Cl, CO3, S).
constexpr const char* kWaterA =
    "a, 20, 10, 7.5, 2e-7, 2.0, 0.0003485, 0.0004985, 0.0011428, 5.37e-05, 0.000847, "
    "5.37e-05, 0.0011428, 1e-09";
constexpr const char* kWaterB =
    "b, 15, 20, 6.5, -999, 5.0, 0.0001742, 0.0002492, 0.0005714, 2.68e-05, 0.0004235, "
    "2.68e-05, 0.0005714, 1e-09";
constexpr const char* kWaterC =
    "c, 25, 10, 8.0, 1e-7, 0.5, 0.000697, 0.000997, 0.0022855, 0.0001073, 0.0016939, "
    "0.0001073, 0.0022855, 1e-09";

std::string EngineInput(const std::vector<std::string>& rows, const std::string& count = "") {
  std::string text = (count.empty() ? std::to_string(rows.size()) : count) +
                     "\r\nLabel, Temp, HA, pH, Cu, DOC, Ca, Mg, Na, K, SO4, Cl, CO3, S\r\n\r\n";
  for (const std::string& r : rows) text += r + "\r\n";
  return text;
}

using test::ReadFile;

// Lines of a CR LF text, line ends kept, so that any prefix is a truncated file.
std::vector<std::string> LinesWithEnds(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end + 1 - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at == std::string::npos) throw std::runtime_error("no \"" + from + "\" to replace");
  return text.replace(at, from.size(), to);
}

class HostileRun : public ::testing::Test {
 protected:
  // Also called again by a test to start each of its cases in an emptied folder.
  void SetUp() override {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    Write("cu.dat", ReadFile(kModelDir / kParameterFile));
    Write(kDatabase, ReadFile(kModelDir / kDatabase));
    Write("in.txt", EngineInput({kWaterA, kWaterB, kWaterC}));
  }

  using Result = test::ProgramRun;
  Result Run(const std::string& args, const std::string& prefix = "") const {
    return test::RunEngineProgram(dir_, args, prefix);
  }
  // A run that must end on an error: status 1, in time, no sanitizer report and no
  // catch-all message.
  void ExpectCleanFailure(const Result& r, int status = 1) const {
    EXPECT_EQ(r.status, status) << r.output;
    EXPECT_LT(r.seconds, kMaxSeconds) << r.output;
    for (const char* bad : {"Sanitizer", "runtime error", "unexpected error"})
      EXPECT_EQ(r.output.find(bad), std::string::npos) << r.output;
  }
  void Write(const std::string& name, const std::string& text) const {
    test::WriteFile(dir_ / name, text);
  }
  std::string Read(const std::string& name) const { return ReadFile(dir_ / name); }
  // Data rows of a result file (after its heading lines); -1 when it does not exist.
  int DataRows(const std::string& name, int headingLines) const {
    if (!fs::exists(dir_ / name)) return -1;
    const std::string text = Read(name);
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return std::max(0, lines - 1 - headingLines);
  }

  test::ScratchFolder scratch_{"hostile"};
  fs::path dir_ = scratch_.Path();
};

// .sim and .det data rows not counted: a result file that is a link to a device.
constexpr int kRowsUnchecked = -2;

struct HostileCase {
  const char* what;
  const char* file;  // the file that is damaged
  // From its good contents; may also lay links, FIFOs or folders beside it.
  std::function<std::string(const std::string&)> damage;
  std::vector<std::string> says;  // texts the console output must hold
  int rows;                       // .sim data rows kept; -1: no result file written
  const char* args = "cu.dat in.txt /Q";
  int status = 1;
  const char* prefix = "";  // shell words before the program, such as a ulimit
};

std::string Water(const char* water, const std::string& from, const std::string& to) {
  return Replace(water, from, to);
}

TEST_F(HostileRun, EachDamagedInputEndsWithAMessageNamingTheFault) {
  const std::string megabyte(1 << 20, 'x');
  const std::string nul(1, '\0');
  const std::vector<HostileCase> cases = {
      // Parameter file.
      {"counts far beyond the limits",
       "cu.dat",
       [](const std::string& t) { return Replace(t, "12, 6, 0, 0", "30000, 30000, 300, 300"); },
       {"Number of lists is greater than maximum.", "cu.dat, line 4: 300 lists, at most 2."},
       -1},
      {"a count beyond 16 bits",
       "cu.dat",
       [](const std::string& t) { return Replace(t, "12, 6, 0, 0", "12, 99999999999, 0, 0"); },
       {"cu.dat, line 4: the value for the number of species is out of the integer range."},
       -1},
      {"a NUL byte",
       "cu.dat",
       [&](const std::string& t) { return Replace(t, "Ca, 2, 2", "Ca" + nul + ", 2, 2"); },
       {"cu.dat, line 9 holds a NUL character."},
       -1},
      {"a 1 MB line",
       "cu.dat",
       [&](const std::string& t) { return Replace(t, "Species\r\n", megabyte + "\r\n"); },
       {"cu.dat, line 18 is longer than 65536 characters."},
       -1},
      {"a non-numeric number",
       "cu.dat",
       [](const std::string& t) { return Replace(t, "Mg, 2, 2, 3, 1", "Mg, two, 2, 3, 1"); },
       {"cu.dat, line 10: expected a number for the charge of component Mg, found 'two'."},
       -1},
      {"a log K beyond single precision",
       "cu.dat",
       [](const std::string& t) { return Replace(t, "1, 7.4, 0", "1, 74, 0"); },
       {"cu.dat, line 20: log K of species Gill-Cu gives a constant beyond"},
       -1},
      {"a species whose mass action overflows",
       "cu.dat",
       [](const std::string& t) {
         // Uncharged and made of fixed-activity components only, so no mass balance sees it.
         return Replace(Replace(t, "12, 6, 0, 0", "12, 7, 0, 0"), "Linked lists",
                        "CaX, 0, 1, 0, 0, -100, 0, 0, 50, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 298.15, "
                        "0\r\nLinked lists");
       },
       {"The solve ended with an undefined concentration of CaX (inf).\n"
        "Parameter file cu.dat, line 26: species CaX has no finite concentration although every "
        "component has one; its log K or coefficients give a species no water can hold.\n"
        "Observation 1 (\"a\") could not be computed."},
       0},
      {"a binary file",
       "cu.dat",
       [&](const std::string&) {
         return nul +
                "\x7f"
                "ELF" +
                nul;
       },
       {"cu.dat is not a TALVEN/COLUMN data file."},
       -1},
      // Organic binding database.
      {"database entry number out of range",
       kDatabase,
       [](const std::string& t) { return Replace(t, "\n9, Zn, 2,", "\n999, Zn, 2,"); },
       {"VESK_Organic.db, line 15: entry number 999 is outside 1 to 410."},
       -1},
      {"database announcing more entries than it holds",
       kDatabase,
       [](const std::string& t) {
         return Replace(t, "Number of entries, 72", "Number of entries, 30000");
       },
       {"VESK_Organic.db: the file ends after line 78, before the entry number of entry record 73"},
       -1},
      {"database holding the hydrogen ion under another number",
       kDatabase,
       [](const std::string& t) { return Replace(t, "\n1, H, 1,", "\n11, H, 1,"); },
       {"VESK_Organic.db, line 21: entry 101 (HCO3) uses entry 1 as an ingredient, which the "
        "database does not hold."},
       -1},
      {"database with a NUL byte",
       kDatabase,
       [&](const std::string& t) { return Replace(t, "Donnan", "Don" + nul + "nan"); },
       {"VESK_Organic.db, line 4 holds a NUL character."},
       -1},
      // Observation file.
      {"a million observations announced",
       "in.txt",
       [](const std::string&) {
         return EngineInput({kWaterA, kWaterB, kWaterC}, "1000000");
       },
       {"Input file in.txt, line 1: the observation count 1000000 is above the limit of 32767."},
       -1},
      {"thirty thousand observations announced, three held",
       "in.txt",
       [](const std::string&) {
         return EngineInput({kWaterA, kWaterB, kWaterC}, "30000");
       },
       {"Input file in.txt ends after 3 of 30000 observations."},
       3},
      {"a NUL byte in an observation",
       "in.txt",
       [&](const std::string&) {
         return EngineInput(
             {kWaterA, Water(kWaterB, "0.0002492", "0.000" + nul + "2492"), kWaterC});
       },
       {"Input file in.txt, line 5 holds a NUL character.",
        "Observation 2 could not be read (input file in.txt, line 5)."},
       1},
      {"a 1 MB observation line",
       "in.txt",
       [&](const std::string&) {
         return EngineInput({kWaterA, kWaterB, kWaterC + megabyte});
       },
       {"Input file in.txt, line 6 is longer than 65536 characters."},
       2},
      {"a non-numeric concentration",
       "in.txt",
       [](const std::string&) {
         return EngineInput({kWaterA, Water(kWaterB, "0.0002492", "lots")});
       },
       {"Input file in.txt, line 5, observation 2 (\"b\"): the Mg value \"lots\" is not a number."},
       1},
      {"a negative total",
       "in.txt",
       [](const std::string&) { return EngineInput({Water(kWaterA, "0.0003485", "-0.0003485")}); },
       {"Input file in.txt, line 4, observation 1 (\"a\"): the Ca value -0.0003485 mol/L is "
        "negative."},
       0},
      {"a negative metal",
       "in.txt",
       [](const std::string&) { return EngineInput({Water(kWaterA, "2e-7", "-2e-7")}); },
       {"observation 1 (\"a\"): the Cu value -2e-07 mol/L is negative."},
       0},
      {"a huge concentration",
       "in.txt",
       [](const std::string&) {
         return EngineInput({kWaterA, kWaterB, Water(kWaterC, "0.000997", "1e30")});
       },
       {"Input file in.txt, line 6, observation 3 (\"c\"): the Mg value 1e+30 mol/L is outside 0 "
        "to "
        "10 mol/L."},
       2},
      {"a concentration beyond the range of numbers",
       "in.txt",
       [](const std::string&) { return EngineInput({Water(kWaterA, "0.0004985", "1e400")}); },
       {"observation 1 (\"a\"): the Mg value \"1e400\" is beyond the range of numbers."},
       0},
      {"a pH above 14",
       "in.txt",
       [](const std::string&) {
         return EngineInput({kWaterA, Water(kWaterB, "6.5", "15")});
       },
       {"Input file in.txt, line 5, observation 2 (\"b\"): the pH 15 is outside 0 to 14."},
       1},
      {"a negative pH",
       "in.txt",
       [](const std::string&) { return EngineInput({Water(kWaterA, "7.5", "-999")}); },
       {"observation 1 (\"a\"): the pH -999 is outside 0 to 14."},
       0},
      {"a huge DOC",
       "in.txt",
       [](const std::string&) { return EngineInput({Water(kWaterA, "2.0", "1e6")}); },
       {"observation 1 (\"a\"): the DOC 1e+06 mg C/L is outside 0 to 1000 mg C/L."},
       0},
      {"a temperature below freezing",
       "in.txt",
       [](const std::string&) { return EngineInput({Water(kWaterA, "a, 20", "a, -300")}); },
       {"observation 1 (\"a\"): the temperature -300 C is outside 0 to 100 C."},
       0},
      {"a humic fraction above 100 %",
       "in.txt",
       [](const std::string&) { return EngineInput({Water(kWaterA, "20, 10", "20, 200")}); },
       {"observation 1 (\"a\"): the humic acid fraction 200 % is outside 0 to 100 %."},
       0},
      {"too few fields",
       "in.txt",
       [](const std::string&) {
         return EngineInput({kWaterA, "b, 15, 20, 6.5"});
       },
       {"Too few data fields in input file ( 4).",
        "Observation 2 could not be read (input file in.txt, line 5)."},
       1},
      {"a sheet file without its header",
       "in.txt",
       [](const std::string&) { return std::string("1\r\nheadings\r\n"); },
       {"Input file in.txt ends before its observation count (line 20)."},
       -1,
       "cu.dat in.txt /W /Q"},
      {"an expert LA50 that is no number",
       "in.txt",
       [](const std::string&) {
         return EngineInput({kWaterA + std::string(", 3.5"), kWaterC + std::string(", x")});
       },
       {"Input file in.txt, line 5, observation 2 (\"c\"): the LA50 \"x\" is not a number."},
       1,
       "cu.dat in.txt /E /Q"},
      // Command line and script file.
      {"a script file that is a folder",
       "vesk.scr",
       [](const std::string&) { return ""; },
       {"\nFile  not found.  Use /H for Help.\n"},
       -1,
       "/s ."},
      {"a script file with a NUL byte",
       "vesk.scr",
       [&](const std::string&) { return "cu.dat\r\nin" + nul + ".txt\r\n/Q\r\n"; },
       {"Script file vesk.scr, line 2 holds a NUL character."},
       -1,
       "/s vesk.scr"},
      {"a script file that is a device",
       "vesk.scr",
       [](const std::string&) { return ""; },
       {"\nThe script file /dev/zero is a device, not a regular file; the engine reads only "
        "regular files.\n"},
       -1,
       "/s /dev/zero"},
      {"an input file that is a device",
       "vesk.scr",
       [](const std::string&) { return ""; },
       {"\nThe input file /dev/zero is a device, not a regular file"},
       -1,
       "cu.dat /dev/zero /Q"},
      {"a 1 MB script line",
       "vesk.scr",
       [&](const std::string&) { return megabyte + "\r\n"; },
       {"Script file vesk.scr, line 1 is longer than 65536 characters."},
       -1,
       "/s vesk.scr"},

      // No run destroys its own inputs: the files it writes are compared with the files
      // it reads, not only by name, before anything is written.
      {"an input file named like its result file",
       "river.sim",
       [](const std::string&) { return EngineInput({kWaterA}); },
       {"\nThe result file river.sim would replace the input file river.sim. Rename or move one of "
        "them; nothing has been written.\n"},
       -1,
       "cu.dat river.sim /Q"},
      {"a parameter file named like the run log",
       "VESK.LOG",
       [&](const std::string&) { return Read("cu.dat"); },
       {"The run log VESK.LOG would replace the parameter file VESK.LOG."},
       -1,
       "VESK.LOG in.txt /Q"},
      {"a result file that is a link to the database",
       "in.txt",
       [&](const std::string& t) {
         fs::create_symlink(kDatabase, dir_ / "in.det");
         return t;
       },
       {"The result file in.det would replace the organic binding database VESK_Organic.db."},
       kRowsUnchecked},
      {"the elapsed file a hard link of the script file",
       "vesk.scr",
       [&](const std::string&) {
         Write("vesk.scr", "cu.dat\r\nin.txt\r\n/QQ\r\n");
         fs::create_hard_link(dir_ / "vesk.scr", dir_ / "elapsed");
         return Read("vesk.scr");
       },
       {"The file elapsed would replace the script file vesk.scr."},
       -1,
       "/s vesk.scr"},
      {"a derivative file named like the parameter file",
       "in.der",
       [&](const std::string&) { return Read("cu.dat"); },
       {"The result file in.der would replace the parameter file in.der."},
       -1,
       "in.der in.txt /D /Q"},

      // A value never moves into another column.
      {"a label with a blank",
       "in.txt",
       [](const std::string&) {
         return EngineInput({kWaterA, Water(kWaterB, "b, 15", "River B, 15")});
       },
       {"The line has 15 fields where the model reads 14 (a label, temperature, humic acid, 11 "
        "input "
        "components). Blanks and commas both separate fields",
        "Observation 2 could not be read (input file in.txt, line 5)."},
       1},
      {"a decimal comma",
       "in.txt",
       [](const std::string&) { return EngineInput({Water(kWaterA, "7.5", "7,5")}); },
       {"The line has 15 fields where the model reads 14", "a decimal comma"},
       0},
      {"an empty cell",
       "in.txt",
       [](const std::string&) { return EngineInput({Water(kWaterA, ", 2.0,", ", ,")}); },
       {"Too few data fields in input file ( 13).\nThe line has 13 fields where the model reads "
        "14"},
       0},
      {"a comment after the last value",
       "in.txt",
       [](const std::string&) { return EngineInput({kWaterA + std::string(", checked")}); },
       {"The line has 15 fields where the model reads 14"},
       0},
      {"an LA50 column without expert mode",
       "in.txt",
       [](const std::string&) { return EngineInput({kWaterA + std::string(", 3.5")}); },
       {"The line has 15 fields where the model reads 14"},
       0},
      // A number is the whole field, also in a row that is not solved.
      {"a temperature with its unit",
       "in.txt",
       [](const std::string&) {
         return EngineInput({kWaterA, Water(kWaterB, "b, 15", "b, 15C")});
       },
       {"Input file in.txt, line 5, observation 2 (\"b\"): the temperature \"15C\" is not a "
        "number."},
       1},
      {"a value with two points",
       "in.txt",
       [](const std::string&) { return EngineInput({Water(kWaterA, "0.0003485", "0.000.3485")}); },
       {"observation 1 (\"a\"): the Ca value \"0.000.3485\" is not a number."},
       0,
       "cu.dat in.txt /I /Q"},

      // Every write checked to its end.
      {"a result file on a full device",
       "in.txt",
       [&](const std::string& t) {
         fs::create_symlink("/dev/full", dir_ / "in.sim");
         return t;
       },
       {"Cannot write the result file in.sim (No space left on device)."},
       kRowsUnchecked},
      {"the run log on a full device",
       "in.txt",
       [&](const std::string& t) {
         fs::create_symlink("/dev/full", dir_ / "VESK.LOG");
         return t;
       },
       {"Cannot write the run log VESK.LOG (No space left on device)."},
       -1},
      {"the elapsed file a folder",
       "in.txt",
       [&](const std::string& t) {
         fs::create_directories(dir_ / "elapsed" / "kept");
         return t;
       },
       {"Cannot write the file elapsed (Is a directory)."},
       3,
       "cu.dat in.txt /QQ"},
      {"a file-size limit",
       "in.txt",
       [](const std::string& t) { return t; },
       {"Cannot write the run log VESK.LOG (File too large)."},
       -1,
       "cu.dat in.txt /Q",
       1,
       "ulimit -f 1 &&"},

      // Only regular files are read; a FIFO would wait for a writer for ever.
      {"an input file that is a FIFO",
       "in.txt",
       [&](const std::string&) {
         fs::remove(dir_ / "in.txt");
         mkfifo((dir_ / "in.txt").c_str(), 0600);
         return std::string();
       },
       {"The input file in.txt is a FIFO, not a regular file"},
       -1},
      {"a database that is a FIFO",
       kDatabase,
       [&](const std::string&) {
         fs::remove(dir_ / kDatabase);
         mkfifo((dir_ / kDatabase).c_str(), 0600);
         return std::string();
       },
       {"The organic binding database VESK_Organic.db is not a regular file"},
       -1},

      // Model values refused at load; a database whose complexes cannot be resolved.
      {"a convergence criterion of 0",
       "cu.dat",
       [](const std::string& t) { return Replace(t, "0.0001 convergence", "0 convergence"); },
       {"cu.dat, line 40: setting 8, the convergence criterion, is 0"},
       -1},
      {"a component name used twice",
       "cu.dat",
       [](const std::string& t) { return Replace(t, "K, 1, 2, 3, 1", "Na, 1, 2, 3, 1"); },
       {"cu.dat, line 12: the name Na is used twice: by the component of this line and by the "
        "component of line 11."},
       -1},
      {"a database entry number used twice",
       kDatabase,
       [](const std::string& t) { return Replace(t, "\n9, Zn, 2,", "\n8, Zn, 2,"); },
       {"VESK_Organic.db, line 15: entry number 8 is used twice, on lines 14 and 15."},
       -1},
      {"a database complex made of an entry it does not hold",
       kDatabase,
       [](const std::string& t) {
         return Replace(t, "123, CuCO3, 0, 6, 55,", "123, CuCO3, 0, 6, 56,");
       },
       {"VESK_Organic.db, line 43: entry 123 (CuCO3) uses entry 56 as an ingredient, which the "
        "database does not hold."},
       -1},

      // Read, not refused: a byte-order mark, CR-only line ends; labels that would drive
      // the terminal are shown without their control characters.
      {"an input file with a byte-order mark",
       "in.txt",
       [](const std::string& t) { return "\xEF\xBB\xBF" + t; },
       {},
       3,
       "cu.dat in.txt /Q",
       0},
      {"an input file with CR-only line ends",
       "in.txt",
       [](const std::string& t) {
         std::string cr;
         for (char c : t)
           if (c != '\n') cr += c;
         return cr;
       },
       {},
       3,
       "cu.dat in.txt /Q",
       0},
      {"a script file with a byte-order mark and CR-only line ends",
       "vesk.scr",
       [](const std::string&) {
         return "\xEF\xBB\xBF"
                "cu.dat\rin.txt\r/Q\r";
       },
       {},
       3,
       "/s vesk.scr",
       0},
      {"a label with terminal controls",
       "in.txt",
       [](const std::string&) {
         return EngineInput({Water(kWaterA, "a, 20",
                                   "\"\x1b[2J\x07"
                                   "bell\", 20")});
       },
       {"Obs  1  of  1 "},
       1,
       "cu.dat in.txt /Q",
       0},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    const std::string good = fs::exists(dir_ / c.file) ? Read(c.file) : std::string();
    const std::string damaged = c.damage(good);
    if (fs::is_regular_file(dir_ / c.file) || !fs::exists(dir_ / c.file)) Write(c.file, damaged);
    // The run's inputs as they are before it, to compare byte for byte after it.
    std::map<std::string, std::string> inputs;
    for (const std::string& name :
         {std::string("cu.dat"), std::string(kDatabase), std::string("in.txt"),
          std::string("vesk.scr"), std::string(c.file)})
      if (fs::is_regular_file(fs::symlink_status(dir_ / name))) inputs[name] = Read(name);

    const Result r = Run(c.args, c.prefix);
    ExpectCleanFailure(r, c.status);
    for (const std::string& text : c.says)
      EXPECT_NE(r.output.find(text), std::string::npos) << "expected: " << text << "\noutput:\n"
                                                        << r.output.substr(0, 2000);
    for (char ch : r.output)
      EXPECT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 32) << "a control character";
    for (const auto& [name, text] : inputs) EXPECT_EQ(Read(name), text) << name << " changed";
    if (c.rows != kRowsUnchecked) {
      EXPECT_EQ(DataRows("in.sim", 2), c.rows);
      EXPECT_EQ(DataRows("in.det", 1), c.rows);
    }
  }
}

// A file cut short after any of its lines (a record may not end there, or the file ends
// before what the next line holds) is refused with a message naming the file.
TEST_F(HostileRun, FilesTruncatedAtEveryLineAreRefused) {
  for (const char* file : {"cu.dat", kDatabase}) {
    const std::vector<std::string> lines = LinesWithEnds(Read(file));
    ASSERT_GT(lines.size(), 50u) << file;
    for (size_t kept = 0; kept < lines.size(); ++kept) {
      SCOPED_TRACE(std::string(file) + " cut after line " + std::to_string(kept));
      std::string text;
      for (size_t i = 0; i < kept; ++i) text += lines[i];
      const std::string original = Read(file);
      Write(file, text);
      const Result r = Run("cu.dat in.txt /Q");
      Write(file, original);
      ExpectCleanFailure(r);
      EXPECT_NE(r.output.find(file), std::string::npos) << r.output;
      EXPECT_FALSE(fs::exists(dir_ / "in.sim"));
    }
  }
}

// A label keeps its place in the fixed columns and cannot drive a terminal: control
// characters are written as '?'.
TEST_F(HostileRun, LabelControlCharactersAreShownAsQuestionMarks) {
  Write("in.txt", EngineInput({Water(kWaterA, "a, 20",
                                     "\"\x1b[2J\tb\x01"
                                     "c\", 20")}));
  const Result r = Run("cu.dat in.txt /Q");
  ASSERT_EQ(r.status, 0) << r.output;
  const std::vector<std::string> sim = LinesWithEnds(Read("in.sim"));
  ASSERT_EQ(sim.size(), 4u);
  EXPECT_EQ(sim[3].substr(0, 42), std::string(21, ' ') + "\"?[2J?b?c\"" + std::string(11, ' '));
  EXPECT_EQ(sim[3].size(), sim[2].size() - 4) << "the data row is 4 characters shorter";
}

// A parameter file may list input components after the gill site: they are read in file
// order, so the same waters give the same results as with the gill listed last.
TEST_F(HostileRun, ComponentsAfterTheGillGiveTheSameResults) {
  ASSERT_EQ(Run("cu.dat in.txt /Q").status, 0);
  const std::string gillLast = Read("in.sim");
  // Move the gill before sulfide, and its coefficient column with it.
  std::string model = Read("cu.dat");
  model = Replace(model, "S, -2, 2, 3, 1\r\nGill, -1, 11, 1, 3.0E-5\r\n",
                  "Gill, -1, 11, 1, 3.0E-5\r\nS, -2, 2, 3, 1\r\n");
  std::string moved;
  for (std::string line : LinesWithEnds(model)) {
    if (line.rfind("Gill-", 0) == 0) {
      // Name, type, activity, temperature flag, flag, then the coefficients of H to Gill:
      // S is field 16 and Gill field 17.
      std::vector<std::string> fields;
      std::istringstream in(line);
      for (std::string f; std::getline(in, f, ',');) fields.push_back(f);
      std::swap(fields.at(15), fields.at(16));
      line.clear();
      for (size_t i = 0; i < fields.size(); ++i) line += (i ? "," : "") + fields[i];
    }
    moved += line;
  }
  Write("cu.dat", moved);
  const Result r = Run("cu.dat in.txt /Q");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(Read("in.sim"), gillLast);
}

// The observations that do pass run on: an "F" row of a sheet file is neither solved nor
// checked, so the desktop's -999 for an empty cell stays harmless there.
TEST_F(HostileRun, UnsolvedRowsAreNotChecked) {
  std::string sheet;
  for (int i = 1; i <= 19; ++i) sheet += "header " + std::to_string(i) + "\r\n";
  sheet += "2\r\ndescription\r\nheadings\r\nunits\r\n";
  sheet +=
      "\"F\",\"Site\",\"empty\",-999,-999,-999,-999,-999,-999,-999,-999,-999,-999,-999,-999,-"
      "999\r\n";
  sheet += "\"T\",\"Site\",\"" + Replace(kWaterA, "a, ", "a\",") + "\r\n";
  Write("sheet.vesk", sheet);
  const Result r = Run("cu.dat sheet.vesk /W /Q");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(DataRows("sheet.sim", 2), 2);
}

// ---------------------------------------------------------------------------
// Zero totals

// With /L a metal given as 0 is searched for like a metal not given: the search cannot
// scale a trial total of 0.
TEST_F(HostileRun, ToxicitySearchFromAMetalOfZero) {
  // The metal of 0 first: later searches start from the last LC50 found.
  Write("metal.txt", EngineInput({Water(kWaterA, "2e-7", "0"), Water(kWaterA, "2e-7", "-999")}));
  const Result run = Run("cu.dat metal.txt /L /Q");
  ASSERT_EQ(run.status, 0) << run.output;
  std::istringstream sim(Read("metal.sim"));
  std::vector<double> lc50;
  for (std::string line; std::getline(sim, line);)
    if (line.size() > 71 && line.substr(42, 4) == "LC50")
      lc50.push_back(std::stod(line.substr(60, 11)));
  ASSERT_EQ(lc50.size(), 2u);
  EXPECT_GT(lc50[0], 0.0);
  EXPECT_NEAR(lc50[1], lc50[0], lc50[0] * 2e-3);
}

// Cells of the .det file by species name, for each data row.
std::vector<std::map<std::string, double>> DetRows(const std::string& det) {
  std::vector<std::string> lines;
  std::istringstream in(det);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  // Ten-character cells after the two labels; a name is its cell trimmed.
  std::vector<std::string> names;
  const std::string& heading = lines.at(1);
  for (size_t at = 42; at + 10 <= heading.size(); at += 10) {
    std::istringstream cell(heading.substr(at, 10));
    std::string name;
    cell >> name;
    names.push_back(name);
  }
  std::vector<std::map<std::string, double>> rows;
  for (size_t r = 2; r < lines.size(); ++r) {
    std::map<std::string, double> row;
    for (size_t i = 0; i < names.size(); ++i)
      row.emplace(names[i], std::stod(lines[r].substr(42 + 10 * i, 10)));
    rows.push_back(row);
  }
  return rows;
}

// Without sulfide or potassium a water has none of it: the ion and every species that
// holds it are 0, and everything else is what a trace of the ion gives.
TEST_F(HostileRun, ZeroTotalsMeanTheIonIsAbsent) {
  const std::string sulfide = ", 1e-09";  // the last field of kWaterA
  const std::string k = ", 5.37e-05, 0.000847";
  Write("zero.txt",
        EngineInput({Water(kWaterA, sulfide, ", 1e-15"), Water(kWaterA, sulfide, ", 0"),
                     Water(kWaterA, k, ", 1e-15, 0.000847"), Water(kWaterA, k, ", 0, 0.000847")}));
  const Result run = Run("cu.dat zero.txt /Q");
  ASSERT_EQ(run.status, 0) << run.output;
  const auto rows = DetRows(Read("zero.det"));
  ASSERT_EQ(rows.size(), 4u);

  struct Pair {
    const char* ion;
    const std::map<std::string, double>& trace;
    const std::map<std::string, double>& none;
    std::vector<std::string> holding;  // the ion's total and the species that contain it
  };
  const Pair pairs[] = {{"S", rows[0], rows[1], {"S", "HS", "H2S", "T.S"}},
                        {"K", rows[2], rows[3], {"K", "KSO4", "T.K"}}};
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.ion);
    for (const std::string& s : p.holding) {
      ASSERT_TRUE(p.none.count(s)) << s;
      EXPECT_EQ(p.none.at(s), 0.0) << s;
      EXPECT_LT(p.trace.at(s), 1e-12) << s;
    }
    for (const auto& [name, value] : p.trace) {
      if (std::find(p.holding.begin(), p.holding.end(), name) != p.holding.end()) continue;
      EXPECT_NEAR(p.none.at(name), value, 1e-6 * std::fabs(value) + 1e-30) << name;
    }
  }

  // The LC50 search too: without sulfide, the LC50 of a trace of it.
  Write("lc50.txt",
        EngineInput({Water(kWaterB, ", 1e-09", ", 1e-15"), Water(kWaterB, ", 1e-09", ", 0")}));
  const Result search = Run("cu.dat lc50.txt /Q");
  ASSERT_EQ(search.status, 0) << search.output;
  std::istringstream sim(Read("lc50.sim"));
  std::vector<double> lc50;
  for (std::string line; std::getline(sim, line);)
    if (line.size() > 71 && line.substr(42, 4) == "LC50")
      lc50.push_back(std::stod(line.substr(60, 11)));
  ASSERT_EQ(lc50.size(), 2u);
  EXPECT_NEAR(lc50[1], lc50[0], lc50[0] * 1e-3);
}

}  // namespace
