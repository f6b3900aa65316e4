// The three-line script file "vesk.scr" through which the desktop starts the engine: the
// parameter file path, the sheet file path and the option line, each ended by CR LF. The engine
// is started in the same folder with the arguments /s vesk.scr.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "runs/replace_file.h"

namespace vesk::runs {

inline constexpr const char* ScriptFileName = "vesk.scr";
inline constexpr const char* EngineProgramName = "VESK_ROV8.exe";
inline constexpr const char* RunningMessage = "Running VESK.......";

// The engine's options for a run: the sheet-file layout and quiet console always ("/w /q"),
// every observation in toxicity mode with the fourth step rule for a toxicity prediction
// (" /L /A4"), and the LA50 of each row (" /E") for the user-defined organism with a built-in
// metal, whose LA50 column the sheet carries.
std::string EngineOptionString(int predictionMode, int organismIndex, int metalIndex);

// The script file's text (UTF-8 paths).
std::string ScriptFileText(std::string_view parameterPath, std::string_view inputPath,
                           std::string_view options);

// Writes "vesk.scr" into `folder`, replacing a script of an earlier run. The paths are written
// in the encoding the engine opens files with: Windows-1252 on Windows, the file system's own
// bytes elsewhere.
FileWriteResult WriteScriptFile(const std::filesystem::path& folder, std::string_view text);

}  // namespace vesk::runs
