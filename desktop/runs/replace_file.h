// Writing a whole file so that it replaces an older one: the bytes go to a temporary file in
// the same folder, which is renamed over the old file only after a complete write. A failed
// write leaves the old file as it was and removes the temporary one.
#pragma once

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace vesk::runs {

struct FileWriteResult {
  bool Ok = true;
  std::string Error;  // the file and the reason when not Ok
};

inline FileWriteResult WriteFileReplacing(const std::filesystem::path& path,
                                          std::string_view bytes) {
  namespace fs = std::filesystem;
  const auto fail = [&](const std::string& reason) {
    return FileWriteResult{false, path.string() + ": " + reason};
  };
  fs::path temp = path;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return fail(std::strerror(errno));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      const std::string reason = std::strerror(errno);
      out.close();
      std::error_code ignored;
      fs::remove(temp, ignored);
      return fail(reason);
    }
  }
  std::error_code ec;
  fs::rename(temp, path, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    return fail(ec.message());
  }
  return {};
}

}  // namespace vesk::runs
