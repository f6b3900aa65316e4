// VESK: the desktop front end. At most one argument: a sheet file to open at start-up.
#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  return 0;
}
