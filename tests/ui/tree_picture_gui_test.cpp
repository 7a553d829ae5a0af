// The tree picture window on the offscreen platform: opened from the main
// window and the output viewer, zoomed, panned, folded, its trials chosen,
// its frequencies shown on hover, and saved as SVG, PNG and PDF.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHelpEvent>
#include <QImage>
#include <QListWidget>
#include <QMenuBar>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolTip>
#include <clocale>
#include <filesystem>
#include <memory>

#include "run/job.h"
#include "support/test_support.h"
#include "ui/main_window.h"
#include "ui/res_window.h"
#include "ui/tree_picture_window.h"

namespace trevik {
namespace {

// Answers each message box with Ok at once, whatever buttons it offers, so no modal dialog can
// block a test. What would have been shown is kept as "caption: text" for the tests to check.
class RecordingBoxes : public MessageBoxes {
 public:
  BoxAnswer Show(QWidget*, MessageIcon, const QString& caption, const QString& text, BoxButtons) override {
    shown.push_back(caption + ": " + text);
    return BoxAnswer::Ok;
  }
  QStringList shown;
};

// Works more than once on the same folder: the data files are copied the first time, and a later
// run adds its classifier beside the earlier one. The zoo test relies on this to get a ruleset
// first and a tree second. More than one trial turns boosting on.
void BuildDataSet(const QString& folder, const std::string& name, bool rulesets, int trials = 1) {
  const std::string from = testing::DatasetFolder(name) + "/" + name;
  const std::string to = folder.toStdString() + "/" + name;
  for (const char* extension : {".names", ".data", ".test"}) {
    // copy_file throws when the target already exists, so a second build in the same folder has to
    // skip the copy.
    if (!std::filesystem::exists(to + extension))
      std::filesystem::copy_file(from + extension, to + extension);
  }
  ConstructionOptions options;
  options.RuleSets = rulesets;
  options.Boost = trials > 1;
  options.Trials = trials;
  JobState job;
  SilentProgress progress;
  RunConstructionJob(job, progress, options, folder.toStdString(), name);
}

// Pixels of the image in the colour of no box, edge or text: the background.
int ColouredPixels(const QImage& image) {
  // Looks at every second pixel across and down, so the count is about a quarter of the coloured
  // pixels.
  int coloured = 0;
  for (int y = 0; y < image.height(); y += 2) {
    for (int x = 0; x < image.width(); x += 2) {
      const QColor c = image.pixelColor(x, y);
      // Saturation runs from 0 to 255 and is 0 for white, black and grey, so only clearly coloured
      // pixels count.
      if (c.saturation() > 80) ++coloured;
    }
  }
  return coloured;
}

}  // namespace

class TreePictureGuiTest : public QObject {
  Q_OBJECT

 private:
  // Declared before main_, which is built on it, so that it is also destroyed after it.
  std::unique_ptr<RecordingBoxes> boxes_;
  std::unique_ptr<MainWindow> main_;
  std::unique_ptr<QTemporaryDir> folder_;

  // Needs a tree built by BuildDataSet first: without one the action is disabled and the result is
  // null, as it is when the data set cannot be located. Callers check for null before they use the
  // window.
  TreePictureWindow* Open(const std::string& name) {
    if (!main_->LocateDataSet(folder_->filePath(QString::fromStdString(name + ".data")))) return nullptr;
    QAction* action = main_->Action(CommandTreePicture);
    if (action == nullptr || !action->isEnabled()) return nullptr;
    action->trigger();
    auto* window = qobject_cast<TreePictureWindow*>(main_->tree_picture_window.data());
    // Waits for the window to be on screen, so that its viewport has a size before a test measures
    // or clicks it.
    if (window != nullptr) (void)QTest::qWaitForWindowExposed(window);
    return window;
  }

 private slots:
  // On Unix, QApplication takes on the user's locale, whose decimal sign may be a comma. This sets
  // the C library back to the point before any job reads or writes numbers.
  void initTestCase() { std::setlocale(LC_NUMERIC, "C"); }

  void init() {
    boxes_ = std::make_unique<RecordingBoxes>();
    main_ = std::make_unique<MainWindow>(*boxes_);
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    main_->show();
    QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
  }

  void cleanup() {
    // Leaves the temporary folder before it is removed: Windows will not delete a directory that
    // is the current one.
    QDir::setCurrent(QDir::tempPath());
    // The window goes first, while the message boxes it was given and the folder with its data
    // still exist.
    main_.reset();
    boxes_.reset();
    folder_.reset();
  }

