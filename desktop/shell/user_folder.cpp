#include "user_folder.h"

#include <chrono>
#include <cstdio>
#include <system_error>

namespace vesk::shell {

namespace fs = std::filesystem;

bool FolderTakesFiles(const fs::path& folder) {
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  const fs::path probe = folder / (".vesk-write-probe-" + std::to_string(stamp));
  // "x": created new or not at all, so an existing file of that name is never touched.
  std::FILE* file = std::fopen(probe.string().c_str(), "wx");
  if (file == nullptr) return false;
  std::fclose(file);
  std::error_code ignored;
  fs::remove(probe, ignored);
  return true;
}

UserFolderSetup SetUpUserFolder(const fs::path& programFolder, const fs::path& userFolder,
                                const std::function<bool(const fs::path&)>& takesFiles) {
  UserFolderSetup setup;
  if (takesFiles(programFolder)) return setup;

  const fs::path userData = userFolder / "Data";
  std::error_code error;
  fs::create_directories(userData, error);
  if (error || !fs::is_directory(userData, error)) {
    setup.Error = "The folder \"" + userData.string() +
                  "\" for your sheet files could not be created" +
                  (error ? ": " + error.message() : std::string()) + ".";
    return setup;
  }
  setup.Folder = userFolder;

  // The examples that are missing; a listing or copy fault is told but leaves the folder in use.
  const fs::path examples = programFolder / "Data";
  for (fs::directory_iterator entry(examples, error), end; !error && entry != end;
       entry.increment(error)) {
    const fs::path& source = entry->path();
    std::error_code kind;
    if (source.extension() != ".vesk" || !entry->is_regular_file(kind)) continue;
    const fs::path target = userData / source.filename();
    if (fs::exists(fs::symlink_status(target, kind))) continue;
    std::error_code copyError;
    if (fs::copy_file(source, target, fs::copy_options::skip_existing, copyError)) {
      // The copy is the user's: writable whatever the installed file's mode.
      fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add,
                      copyError);
      setup.Seeded.push_back(target);
    } else if (copyError) {
      // The target was not there a moment ago: what is there now is a partial copy.
      if (copyError != std::errc::file_exists) fs::remove(target, kind);
      if (setup.Error.empty())
        setup.Error = "The example sheet \"" + source.string() + "\" could not be copied to \"" +
                      userData.string() + "\": " + copyError.message() + ".";
    }
  }
  if (error && setup.Error.empty())
    setup.Error = "The example sheets in \"" + examples.string() +
                  "\" could not be listed: " + error.message() + ".";
  return setup;
}

}  // namespace vesk::shell
