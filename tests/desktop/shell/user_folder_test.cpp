// The per-user folder of an installed program: when it is used, what it receives on the first
// and on later starts, and what the main window writes there instead of the program's folder.
#include "shell/user_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QDialog>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <memory>

#include "recording_help.h"
#include "scripted_prompter.h"
#include "shell/main_window.h"
#include "shell/texts.h"
#include "support.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;
using shell::FolderTakesFiles;
using shell::SetUpUserFolder;

const auto ReadOnly = [](const fs::path&) { return false; };
const auto Writable = [](const fs::path&) { return true; };

QString Q(const fs::path& p) { return QString::fromStdString(p.string()); }

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FolderTakesFiles, TriesAndLeavesNothingBehind) {
  const fs::path folder = FreshFolder("probe");
  EXPECT_TRUE(FolderTakesFiles(folder));
  EXPECT_TRUE(Names(folder).empty());
  EXPECT_FALSE(FolderTakesFiles(folder / "missing"));
  // Read-only for everyone, root included.
  if (fs::is_directory("/proc/self")) {
    EXPECT_FALSE(FolderTakesFiles("/proc/self"));
  }
  if (geteuid() != 0) {
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(FolderTakesFiles(folder));
    fs::permissions(folder, fs::perms::owner_all);
  }
}

TEST(UserFolder, AWritableProgramFolderIsKept) {
  const fs::path user = FreshFolder("user") / "VESK";
  const shell::UserFolderSetup setup = SetUpUserFolder(SourcePath("data"), user, Writable);
  EXPECT_TRUE(setup.Folder.empty());
  EXPECT_TRUE(setup.Error.empty());
  EXPECT_FALSE(fs::exists(user));
}

// First start: the folder and its "Data" are made and every example is copied. Later starts
// keep what the user changed and bring back only what is missing.
TEST(UserFolder, ReadOnlyProgramFolderSeedsTheUserFolderOnceWithoutOverwriting) {
  const fs::path user = FreshFolder("user") / "share" / "VESK";
  const fs::path data = user / "Data";
  const std::vector<std::string> examples = Names(SourcePath("data/Data"));
  ASSERT_GE(examples.size(), 4u);

  shell::UserFolderSetup setup = SetUpUserFolder(SourcePath("data"), user, ReadOnly);
  EXPECT_EQ(setup.Folder, user);
  EXPECT_TRUE(setup.Error.empty()) << setup.Error;
  EXPECT_EQ(setup.Seeded.size(), examples.size());
  EXPECT_EQ(Names(data), examples);
  for (const std::string& name : examples)
    EXPECT_EQ(ReadBytes(data / name), ReadBytes(SourcePath("data/Data") / name)) << name;

  WriteBytes(data / "Example.vesk", "edited by the user\r\n");
  WriteBytes(data / "Mine.vesk", "the user's own\r\n");
  fs::remove(data / "Example_Zinc.vesk");
  setup = SetUpUserFolder(SourcePath("data"), user, ReadOnly);
  EXPECT_EQ(setup.Folder, user);
  EXPECT_EQ(setup.Seeded, std::vector<fs::path>{data / "Example_Zinc.vesk"});
  EXPECT_EQ(ReadBytes(data / "Example.vesk"), "edited by the user\r\n");
  EXPECT_EQ(ReadBytes(data / "Mine.vesk"), "the user's own\r\n");
}

TEST(UserFolder, AFolderThatCannotBeMadeIsToldAndNotUsed) {
  const fs::path base = FreshFolder("user");
  WriteBytes(base / "VESK", "a file where the folder should be\r\n");
  const shell::UserFolderSetup setup = SetUpUserFolder(SourcePath("data"), base / "VESK", ReadOnly);
  EXPECT_TRUE(setup.Folder.empty());
  EXPECT_NE(setup.Error.find((base / "VESK" / "Data").string()), std::string::npos) << setup.Error;
}

