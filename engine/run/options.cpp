#include "engine/run/options.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fstream>

#include "engine/model/text_reader.h"

namespace vesk {
namespace {

constexpr std::array<const char*, 22> UsageLines = {
    "Usage: VESK_AP08  <parameter file name>  <input file name>  [Options]",
    "Options:",
    "/D  Create a file with derivative information",
    "/E  Read LA50 values from the input file",
    "/F  Start each observation afresh: its results do not depend on the others",
    "/L  Run all observations in metal toxicity mode",
    "/Q  Quiet mode (no diagnotic information provided) - Much faster!",
    "/QQ Very quiet mode",
    "/V  Print the version and build information for this copy of the VESK",
    "/W  Use the input file format created by the MS Windows VESK version",
    "",
    "Options to select convergence algorithm:",
    "/A1 uses older algorithm used by VESK_A008",
    "/A2 (default) should be much faster than A1 for fish parameter files",
    "/A3, /A4 should be faster than A1 for fish, and faster than A2 for inverts",
    "",
    "Note:  These alternatives are still being evaluated.  /A1 (the older method)",
    "is slower, but is also very stable (always converges).  /A2 is considerably",
    "faster and also seems to be very stable (default method).  /A3 and /A4 are ",
    "faster yet, but their converge properties are being evaluated.  ",
    "Revert to /A2 or /A1 if you have problems.  Send us feedback and bug reports!",
    "",
};

// Codes a word of the command line may consist of; the longer code first where one
// starts with another.
constexpr std::array<std::string_view, 15> OptionCodes = {
    "/QQ", "/A1", "/A2", "/A3", "/A4", "/Q", "/I", "/L", "/E", "/F", "/W", "/D", "/H", "/V", "/S",
};

// True when the upper-cased word is made of option codes only, like "/W/Q" or "/A4".
bool IsOptionWord(std::string_view word) {
  while (!word.empty()) {
    bool matched = false;
    for (std::string_view code : OptionCodes) {
      if (word.starts_with(code)) {
        word.remove_prefix(code.size());
        matched = true;
        break;
      }
    }
    if (!matched) return false;
  }
  return true;
}

// A path separator is a slash on this system, so a file name such as /home/x/lib.dat
// holds "/H" and "/L". The options are therefore looked for in a copy of the command
// line whose other words are masked; they still need no blank between them.
std::string MaskNames(const std::string& upper) {
  constexpr char Masked = '\x01';
  std::string scan = upper;
  size_t pos = 0;
  while (pos < scan.size()) {
    if (scan[pos] == ' ') {
      ++pos;
      continue;
    }
    size_t end = scan.find(' ', pos);
    if (end == std::string::npos) end = scan.size();
    if (!IsOptionWord(std::string_view(scan).substr(pos, end - pos)))
      std::fill(scan.begin() + static_cast<std::ptrdiff_t>(pos),
                scan.begin() + static_cast<std::ptrdiff_t>(end), Masked);
    pos = end;
  }
  return scan;
}

// The text the options are looked for in, in three copies of equal length: where to
// look (upper-cased, names masked on the command line), upper-cased, and as typed for
// the file names. Blanking an option blanks all three.
struct Tail {
  std::string scan;
  std::string upper;
  std::string typed;

