// The user guide: every help context number of the desktop opens a page at its anchor, the
// full-text search finds the guide's words, and the help window opens on a topic, the contents,
// the index and the search.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpContentModel>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexModel>
#include <QHelpIndexWidget>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>

#include "scripted_prompter.h"
#include "sheet/unit_conversion.h"
#include "shell/help_window.h"
#include "shell/main_window.h"
#include "shell/selection_window.h"
#include "shell/texts.h"
#include "support.h"

namespace vesk::test {
namespace {

using shell::QtHelpViewer;

// A viewer over the built collection with its own writable copy.
struct HelpFixture : ::testing::Test {
  // Temporary folder for the viewer's writable copy, removed along with the fixture.
  QTemporaryDir folder;
  std::unique_ptr<QtHelpViewer> viewer;
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    // VESK_HELP_DIR holds the built collection; the second path is where the viewer keeps its own
    // copy.
    viewer = std::make_unique<QtHelpViewer>(VESK_HELP_DIR, folder.path());
    // An ASSERT in SetUp stops the test, and the viewer's error is printed with the failure.
    ASSERT_TRUE(viewer->isReady()) << viewer->error().toStdString();
  }
};

// Every number the desktop's controls and questions ask for.
std::vector<int> UsedContextNumbers() {
  namespace t = shell::texts;
  // Parameter topics and window parts, plus the context numbers of the selection, lost-columns and
  // units questions.
  std::vector<int> numbers = {t::HelpWindow,
                              t::HelpSheet,
                              t::HelpEditBox,
                              t::HelpDescription,
                              t::HelpSelections,
                              t::HelpStatusBox,
                              t::HelpToolbarBox,
                              t::HelpTemperature,
                              t::HelpPH,
                              t::HelpOrganicCarbon,
                              t::HelpMetal,
                              t::HelpCations,
                              t::HelpAnions,
                              t::HelpInorganicCarbon,
                              t::HelpSulfide,
                              shell::SelectionHelpContext,
                              shell::LostColumnsHelpContext,
                              sheet::UnitsHelpContext};
  // Each toolbar button's topic is added, so a button without a page fails below.
  for (const auto& button : t::ToolButtons) numbers.push_back(button.HelpTopic);
  return numbers;
}

TEST_F(HelpFixture, EveryContextNumberOpensAnExistingPageAtItsAnchor) {
  for (int number : UsedContextNumbers()) {
    SCOPED_TRACE(number);
    // A topic URL must name a page and an anchor within it.
    const QUrl url = viewer->topicUrl(number);
    ASSERT_TRUE(url.isValid() && !url.isEmpty());
    ASSERT_FALSE(url.fragment().isEmpty());
    // The fragment is dropped so the whole page file can be fetched from the help engine.
    QUrl page = url;
    page.setFragment(QString());
    const QString html = QString::fromUtf8(viewer->engine().fileData(page));
    ASSERT_FALSE(html.isEmpty()) << url.toString().toStdString();
    // The anchor must exist as an id attribute in the page's HTML.
    EXPECT_TRUE(html.contains("id=\"" + url.fragment() + "\"")) << url.toString().toStdString();
  }
  // An unknown context number yields an empty URL rather than some page.
  EXPECT_TRUE(viewer->topicUrl(4242).isEmpty());
}

TEST_F(HelpFixture, FullTextSearchFindsTheGuidesWords) {
  QHelpSearchEngine* search = viewer->engine().searchEngine();
  // The spy is attached before reindexing so the finished signal cannot be missed; indexing is
  // allowed up to 30 seconds.
  QSignalSpy indexed(search, &QHelpSearchEngine::indexingFinished);
  search->reindexDocumentation();
  ASSERT_TRUE(indexed.wait(30000));
  // Words from different parts of the guide; each must get at least one hit.
  for (const char* word : {"alkalinity", "LA50", "Ceriodaphnia", "singular"}) {
    SCOPED_TRACE(word);
    // A new spy for each word, made before its search starts.
    QSignalSpy done(search, &QHelpSearchEngine::searchingFinished);
    search->search(QString::fromUtf8(word));
    ASSERT_TRUE(done.wait(10000));
    EXPECT_GT(search->searchResultCount(), 0);
  }
}

TEST_F(HelpFixture, WindowOpensOnATopicTheContentsTheIndexAndAnEmptySearch) {
  viewer->showTopic(shell::texts::HelpPH);
  shell::HelpWindow& window = viewer->window();
  EXPECT_EQ(window.objectName(), "Main");
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.browser()->source(), viewer->topicUrl(shell::texts::HelpPH));
  EXPECT_TRUE(window.browser()->toPlainText().contains("pH"));