// The main window of an installed program: file dialogs start in the user's "Data", the input
// check report goes to the user's folder, the About box names both, and a sheet whose own folder
// cannot be written is saved through the dialog in the user's folder.
class UserFolderWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = FreshFolder("installed");
    fs::copy_file(SourcePath("data/Units_Master.prn"), program_ / "Units_Master.prn");
    fs::copy(SourcePath("data/Model"), program_ / "Model", fs::copy_options::recursive);
    fs::copy(SourcePath("data/Data"), program_ / "Data", fs::copy_options::recursive);
    user_ = FreshFolder("home") / "VESK";
    folders_ = shell::FoldersOf(program_);
    folders_.UserFolder = SetUpUserFolder(program_, user_, ReadOnly).Folder;
    folders_.DataFolder = folders_.SheetStartFolder();
    ASSERT_EQ(folders_.UserFolder, user_);
  }
  shell::MainWindow& Start(const QStringList& arguments) {
    window_ = std::make_unique<shell::MainWindow>(folders_, prompter_, &help_);
    window_->start(arguments);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    return *window_;
  }
  void TearDown() override {
    if (window_) window_->document().DataChanged = false;
    window_.reset();
    EXPECT_TRUE(prompter_.allAnswered());
  }

  fs::path program_, user_;
  shell::ProgramFolders folders_;
  ScriptedPrompter prompter_;
  RecordingHelp help_;
  std::unique_ptr<shell::MainWindow> window_;
};

TEST_F(UserFolderWindowTest, DialogsReportAndAboutUseTheUserFolder) {
  shell::MainWindow& w = Start({Q(user_ / "Data" / "Example.vesk")});
  prompter_.expectFile(QString());
  w.findChild<QAction*>("mnSaveAs")->trigger();
  w.findChild<QAction*>("mnNew")->trigger();
  prompter_.expectFile(QString());
  w.findChild<QAction*>("mnOpen")->trigger();
  ASSERT_EQ(prompter_.Prompts.size(), 2u);
  EXPECT_EQ(fs::path(prompter_.Prompts[0].Folder.toStdString()), user_ / "Data");
  EXPECT_EQ(fs::path(prompter_.Prompts[1].Folder.toStdString()), user_ / "Data");

  ASSERT_TRUE(w.openSheetFile(Q(user_ / "Data" / "Example.vesk")));
  w.checkInputs();
  EXPECT_TRUE(fs::exists(user_ / "InpCheck.rep"));
  EXPECT_FALSE(fs::exists(program_ / "InpCheck.rep"));
  if (auto* report = w.findChild<QDialog*>("VESKInpChk")) report->close();

  prompter_.Prompts.clear();
  w.showAbout();
  ASSERT_EQ(prompter_.Prompts.size(), 1u);
  const QString about = prompter_.Prompts[0].Text;
  EXPECT_TRUE(about.startsWith(shell::texts::AboutText));
  EXPECT_TRUE(about.contains("\n          " + Q(user_) + "\n")) << about.toStdString();
  EXPECT_TRUE(about.endsWith("\n          " + Q(user_ / "Data"))) << about.toStdString();
}

TEST_F(UserFolderWindowTest, ASheetWhoseFolderTakesNoFilesIsSavedIntoTheUserFolder) {
  // The sheet's folder goes away after the open: it takes no files, even for root.
  const fs::path elsewhere = FreshFolder("elsewhere");
  fs::copy_file(program_ / "Data" / "Example.vesk", elsewhere / "River.vesk");
  shell::MainWindow& w = Start({Q(elsewhere / "River.vesk")});
  fs::remove_all(elsewhere);

  const fs::path target = user_ / "Data" / "River.vesk";
  prompter_.expectFile(Q(target));
  EXPECT_TRUE(w.save());
  ASSERT_EQ(prompter_.Prompts.size(), 1u);
  EXPECT_EQ(prompter_.Prompts[0].Kind, "save");
  EXPECT_EQ(fs::path(prompter_.Prompts[0].Folder.toStdString()), target);
  EXPECT_TRUE(fs::exists(target));
  EXPECT_EQ(w.state().SheetFileName, "River.vesk");
  EXPECT_TRUE(w.windowTitle().endsWith("River.vesk"));

  // Saved again, it stays where it now is: no dialog.
  prompter_.Prompts.clear();
  EXPECT_TRUE(w.save());
  EXPECT_TRUE(prompter_.Prompts.empty());
}

}  // namespace
}  // namespace vesk::test
