// Renders the desktop's windows offscreen to PNG files, for the README and for looking at the
// layout, and times the start-up.
//
//   vesk_screenshots <program folder> <output folder>
//       main window with the example sheet, selection window, units window, carbon option
//       window, input check report, About box and the toolbar's pictures.
//   vesk_screenshots --startup <program folder> [launch time]
//       starts the window on the example sheet, prints the milliseconds from the start of
//       main() until it is shown (and from `launch time`, milliseconds since the epoch taken
//       by the caller just before starting the program), and ends.
//
// The program folder holds "Units_Master.prn", "Model" and "Data/Example.vesk" (the shipped
// "data" folder serves).
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QIcon>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <filesystem>

#include "runs/input_check.h"
#include "shell/check_report_window.h"
#include "shell/main_window.h"
#include "shell/selection_window.h"
#include "shell/texts.h"
#include "shell/units_windows.h"

namespace {

namespace fs = std::filesystem;
using namespace vesk;

// Nothing is asked while pictures are taken: every question is cancelled, messages go to the
// console.
class ConsolePrompter : public shell::Prompter {
 public:
  void inform(QWidget*, const QString& title, const QString& text) override {
    std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
  }
  shell::Answer askYesNo(QWidget*, const QString&, const QString&, int) override {
    return shell::Answer::No;
  }
  shell::Answer askYesNoCancel(QWidget*, const QString&, const QString&) override {
    return shell::Answer::Cancel;
  }
  QString openFileName(QWidget*, const QString&, const QString&, const QString&,
                       const QString&) override {
    return {};
  }
  QString saveFileName(QWidget*, const QString&, const QString&, const QString&,
                       const QString&) override {
    return {};
  }
};

QString Q(const fs::path& p) { return QString::fromStdString(p.string()); }

bool Save(QWidget* window, const fs::path& folder, const char* name) {
  QApplication::processEvents();
  const fs::path file = folder / name;
  if (!window->grab().save(Q(file))) {
    std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
    return false;
  }
  std::printf("%s\n", file.string().c_str());
  return true;
}

int StartupTime(const fs::path& program, const QElapsedTimer& clock, qint64 launched) {
  const qint64 application = clock.elapsed();
  ConsolePrompter prompter;
  shell::MainWindow window(shell::FoldersOf(program), prompter);
  const qint64 built = clock.elapsed();
  window.start({Q(program / "Data" / "Example.vesk")});
  const qint64 opened = clock.elapsed();
  if (!QTest::qWaitForWindowExposed(&window)) return 1;
  const qint64 shown = clock.elapsed();
  if (launched > 0)
    std::printf("%lld %lld\n", static_cast<long long>(shown),
                static_cast<long long>(QDateTime::currentMSecsSinceEpoch() - launched));
  else
    std::printf("%lld\n", static_cast<long long>(shown));
  std::fprintf(stderr, "application %lld, window built %lld, sheet opened %lld ms\n",
               static_cast<long long>(application), static_cast<long long>(built),
               static_cast<long long>(opened));
  return 0;
}

int Pictures(const fs::path& program, const fs::path& out) {
  fs::create_directories(out);
  ConsolePrompter prompter;
  shell::MainWindow window(shell::FoldersOf(program), prompter);
  window.start({Q(program / "Data" / "Example.vesk")});
  if (!QTest::qWaitForWindowExposed(&window)) return 1;
  bool ok = Save(&window, out, "main_window.png");

  shell::SelectionWindow selection(window.state(), window.document(), prompter, &window.help(),
                                   &window);
  selection.show();
  ok = Save(&selection, out, "selection_window.png") && ok;
  selection.close();

  shell::SetUnitsWindow units(window.document(), prompter, &window.help(), &window);
  units.openFromMenu(window.state().Folders.UnitsMasterPath());
  units.show();
  ok = Save(&units, out, "units_window.png") && ok;
  units.hide();

  shell::CarbonOptionWindow carbon(window.document(), prompter, &window.help(), &window);
  carbon.show();
  ok = Save(&carbon, out, "carbon_window.png") && ok;
  carbon.hide();

  // The report of the example sheet, written into a folder of its own.
  const fs::path reportFolder = fs::temp_directory_path() / "vesk-screenshots";
  fs::create_directories(reportFolder);
  runs::WriteReportFile(reportFolder, runs::CheckInputs(window.document(), window.state().App));
  shell::CheckReportWindow* report = shell::CheckReportWindow::showReport(&window, reportFolder);
  ok = Save(report, out, "report_window.png") && ok;
  report->close();

  QMessageBox about(QMessageBox::NoIcon, shell::texts::AboutTitle, shell::texts::AboutText,
                    QMessageBox::Ok, &window);
  about.show();
  ok = Save(&about, out, "about_box.png") && ok;
  about.hide();

  // The toolbar's pictures: a row per button, normal, mouse over and pressed.
  QPixmap strip(3 * 40, static_cast<int>(shell::texts::ToolButtons.size()) * 40);
  strip.fill(Qt::white);
  {
    QPainter painter(&strip);
    int row = 0;
    for (const auto& button : shell::texts::ToolButtons) {
      int column = 0;
      for (const char* ending :
           {shell::texts::PictureOff, shell::texts::PictureUp, shell::texts::PictureDown})
        QIcon(QString(":/pictures/") + button.Picture + ending + ".svg")
            .paint(&painter, QRect(column++ * 40 + 4, row * 40 + 4, 32, 32));
      ++row;
    }
  }
  ok = strip.save(Q(out / "toolbar_pictures.png")) && ok;

  window.document().DataChanged = false;
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  QElapsedTimer clock;
  clock.start();
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() >= 3 && args.size() <= 4 && args[1] == "--startup")
    return StartupTime(args[2].toStdString(), clock, args.size() == 4 ? args[3].toLongLong() : 0);
  if (args.size() == 3) return Pictures(args[1].toStdString(), args[2].toStdString());
  std::fprintf(
      stderr,
      "usage: vesk_screenshots <program folder> <output folder>\n"
      "       vesk_screenshots --startup <program folder> [launch time, ms since epoch]\n");
  return 2;
}
