// The results window: the engine's ".sim" figures of the last run, one row per observation,
// a chart of the LC50 (toxicity) or of the gill accumulation (speciation) per observation, and
// a chart of how the metal is distributed between the free ion, inorganic complexes, organic
// matter and the gill. The table copies to the clipboard as tab-separated text and exports to
// CSV; the charts export to PNG and SVG.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

#include "runs/result_files.h"

class QLabel;
class QTableWidget;
class QTabWidget;
class QPushButton;

class QChartView;

namespace vesk::shell {

class Prompter;

namespace results_texts {
inline constexpr const char* WindowTitleSuffix = " - Results: ";
inline constexpr const char* TableTab = "Table";
inline constexpr const char* LC50ChartTab = "LC50 Chart";
inline constexpr const char* GillChartTab = "Gill Accumulation Chart";
inline constexpr const char* DistributionTab = "Metal Distribution";
inline constexpr const char* CopyButton = "Copy Table";
inline constexpr const char* ExportCsvButton = "Export CSV...";
inline constexpr const char* ExportChartButton = "Export Chart...";
inline constexpr const char* CloseButton = "Close";
inline constexpr const char* NotComputedText = "not computed";
inline constexpr const char* CsvDialogTitle = "Export results as:";
inline constexpr const char* CsvFilter = "CSV Files (*.csv);;All Files (*.*)";
inline constexpr const char* CsvSelectedFilter = "CSV Files (*.csv)";
inline constexpr const char* ChartDialogTitle = "Export chart as:";
inline constexpr const char* ChartFilter = "PNG Images (*.png);;SVG Images (*.svg)";
inline constexpr const char* ChartSelectedFilter = "PNG Images (*.png)";
inline constexpr const char* ExportFailedPrefix = "The file was not written.\n";
inline constexpr const char* FreeIon = "Free ion";
inline constexpr const char* Inorganic = "Inorganic complexes";
inline constexpr const char* OrganicMatter = "Organic matter";
inline constexpr const char* Gill = "Gill";
}  // namespace results_texts

// The table of the results window as texts: headings with their units, one row per
// observation. Toxicity rows give the LC50 in mol/L and in the sheet's metal unit (the value
// times `metalFactor`), the free, organically bound and gill-bound metal; speciation rows the
// dissolved, free, organically bound and gill-bound metal and the gill accumulation. A row of
// an observation that was not computed says so in every figure.
struct ResultTable {
  bool Toxicity = true;
  QStringList Headings;  // "LC50 Cu (mol/L)"
  std::vector<QStringList> Rows;
  std::vector<bool> Computed;
};
ResultTable BuildResultTable(const runs::SimFile& file, bool toxicity, const QString& metalUnit,
                             double metalFactor);
// Whether a result file holds toxicity rows (LC50); `fallback` when every row is incomplete.
bool IsToxicityFile(const runs::SimFile& file, bool fallback);
// Tab-separated text with the headings first; CSV with commas and quotes where needed; a
// figure not computed is an empty CSV field.
QString TableAsTsv(const ResultTable& table);
QString TableAsCsv(const ResultTable& table);

class ResultsWindow : public QWidget {
  Q_OBJECT

 public:
  ResultsWindow(Prompter& prompter, QWidget* parent = nullptr);

  // Shows the results of `file`, the result file of `sheetName`.
  void setResults(const runs::SimFile& file, bool toxicity, const QString& metalUnit,
                  double metalFactor, const QString& sheetName);
  const ResultTable& table() const { return table_; }
  const runs::SimFile& file() const { return file_; }

  void copyTable();
  bool exportCsv();
  bool exportChart();
  // Writes a chart (0 the LC50 or gill chart, 1 the distribution) as PNG or SVG by the name's
  // ending; false when it could not be written.
  bool saveChart(int chart, const QString& path);
  QChartView* chartView(int chart) const;

 private:
  void buildCharts();

  Prompter& prompter_;
  runs::SimFile file_;
  ResultTable table_;
  QLabel* heading_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QTableWidget* grid_ = nullptr;
  QChartView* mainChart_ = nullptr;
  QChartView* distributionChart_ = nullptr;
  double metalFactor_ = 1.0;
  QString metalUnit_;
};

}  // namespace vesk::shell
