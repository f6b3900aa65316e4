// The engine's command line and the three-line script file written by the desktop.
#pragma once

#include <string>
#include <string_view>

#include "engine/run/console.h"
#include "engine/run/run_types.h"

namespace vesk {

inline constexpr const char* VersionPrefix = "VESK ";
inline constexpr const char* FileNotFoundStart = "File ";
inline constexpr const char* ScriptNotFoundEnd = " not found.";
inline constexpr const char* FileNotFoundHelpEnd = " not found.  Use /H for Help.";

// How the command line ends: a run, a usage or version request (which end the run
// successfully), or an error with a message.
enum class ParseOutcome { Run, Usage, Version, Error };

struct ParsedCommandLine {
  ParseOutcome outcome = ParseOutcome::Run;
  RunOptions options;
  std::string message;  // empty for a run and for the usage text
};

// Reads the argument tail (the command line without the program name) and, with /S,
// the script file it names. The usage text is printed on console when asked for.
ParsedCommandLine ParseCommandLine(std::string_view argTail, Console& console);

// The usage text, 22 lines.
void PrintUsage(Console& console);

// Letters a to z upper-cased, every other character kept.
std::string UpperCase(std::string_view text);

// True when the file system knows an entry of that name (a folder counts).
bool FileExists(const std::string& name);

// Why an existing entry cannot be read as one of the run's text files, or empty when it
// can (a folder gives empty too: each reader has its own message for it). A FIFO, a
// device or a socket is refused before it is opened, since reading one may wait for a
// writer or never end; a file that cannot be opened says so with the system's reason.
// what names the file in the message: "parameter file", "input file", "script file".
std::string UnreadableFile(const std::string& name, std::string_view what);

}  // namespace vesk
