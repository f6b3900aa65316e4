// The main window `EditableGrid`: menus, the toolbar of image buttons, the "Current Selections"
// box, the editing and description boxes above the sheet `GrdTable`, and the status line. It
// owns the sheet document and the shell state and runs the file commands (New, Open, Save,
// Save As, Quit), the prediction-mode toggle, the input check and help-pick mode. The rules
// themselves live below the widgets (sheet, files, runs); the window asks and shows.
#pragma once

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <array>
#include <filesystem>
#include <memory>
#include <vector>

#include "help.h"
#include "prompter.h"
#include "sheet/document.h"
#include "shell_state.h"
#include "texts.h"

class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMouseEvent;
class QMenu;
class QTableView;
class QAbstractButton;

namespace vesk::shell {

class RunController;
class SheetEditor;
class SheetModel;

// The folders of a program installed in `programFolder`: "Data" for sheet files, "Model" for
// the engine and the parameter files, the units master file beside the program.
ProgramFolders FoldersOf(const std::filesystem::path& programFolder);

// The About box's text; an installed program also names the user's own folder.
QString AboutText(const ProgramFolders& folders);

// The sheet file named on the command line: one double quote removed at each end.
QString SheetArgument(const QString& argument);

// The window caption for a sheet file name (empty for a new sheet).
QString WindowCaption(const QString& sheetFileName);

// The help topic of a click on the sheet in pick mode: the topic of the clicked column's
// parameter in rows 0 to 2, the sheet's topic below; 0 where there is none.
int SheetHelpTopic(const sheet::SheetDocument& doc, int row, int column);

// The help viewer until the user guide is built: it names the topic on the status line.
class PlaceholderHelpViewer : public HelpViewer {
 public:
  explicit PlaceholderHelpViewer(QLabel* statusLine) : status_(statusLine) {}
  void showTopic(int contextNumber) override;
  void showContents() override;
  void showIndex() override;
  void showSearch() override;
  void closeAll() override {}

 private:
  void say(const QString& text);
  QLabel* status_;
};

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // The load step of start-up: builds the window (hidden), the sheet with its default
  // columns, the menus and the toolbar. `help` may be null: the placeholder viewer serves.
  MainWindow(ProgramFolders folders, Prompter& prompter, HelpViewer* help = nullptr,
             QWidget* parent = nullptr);
  ~MainWindow() override;

  // The rest of start-up: with no argument the columns are built for the default selection;
  // with one the sheet file it names is opened. Shows the window.
  void start(const QStringList& arguments);

  sheet::SheetDocument& document() { return doc_; }
  ShellState& state() { return state_; }
  HelpViewer& help() { return *help_; }
  QTableView* grid() const { return grid_; }
  SheetEditor* editor() const { return editor_; }
  RunController* runController() const { return run_; }
  QAbstractButton* toolButton(int index) const { return buttons_[static_cast<std::size_t>(index)]; }

  // File commands. Each returns whether it went through; a cancelled dialog, a "Cancel" answer
  // or a failed save returns false and leaves the sheet as it was.
  bool newSheet();
  bool openSheet();
  bool openSheetFile(const QString& path);  // Open without its dialog (a dropped file)
  bool save();
  bool saveAs();
  // Asks about unsaved changes and closes the window when allowed.
  bool quit();

  void toggleMode();
  void checkInputs();
  void showAbout();
  void showSupport();

  // Help-pick mode: the next click on a control shows that control's topic.
  void setHelpPickMode(bool on);

  // Lays the sheet out again: column widths from their sample texts, shared over the width.
  void layoutSheet();
  // The sheet was replaced or its columns changed: the view and the labels follow.
  void refreshSheet();

 signals:
  // The document was replaced (New or Open) or its columns changed.
  void sheetReset();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildMenus();
  void buildToolbar(QWidget* box);
  void buildCentral();
  void loadDefaultColumns();
  void refreshCaption();
  void refreshLabels();
  void setStatus(const QString& text);
  void showTopicAndLeavePickMode(int topic);
  bool pickModeTakes(int topic);
  // Unsaved changes before New, Open, a drop or Quit; false when the command must stop.
  bool settleUnsavedChanges(const char* question, bool withCancel);
  bool saveTo(const QString& path);
  bool openPath(const QString& path);
  void selectMetalAndOrganism();
  void setUnits();
  void inorganicCarbon();
  void runModel();
  // While the engine reads the saved sheet, nothing may change it or start another run.
  void setRunning(bool running);
  void helpButton();
  void setToolbarImage(int button, const char* ending);
  void hoverButton(int button);
  void leaveButton();
  bool saveSheet();
  bool pickClick(QObject* watched, QMouseEvent* event);

  Prompter& prompter_;
  sheet::SheetDocument doc_;
  ShellState state_;
  std::unique_ptr<HelpViewer> ownHelp_;
  HelpViewer* help_ = nullptr;

  QMenu* viewMenu_ = nullptr;
  std::array<QAbstractButton*, 7> buttons_{};
  QFrame* toolbarBox_ = nullptr;
  QGroupBox* selectionsBox_ = nullptr;
  std::array<QLabel*, 3> opLabels_{};
  QLineEdit* txtEdit_ = nullptr;
  QLineEdit* fileDesc_ = nullptr;
  QTableView* grid_ = nullptr;
  SheetModel* model_ = nullptr;
  SheetEditor* editor_ = nullptr;
  RunController* run_ = nullptr;
  QFrame* statusBox_ = nullptr;
  QLabel* status_ = nullptr;
};

}  // namespace vesk::shell