  void irisZoomFoldHoverAndSave() {
    BuildDataSet(folder_->path(), "iris", false);
    TreePictureWindow* window = Open("iris");
    QVERIFY(window != nullptr);
    QCOMPARE(window->windowTitle(), QString(" Tree picture for iris"));
    TreePictureView* view = window->View();
    TreePictureModel* model = window->Model();
    QVERIFY(model->NodeCount() > 3);
    // A single tree leaves nothing to choose, so there is no chooser at all rather than an empty
    // one.
    QVERIFY(window->TrialChooser() == nullptr);
    QCOMPARE(window->Legend()->count(), 3);
    QCOMPARE(window->Legend()->item(0)->text(), QString("setosa"));

    // Zoom: keys, the wheel around the pointer, fit to window.
    const double start = view->Scale();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Plus);
    QVERIFY(view->Scale() > start);
    QTest::keyClick(view, Qt::Key_Minus);
    // One step in and one step out must cancel; the tolerance only covers floating-point rounding.
    QVERIFY(std::abs(view->Scale() - start) < 1e-9);
    // (Large enough to scroll, so that the point under the pointer can stay.)
    view->SetScale(3);
    const double larger = view->Scale();
    const QPoint pointer = view->viewport()->rect().center() + QPoint(30, 20);
    const QPointF under = view->ToPicture(pointer);
    // An angle delta of 240 is two wheel notches of 120 each, so the check below expects more than
    // a 1.3-fold zoom from both together.
    QWheelEvent wheel(pointer, view->viewport()->mapToGlobal(pointer), QPoint(), QPoint(0, 240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
    QVERIFY(view->Scale() > larger * 1.3);
    // Scroll bars hold whole numbers, so the point under the pointer may shift slightly, but by
    // less than 2 picture units.
    QVERIFY((view->ToPicture(pointer) - under).manhattanLength() < 2);
    view->FitToWindow();
    QVERIFY(model->Width() * view->Scale() <= view->viewport()->width() + 1);
    QVERIFY(model->Height() * view->Scale() <= view->viewport()->height() + 1);

    // Hover over the root: its class frequencies.
    view->SetScale(1);
    const PictureRect root = model->Box(0);
    const QPoint on_root = view->ToViewport(QPointF(root.x + root.width / 2, root.y + root.height / 2));
    // The tooltip event is sent directly, which spares the test the delay of a real hover.
    QHelpEvent help(QEvent::ToolTip, on_root, view->viewport()->mapToGlobal(on_root));
    QApplication::sendEvent(view->viewport(), &help);
    QVERIFY(QToolTip::text().contains("Petal.Length"));
    QVERIFY(QToolTip::text().contains("setosa: 33"));

    // A click on the root folds the whole tree into its box, another unfolds it.
    const int nodes = model->NodeCount();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, on_root);
    QVERIFY(model->Collapsed(0));
    // Starts at 1 because the folded root itself keeps its place.
    for (int i = 1; i < nodes; ++i) QVERIFY(!model->Placed(i));
    // repaint() paints at once, while update() would wait for the event loop and leave the count
    // of an earlier paint.
    view->viewport()->repaint();
    QCOMPARE(view->NodesPaintedLast(), 1);
    // The box is asked for again because folding changes its text and the layout, so the old point
    // might miss it.
    const PictureRect folded = model->Box(0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->ToViewport(QPointF(folded.x + folded.width / 2, folded.y + folded.height / 2)));
    QVERIFY(!model->Collapsed(0));
    QVERIFY(model->Placed(nodes - 1));

    // Saved pictures hold the tree and its colours.
    const QString svg = folder_->filePath("iris.svg"), png = folder_->filePath("iris.png"),
                  pdf = folder_->filePath("iris.pdf");
    QVERIFY(window->SaveSvg(svg));
    QFile svg_file(svg);
    QVERIFY(svg_file.open(QIODevice::ReadOnly));
    const QByteArray svg_text = svg_file.readAll();
    QVERIFY(svg_text.contains("<svg"));
    // Finding the names in the file shows that the labels were saved as text and not as outlines.
    QVERIFY(svg_text.contains("Petal.Width"));
    QVERIFY(svg_text.contains("virginica"));
    QVERIFY(window->SavePng(png));
    const QImage image(png);
    QVERIFY(!image.isNull());
    // The PNG has at least one pixel for each picture unit of width.
    QVERIFY(image.width() >= model->Width());
    QVERIFY(ColouredPixels(image) > 100);
    QVERIFY(window->SavePdf(pdf));
    QFile pdf_file(pdf);
    QVERIFY(pdf_file.open(QIODevice::ReadOnly));
    QVERIFY(pdf_file.read(5) == "%PDF-");
    // Printing puts the whole tree on one page.
    QPrinter printer(QPrinter::HighResolution);
    // PDF output goes to a file, so no printer is needed.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder_->filePath("printed.pdf"));
    window->PrintOn(printer);
    QFile printed(folder_->filePath("printed.pdf"));
    QVERIFY(printed.open(QIODevice::ReadOnly));
    QVERIFY(printed.read(5) == "%PDF-");
    QVERIFY(printed.size() > 1000);
    // A file that cannot be written says so.
    QVERIFY(!window->SavePng(folder_->filePath("no/such/folder/iris.png")));
  }

