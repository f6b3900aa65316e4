// Helpers shared by the engine tests: a scratch folder per test, whole files read and
// written as bytes, result-file lines split at CR LF, and the real program run in a
// folder with its status, console output and time.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vesk::test {

namespace fs = std::filesystem;

// An empty folder under the system's temporary folder, named after `kind`, the process
// and the running test (with a counter, so one test may make several); removed with
// everything in it when the object goes.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& kind);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const fs::path& Path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

// The file's bytes; empty when it cannot be read.
std::string ReadFile(const fs::path& path);
// Writes text as it is (no line-end translation), creating missing parent folders.
void WriteFile(const fs::path& path, const std::string& text);

// Lines of a CR LF text without their ends. A last piece without CR LF is kept as a line
// of its own, so a missing line end shows as a difference; EndsWithCrLf tells it apart.
std::vector<std::string> CrLfLines(const std::string& text);
bool EndsWithCrLf(const std::string& text);
// Lines of a text with LF or CR LF ends, without them (a last line without an end kept).
std::vector<std::string> TextLines(const std::string& text);

struct ProgramRun {
  int status = -1;     // exit status; -1 when the program did not exit (a signal)
  std::string output;  // standard output and standard error, interleaved
  double seconds = 0;  // wall time of the whole run
};

// Runs `program args` through the shell in folder `dir`, standard input empty. `prefix`
// holds shell words put before the program (such as a ulimit and "&&").
ProgramRun RunProgram(const fs::path& dir, const std::string& program, const std::string& args,
                      const std::string& prefix = "");

#ifdef VESK_ENGINE_EXE
// The engine under test run in dir (end-to-end tests only: they wait for the program).
inline ProgramRun RunEngineProgram(const fs::path& dir, const std::string& args,
                                   const std::string& prefix = "") {
  return RunProgram(dir, VESK_ENGINE_EXE, args, prefix);
}
#endif

}  // namespace vesk::test
