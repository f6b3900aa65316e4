// A change of metal and organism, as the selection window's "Ok" makes it: the parameter file
// of the new pair is found, the columns it would lose are confirmed, the sheet is rebuilt for
// it, and the LA50 column is inserted for the user-defined organism or dropped for a built-in
// one. Choice 6 x metal + organism (0..23) is a built-in pair; 24 is a parameter file of the
// user's own.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sheet/document.h"
#include "sheet/state.h"

namespace vesk::files {

inline constexpr int UserSelectedChoice = 24;

struct SelectionEnvironment {
  std::filesystem::path ModelFolder;
  std::filesystem::path UnitsMasterPath;
  // The file dialog "Choose User-Selected Parameter File:"; nothing when cancelled.
  std::function<std::optional<std::string>()> ChooseUserParameterFile;
  // Asks the lost-columns question ("Delete Cu columns?"); true for Yes.
  std::function<bool(const std::string& question)> ConfirmLostColumns;
};

struct SelectionResult {
  bool Changed = false;               // the sheet and the selection now follow the new pair
  std::vector<std::string> Messages;  // to show: parameter files not found, a refused file
  std::string MetalLabel;             // "Metal: Copper"
  std::string OrganismLabel;          // "Organism: Fathead Minnow", "Organism: User Selected"
};

SelectionResult ChangeSelection(sheet::SheetDocument& doc, sheet::AppState& state, int choice,
                                const SelectionEnvironment& env);

// "Metal: " and "Organism: " labels of the current selection.
std::string MetalLabel(const sheet::AppState& state);
std::string OrganismLabel(const sheet::AppState& state);

}  // namespace vesk::files
