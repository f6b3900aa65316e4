// State of the main window beyond the sheet's rules: the program's folders, the current sheet
// file, help-pick mode and the toolbar button under the mouse.
#pragma once

#include <QString>
#include <filesystem>

#include "sheet/state.h"

namespace vesk::shell {

struct ProgramFolders {
  std::filesystem::path AppFolder;  // the program's folder
  std::filesystem::path
      DataFolder;  // sheet files: SheetStartFolder() at start-up, then the last used folder
  std::filesystem::path ModelFolder;  // AppFolder/Model: the engine and the parameter files
  // Empty while the program's folder takes files; otherwise the user's own folder that stands
  // in for it wherever the desktop writes (see user_folder.h).
  std::filesystem::path UserFolder;
  std::filesystem::path UnitsMasterPath() const { return AppFolder / "Units_Master.prn"; }
  // Where New and Save As send the file dialogs: "Data" in the program's or the user's folder.
  std::filesystem::path SheetStartFolder() const { return WorkFolder() / "Data"; }
  // Where the desktop's own files go (the input check report).
  std::filesystem::path WorkFolder() const { return UserFolder.empty() ? AppFolder : UserFolder; }
};

struct ShellState {
  sheet::AppState App;
  ProgramFolders Folders;
  QString SheetFileName;  // without folder; empty for a new sheet
  QString SheetFolder;
  bool HelpPickMode = false;
  QString HoveredButton;
};

}  // namespace vesk::shell
