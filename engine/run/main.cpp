// VESK_ROV8: the console engine. The whole run happens in RunEngine; this only joins the
// arguments back into the command line's argument tail.
#include <string>

#include "engine/run/console.h"
#include "engine/run/engine.h"

int main(int argc, char** argv) {
  std::string argTail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) argTail += ' ';
    argTail += argv[i];
  }
  vesk::TerminalConsole console;
  vesk::SystemClock clock;
  return vesk::RunEngine(argTail, console, clock);
}
