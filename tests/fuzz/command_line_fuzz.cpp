// The command line and the script file it may name. The input's first line is the
// argument tail; the rest is written as the script file "vesk.scr" in the scratch
// folder, which also holds a parameter file "cu.dat" and an input file "in.txt".
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/run/engine.h"
#include "engine/run/options.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vesk;
  fuzz::EnterWorkFolder();
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t lineEnd = std::min(input.find('\n'), input.size());
  const std::string argTail = input.substr(0, lineEnd);
  // A command line holds no NUL: the program's arguments are C strings.
  if (argTail.find('\0') != std::string::npos) return 0;
  {
    std::ofstream script("vesk.scr", std::ios::binary | std::ios::trunc);
    if (lineEnd < input.size()) script << input.substr(lineEnd + 1);
  }
  std::ostringstream out;
  StreamConsole console(out, false);
  const ParsedCommandLine parsed = ParseCommandLine(argTail, console);
  switch (parsed.outcome) {
    case ParseOutcome::Error:
      // Only the empty command line has no message, and it is a usage request.
      if (parsed.message.empty()) abort();
      break;
    case ParseOutcome::Run:
      // The names the run goes on with: both exist, and the result files' stem and
      // header come from them.
      if (!FileExists(parsed.options.ParameterFileName) ||
          !FileExists(parsed.options.InputFileName))
        abort();
      FileStem(parsed.options.InputFileName);
      RunHeader(parsed.options, argTail);
      break;
    default: break;
  }
  return 0;
}
