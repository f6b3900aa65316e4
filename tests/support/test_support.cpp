/*
 * Each ScratchFolder builds a unique temporary path from the kind, the process id, the current
 * test name with '/' and spaces turned to '_', and a counter, empties it on construction and
 * removes it quietly on destruction. The file helpers move raw bytes with no line-end translation.
 * The two line splitters differ in which ends they strip. RunProgram builds one shell command,
 * reads the merged output through a pipe and times the whole run.
 */
#include "tests/support/test_support.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace vesk::test {

namespace {

// Test names of parameterised tests hold '/', which would make a path of them.
std::string FolderWord(std::string text) {
  for (char& c : text)
    if (c == '/' || c == ' ') c = '_';
  return text;
}

}  // namespace

ScratchFolder::ScratchFolder(const std::string& kind) {
  // Counts every folder made in this process, so two folders made in one test with the same kind
  // still differ, such as ..._1 and ..._2.
  static int made = 0;
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = test != nullptr ? FolderWord(test->name()) : std::string("none");
  path_ = fs::temp_directory_path() / ("vesk_" + kind + "_" + std::to_string(getpid()) + "_" +
                                       name + "_" + std::to_string(++made));
  // Clears anything already at the path, so the folder always starts empty.
  fs::remove_all(path_);
  fs::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Example: "a\r\nb" gives "a" (CR LF found at 1, start moves to 3), then the unended tail "b".
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

bool EndsWithCrLf(const std::string& text) {
  return text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0;
}

std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
    if (!lines.back().empty() && lines.back().back() == '\r') lines.back().pop_back();
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  // A last piece without LF may still end in CR, such as "a\r".
  if (!lines.empty() && !lines.back().empty() && lines.back().back() == '\r')
    lines.back().pop_back();
  return lines;
}

ProgramRun RunProgram(const fs::path& dir, const std::string& program, const std::string& args,
                      const std::string& prefix) {
  // Only dir and program are single-quoted; args and prefix reach the shell as written.
  const std::string command =
      "cd '" + dir.string() + "' && " + prefix + " '" + program + "' " + args + " </dev/null 2>&1";
  ProgramRun r;
  const auto start = std::chrono::steady_clock::now();
  FILE* pipe = popen(command.c_str(), "r");
  // On a failed popen the run keeps status -1, empty output and zero seconds.
  if (!pipe) return r;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) r.output.append(buffer, n);
  const int status = pclose(pipe);
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace vesk::test
