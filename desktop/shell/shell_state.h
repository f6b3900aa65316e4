// State of the main window beyond the sheet's rules: the program's folders, the current sheet
// file, help-pick mode and the toolbar button under the mouse.
#pragma once

#include <QString>
#include <filesystem>

#include "sheet/state.h"

namespace vesk::shell {

struct ProgramFolders {
  std::filesystem::path AppFolder;    // the program's folder
  std::filesystem::path DataFolder;   // sheet files: AppFolder/Data at start-up, then the last used folder
  std::filesystem::path ModelFolder;  // AppFolder/Model: the engine and the parameter files
  std::filesystem::path UnitsMasterPath() const { return AppFolder / "Units_Master.prn"; }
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
