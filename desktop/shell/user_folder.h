// The per-user folder of an installed program. An installed program folder belongs to the
// system and its users cannot write to it; the sheet files they start from and the files the
// desktop writes for them (the input check report) then go to a folder of their own, which is
// created on first start and seeded with the example sheets. Plain C++: no display needed.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vesk::shell {

// Whether a new file can be created in `folder`, found by creating one and removing it again:
// permission bits do not tell (root, ACLs, a read-only mount).
bool FolderTakesFiles(const std::filesystem::path& folder);

struct UserFolderSetup {
  // The per-user folder in use, empty when the program folder takes files and stays the
  // working folder. Sheet files start in its "Data" folder.
  std::filesystem::path Folder;
  std::vector<std::filesystem::path> Seeded;  // example sheets copied on this start
  std::string Error;  // what could not be created or copied; empty when all went well
};

// For a program in `programFolder` that does not take files: creates `userFolder` and its "Data"
// folder and copies each example sheet of the program's "Data" folder (*.vesk) that is not there
// yet; sheets already in the user's folder, edited or not, are never replaced. When the user
// folder cannot be created the result names no folder and says why. `takesFiles` is the probe,
// replaceable in tests.
UserFolderSetup SetUpUserFolder(
    const std::filesystem::path& programFolder, const std::filesystem::path& userFolder,
    const std::function<bool(const std::filesystem::path&)>& takesFiles = FolderTakesFiles);

}  // namespace vesk::shell
