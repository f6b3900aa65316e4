/*
 * Shows the input check report as a read-only, one-column grid in a modeless dialog sized to fit
 * the report. showReport builds the dialog and calls loadReport, which reads the report lines into
 * grid rows and then calls applySizing. applySizing measures the column and the rows and passes
 * them, with the main window's height, to ReportSize. Resize and window-state events run
 * applySizing again; the sizing_ flag stops the resize that setFixedSize itself causes from
 * running the sizing a second time. The main window is held through a QPointer, so the sizing
 * falls back to the rows' own height once that window is gone.
 */
#include "check_report_window.h"

#include <QEvent>
#include <QHeaderView>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "runs/input_check.h"
#include "units_windows.h"

namespace vesk::shell {

namespace {

// The column is wide enough for the report's caption behind a run of 25 characters.
QString ColumnSample() { return QString(25, QLatin1Char('#')) + runs::ReportWindowCaption; }

}  // namespace

// Worked example with a height margin of 27 pixels. Rows of 200 and a main window of 600: 600 ≥
// 227, so the grid is 200 high and the window 227. Rows of 500 and a main window of 400: 400 <
// 527, so the window is 200 high and the grid 173.
ReportWindowSize ReportSize(int columnWidth, int rowsHeight, int mainHeight) {
  const int widthMargin = PixelsOfTwips(ReportWidthMarginTwips);
  const int heightMargin = PixelsOfTwips(ReportHeightMarginTwips);
  ReportWindowSize size;
  size.GridWidth = columnWidth + widthMargin;
  size.WindowWidth = size.GridWidth;
  if (mainHeight >= rowsHeight + heightMargin) {
    size.GridHeight = rowsHeight;
    size.WindowHeight = rowsHeight + heightMargin;
  } else {
    // Integer division, so an odd height rounds down: a main window of 401 gives a window of 200.
    size.WindowHeight = mainHeight / 2;
    size.GridHeight = size.WindowHeight - heightMargin;
  }
  return size;
}

CheckReportWindow::CheckReportWindow(QWidget* mainWindow)
    : QDialog(mainWindow), mainWindow_(mainWindow) {
  setObjectName(CheckReportWindowName);
  setWindowTitle(runs::ReportWindowCaption);
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The grid starts with no rows; loadReport sets the row count from the report's lines.
  grid_ = new QTableWidget(0, 1, this);
  grid_->setObjectName("GrdReport");
  grid_->horizontalHeader()->hide();
  grid_->verticalHeader()->hide();
  // The single column is also the last one, so it stretches over the grid's whole width.
  grid_->horizontalHeader()->setStretchLastSection(true);
  grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setWordWrap(false);
  grid_->setFocusPolicy(Qt::NoFocus);
  grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Every row gets the same fixed height, so applySizing can find the height of all rows as row
  // count times this height; the extra 4 pixels leave room above and below the text.
  grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 4);
  layout->addWidget(grid_);
}

void CheckReportWindow::loadReport(const std::filesystem::path& folder) {
  const std::vector<std::string> lines = runs::ReadReportFile(folder / runs::ReportFileName);
  grid_->clearContents();
  // An empty report gives zero rows; applySizing then keeps the grid at least as high as its
  // frame.
  grid_->setRowCount(static_cast<int>(lines.size()));
  for (int row = 0; row < grid_->rowCount(); ++row)
    grid_->setItem(
        row, 0, new QTableWidgetItem(QString::fromStdString(lines[static_cast<std::size_t>(row)])));
  applySizing();
}

QStringList CheckReportWindow::rows() const {
  QStringList out;
  for (int row = 0; row < grid_->rowCount(); ++row) {
    const QTableWidgetItem* item = grid_->item(row, 0);
    out << (item != nullptr ? item->text() : QString());
  }
  return out;
}

void CheckReportWindow::applySizing() {
  // setFixedSize below raises a resize event that calls back into this method, and the flag ends
  // that inner call at once. A minimized window is skipped; the state change when it is restored
  // runs the sizing again through changeEvent.
  if (sizing_ || isMinimized()) return;
  sizing_ = true;
  const int frame = 2 * grid_->frameWidth();
  const int columnWidth = grid_->fontMetrics().horizontalAdvance(ColumnSample()) + 8;
  const int rowsHeight = grid_->rowCount() * grid_->verticalHeader()->defaultSectionSize() + frame;
  // With no main window, twice the rows' height is used, so the grid keeps its rows' height
  // whenever those rows are at least as high as the height margin.
  const int mainHeight = mainWindow_ ? mainWindow_->frameGeometry().height() : rowsHeight * 2;
  const ReportWindowSize size = ReportSize(columnWidth, rowsHeight, mainHeight);
  grid_->setColumnWidth(0, columnWidth);
  // The height margin of the rule stands for the window's title bar and borders, which the
  // window system adds around the client area: the grid fills the client area.
  setFixedSize(size.GridWidth, std::max(size.GridHeight, frame));
  sizing_ = false;
}

CheckReportWindow* CheckReportWindow::showReport(QWidget* mainWindow,
                                                 const std::filesystem::path& folder) {
  auto* window = new CheckReportWindow(mainWindow);
  // The window is not modal and is deleted when closed, so each report opens a new window.
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->loadReport(folder);
  if (const QScreen* screen = mainWindow != nullptr ? mainWindow->screen() : window->screen()) {
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
  }
  window->show();
  return window;
}

void CheckReportWindow::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  applySizing();
}

void CheckReportWindow::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // A restore from minimized comes through here; applySizing skipped the window while it was
  // minimized.
  if (event->type() == QEvent::WindowStateChange) applySizing();
}

}  // namespace vesk::shell
