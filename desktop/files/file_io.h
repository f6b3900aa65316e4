// File access of the desktop's documents: whole-file reads, replacement of a file only after a
// complete write, and line splitting that takes CR LF and LF alike.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::files {

struct FileResult {
  bool Ok = true;
  std::string Error;  // the file and the reason, when not Ok
};

// Reads a whole file as bytes.
FileResult ReadWholeFile(const std::filesystem::path& path, std::string& bytes);

// Writes `bytes` to a temporary file in the same folder, flushes it to disk and renames it
// over `path`, so a failed write leaves the old file as it was and never a partial one.
FileResult ReplaceFile(const std::filesystem::path& path, std::string_view bytes);

// Lines of a text, each without its line end; CR LF, LF and a lone CR end a line. A final
// line end does not start another line.
std::vector<std::string_view> SplitLines(std::string_view text);

}  // namespace vesk::files
