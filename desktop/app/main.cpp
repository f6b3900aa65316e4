// VESK: the desktop front end. At most one argument: a sheet file to open at start-up.
#include <QApplication>
#include <QFile>
#include <QStringList>

#include "shell/help_window.h"
#include "shell/main_window.h"
#include "shell/prompter.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString programFolder = QCoreApplication::applicationDirPath();
  vesk::shell::DialogPrompter prompter;
  // The user guide beside the program; declared before the window so that it outlives it.
  // Without it the window names the topics on its status line.
  vesk::shell::QtHelpViewer help(programFolder);
  // The program's folder holds the units master file, "Data" and "Model".
  vesk::shell::MainWindow window(vesk::shell::FoldersOf(QFile::encodeName(programFolder).toStdString()), prompter,
                                 help.isReady() ? &help : nullptr);
  window.start(app.arguments().mid(1, 1));
  return app.exec();
}