  void letterPaintsOnlyWhatShowsAndPans() {
    BuildDataSet(folder_->path(), "letter", false);
    TreePictureWindow* window = Open("letter");
    QVERIFY(window != nullptr);
    TreePictureView* view = window->View();
    TreePictureModel* model = window->Model();
    QVERIFY(model->NodeCount() > 1000);
    QCOMPARE(window->Legend()->count(), 26);
    view->SetScale(1);
    view->viewport()->repaint();
    QVERIFY(view->NodesPaintedLast() > 0);
    // At scale 1 only a small part of this tree fits the viewport, so painting a tenth of the
    // nodes or more would mean hidden ones are not skipped.
    QVERIFY(view->NodesPaintedLast() < model->NodeCount() / 10);
    // Dragging moves the picture with the pointer.
    const int h = view->horizontalScrollBar()->value(), v = view->verticalScrollBar()->value();
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, QPoint(300, 300));
    // Two moves of 50 left and 20 up show that the steps of a drag add up.
    QTest::mouseMove(view->viewport(), QPoint(250, 280));
    QTest::mouseMove(view->viewport(), QPoint(200, 260));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, QPoint(200, 260));
    // The pointer went from x 300 to 200, so the bar rises by 100, or stops at its maximum if that
    // comes first. Vertically, 300 to 260 gives 40 in the same way.
    QCOMPARE(view->horizontalScrollBar()->value(), std::min(h + 100, view->horizontalScrollBar()->maximum()));
    QCOMPARE(view->verticalScrollBar()->value(), std::min(v + 40, view->verticalScrollBar()->maximum()));
    // A drag is no click: nothing folded.
    for (int i = 0; i < model->NodeCount(); ++i) QVERIFY(!model->Collapsed(i));
    // The whole tree, fitted, draws every node as a block.
    view->FitToWindow();
    view->viewport()->repaint();
    QCOMPARE(view->NodesPaintedLast(), model->NodeCount());
    QVERIFY(window->SaveSvg(folder_->filePath("letter.svg")));
    QVERIFY(window->SavePng(folder_->filePath("letter.png")));
    const QImage image(folder_->filePath("letter.png"));
    QVERIFY(!image.isNull());
    // The longer side of a saved PNG stays within 16384 pixels, even for a tree of over a thousand
    // nodes.
    QVERIFY(std::max(image.width(), image.height()) <= 16384);
  }

  void boostedTrialsAreChosen() {
    BuildDataSet(folder_->path(), "housevotes", false, 3);
    TreePictureWindow* window = Open("housevotes");
    QVERIFY(window != nullptr);
    QComboBox* chooser = window->TrialChooser();
    QVERIFY(chooser != nullptr);
    QCOMPARE(chooser->count(), 3);
    // The root's attribute and the node count together serve as a fingerprint of the tree. It is
    // stored as a string before the switch, so nothing points into the first trial's model.
    const std::string first =
        window->Model()->Node(0).attribute + std::to_string(window->Model()->NodeCount());
    // Indexes count from 0, so this is the third trial. The model is then asked for again, not
    // kept from before the switch.
    chooser->setCurrentIndex(2);
    QVERIFY(window->Model() != nullptr);
    const std::string third =
        window->Model()->Node(0).attribute + std::to_string(window->Model()->NodeCount());
    QVERIFY(first != third);
  }

  void enabledForATreeOnlyAndOfferedByTheViewer() {
    BuildDataSet(folder_->path(), "zoo", true);
    QVERIFY(main_->LocateDataSet(folder_->filePath("zoo.data")));
    QAction* action = main_->Action(CommandTreePicture);
    QVERIFY(!action->isEnabled());  // a ruleset alone has no tree
    BuildDataSet(folder_->path(), "zoo", false);
    // The data set is located again after the tree is built, and the same action object, fetched
    // earlier, must now be enabled.
    QVERIFY(main_->LocateDataSet(folder_->filePath("zoo.data")));
    QVERIFY(action->isEnabled());
    // The toolbar has the button, after Cross-Reference.
    const QList<QAction*> buttons = main_->ToolBar()->actions();
    QCOMPARE(buttons.back(), action);
    QCOMPARE(buttons[buttons.size() - 2], main_->Action(CommandCrossReference));
    // The output viewer offers it in its File menu.
    main_->ReviewOutput();
    auto* viewer = qobject_cast<ResWindow*>(main_->OutputViewer());
    QVERIFY(viewer != nullptr);
    const QList<QAction*> file = viewer->menuBar()->actions().front()->menu()->actions();
    // The viewer's menu holds the main window's own action, not a copy, so both share one enabled
    // state and one trigger.
    QVERIFY(file.contains(action));
    action->trigger();
    QVERIFY(main_->tree_picture_window != nullptr);
    // The ruleset was written first here: no note; a newer one is said.
    QVERIFY(boxes_->shown.isEmpty());
  }
};

}  // namespace trevik

// Creates the QApplication and runs the private slots as tests, with init and cleanup around each
// one. The moc file is included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(trevik::TreePictureGuiTest)
#include "tree_picture_gui_test.moc"