  // Position of the first occurrence of option, or npos.
  size_t Find(std::string_view option) const { return scan.find(option); }
  char At(size_t pos) const { return pos < scan.size() ? scan[pos] : ' '; }
  void Blank(size_t pos, size_t count) {
    count = std::min(count, scan.size() - pos);
    for (std::string* s : {&scan, &upper, &typed}) s->replace(pos, count, count, ' ');
  }
  // Looks for option; when found blanks it and returns true.
  bool Take(std::string_view option) {
    const size_t pos = Find(option);
    if (pos == std::string::npos) return false;
    Blank(pos, option.size());
    return true;
  }
};

// One line of the script file without its line end; empty when the file has ended.
// False for a line no script holds (too long, or with a NUL character: a binary file).
bool ReadScriptLine(std::istream& in, std::string& line, LineRead& fault) {
  const LineRead read = ReadTextLine(in, line);
  if (read == LineRead::TooLong || read == LineRead::Nul) {
    fault = read;
    return false;
  }
  return true;
}

ParsedCommandLine Fail(std::string message) {
  ParsedCommandLine r;
  r.outcome = ParseOutcome::Error;
  r.message = std::move(message);
  return r;
}

}  // namespace

std::string UpperCase(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

void PrintUsage(Console& console) {
  for (const char* line : UsageLines) console.PrintLine(line);
}

bool FileExists(const std::string& name) {
  struct stat info;
  return !name.empty() && stat(name.c_str(), &info) == 0;
}

std::string UnreadableFile(const std::string& name, std::string_view what) {
  struct stat info;
  if (stat(name.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return {};
  const std::string start = "The " + std::string(what) + " " + name;
  if (!S_ISREG(info.st_mode)) {
    const char* kind = S_ISFIFO(info.st_mode)   ? "a FIFO"
                       : S_ISSOCK(info.st_mode) ? "a socket"
                                                : "a device";
    return start + " is " + kind + ", not a regular file; the engine reads only regular files.";
  }
  errno = 0;
  std::ifstream probe(name, std::ios::binary);
  if (!probe.is_open())
    return start + " exists but cannot be read" +
           (errno != 0 ? " (" + std::string(std::strerror(errno)) + ")." : std::string("."));
  return {};
}

ParsedCommandLine ParseCommandLine(std::string_view argTail, Console& console) {
  ParsedCommandLine result;
  RunOptions& o = result.options;

  Tail t;
  t.typed = TrimField(argTail);
  t.upper = UpperCase(t.typed);
  t.scan = MaskNames(t.upper);

  if (t.upper.empty() || t.Find("/H") != std::string::npos) {
    PrintUsage(console);
    result.outcome = ParseOutcome::Usage;
    return result;
  }
  if (t.Find("/V") != std::string::npos) {
    result.outcome = ParseOutcome::Version;
    result.message = std::string(VersionPrefix) + VersionText;
    return result;
  }

  if (const size_t pos = t.Find("/S"); pos != std::string::npos) {
    t.Blank(pos, 2);
    // Everything else on the command line belongs to the script file's name.
    const std::string scriptName = TrimField(t.typed);
    if (!FileExists(scriptName)) return Fail(FileNotFoundStart + scriptName + ScriptNotFoundEnd);
    if (std::string why = UnreadableFile(scriptName, "script file"); !why.empty()) return Fail(why);
    std::ifstream script(scriptName, std::ios::binary);
    std::string lines[3];
    for (int i = 0; i < 3; ++i) {
      LineRead fault = LineRead::Ok;
      if (!ReadScriptLine(script, lines[i], fault))
        return Fail("Script file " + scriptName + ", line " + std::to_string(i + 1) + " " +
                    LineFault(fault) + ".");
    }
    o.ParameterFileName = TrimField(lines[0]);
    o.InputFileName = TrimField(lines[1]);
    o.OptionText = UpperCase(lines[2]);
    t.scan = t.upper = t.typed = o.OptionText;
    o.ScriptUsed = true;
    o.ScriptFileName = scriptName;
  }

  o.InputOnly = t.Take("/I");
  o.AllToxicity = t.Take("/L");
  o.Expert = t.Take("/E");
  o.IndependentObservations = t.Take("/F");
  o.NativeFormat = !t.Take("/W");
  if (const size_t pos = t.Find("/Q"); pos != std::string::npos) {
    o.Quiet = true;
    o.VeryQuiet = t.At(pos + 2) == 'Q';
    t.Blank(pos, o.VeryQuiet ? 3 : 2);
  } else {
    o.Quiet = o.VeryQuiet = false;
  }
  // Checked in turn, so the highest algorithm given wins.
  for (int a = 1; a <= 4; ++a)
    if (t.Take("/A" + std::to_string(a))) o.Algorithm = a;
  o.Derivatives = t.Take("/D");
  if (o.Derivatives) o.AllToxicity = true;

  if (!o.ScriptUsed) {
    // The two names come first, separated by the first blank.
    const size_t blank = t.typed.find(' ');
    if (blank == std::string::npos) {
      o.ParameterFileName.clear();
      o.InputFileName = TrimField(t.typed);
    } else {
      o.ParameterFileName = TrimField(std::string_view(t.typed).substr(0, blank));
      o.InputFileName = TrimField(std::string_view(t.typed).substr(blank + 1));
    }
  }

  if (!FileExists(o.ParameterFileName))
    return Fail(FileNotFoundStart + o.ParameterFileName + FileNotFoundHelpEnd);
  if (!FileExists(o.InputFileName))
    return Fail(FileNotFoundStart + o.InputFileName + FileNotFoundHelpEnd);
  if (std::string why = UnreadableFile(o.ParameterFileName, "parameter file"); !why.empty())
    return Fail(why);
  if (std::string why = UnreadableFile(o.InputFileName, "input file"); !why.empty())
    return Fail(why);
  return result;
}

}  // namespace vesk
