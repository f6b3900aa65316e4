// The input check report window "VESKInpChk": the lines of "InpCheck.rep", one grid row each,
// in a window sized to the report and to the main window, shown without blocking.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <filesystem>

class QTableWidget;

namespace vesk::shell {

inline constexpr const char* CheckReportWindowName = "VESKInpChk";
// Room beside the grid's column for its frame and a scroll bar.
inline constexpr int ReportWidthMarginTwips = 250;
// Room below the grid for the window's frame: the window is this much higher than the grid.
inline constexpr int ReportHeightMarginTwips = 400;

// The window's size from the report and the main window, in pixels: the grid's size and the
// window's.
struct ReportWindowSize {
  int GridWidth = 0;
  int GridHeight = 0;
  int WindowWidth = 0;
  int WindowHeight = 0;
};
// `columnWidth`: the grid column; `rowsHeight`: all rows together; `mainHeight`: the main
// window's height. The window is as wide as the column plus the width margin. When the main
// window is at least as high as the rows plus the height margin, the grid is as high as its
// rows and the window the margin higher; otherwise the window is half as high as the main
// window and the grid the margin lower.
ReportWindowSize ReportSize(int columnWidth, int rowsHeight, int mainHeight);

class CheckReportWindow : public QDialog {
  Q_OBJECT
 public:
  // `mainWindow` is the owner whose height the sizing follows (may be null).
  explicit CheckReportWindow(QWidget* mainWindow);

  // Reads "InpCheck.rep" from `folder` into the grid and sizes the window.
  void loadReport(const std::filesystem::path& folder);
  // The rows as shown.
  QStringList rows() const;
  QTableWidget* grid() const { return grid_; }
  // Applies the sizing rule to the current rows and the main window's height.
  void applySizing();

  // Creates the window over `mainWindow` (deleted when closed), loads the report of `folder`,
  // centres it on the screen and shows it without blocking.
  static CheckReportWindow* showReport(QWidget* mainWindow, const std::filesystem::path& folder);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QPointer<QWidget> mainWindow_;
  QTableWidget* grid_ = nullptr;
  bool sizing_ = false;
};

}  // namespace vesk::shell
