// The help window on the offscreen platform: the guide with its sections,
// links, contents, pictures and search.
#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QToolButton>
#include <QTreeWidget>

#include "ui/help_page.h"
#include "ui/help_window.h"

namespace trevik {

namespace {

// Every fragment of the page with its format.
template <typename Visit>
void ForEachFragment(const QTextDocument& document, Visit visit) {
  // Walks the blocks in document order and, within each, the runs of text that share one format. A
  // link or a picture is found through the format of its fragment.
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      if (it.fragment().isValid()) visit(it.fragment());
    }
  }
}

}  // namespace

// Qt Test runs each private slot as a test, except init and cleanup, which it calls before and
// after every one. Each test therefore starts with a new window at the top of the guide, and no
// scroll position, history or search text carries over. Help() is an ordinary private method, so
// it is not run as a test.
class HelpWindowGuiTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<HelpWindow> help_;

  HelpWindow& Help() { return *help_; }

 private slots:
  void init() {
    help_ = std::make_unique<HelpWindow>(QSize(900, 650));
    // The unique_ptr owns the window. If closing also deleted it, cleanup would delete it a second
    // time.
    help_->setAttribute(Qt::WA_DeleteOnClose, false);
    help_->show();
    // Viewport widths, item positions and keyboard focus are dependable only once the window is
    // really shown.
    QVERIFY(QTest::qWaitForWindowExposed(help_.get()));
  }
  void cleanup() { help_.reset(); }

  void showsTheGuideWithItsContents() {
    const QString text = Help().Browser()->toPlainText();
    QVERIFY(text.startsWith("Trevik user's guide"));
    QVERIFY(!text.contains("<!--"));  // the marks of the generated parts stay hidden
    QVERIFY(!text.contains("```"));
    // HelpWindowSections is the same list that the help page test checks against the guide's text;
    // here the sections must exist in the rendered page.
    for (const char* section : HelpWindowSections) QVERIFY2(Help().HasSection(section), section);
    QVERIFY(!Help().HasSection("no-such-section"));
    // The contents: the guide's parts, each with its sections.
    QTreeWidget* contents = Help().Contents();
    QStringList parts;
    for (int i = 0; i < contents->topLevelItemCount(); ++i) parts << contents->topLevelItem(i)->text(0);
    for (const char* part : {"Contents", "Reading the report", "Choosing options", "The files",
                             "The desktop program", "The command-line tool", "Frequently asked questions"}) {
      QVERIFY2(parts.contains(part), part);
    }
    // The loop above has already returned on a missing part, so indexOf cannot give -1 here and
    // the item is not null.
    QTreeWidgetItem* desktop = contents->topLevelItem(parts.indexOf("The desktop program"));
    QStringList windows;
    // Each contents item shows its heading as text and keeps the section's anchor under UserRole,
    // which is what the section names are compared with.
    for (int i = 0; i < desktop->childCount(); ++i)
      windows << desktop->child(i)->data(0, Qt::UserRole).toString();
    // Two sections are exempt from being direct children of the desktop part; HasSection above
    // still requires them to exist.
    for (const char* section : HelpWindowSections) {
      if (QString(section) != HelpPrediction && QString(section) != HelpCrossReference) {
        QVERIFY2(windows.contains(section), section);
      }
    }
  }

  // The anchors Qt's rendering of the headings gets are those the links
  // were written for.
  void everyLinkOnThePageFindsItsSection() {
    // A set, because the same target may be linked many times and one link may be split over
    // several fragments.
    QSet<QString> targets;
    ForEachFragment(*Help().Browser()->document(), [&](const QTextFragment& fragment) {
      const QString href = fragment.charFormat().anchorHref();
      if (!href.isEmpty()) targets << href;
    });
    // Without a lower bound the loop below would pass on a page that rendered no links at all.
    QVERIFY(targets.size() > 20);
    for (const QString& href : targets) {
      QVERIFY2(href.startsWith('#'), qPrintable(href));
      QVERIFY2(Help().HasSection(href.mid(1)), qPrintable(href));
    }
  }

  void linksContentsAndHistoryMoveBetweenSections() {
    QTextBrowser* browser = Help().Browser();
    QCOMPARE(Help().SectionAtTop(), QString());
    // Emitting the signal stands in for a click on a link, so the test need not find the link's
    // place on the screen.
    emit browser->anchorClicked(QUrl("#choosing-options"));
    QCOMPARE(Help().SectionAtTop(), QString("choosing-options"));
    emit browser->anchorClicked(QUrl("#the-costs-file"));
    QCOMPARE(Help().SectionAtTop(), QString("the-costs-file"));
    // Back and Forward retrace the links, the page staying as it is.
    auto* back = Help().findChild<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
    // The search by an empty name returns the first tool button directly below the window,
    // whatever it is. The text check makes sure that it is Back, so a button created before it
    // would fail here.
    QVERIFY(back != nullptr && back->text() == "Back" && back->isEnabled());
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(Help().SectionAtTop(), QString("choosing-options"));
    // Alt+Right is Forward: the history holds choosing-options and then the-costs-file, and Back
    // has just returned to the former.
    QTest::keyClick(browser, Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(Help().SectionAtTop(), QString("the-costs-file"));
    QVERIFY(Help().HasSection("the-costs-file"));
    // A section chosen in the contents.
    QTreeWidget* contents = Help().Contents();
    // Without the recursive flag findItems looks at top-level items only, and value(0) yields null
    // instead of failing when there is no match.
    QTreeWidgetItem* files = contents->findItems("The files", Qt::MatchExactly).value(0);
    QVERIFY(files != nullptr && files->childCount() > 0);
    QTreeWidgetItem* names = files->child(0);
    QCOMPARE(names->text(0), QString("The names file"));
    // The item needs to be expanded and scrolled into view first, since visualItemRect gives no
    // usable place to click for a hidden item.
    contents->expandItem(files);
    contents->scrollToItem(names);
    QTest::mouseClick(contents->viewport(), Qt::LeftButton, {}, contents->visualItemRect(names).center());
    QCOMPARE(Help().SectionAtTop(), QString("the-names-file"));
  }

  void picturesFitTheView() {
    QTextDocument& document = *Help().Browser()->document();
    const int view = Help().Browser()->viewport()->width();
    int pictures = 0;
    // A failed QVERIFY2 returns from the lambda only, so the walk goes on to the next fragment,
    // but the failure is recorded and the test still fails.
    ForEachFragment(document, [&](const QTextFragment& fragment) {
      if (!fragment.charFormat().isImageFormat()) return;
      const QTextImageFormat image = fragment.charFormat().toImageFormat();
      const QVariant resource = document.resource(QTextDocument::ImageResource, QUrl(image.name()));
      QVERIFY2(resource.isValid(), qPrintable(image.name() + " is not in resources/trevik.qrc"));
      QVERIFY2(image.width() > 0 && image.width() <= view, qPrintable(image.name()));
      ++pictures;
    });
    QVERIFY(pictures > 5);
    // Narrower, and they follow.
    Help().resize(500, 650);
    // The resize may take effect only after events are processed, so the check is repeated until
    // the viewport has shrunk or the time runs out. The new width is read after that.
    QTRY_VERIFY(Help().Browser()->viewport()->width() < view);
    const int narrow = Help().Browser()->viewport()->width();
    ForEachFragment(document, [&](const QTextFragment& fragment) {
      if (fragment.charFormat().isImageFormat())
        QVERIFY(fragment.charFormat().toImageFormat().width() <= narrow);
    });
  }

  void searchFindsWrapsAndSaysWhenNothingIsFound() {
    QLineEdit* box = Help().SearchBox();
    QTest::keyClick(&Help(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(box->hasFocus());
    QTest::keyClicks(box, "confusion matrix");
    QTest::keyClick(box, Qt::Key_Return);
    QTextBrowser* browser = Help().Browser();
    QCOMPARE(browser->textCursor().selectedText().toLower(), QString("confusion matrix"));
    const int first = browser->textCursor().position();
    QTest::keyClick(box, Qt::Key_Return);
    const int second = browser->textCursor().position();
    // Return moves on to a later match. Both positions are kept, as the backward steps below are
    // measured against them.
    QVERIFY(second > first);
    QTest::keyClick(box, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(browser->textCursor().position(), first);
    // Back from the first place: round to the last one.
    QTest::keyClick(box, Qt::Key_Return, Qt::ShiftModifier);
    // Being beyond the second match, not merely at it, shows that the search wrapped to the end;
    // the guide thus needs at least three places with these words.
    QVERIFY(browser->textCursor().position() > second);
    QCOMPARE(browser->textCursor().selectedText().toLower(), QString("confusion matrix"));
    QCOMPARE(box->palette().color(QPalette::Base), QPalette().color(QPalette::Base));

    const int before = browser->textCursor().position();
    box->clear();
    QTest::keyClicks(box, "no such words in the guide");
    QTest::keyClick(box, Qt::Key_Return);
    // A failed search leaves the cursor and its selection alone and marks the box with another
    // background, which is compared with the application's default palette.
    QCOMPARE(browser->textCursor().position(), before);
    QVERIFY(box->palette().color(QPalette::Base) != QPalette().color(QPalette::Base));
    QTest::keyClick(box, Qt::Key_Backspace);  // typing again clears the mark
    QCOMPARE(box->palette().color(QPalette::Base), QPalette().color(QPalette::Base));
  }
};

}  // namespace trevik

// Supplies main, which creates the application object and runs the tests. The class name is
// qualified because the macro stands outside the namespace.
QTEST_MAIN(trevik::HelpWindowGuiTest)
#include "help_window_gui_test.moc"
