// The user guide on screen: the help window "Main" (contents, index and full-text search beside
// the page view) over the Qt Help collection VESK.qhc, and the help viewer the main window uses
// to show a topic by its context number. Topic N is the keyword id "ctxN" of the collection.
#pragma once

#include <QPointer>
#include <QString>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>
#include <memory>

#include "help.h"

class QHelpEngine;
class QTabWidget;

namespace vesk::shell {

// The collection's file names, beside the program.
inline constexpr const char* HelpCollectionFile = "VESK.qhc";
inline constexpr const char* HelpDocumentFile = "VESK.qch";

// The page view: loads pages and pictures from the help engine.
class HelpBrowser : public QTextBrowser {
  Q_OBJECT
 public:
  HelpBrowser(QHelpEngine& engine, QWidget* parent = nullptr);
  QVariant loadResource(int type, const QUrl& name) override;

 private:
  QHelpEngine& engine_;
};

// The help window: tabs Contents, Index and Search on the left, the page on the right.
class HelpWindow : public QWidget {
  Q_OBJECT
 public:
  HelpWindow(QHelpEngine& engine, QWidget* parent = nullptr);

  void showContentsTab();
  void showIndexTab();
  // The search tab with an empty query.
  void showSearchTab();
  void showPage(const QUrl& url);

  QTextBrowser* browser() const { return browser_; }
  QTabWidget* tabs() const { return tabs_; }

 private:
  void search();

  QHelpEngine& engine_;
  QTabWidget* tabs_;
  HelpBrowser* browser_;
};

// The help viewer of the main window over the collection. The collection is copied from the
// program's folder into `writableFolder` (the user's data folder when empty) so that the search
// index can be written beside it.
class QtHelpViewer : public HelpViewer {
 public:
  explicit QtHelpViewer(const QString& programFolder, const QString& writableFolder = QString());
  ~QtHelpViewer() override;

  // False when the collection could not be opened; error() then says why.
  bool isReady() const { return ready_; }
  QString error() const { return error_; }

  // The page of a context number (qthelp URL with its anchor), empty when there is none.
  QUrl topicUrl(int contextNumber) const;

  void showTopic(int contextNumber) override;
  void showContents() override;
  void showIndex() override;
  void showSearch() override;
  void closeAll() override;

  QHelpEngine& engine() { return *engine_; }
  // The window, made on first use.
  HelpWindow& window();
  bool hasWindow() const { return !window_.isNull(); }

 private:
  void present();

  std::unique_ptr<QHelpEngine> engine_;
  QPointer<HelpWindow> window_;
  bool ready_ = false;
  QString error_;
};

}  // namespace vesk::shell
