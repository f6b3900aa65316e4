// VESK: the desktop front end. At most one argument: a sheet file to open at start-up.
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "sheet/state.h"
#include "shell/help_window.h"
#include "shell/main_window.h"
#include "shell/prompter.h"
#include "shell/user_folder.h"

namespace {

// For scripted checks of an installed program (no person at the screen): with the environment
// variable VESK_QUIT_AFTER_MS set to n, the window closes n milliseconds after it was built, as
// soon as events are handled; an unchanged sheet asks nothing and the status is 0. A message box
// still waiting then (a sheet that did not open, a folder that could not be made) is printed to
// standard error and the program ends at once with status 3.
void QuitAfterStart(vesk::shell::MainWindow& window) {
  bool ok = false;
  const int delay = qEnvironmentVariableIntValue("VESK_QUIT_AFTER_MS", &ok);
  if (!ok || delay < 0) return;
  QTimer::singleShot(delay, &window, [&window] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      const auto* box = qobject_cast<QMessageBox*>(modal);
      std::fprintf(stderr, "VESK: a window was waiting at the end of the start: %s\n",
                   qPrintable(box != nullptr ? box->text() : modal->windowTitle()));
      std::fflush(stderr);
      std::_Exit(3);
    }
    window.close();
  });
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Its writable files (the user's folder, the copy of the user guide) go under
  // ~/.local/share/VESK.
  QApplication::setApplicationName("VESK");
  const QString programFolder = QCoreApplication::applicationDirPath();
  vesk::shell::DialogPrompter prompter;
  // The user guide beside the program; declared before the window so that it outlives it.
  // Without it the window names the topics on its status line.
  vesk::shell::QtHelpViewer help(programFolder);

  // The program's folder holds the units master file, "Data" and "Model". When it is installed
  // and does not take files, the user's own folder receives what the desktop writes.
  vesk::shell::ProgramFolders folders =
      vesk::shell::FoldersOf(QFile::encodeName(programFolder).toStdString());
  const vesk::shell::UserFolderSetup user = vesk::shell::SetUpUserFolder(
      folders.AppFolder,
      QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
          .toStdString());
  if (!user.Folder.empty()) {
    folders.UserFolder = user.Folder;
    folders.DataFolder = folders.SheetStartFolder();
  }

  vesk::shell::MainWindow window(folders, prompter, help.isReady() ? &help : nullptr);
  QuitAfterStart(window);
  if (!user.Error.empty())
    prompter.inform(&window, QString::fromLatin1(vesk::sheet::AppTitle),
                    QString::fromStdString(user.Error));
  window.start(app.arguments().mid(1, 1));
  return app.exec();
}
