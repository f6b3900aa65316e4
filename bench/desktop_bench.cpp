// The desktop sheet's heavy operations on a full sheet: 1000 observations with three extra
// components, so the window never stalls on them.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "files/file_io.h"
#include "files/parameter_files.h"
#include "files/sheet_file.h"
#include "files/units_master.h"
#include "sheet/clipboard.h"
#include "sheet/document.h"
#include "sheet/text.h"
#include "sheet/unit_conversion.h"

namespace {

namespace fs = std::filesystem;
using namespace vesk;

// The source tree's root, fixed at build time; the unmodified model file and the units master file
// are read from under it.
const fs::path Source = VESK_SOURCE_DIR;

// A program folder whose copper model lists three extra components after chloride.
struct FullSheet {
  fs::path Folder;
  files::SheetEnvironment Env;
  sheet::AppState State;
  sheet::SheetDocument Doc;

  FullSheet() {
    Folder = fs::temp_directory_path() / "vesk-desktop-bench";
    fs::create_directories(Folder / "Model");
    std::string model;
    files::ReadWholeFile(Source / "data/Model/Cu_Fathead_Minnow_1_1_01.dat", model);
    // Raises the first number of this line by three, to match the three lines inserted before the
    // CO3 line below.
    model.replace(model.find("12, 6, 0, 0"), 11, "15, 6, 0, 0");
    model.insert(model.find("CO3, -2"), "Fe, 3, 2, 3, 1\r\nAl, 3, 2, 3, 1\r\nMn, 2, 2, 3, 1\r\n");
    // Written in binary so the CR LF line ends of the edited text reach the file unchanged.
    std::ofstream(Folder / "Model" / "Cu_Fathead_Minnow_1_1_01.dat", std::ios::binary) << model;
    Env.ModelFolder = Folder / "Model";
    Env.UnitsMasterPath = Source / "data/Units_Master.prn";
    const auto components =
        files::ReadParameterComponentsFile(Env.ModelFolder / "Cu_Fathead_Minnow_1_1_01.dat");
    sheet::LoadParameterColumns(Doc, components.Components,
                                files::ReadUnitsMasterFile(Env.UnitsMasterPath), State);
    for (int row = sheet::FirstObservationRow; row <= sheet::LastObservationRow; ++row) {
      Doc.At(row, sheet::SiteColumn).Text = "Site " + std::to_string(row);
      Doc.At(row, sheet::SampleColumn).Text = "Sample " + std::to_string(row);
      for (int column = sheet::FirstParamColumn; column <= Doc.LastColumn(); ++column) {
        // Each cell gets a distinct value: row 10, column 5 gives 1.0 + 0.01 + 0.5 = 1.51. The
        // text is formatted from the same value, so the two always agree.
        const double value = 1.0 + 0.001 * row + 0.1 * column;
        Doc.At(row, column).Value = value;
        Doc.At(row, column).Text = sheet::FormatCellValue(value);
      }
    }
  }
};

// Built once, on the first call from any benchmark, so the folder, the model copy and the filled
// sheet are shared by every benchmark below.
FullSheet& Sheet() {
  static FullSheet sheet;
  return sheet;
}

void BM_SaveFullSheet(benchmark::State& state) {
  FullSheet& s = Sheet();
  // The save works on a copy, so the shared document is never touched by it.
  sheet::SheetDocument doc = s.Doc;
  for (auto _ : state) {
    // Each round writes the same path, so every round after the first replaces the file left by
    // the round before.
    auto result = files::SaveSheetFile(doc, s.State, s.Folder / "full.vesk");
    if (!result.Ok) state.SkipWithError(result.Error.c_str());
  }
}
BENCHMARK(BM_SaveFullSheet)->Unit(benchmark::kMillisecond);

void BM_OpenFullSheet(benchmark::State& state) {
  FullSheet& s = Sheet();
  sheet::SheetDocument doc = s.Doc;
  // Saved once, outside the timing, so the timed rounds only read the file.
  files::SaveSheetFile(doc, s.State, s.Folder / "full.vesk");
  for (auto _ : state) {
    // A new state and document each round, so every open starts from nothing, as a fresh open
    // would.
    sheet::AppState app;
    sheet::SheetDocument opened;
    auto result = files::OpenSheetFile(opened, app, s.Folder / "full.vesk", s.Env);
    if (!result.Result.Ok) state.SkipWithError(result.Result.Error.c_str());
    benchmark::DoNotOptimize(opened.ObservationCount);
  }
}
BENCHMARK(BM_OpenFullSheet)->Unit(benchmark::kMillisecond);

// Every column to another unit of its group, converting all 1000 observations.
void BM_ConvertEveryCell(benchmark::State& state) {
  FullSheet& s = Sheet();
  for (auto _ : state) {
    // Copying the sheet and picking the target units are kept out of the timing; only the
    // conversion itself is measured.
    state.PauseTiming();
    sheet::SheetDocument doc = s.Doc;
    sheet::UnitsDialog dialog = sheet::OpenUnitsDialog(doc, false);
    for (int entry = 0; entry < static_cast<int>(dialog.Entries.size()); ++entry) {
      int current = 0;
      const auto units = sheet::UnitChoices(doc, dialog, entry, &current);
      // An entry with one unit is left as it is. Otherwise the next unit in the list is taken,
      // wrapping round: with three units and current 2, index 0 is chosen.
      if (units.size() > 1)
        sheet::ChooseUnit(doc, dialog, entry,
                          units[(static_cast<std::size_t>(current) + 1) % units.size()]);
    }
    state.ResumeTiming();
    // The answer Yes is passed in, so the conversion needs no person to confirm it.
    sheet::ConvertUnits(doc, dialog, sheet::Answer::Yes);
    benchmark::DoNotOptimize(doc.At(2, 3).Value);
  }
}
BENCHMARK(BM_ConvertEveryCell)->Unit(benchmark::kMillisecond);

// A 1000 x 15 block of clipboard text pasted at the first site label.
void BM_PasteBlock(benchmark::State& state) {
  FullSheet& s = Sheet();
  std::ostringstream text;
  for (int r = 0; r < 1000; ++r) {
    for (int c = 0; c < 15; ++c)
      text << (c ? "\t" : "") << (c < 2 ? "label" : std::to_string(1.5 + r + c));
    text << "\r\n";
  }
  const std::string clip = text.str();
  for (auto _ : state) {
    state.PauseTiming();
    sheet::SheetDocument doc = s.Doc;
    // The document copy is untimed, but parsing the text counts, since a real paste parses it too.
    state.ResumeTiming();
    const sheet::ClipboardBlock block = sheet::ParseClipboardText(clip);
    // A default selection and a fresh clipboard state each round, so no earlier paste affects this
    // one.
    sheet::SheetSelection at;
    sheet::ClipboardState clipboard;
    auto result = sheet::PasteBlock(doc, at, block, clipboard);
    benchmark::DoNotOptimize(result.Cells.size());
  }
}
BENCHMARK(BM_PasteBlock)->Unit(benchmark::kMillisecond);

}  // namespace
