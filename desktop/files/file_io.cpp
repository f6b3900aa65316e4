/*
 * Basic file access for the desktop's documents. A whole file is read into a byte string, and a
 * file is replaced by writing a temporary file beside it, forcing it to disk and renaming it over
 * the target. Text is split into lines as views into the caller's string. Every failure is
 * returned as a FileResult whose message quotes the path and gives the system's reason.
 */
#include "file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

namespace vesk::files {
namespace {

std::string Reason(int err) { return std::strerror(err); }

// Builds the message as the quoted path, a colon and the reason.
FileResult Fail(const std::filesystem::path& path, const std::string& what) {
  return {false, "\"" + path.string() + "\": " + what};
}

}  // namespace

FileResult ReadWholeFile(const std::filesystem::path& path, std::string& bytes) {
  std::error_code ec;
  // Tested first so that a folder gets its own message. If the test itself fails, ec absorbs the
  // error and the open below reports the problem.
  if (std::filesystem::is_directory(path, ec)) return Fail(path, "is a folder, not a file");
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(path, "cannot be opened (" + Reason(errno) + ")");
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return Fail(path, "cannot be read (" + Reason(errno) + ")");
  // Moving out of the buffer hands its storage to bytes rather than copying it.
  bytes = std::move(buffer).str();
  return {};
}

FileResult ReplaceFile(const std::filesystem::path& path, std::string_view bytes) {
  // The temporary file sits in the target's own folder, so the rename below stays within one file
  // system.
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  std::random_device rd;
  const std::filesystem::path temp =
      folder / ("." + path.filename().string() + "." + std::to_string(rd() % 1000000) + ".tmp");
  // O_EXCL makes the open fail if a file of that random name already exists, and that fails the
  // whole call. The 0666 mode is reduced by the process umask.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return Fail(path, "cannot be written (" + Reason(errno) + ")");
  std::size_t done = 0;
  while (done < bytes.size()) {
    // write can write less than asked, so the loop continues from where it stopped. A call
    // interrupted by a signal (EINTR) is simply retried.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      return Fail(path, "cannot be written (" + Reason(err) + ")");
    }
    done += static_cast<std::size_t>(n);
  }
  // The data is forced to disk before the rename, so the name never points at a file that has not
  // been written. errno is saved before unlink, which can change it.
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return Fail(path, "cannot be written (" + Reason(err) + ")");
  }
  // Keep the permissions of the file being replaced.
  struct stat old {};
  // When the target does not exist yet, the new file keeps the mode set at creation.
  if (::stat(path.c_str(), &old) == 0) ::chmod(temp.c_str(), old.st_mode & 07777);
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return Fail(path, "cannot be replaced (" + Reason(err) + ")");
  }
  return {};
}

// Example: "a\r\nb\n\nc" gives "a", "b", "" and "c", and "a\n" gives only "a". The views point
// into text, so text must outlive them.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.push_back(text.substr(start, i - start));
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

}  // namespace vesk::files
