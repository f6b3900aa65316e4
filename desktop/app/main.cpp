// VESK: the desktop front end. At most one argument: a sheet file to open at start-up.
#include <QApplication>
#include <QFile>
#include <QStringList>

#include "shell/main_window.h"
#include "shell/prompter.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  vesk::shell::DialogPrompter prompter;
  // The program's folder holds the units master file, "Data" and "Model".
  vesk::shell::MainWindow window(
      vesk::shell::FoldersOf(QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString()), prompter);
  window.start(app.arguments().mid(1, 1));
  return app.exec();
}
