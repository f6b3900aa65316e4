/*
 * Turns a parsed .sim result file into a text table and two charts and shows them in a tabbed
 * window. BuildResultTable formats every row once into a ResultTable. The grid, the clipboard text
 * and the CSV export all read that one table, while the charts are drawn from the raw figures kept
 * in file_. setResults fills table_ and file_ and builds the charts, so it must run before any
 * copy or export. File choices and failure messages go through the Prompter.
 */
#include "results_window.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPercentBarSeries>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QSet>
#include <QSvgGenerator>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <array>

#include "prompter.h"
#include "sheet/state.h"

namespace vesk::shell {

namespace {

using namespace results_texts;

// Scientific notation with three decimals: 0.0000123 becomes "1.230E-05".
QString Sci(double v) { return QString::number(v, 'E', 3); }
// Up to four significant digits, in exponent form only for very large or very small values:
// 12.3456 becomes "12.35".
QString Shown(double v) { return QString::number(v, 'g', 4); }

QString Title() { return QString::fromLatin1(sheet::AppTitle); }

// The observation's name on a chart axis: its sample label, or its site label when the sample
// has none; a name met before gets the observation's number, as an axis keeps one of equals.
QString AxisLabel(int index, const runs::SimRow& row, QSet<QString>& used) {
  QString label = QString::fromStdString(row.Sample).trimmed();
  if (label.isEmpty()) label = QString::fromStdString(row.Site).trimmed();
  // Example: observations at index 2 and 5, both with sample "A", get "A" and "A (6)". An
  // observation at index 0 with neither label gets " (1)".
  if (label.isEmpty() || used.contains(label)) label += QStringLiteral(" (%1)").arg(index + 1);
  used.insert(label);
  return label;
}

// Quotes a field only when it holds a comma, a double quote or a newline, and doubles any inner
// quotes: a"b,c becomes "a""b,c".
QString CsvField(const QString& text) {
  if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
      !text.contains(QLatin1Char('\n')))
    return text;
  QString quoted = text;
  quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

}  // namespace

// The first row whose mode is LC50 or dissolved decides; rows with any other mode are skipped. The
// fallback holds when no row decides, including for a file with no rows.
bool IsToxicityFile(const runs::SimFile& file, bool fallback) {
  for (const runs::SimRow& row : file.Rows) {
    if (row.Mode == runs::ModeLC50) return true;
    if (row.Mode == runs::ModeDissolved) return false;
  }
  return fallback;
}

ResultTable BuildResultTable(const runs::SimFile& file, bool toxicity, const QString& metalUnit,
                             double metalFactor) {
  ResultTable t;
  t.Toxicity = toxicity;
  const QString metal = QString::fromStdString(file.MetalName);
  const QString molar = QStringLiteral(" (mol/L)");
  t.Headings = {QStringLiteral("Site"), QStringLiteral("Sample"), QStringLiteral("Mode"),
                QStringLiteral("pH")};
  // Both modes add five figure columns after the four text columns (site, sample, mode, pH).
  if (toxicity) {
    t.Headings << QStringLiteral("LC50 ") + metal + molar
               << QStringLiteral("LC50 ") + metal + " (" + metalUnit + ")"
               << QStringLiteral("Free ") + metal + molar
               << QStringLiteral("Organic ") + metal + molar
               << QStringLiteral("Gill ") + metal + QStringLiteral(" (nmol/g wet)");
  } else {
    t.Headings << QStringLiteral("Dissolved ") + metal + molar
               << QStringLiteral("Free ") + metal + molar
               << QStringLiteral("Organic ") + metal + molar
               << QStringLiteral("Gill ") + metal + molar
               << QStringLiteral("Gill accumulation (nmol/g wet)");
  }
  // Five in both modes. A row without figures gets this many placeholders, so every row has as
  // many cells as there are headings.
  const int figures = static_cast<int>(t.Headings.size()) - 4;
  t.Rows.reserve(file.Rows.size());
  for (const runs::SimRow& row : file.Rows) {
    QStringList cells{QString::fromStdString(row.Site), QString::fromStdString(row.Sample),
                      QString::fromStdString(row.Mode), QString::number(row.PH, 'f', 4)};
    // FiguresOf yields no value for an observation the engine did not compute.
    const auto f = runs::FiguresOf(file, row);
    if (!f) {
      for (int i = 0; i < figures; ++i) cells << QString::fromLatin1(NotComputedText);
    } else if (toxicity) {
      // The second cell is the mol/L value times metalFactor, shown to four significant digits:
      // 2.5E-07 mol/L with a factor of 1000000 gives "0.25".
      cells << Sci(f->Dissolved) << Shown(f->Dissolved * metalFactor) << Sci(f->Free)
            << Sci(f->Organic) << Shown(f->GillAccumulation);
    } else {
      cells << Sci(f->Dissolved) << Sci(f->Free) << Sci(f->Organic) << Sci(f->GillBound)
            << Shown(f->GillAccumulation);
    }
    t.Rows.push_back(cells);
    // Computed is kept in step with Rows, one flag per row; the grid and the CSV writer index it
    // by row.
    t.Computed.push_back(f.has_value());
  }
  return t;
}

QString TableAsTsv(const ResultTable& table) {
  QString text = table.Headings.join(QLatin1Char('\t')) + QLatin1Char('\n');
  // Cells are joined as they stand, and each line ends in a single newline.
  for (const QStringList& row : table.Rows) text += row.join(QLatin1Char('\t')) + QLatin1Char('\n');
  return text;
}

QString TableAsCsv(const ResultTable& table) {
  // From the fifth column on, the cells of a row that was not computed become empty fields, so the
  // placeholder text never reaches the CSV. Site, sample, mode and pH are kept, and each line ends
  // in CRLF.
  auto line = [](const QStringList& cells, bool computed) {
    QStringList fields;
    for (qsizetype i = 0; i < cells.size(); ++i)
      fields << (!computed && i >= 4 ? QString() : CsvField(cells[i]));
    return fields.join(QLatin1Char(',')) + QLatin1String("\r\n");
  };
  QString text = line(table.Headings, true);
  // Relies on Rows and Computed having the same length, which BuildResultTable guarantees.
  for (std::size_t r = 0; r < table.Rows.size(); ++r)
    text += line(table.Rows[r], table.Computed[r]);
  return text;
}

// Sets up the heading, three tabs and a row of buttons. The chart views stay empty until
// setResults builds their charts.
ResultsWindow::ResultsWindow(Prompter& prompter, QWidget* parent)
    : QWidget(parent, Qt::Window), prompter_(prompter) {
  setObjectName("ResultsWindow");
  setWindowTitle(Title());
  heading_ = new QLabel(this);
  heading_->setObjectName("LblResults");
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName("TabResults");
  grid_ = new QTableWidget(this);
  grid_->setObjectName("GrdResults");
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setAlternatingRowColors(true);
  grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
  grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  mainChart_ = new QChartView(this);
  mainChart_->setObjectName("ChartMain");
  mainChart_->setRenderHint(QPainter::Antialiasing);
  distributionChart_ = new QChartView(this);
  distributionChart_->setObjectName("ChartDistribution");
  distributionChart_->setRenderHint(QPainter::Antialiasing);
  // The tab order matters: setResults renames tab 1, and exportChart treats tab 2 as the
  // distribution chart.
  tabs_->addTab(grid_, QString::fromLatin1(TableTab));
  tabs_->addTab(mainChart_, QString::fromLatin1(LC50ChartTab));
  tabs_->addTab(distributionChart_, QString::fromLatin1(DistributionTab));

  auto button = [this](const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromLatin1(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    // No button becomes the default, so pressing Enter in the window presses none of them.
    b->setAutoDefault(false);
    return b;
  };
  QPushButton* copy = button("CmdCopy", CopyButton);
  QPushButton* csv = button("CmdExportCsv", ExportCsvButton);
  QPushButton* chart = button("CmdExportChart", ExportChartButton);
  QPushButton* close = button("CmdClose", CloseButton);
  connect(copy, &QPushButton::clicked, this, &ResultsWindow::copyTable);
  connect(csv, &QPushButton::clicked, this, &ResultsWindow::exportCsv);
  connect(chart, &QPushButton::clicked, this, &ResultsWindow::exportChart);
  // Closing only hides this window unless WA_DeleteOnClose is set; RunController clears that
  // attribute so the window can be reused.
  connect(close, &QPushButton::clicked, this, &QWidget::close);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(copy);
  buttons->addWidget(csv);
  buttons->addWidget(chart);
  buttons->addStretch(1);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(heading_);
  layout->addWidget(tabs_, 1);
  layout->addLayout(buttons);
  resize(900, 520);
}

void ResultsWindow::setResults(const runs::SimFile& file, bool toxicity, const QString& metalUnit,
                               double metalFactor, const QString& sheetName) {
  // The file is copied so the charts can be rebuilt from it. The unit and factor are kept for the
  // main chart's values and axis title.
  file_ = file;
  metalUnit_ = metalUnit;
  metalFactor_ = metalFactor;
  table_ = BuildResultTable(file_, toxicity, metalUnit, metalFactor);
  setWindowTitle(Title() + QString::fromLatin1(WindowTitleSuffix) + sheetName);
  // Counts the computed rows for the heading: 10 rows with 8 computed end in ", 10 observations, 2
  // not computed".
  int computed = 0;
  for (bool c : table_.Computed) computed += c ? 1 : 0;
  const int count = static_cast<int>(table_.Rows.size());
  QString heading = sheetName + QLatin1String(": ") +
                    (toxicity ? QStringLiteral("toxicity (LC50)") : QStringLiteral("speciation")) +
                    QLatin1String(", ") + QString::number(count) + QLatin1String(" observations");
  if (computed < count)
    heading +=
        QLatin1String(", ") + QString::number(count - computed) + QLatin1String(" not computed");
  heading_->setText(heading);
  tabs_->setTabText(1, QString::fromLatin1(toxicity ? LC50ChartTab : GillChartTab));

  // Repaints are held off while the grid is cleared and refilled cell by cell.
  grid_->setUpdatesEnabled(false);
  grid_->clear();
  grid_->setColumnCount(static_cast<int>(table_.Headings.size()));
  grid_->setRowCount(count);
  grid_->setHorizontalHeaderLabels(table_.Headings);
  const QColor grey = palette().color(QPalette::Disabled, QPalette::Text);
  for (int r = 0; r < count; ++r) {
    const QStringList& cells = table_.Rows[static_cast<std::size_t>(r)];
    for (int c = 0; c < cells.size(); ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      // Columns from pH onward are right-aligned. In a row that was not computed, the columns from
      // Mode onward are greyed.
      if (c >= 3) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      if (!table_.Computed[static_cast<std::size_t>(r)] && c >= 2) item->setForeground(grey);
      grid_->setItem(r, c, item);
    }
  }
  // Widths from the headings and the first rows, so that a long sheet opens at once.
  QFontMetrics metrics = grid_->fontMetrics();
  for (int c = 0; c < grid_->columnCount(); ++c) {
    int width = metrics.horizontalAdvance(table_.Headings[c]) + 16;
    // Only the first 50 rows are measured, each with 16 pixels of padding; a wider value further
    // down is cut off by its column.
    for (int r = 0; r < std::min(count, 50); ++r)
      width = std::max(width,
                       metrics.horizontalAdvance(table_.Rows[static_cast<std::size_t>(r)][c]) + 16);
    grid_->setColumnWidth(c, width);
  }
  grid_->setUpdatesEnabled(true);
  // Wide enough for every column where the screen allows.
  int tableWidth = grid_->verticalHeader()->sizeHint().width() +
                   grid_->verticalScrollBar()->sizeHint().width() + 8;
  for (int c = 0; c < grid_->columnCount(); ++c) tableWidth += grid_->columnWidth(c);
  // Widens the window toward the table width plus 40, never below its current width and never
  // above 1400 pixels: a current width of 900 and a table of 700 leave it at 900.
  resize(std::clamp(tableWidth + 40, width(), 1400), height());
  buildCharts();
}

void ResultsWindow::buildCharts() {
  const bool toxicity = table_.Toxicity;
  const QString metal = QString::fromStdString(file_.MetalName);
  // Both charts are rebuilt from file_ on every call; the bar sets are appended to the series
  // further down.
  auto* values = new QBarSet(toxicity ? QStringLiteral("LC50 (") + metalUnit_ + ")"
                                      : QStringLiteral("Gill accumulation (nmol/g wet)"));
  std::array<QBarSet*, 4> parts = {
      new QBarSet(QString::fromLatin1(FreeIon)), new QBarSet(QString::fromLatin1(Inorganic)),
      new QBarSet(QString::fromLatin1(OrganicMatter)), new QBarSet(QString::fromLatin1(Gill))};
  QStringList labels;
  QSet<QString> used;
  QList<qreal> main;
  std::array<QList<qreal>, 4> shares;
  for (std::size_t i = 0; i < file_.Rows.size(); ++i) {
    const auto f = runs::FiguresOf(file_, file_.Rows[i]);
    if (!f) continue;  // not computed: left out rather than drawn as zero
    // The labels and all five value lists grow together, so every set's bars line up with the
    // category labels.
    labels << AxisLabel(static_cast<int>(i), file_.Rows[i], used);
    main << (toxicity ? f->Dissolved * metalFactor_ : f->GillAccumulation);
    shares[0] << f->Free;
    shares[1] << f->Inorganic;
    shares[2] << f->Organic;
    shares[3] << f->GillBound;
  }
  values->append(main);
  for (std::size_t k = 0; k < parts.size(); ++k) parts[k]->append(shares[k]);

  // The number of rows skipped above, which is named in both chart titles.
  const int left = static_cast<int>(file_.Rows.size()) - static_cast<int>(labels.size());
  const QString leftOut =
      left > 0 ? QStringLiteral(" (%1 not computed, not shown)").arg(left) : QString();
  auto axisFor = [&labels](QChart* chart, QAbstractSeries* series) {
    auto* axis = new QBarCategoryAxis;
    axis->append(labels);
    // With more than six categories, the labels are turned vertical.
    axis->setLabelsAngle(labels.size() > 6 ? -90 : 0);
    chart->addAxis(axis, Qt::AlignBottom);
    series->attachAxis(axis);
  };

  auto* chart = new QChart;
  auto* series = new QBarSeries;
  series->append(values);
  chart->addSeries(series);
  chart->setTitle(
      (toxicity
           ? QStringLiteral("Predicted LC50 of ") + metal + QStringLiteral(" per observation")
           : QStringLiteral("Gill accumulation of ") + metal + QStringLiteral(" per observation")) +
      leftOut);
  axisFor(chart, series);
  auto* valueAxis = new QValueAxis;
  valueAxis->setTitleText(toxicity ? QStringLiteral("LC50 (") + metalUnit_ + ")"
                                   : QStringLiteral("nmol/g wet"));
  valueAxis->setLabelFormat(QStringLiteral("%.3g"));
  chart->addAxis(valueAxis, Qt::AlignLeft);
  series->attachAxis(valueAxis);
  // The value axis starts at zero and is rounded outward to tidy tick values.
  valueAxis->setMin(0);
  valueAxis->applyNiceNumbers();
  chart->legend()->hide();
  // setChart releases ownership of the previous chart, so it is deleted here once the view no
  // longer shows it.
  QChart* oldMain = mainChart_->chart();
  mainChart_->setChart(chart);
  delete oldMain;

  auto* distribution = new QChart;
  auto* stacked = new QPercentBarSeries;
  // A percent series scales each observation's four shares to 100 percent, so their common unit
  // does not matter.
  for (QBarSet* part : parts) stacked->append(part);
  distribution->addSeries(stacked);
  distribution->setTitle(QStringLiteral("Distribution of dissolved ") + metal + leftOut);
  axisFor(distribution, stacked);
  auto* percent = new QValueAxis;
  percent->setRange(0, 100);
  percent->setLabelFormat(QStringLiteral("%d %%"));
  distribution->addAxis(percent, Qt::AlignLeft);
  stacked->attachAxis(percent);
  distribution->legend()->setAlignment(Qt::AlignBottom);
  QChart* oldDistribution = distributionChart_->chart();
  distributionChart_->setChart(distribution);
  delete oldDistribution;
}

// Any number other than 0 yields the distribution chart.
QChartView* ResultsWindow::chartView(int chart) const {
  return chart == 0 ? mainChart_ : distributionChart_;
}

void ResultsWindow::copyTable() { QApplication::clipboard()->setText(TableAsTsv(table_)); }

bool ResultsWindow::exportCsv() {
  const QString path = prompter_.saveFileName(this, QString::fromLatin1(CsvDialogTitle), QString(),
                                              QString::fromLatin1(CsvFilter),
                                              QString::fromLatin1(CsvSelectedFilter));
  if (path.isEmpty()) return false;
  QSaveFile out(path);
  const QByteArray bytes = TableAsCsv(table_).toUtf8();
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
  // leaves any existing file in place.
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
    prompter_.inform(this, Title(), QString::fromLatin1(ExportFailedPrefix) + out.errorString());
    return false;
  }
  return true;
}

bool ResultsWindow::exportChart() {
  QString path = prompter_.saveFileName(this, QString::fromLatin1(ChartDialogTitle), QString(),
                                        QString::fromLatin1(ChartFilter),
                                        QString::fromLatin1(ChartSelectedFilter));
  if (path.isEmpty()) return false;
  const QString suffix = QFileInfo(path).suffix().toLower();
  // A name without a png or svg ending gets .png appended: "chart.jpg" becomes "chart.jpg.png".
  if (suffix != QLatin1String("png") && suffix != QLatin1String("svg"))
    path += QLatin1String(".png");
  // Only tab 2 exports the distribution chart; the table tab and tab 1 both export the main chart.
  const int chart = tabs_->currentIndex() == 2 ? 1 : 0;
  if (!saveChart(chart, path)) {
    prompter_.inform(this, Title(), QString::fromLatin1(ExportFailedPrefix) + path);
    return false;
  }
  return true;
}

bool ResultsWindow::saveChart(int chart, const QString& path) {
  QChartView* view = chartView(chart);
  // A chart on a tab not yet shown has no size of its own.
  if (!view->isVisible() || view->width() < 100)
    view->resize(std::max(view->width(), 800), std::max(view->height(), 480));
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QLatin1String("svg")) {
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(view->size());
    svg.setViewBox(QRect(QPoint(0, 0), view->size()));
    svg.setTitle(view->chart()->title());
    QPainter painter;
    if (!painter.begin(&svg)) return false;
    view->render(&painter);
    painter.end();
    // Success is taken as the file existing with some content.
    return QFileInfo(path).size() > 0;
  }
  // Any other ending is saved as PNG, from a grab of the view at its current size.
  return view->grab().save(path, "PNG");
}

}  // namespace vesk::shell
