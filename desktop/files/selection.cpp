/*
 * Changes the sheet's metal and organism selection. The parameter file is either chosen by the
 * user or found in the Model folder by its name. RebuildFor then checks its components, asks
 * before columns are dropped and rebuilds the sheet's columns. On any failure the whole AppState
 * is restored from a copy, and the labels are built from the resulting state. The messages
 * gathered along the way are returned even when nothing changed.
 */
#include "selection.h"

#include "parameter_files.h"
#include "units_master.h"

namespace vesk::files {
namespace {

// Reads the new parameter file, asks about the columns it would lose and rebuilds the sheet.
// False when the file cannot serve the sheet or the user keeps the old columns.
bool RebuildFor(sheet::SheetDocument& doc, sheet::AppState& state, const std::string& path,
                bool builtInSelection, const SelectionEnvironment& env, SelectionResult& result) {
  // Every false return below comes before RefreshSheetColumns, so a refused rebuild leaves doc
  // untouched and restoring the state is enough.
  const ComponentsRead read = ReadParameterComponentsFile(path);
  if (!read.Result.Ok) {
    result.Messages.push_back(read.Result.Error);
    return false;
  }
  const std::vector<std::string> missing = sheet::MissingStandardComponents(read.Components);
  if (!missing.empty()) {
    std::string list;
    for (const auto& name : missing) list += (list.empty() ? "" : ", ") + name;
    result.Messages.push_back("The parameter file \"" + path + "\" lacks the components " + list +
                              ", which every sheet needs.");
    return false;
  }
  const sheet::ColumnComparison comparison =
      sheet::CompareParameterColumns(doc, read.Components, state, builtInSelection);
  // With no confirmation callback set, a change that loses columns counts as refused.
  if (!comparison.Lost.empty() &&
      !(env.ConfirmLostColumns && env.ConfirmLostColumns(comparison.Question)))
    return false;
  sheet::RefreshSheetColumns(doc, comparison.Lost, read.Components,
                             ReadUnitsMasterFile(env.UnitsMasterPath), state);
  return true;
}

}  // namespace

std::string MetalLabel(const sheet::AppState& state) {
  // An index outside 0..4 shows the first name.
  const int metal = state.MetalIndex >= 0 && state.MetalIndex <= 4 ? state.MetalIndex : 0;
  return "Metal: " + state.MetalNames[static_cast<std::size_t>(metal)];
}

std::string OrganismLabel(const sheet::AppState& state) {
  // The user-selected metal shows this label whatever the organism index holds.
  if (state.MetalIndex == sheet::UserSelectedMetal) return "Organism: User Selected";
  const int organism =
      state.OrganismIndex >= 0 && state.OrganismIndex <= 5 ? state.OrganismIndex : 0;
  return std::string("Organism: ") + sheet::OrganismNames[static_cast<std::size_t>(organism)];
}

SelectionResult ChangeSelection(sheet::SheetDocument& doc, sheet::AppState& state, int choice,
                                const SelectionEnvironment& env) {
  SelectionResult result;
  // Whatever does not complete leaves the selection as it was, so that the columns, the
  // labels and the parameter file of the next run always belong together.
  const sheet::AppState before = state;
  // Copies the saved state back and labels it; result.Changed stays false.
  auto keep = [&]() {
    state = before;
    result.MetalLabel = MetalLabel(state);
    result.OrganismLabel = OrganismLabel(state);
    return result;
  };

  if (choice == UserSelectedChoice) {
    state.MetalIndex = sheet::UserSelectedMetal;
    state.OrganismIndex = sheet::UserDefinedOrganism;
    // The path is set only after a file is chosen, so the comparison in RebuildFor sees the new
    // file while the old one is not kept.
    state.ParameterFilePath.clear();
    std::optional<std::string> chosen;
    if (env.ChooseUserParameterFile) chosen = env.ChooseUserParameterFile();
    if (!chosen || chosen->empty()) return keep();
    state.ParameterFilePath = *chosen;
    state.UserParameterFile = *chosen;
    if (!RebuildFor(doc, state, *chosen, false, env, result)) return keep();
  } else {
    if (choice < 0 || choice >= UserSelectedChoice) return keep();
    // The choice packs six organisms per metal: choice 13 gives metal 2 and organism 1.
    const int metal = choice / 6;
    const int organism = choice % 6;
    if (!IsSelectablePair(organism, metal)) return keep();
    // Picking the pair already in use changes nothing and reports no change.
    if (metal == state.MetalIndex && organism == state.OrganismIndex) return keep();
    const bool wasUserDefined = state.OrganismIndex == sheet::UserDefinedOrganism;
    const bool metalChanged = metal != state.MetalIndex;
    state.MetalIndex = metal;
    state.OrganismIndex = organism;
    state.ParameterFilePath.clear();
    const ParameterFileSearch search =
        FindParameterFile(ListFolder(env.ModelFolder), env.ModelFolder, metal, organism);
    // The search messages are kept even when keep() returns, so a failed search still reports the
    // tries that found nothing.
    result.Messages = search.Messages;
    if (search.Path.empty()) return keep();
    state.ParameterFilePath = search.Path;
    state.UserParameterFile.clear();
    // The flag is set only for the duration of the rebuild and is cleared before its outcome is
    // checked, so it never stays set.
    state.SelectionChanging = true;
    const bool rebuilt = RebuildFor(doc, state, search.Path, true, env, result);
    state.SelectionChanging = false;
    if (!rebuilt) return keep();
    // The user-defined organism brings its critical accumulation per observation.
    if (organism == sheet::UserDefinedOrganism && (!wasUserDefined || metalChanged))
      sheet::InsertLA50Column(doc, doc.ExtraParamCount + 16);
  }
  // Changed is set on this path only, after every step has succeeded.
  result.Changed = true;
  result.MetalLabel = MetalLabel(state);
  result.OrganismLabel = OrganismLabel(state);
  return result;
}

}  // namespace vesk::files
