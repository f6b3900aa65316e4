/*
 * Helpers the desktop tests share for finding files in the source tree, building a default sheet
 * and making scratch folders. ShippedUnits reads the units master once and DefaultDocument builds
 * its columns from it.
 */
#include "support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "files/units_master.h"

namespace vesk::test {

std::filesystem::path SourcePath(const std::string& relative) {
  return std::filesystem::path(VESK_SOURCE_DIR) / relative;
}

const sheet::UnitsMaster& ShippedUnits() {
  // Static local: the file is read on the first call only, and every later call returns the same
  // object.
  static const sheet::UnitsMaster units =
      files::ReadUnitsMasterFile(SourcePath("data/Units_Master.prn"));
  return units;
}

sheet::ParameterComponents DefaultComponents() {
  return {"Cu", {"H", "Cu", "DOC", "Ca", "Mg", "Na", "K", "SO4", "Cl", "CO3", "S", "Gill"}};
}

sheet::SheetDocument DefaultDocument(sheet::AppState& state) {
  sheet::SheetDocument doc;
  sheet::LoadParameterColumns(doc, DefaultComponents(), ShippedUnits(), state);
  return doc;
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A non-fatal check, so an unreadable file still returns, with empty bytes.
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::filesystem::path FreshFolder(const std::string& name) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string unique = name;
  // Outside a running test only the given name is used.
  if (info != nullptr) unique += std::string("_") + info->test_suite_name() + "_" + info->name();
  // Parameterized test names contain '/', which would otherwise create nested folders.
  for (char& c : unique)
    if (c == '/') c = '_';
  auto dir = std::filesystem::temp_directory_path() / "vesk-desktop-tests" / unique;
  // Any contents left by an earlier run are removed first.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace vesk::test