  QHelpContentModel* contents = viewer->engine().contentModel();
  // The contents model is built in the background; the test waits only while it is still empty,
  // since waiting for a signal that has already fired would block for the full 10 seconds.
  if (contents->rowCount() == 0)
    QSignalSpy(contents, &QHelpContentModel::contentsCreated).wait(10000);
  viewer->showContents();
  // The tabs are contents at 0, index at 1 and search at 2.
  EXPECT_EQ(window.tabs()->currentIndex(), 0);
  EXPECT_GT(contents->rowCount(), 5);

  QHelpIndexModel* index = viewer->engine().indexModel();
  if (index->rowCount() == 0) QSignalSpy(index, &QHelpIndexModel::indexCreated).wait(10000);
  viewer->showIndex();
  EXPECT_EQ(window.tabs()->currentIndex(), 1);
  EXPECT_GT(index->rowCount(), 20);

  QHelpSearchQueryWidget* query = viewer->engine().searchEngine()->queryWidget();
  // Text typed beforehand must be cleared when the search tab is shown.
  query->setSearchInput("copper");
  viewer->showSearch();
  EXPECT_EQ(window.tabs()->currentIndex(), 2);
  EXPECT_TRUE(query->searchInput().isEmpty());

  // A click on a contents entry shows its page.
  QHelpContentWidget* tree = viewer->engine().contentWidget();
  viewer->showContents();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QModelIndex second = contents->index(1, 0);
  tree->scrollTo(second);
  const QPoint at = tree->visualRect(second).center();
  // A single click and then a double click on the second entry; the page shown must have that
  // entry's path.
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(window.browser()->source().path(), contents->contentItemAt(second)->url().path());

  // closeAll must hide the window.
  viewer->closeAll();
  EXPECT_FALSE(window.isVisible());
}

// The main window with the user guide: a topic picked with the Help button, the Help menu's
// Search, and Quit closing the help window.
TEST_F(HelpFixture, MainWindowShowsPickedTopicsAndItsHelpMenuInTheGuide) {
  ScriptedPrompter prompter;
  // The main window gets the shipped data folders, the prompter and this viewer.
  shell::MainWindow main(shell::FoldersOf(SourcePath("data")), prompter, viewer.get());
  main.start({});
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));

  // Help and then Check: the topic of the next button clicked after Help is opened, here at the
  // anchor check.
  QTest::mouseClick(main.toolButton(shell::texts::TbHelp), Qt::LeftButton);
  QTest::mouseClick(main.toolButton(shell::texts::TbCheck), Qt::LeftButton);
  ASSERT_TRUE(viewer->hasWindow());
  shell::HelpWindow& help = viewer->window();
  EXPECT_TRUE(help.isVisible());
  EXPECT_EQ(help.browser()->source(),
            viewer->topicUrl(shell::texts::ToolButtons[shell::texts::TbCheck].HelpTopic));
  EXPECT_EQ(help.browser()->source().fragment(), "check");

  // The Help menu's Search also opens the search tab with its input emptied.
  viewer->engine().searchEngine()->queryWidget()->setSearchInput("zinc");
  main.findChild<QAction*>("mnSearch")->trigger();
  EXPECT_EQ(help.tabs()->currentIndex(), 2);
  EXPECT_TRUE(viewer->engine().searchEngine()->queryWidget()->searchInput().isEmpty());

  // Quit closes the help window, and allAnswered confirms that no scripted prompt was left over.
  main.findChild<QAction*>("mnQuit")->trigger();
  EXPECT_FALSE(help.isVisible());
  EXPECT_TRUE(prompter.allAnswered());
}

