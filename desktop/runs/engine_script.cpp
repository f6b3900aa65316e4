/*
 * Builds the engine's option line and the three-line script text, and writes that text as bytes
 * into the run folder.
 */
#include "runs/engine_script.h"

#include "sheet/state.h"
#include "sheet/text.h"

namespace vesk::runs {

std::string EngineOptionString(int predictionMode, int organismIndex, int metalIndex) {
  std::string options = "/w /q";
  if (predictionMode == sheet::ToxicityPrediction) options += " /L /A4";
  // " /E" is added only for the user-defined organism with a metal other than the user-selected
  // one.
  if (organismIndex == sheet::UserDefinedOrganism && metalIndex != sheet::UserSelectedMetal)
    options += " /E";
  return options;
}

std::string ScriptFileText(std::string_view parameterPath, std::string_view inputPath,
                           std::string_view options) {
  std::string text;
  for (std::string_view line : {parameterPath, inputPath, options}) {
    text += line;
    text += "\r\n";
  }
  return text;
}

FileWriteResult WriteScriptFile(const std::filesystem::path& folder, std::string_view text) {
#ifdef _WIN32
  // The text becomes Windows-1252 on Windows; elsewhere the UTF-8 bytes are written unchanged.
  const std::string bytes = sheet::Utf8ToCp1252(text);
#else
  const std::string bytes(text);
#endif
  return WriteFileReplacing(folder / ScriptFileName, bytes);
}

}  // namespace vesk::runs
