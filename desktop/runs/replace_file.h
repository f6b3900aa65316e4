// Writing a whole file so that it replaces an older one: the sheet files' writer serves the
// report and the script file too.
#pragma once

#include <filesystem>
#include <string_view>

#include "files/file_io.h"

namespace vesk::runs {

using FileWriteResult = files::FileResult;

inline FileWriteResult WriteFileReplacing(const std::filesystem::path& path,
                                          std::string_view bytes) {
  return files::ReplaceFile(path, bytes);
}

}  // namespace vesk::runs
