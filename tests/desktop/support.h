// Shared fixtures of the desktop tests: the shipped units master file and model data, and a
// sheet built for the default parameter file (copper, fathead minnow).
#pragma once

#include <filesystem>
#include <string>

#include "sheet/document.h"

namespace vesk::test {

std::filesystem::path SourcePath(const std::string& relative);
// The shipped "data/Units_Master.prn".
const sheet::UnitsMaster& ShippedUnits();
// The component list of the default parameter file: H, Cu, DOC, Ca, Mg, Na, K, SO4, Cl, CO3,
// S, Gill with the metal "Cu".
sheet::ParameterComponents DefaultComponents();
// A sheet whose columns are built from DefaultComponents() and the shipped units.
sheet::SheetDocument DefaultDocument(sheet::AppState& state);
// A whole file as bytes (a file that cannot be read fails the test), and a file written whole.
std::string ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);
// A fresh folder under the test's temporary directory, removed first if it exists.
std::filesystem::path FreshFolder(const std::string& name);

}  // namespace vesk::test
