// VESK_ROV8: the console engine. The whole run happens in RunEngine; this only joins the
// arguments back into the command line's argument tail.
#include <csignal>
#include <exception>
#include <iostream>
#include <string>

#include "engine/run/console.h"
#include "engine/run/engine.h"

int main(int argc, char** argv) {
  std::string argTail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) argTail += ' ';
    argTail += argv[i];
  }
  // Beyond a file-size limit a write fails with an error the run reports, instead of
  // the signal ending the process without a word.
  std::signal(SIGXFSZ, SIG_IGN);
  vesk::TerminalConsole console;
  vesk::SystemClock clock;
  try {
    return vesk::RunEngine(argTail, console, clock);
  } catch (const std::exception& e) {
    // Out of memory or a file system fault: end with a message, never silently.
    console.PrintLine();
    console.PrintLine(std::string("The run ended on an unexpected error: ") + e.what());
    return vesk::ExitFailure;
  }
}