// The writable copy and its search index stay from one start to the next and are renewed
// when the program brings a newer guide.
TEST(HelpViewer, WritableCopyIsRenewedOnlyForANewGuide) {
  QTemporaryDir program, copy;
  for (const char* name : {shell::HelpCollectionFile, shell::HelpDocumentFile})
    ASSERT_TRUE(
        QFile::copy(QDir(VESK_HELP_DIR).filePath(name), QDir(program.path()).filePath(name)));
  // .VESK under the copy folder holds the index; the mark file shows whether that folder survived
  // a start.
  const QString index = QDir(copy.path()).filePath(".VESK");
  const QString mark = QDir(index).filePath("mark");
  auto start = [&] {
    QtHelpViewer viewer(program.path(), copy.path());
    EXPECT_TRUE(viewer.isReady()) << viewer.error().toStdString();
    EXPECT_FALSE(viewer.topicUrl(shell::texts::HelpSheet).isEmpty());
  };
  // The first start creates the copy.
  start();
  ASSERT_TRUE(QDir().mkpath(index));
  // Creates an empty file, which the temporary QFile closes at once.
  QFile(mark).open(QIODevice::WriteOnly);
  // An unchanged guide keeps the index folder, and with it the mark.
  start();
  EXPECT_TRUE(QFileInfo::exists(mark));

  QFile newer(QDir(program.path()).filePath(shell::HelpDocumentFile));
  ASSERT_TRUE(newer.open(QIODevice::ReadWrite));
  // Dating the program's document a minute ahead makes it newer than the copy, so the next start
  // renews the copy and the mark disappears.
  ASSERT_TRUE(newer.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                QFileDevice::FileModificationTime));
  newer.close();
  start();
  EXPECT_FALSE(QFileInfo::exists(mark));
}

TEST(HelpViewer, MissingCollectionIsToldAndShowsNothing) {
  QTemporaryDir empty, copy;
  QtHelpViewer viewer(empty.path(), copy.path());
  EXPECT_FALSE(viewer.isReady());
  // The error names the missing collection file.
  EXPECT_TRUE(viewer.error().contains("VESK.qhc"));
  EXPECT_TRUE(viewer.topicUrl(shell::texts::HelpWindow).isEmpty());
}

// The help window on a parameter topic, written as HelpWindow.png where VESK_SCREENSHOT_DIR
// points (docs/desktop for the documentation), else into a scratch folder.
TEST_F(HelpFixture, PictureOfTheWindow) {
  // The target folder comes from the environment, or else the fixture's temporary folder is used.
  const char* target = std::getenv("VESK_SCREENSHOT_DIR");
  const QString picture = QDir(target != nullptr ? QString::fromLocal8Bit(target) : folder.path())
                              .filePath("HelpWindow.png");
  viewer->showTopic(shell::texts::HelpOrganicCarbon);
  viewer->window().resize(1000, 640);
  QHelpContentModel* contents = viewer->engine().contentModel();
  if (contents->rowCount() == 0)
    QSignalSpy(contents, &QHelpContentModel::contentsCreated).wait(10000);
  // Top-level contents entries are expanded for the picture.
  viewer->engine().contentWidget()->expandToDepth(0);
  // Pending events are processed so the resize and expansion are drawn before the grab.
  QCoreApplication::processEvents();
  EXPECT_TRUE(viewer->window().grab().save(picture)) << picture.toStdString();
}

}  // namespace
}  // namespace vesk::test
