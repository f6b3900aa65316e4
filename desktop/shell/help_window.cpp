/*
 * Shows the user guide from a Qt Help collection. QtHelpViewer copies the collection and its
 * document into a writable folder, opens and registers them with a QHelpEngine, and builds a
 * single HelpWindow on that engine the first time it is needed. The window puts the engine's
 * contents, index and search widgets in tabs beside a HelpBrowser, which fetches qthelp pages,
 * pictures and style sheets through the same engine. Every way of choosing a page ends in
 * showPage. A context number N becomes a page through the keyword id "ctxN". When the engine is
 * not ready, topicUrl is empty and showTopic opens the contents tab instead.
 */
#include "help_window.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QLineEdit>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextDocument>
#include <QVBoxLayout>

#include "sheet/state.h"

namespace vesk::shell {

namespace {

constexpr int WindowWidth = 1000;
constexpr int WindowHeight = 680;
constexpr int NavigationWidth = 290;
// The first page shown whenever a new window is built.
constexpr const char* HomePage = "qthelp://org.vesk.guide/guide/index.html";
// These values are tab indexes, so their order must match the order of the addTab calls in the
// constructor.
enum HelpTab { TabContents, TabIndex, TabSearch };

// Whether the copy `to` of the guide's document `from` is missing or older than it.
bool Stale(const QString& from, const QString& to) {
  // A copy of a different size counts as stale even when it is newer than the source.
  const QFileInfo source(from), target(to);
  return !target.exists() || target.size() != source.size() ||
         target.lastModified() < source.lastModified();
}

// Copies `from` over `to`.
bool Replace(const QString& from, const QString& to) {
  // QFile::copy does not write over an existing file, so the old copy is removed first.
  QFile::remove(to);
  return QFile::copy(from, to);
}

}  // namespace

// ---- page view ---------------------------------------------------------------------------------

HelpBrowser::HelpBrowser(QHelpEngine& engine, QWidget* parent)
    : QTextBrowser(parent), engine_(engine) {
  setObjectName("helpPage");
  setOpenExternalLinks(true);
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name) {
  // Pictures and the style sheet are named relative to their page.
  const QUrl url = name.isRelative() ? source().resolved(name) : name;
  if (url.scheme() == "qthelp") {
    const QByteArray data = engine_.fileData(url);
    // The page's style sheet is taken as text only.
    if (type == QTextDocument::StyleSheetResource) return QString::fromUtf8(data);
    // Pages and pictures are handed back as the raw bytes the engine stores.
    return data;
  }
  // Names outside the help collection, such as files on disk, are left to the base browser.
  return QTextBrowser::loadResource(type, name);
}

// ---- window ------------------------------------------------------------------------------------

HelpWindow::HelpWindow(QHelpEngine& engine, QWidget* parent) : QWidget(parent), engine_(engine) {
  setObjectName("Main");
  setWindowTitle(QString::fromUtf8(sheet::AppTitle));
  resize(WindowWidth, WindowHeight);

  tabs_ = new QTabWidget;
  tabs_->setObjectName("helpTabs");

  QHelpContentWidget* contents = engine_.contentWidget();
  contents->setObjectName("helpContents");
  tabs_->addTab(contents, tr("Contents"));

  auto* indexPane = new QWidget;
  auto* indexLayout = new QVBoxLayout(indexPane);
  indexLayout->setContentsMargins(2, 4, 2, 2);
  auto* lookFor = new QLineEdit;
  lookFor->setObjectName("helpIndexFilter");
  lookFor->setPlaceholderText(tr("Type a word to look for"));
  QHelpIndexWidget* index = engine_.indexWidget();
  index->setObjectName("helpIndex");
  indexLayout->addWidget(lookFor);
  indexLayout->addWidget(index);
  tabs_->addTab(indexPane, tr("Index"));

  auto* searchPane = new QWidget;
  auto* searchLayout = new QVBoxLayout(searchPane);
  searchLayout->setContentsMargins(2, 4, 2, 2);
  QHelpSearchEngine* searcher = engine_.searchEngine();
  QHelpSearchQueryWidget* query = searcher->queryWidget();
  query->setObjectName("helpSearchQuery");
  QHelpSearchResultWidget* results = searcher->resultWidget();
  results->setObjectName("helpSearchResults");
  searchLayout->addWidget(query);
  searchLayout->addWidget(results, 1);
  tabs_->addTab(searchPane, tr("Search"));

  browser_ = new HelpBrowser(engine_);

  auto* split = new QSplitter(Qt::Horizontal);
  split->addWidget(tabs_);
  split->addWidget(browser_);
  split->setStretchFactor(1, 1);
  // With the window 1000 pixels wide, the navigation tabs start at 290 and the page view at 710;
  // the stretch factor gives any extra width to the page.
  split->setSizes({NavigationWidth, WindowWidth - NavigationWidth});
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(split);

  connect(contents, &QHelpContentWidget::linkActivated, this, &HelpWindow::showPage);
  connect(index, &QHelpIndexWidget::documentActivated, this,
          [this](const QHelpLink& link, const QString&) { showPage(link.url); });
  connect(index, &QHelpIndexWidget::documentsActivated, this,
          [this](const QList<QHelpLink>& links, const QString&) {
            // A keyword with several pages opens the first one; no choice is offered.
            if (!links.isEmpty()) showPage(links.first().url);
          });
  connect(lookFor, &QLineEdit::textChanged, index,
          [index](const QString& text) { index->filterIndices(text); });
  // Activating the current index item makes the index widget emit one of the two document signals
  // connected above, so Return opens the page.
  connect(lookFor, &QLineEdit::returnPressed, index, &QHelpIndexWidget::activateCurrentItem);
  connect(query, &QHelpSearchQueryWidget::search, this, &HelpWindow::search);
  connect(results, &QHelpSearchResultWidget::requestShowLink, this, &HelpWindow::showPage);
  // The contents follow the page shown.
  connect(browser_, &QTextBrowser::sourceChanged, contents, [contents](const QUrl& url) {
    const QModelIndex at = contents->indexOf(url);
    if (at.isValid()) contents->setCurrentIndex(at);
  });

  // The search index is written beside the collection the first time it is needed.
  searcher->scheduleIndexDocumentation();
  showPage(QUrl(HomePage));
}

void HelpWindow::search() {
  // The query is read again from the query widget at the moment of the search.
  engine_.searchEngine()->search(engine_.searchEngine()->queryWidget()->searchInput());
}

void HelpWindow::showContentsTab() { tabs_->setCurrentIndex(TabContents); }

void HelpWindow::showIndexTab() {
  tabs_->setCurrentIndex(TabIndex);
  // The filter is found by its object name, and focus goes to it so typing narrows the index at
  // once.
  if (auto* filter = findChild<QLineEdit*>("helpIndexFilter")) filter->setFocus();
}

void HelpWindow::showSearchTab() {
  tabs_->setCurrentIndex(TabSearch);
  QHelpSearchQueryWidget* query = engine_.searchEngine()->queryWidget();
  // The query left from an earlier search is cleared.
  query->setSearchInput(QString());
  query->setFocus();
}

void HelpWindow::showPage(const QUrl& url) {
  // An invalid URL, such as the empty one topicUrl returns when there is no topic, leaves the page
  // as it is.
  if (url.isValid()) browser_->setSource(url);
}

// ---- viewer ------------------------------------------------------------------------------------

QtHelpViewer::QtHelpViewer(const QString& programFolder, const QString& writableFolder) {
  QString folder = writableFolder;
  if (folder.isEmpty())
    folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/help";
  // Creates the folder and any missing parent folders; an existing folder is left as it is.
  QDir().mkpath(folder);
  const QString collection = QDir(folder).filePath(HelpCollectionFile);
  const QString document = QDir(folder).filePath(HelpDocumentFile);

  // The collection is copied together with its document whenever the document is new; the
  // copy of the collection changes as the engine works, so it is not compared.
  const QString sourceCollection = QDir(programFolder).filePath(HelpCollectionFile);
  const QString sourceDocument = QDir(programFolder).filePath(HelpDocumentFile);
  // Both files must be beside the program; otherwise no copy is made and the viewer ends up not
  // ready.
  bool haveCollection = QFileInfo::exists(sourceCollection) && QFileInfo::exists(sourceDocument);
  if (haveCollection && (Stale(sourceDocument, document) || !QFileInfo::exists(collection))) {
    // If the collection copy fails, the document is not copied, and either failure leaves the
    // viewer not ready.
    haveCollection = Replace(sourceCollection, collection) && Replace(sourceDocument, document);
    // A new guide: its old search index no longer fits.
    QDir(QDir(folder).filePath("." + QFileInfo(collection).completeBaseName())).removeRecursively();
  }

  // The engine is created even when the guide is missing, so engine() and window() always have an
  // engine to refer to.
  engine_ = std::make_unique<QHelpEngine>(collection);
  // The engine must be able to write to the collection copy, to register the document and to store
  // the search index.
  engine_->setReadOnly(false);
  if (!haveCollection) {
    error_ =
        QString("The user guide %1 was not found in %2.").arg(HelpCollectionFile, programFolder);
    return;
  }
  if (!engine_->setupData()) {
    error_ = engine_->error();
    return;
  }
  const QString space = QHelpEngineCore::namespaceName(document);
  // The document is registered only the first time; later starts find its namespace already in the
  // copied collection.
  if (!engine_->registeredDocumentations().contains(space) &&
      !engine_->registerDocumentation(document)) {
    error_ = engine_->error();
    return;
  }
  ready_ = true;
}

// The window has no parent, so no other object deletes it. data() is null if the window is already
// gone, and deleting null does nothing.
QtHelpViewer::~QtHelpViewer() { delete window_.data(); }

QUrl QtHelpViewer::topicUrl(int contextNumber) const {
  if (!ready_) return {};
  // Context number 23 is looked up as the identifier "ctx23".
  const QList<QHelpLink> links =
      engine_->documentsForIdentifier("ctx" + QString::number(contextNumber));
  return links.isEmpty() ? QUrl() : links.first().url;
}

HelpWindow& QtHelpViewer::window() {
  // Built without a parent and without delete-on-close, so the closed window is kept and used
  // again.
  if (window_.isNull()) window_ = new HelpWindow(*engine_);
  return *window_;
}

void QtHelpViewer::present() {
  HelpWindow& w = window();
  w.show();
  w.raise();
  // Show, raise and activate together bring a hidden or covered window to the front with focus.
  w.activateWindow();
}

void QtHelpViewer::showTopic(int contextNumber) {
  const QUrl url = topicUrl(contextNumber);
  // An unknown context number, or a viewer that is not ready, opens the contents instead.
  if (url.isEmpty()) {
    showContents();
    return;
  }
  window().showPage(url);
  present();
}

void QtHelpViewer::showContents() {
  window().showContentsTab();
  present();
}

void QtHelpViewer::showIndex() {
  window().showIndexTab();
  present();
}

void QtHelpViewer::showSearch() {
  window().showSearchTab();
  present();
}

void QtHelpViewer::closeAll() {
  // Closing only hides the window; a later topic shows it again with its tabs as they were left.
  if (!window_.isNull()) window_->close();
}

}  // namespace vesk::shell
