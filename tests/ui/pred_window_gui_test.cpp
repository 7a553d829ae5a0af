// Use Classifier driven through the real windows on the offscreen platform:
// the prediction window, the value dialogs with the date check, the
// Prediction dialog's rows and buttons, Cancel, failed loads, and the
// command states. With TREVIK_SCREENSHOT_DIR set (and a display) it also
// saves the screenshots of the prediction window.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <clocale>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>

#include "input/case_reader.h"
#include "input/item_reader.h"
#include "platform/large_stack.h"
#include "run/job.h"
#include "run/job_state.h"
#include "support/test_support.h"
#include "ui/main_window.h"
#include "ui/pred_window.h"
#include "ui/screenshot.h"
#include "ui/value_dialogs.h"

namespace trevik {
namespace {

struct ShownBox {
  MessageIcon icon;
  QString caption;
  QString text;
};

// Takes the place of real message boxes. It notes what would be shown and answers Ok at once, so
// no box blocks the test or reaches DialogDriver as a dialog.
class RecordingBoxes : public MessageBoxes {
 public:
  BoxAnswer Show(QWidget*, MessageIcon icon, const QString& caption, const QString& text,
                 BoxButtons) override {
    shown.push_back({icon, caption, text});
    return BoxAnswer::Ok;
  }
  std::vector<ShownBox> shown;
};

// Reads the menu actions themselves, one letter per pattern command. CommandPattern() gives the
// window's own pattern string, so a test can check what the user really sees.
QString ShownPattern(const MainWindow& window) {
  QString pattern;
  for (int command : PatternCommands) pattern += window.Action(command)->isEnabled() ? 'Y' : 'N';
  return pattern;
}

// Runs each step on the next modal dialog that opens. A dialog with no step
// left is rejected and counted, so a test never hangs.
class DialogDriver {
 public:
  using Step = std::function<void(QDialog&)>;
  // A modal dialog blocks the call that opened it but runs an event loop, and this timer fires
  // inside that loop. The driver must therefore exist before the command under test is called. The
  // timer is a member, so the connection that captures this ends with the driver.
  explicit DialogDriver(std::deque<Step> steps) : steps_(std::move(steps)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
  }
  int unexpected = 0;
  Step every;  // for each dialog after the steps, when set
  // True once the last step has been taken from the queue. A step is removed before it runs, so
  // this says that each dialog came up, not that its checks passed.
  bool Done() const { return steps_.empty(); }

 private:
  void Poll() {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // Each dialog gets one step, although the timer keeps finding it while it is open. last_ is a
    // QPointer and turns null when the dialog is deleted, so a later dialog at the same address is
    // not taken for the old one.
    if (dialog == nullptr || dialog == last_ || !dialog->isVisible()) return;
    last_ = dialog;
    if (steps_.empty() && every) steps_.push_back(every);
    if (steps_.empty()) {
      ++unexpected;
      dialog->reject();
      return;
    }
    // The step is moved out and removed before it runs. It may close its dialog and let the timer
    // fire again while events are handled, and that poll must find the next step at the front.
    Step step = std::move(steps_.front());
    steps_.pop_front();
    // The step may close the dialog, and its owner may then delete it. The guarded pointer shows
    // whether it can still be touched.
    QPointer<QDialog> current = dialog;
    step(*dialog);
    // A failed check leaves the dialog open: close it and the rest.
    if (QTest::currentTestFailed()) {
      // With the queue empty, later dialogs go to the reject branch above unless every is set. The
      // blocked command can then return and the test can end.
      steps_.clear();
      if (current && current->isVisible()) current->reject();
    }
  }
  std::deque<Step> steps_;
  QPointer<QDialog> last_;
  QTimer timer_;
};

// A failing QVERIFY returns from this helper only, and the calling step carries on. DialogDriver
// asks currentTestFailed() after the step for that reason.
void Click(QDialog& dialog, int id) {
  auto* base = qobject_cast<ValueDialogBase*>(&dialog);
  QVERIFY(base != nullptr);
  QPushButton* button = base->Button(id);
  QVERIFY(button != nullptr);
  QTest::mouseClick(button, Qt::LeftButton);
}

void Type(QDialog& dialog, const QString& text) {
  auto* continuous = qobject_cast<ContinuousValueDialog*>(&dialog);
  QVERIFY(continuous != nullptr);
  // The field opens on "?" or on an earlier answer, so it is emptied before the keys are sent.
  continuous->Field()->clear();
  QTest::keyClicks(continuous->Field(), text);
}

// Yellow pixels along the top line of a bar.
int YellowWidth(QWidget* bar) {
  QImage image = bar->grab().toImage();
  int yellow = 0;
  for (int x = 0; x < image.width(); ++x) {
    // One row of pixels is enough because the count stands for the filled width. It is in image
    // pixels, which equal widget units at a device pixel ratio of 1.
    if (image.pixelColor(x, 1) == QColor(255, 255, 0)) ++yellow;
  }
  return yellow;
}

// The main window with the dialog over it, framed when a window manager
// runs (see SaveWindowShot).
bool SaveScreenshot(MainWindow& main, QDialog& dialog, const QString& name) {
  const QByteArray folder = qgetenv("TREVIK_SCREENSHOT_DIR");
  // Returns true when no folder is set, so callers can wrap the call in QVERIFY and still pass in
  // an ordinary run.
  if (folder.isEmpty()) return true;
  return SaveWindowShot(main, QString::fromLocal8Bit(folder) + "/" + name, &dialog);
}

// Colour and born date; the tree tests colour, then the age computed from
// born, so born is asked only for red.
const char NamesFile[] =
    "old, young.\n"
    "colour: red, <i>green</i>.\n"
    "born: date.\n"
    "amount: continuous.\n"
    "age := 2002-04-03 - born.\n";
// The entries are in depth-first order. The root splits on colour into three forks: a leaf, the
// age test for red, and a leaf for green. The age test has three leaves of its own before the
// green leaf follows. The weights add up: 0,2 and 5,0 make the 5,2 of the age test, and with the
// 1,2 of green the 6,4 of the root. The cut of 14610 days is 40 years of 365.25 days.
const char TreeText[] =
    "id=\"Trevik/Mallo 1.16 2002-04-03\"\n"
    "entries=\"1\"\n"
    "type=\"1\" class=\"old\" freq=\"6,4\" att=\"colour\" forks=\"3\"\n"
    "type=\"0\" class=\"old\"\n"
    "type=\"2\" class=\"old\" freq=\"5,2\" att=\"age\" forks=\"3\" cut=\"14610\"\n"
    "type=\"0\" class=\"old\"\n"
    "type=\"0\" class=\"young\" freq=\"0,2\"\n"
    "type=\"0\" class=\"old\" freq=\"5,0\"\n"
    "type=\"0\" class=\"young\" freq=\"1,2\"\n";

}  // namespace

// Qt Test calls init() before and cleanup() after each test function, so each starts with a new
// window, an empty record of boxes and a new folder. The functions share nothing else and can run
// singly.
class PredWindowGuiTest : public QObject {
  Q_OBJECT

 private:
  // MainWindow is built on a reference to the boxes, so they must outlive it. Members are
  // destroyed in reverse order, which keeps that true even without cleanup().
  std::unique_ptr<RecordingBoxes> boxes_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<QTemporaryDir> folder_;

  void Write(const std::string& name, const std::string& text) {
    testing::WriteFile(folder_->path().toStdString(), name, text);
  }
  bool Locate() { return window_->LocateDataSet(folder_->filePath("t.data")); }
  // Gives null when no prediction window is open, since qobject_cast passes null through. The
  // tests use that to see that the window has gone.
  PredWindow* Prediction() const { return qobject_cast<PredWindow*>(window_->prediction_window.data()); }

 private slots:
  // On Unix, QApplication takes the C library's locale from the environment. With a decimal comma,
  // C number functions would read and write numbers differently, so the point is restored before
  // the first test.
  void initTestCase() { std::setlocale(LC_NUMERIC, "C"); }

  void init() {
    boxes_ = std::make_unique<RecordingBoxes>();
    window_ = std::make_unique<MainWindow>(*boxes_);
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    // An empty data file is enough to locate the data set under the stem "t". The classes,
    // attributes and tree come from files that each test writes itself.
    Write("t.data", "");
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }

  void cleanup() {
    // Leaves the folder first, so that the process does not keep a current directory that is about
    // to be deleted.
    QDir::setCurrent(QDir::tempPath());
    window_.reset();
    boxes_.reset();
    folder_.reset();
  }

  // Runs two passes over the same case with six dialogs in a row: colour, born and the result,
  // then the same three again. The steps are listed up front and run while UseClassifier() is
  // still busy, so the checks after that call see the state once everything is closed.
  void predictsWithTheRealDialogs() {
    Write("t.names", NamesFile);
    Write("t.tree", TreeText);
    QVERIFY(Locate());
    MainWindow& main = *window_;
    const float min_cases = main.Options().MinCases;
    // QRect::bottom() is the last row inside the rectangle, so one is added to get the first row
    // below the menu bar.
    const int client_top = main.menuWidget()->geometry().bottom() + 1;
    QRect placed;

    DialogDriver driver({
        // Pass 1. The colour list opens on "?"; a double-click takes red.
        [&](QDialog& d) {
          auto* discrete = qobject_cast<DiscreteValueDialog*>(&d);
          QVERIFY(discrete != nullptr);
          QCOMPARE(d.windowTitle(), QString("colour"));
          QCOMPARE(ShownPattern(main), QString("NNNNNN"));
          PredWindow* window = Prediction();
          QVERIFY(window != nullptr);
          QCOMPARE(window->Title(), QString(" Making predictions for t using decision tree"));
          placed = window->geometry();
          // The window takes the full width, starts 40 below the menu and is 60 lower than the
          // client area, which leaves 20 free at the bottom. The rectangle is kept for the
          // comparison after the resize in pass 2.
          QCOMPARE(placed, QRect(0, client_top + 40, main.width(), main.height() - client_top - 60));
          // The dialog leaves the prediction window's title in sight.
          const QWidget* title = window->TitleBar();
          QVERIFY(d.frameGeometry().top() > title->mapToGlobal(QPoint(0, title->height())).y());
          QVERIFY(discrete->Hint()->text().startsWith("Discrete values: choose one"));
          QListWidget* list = discrete->List();
          QStringList items;
          for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
          QCOMPARE(items, QStringList({"?", "N/A", "red", "<i>green</i>"}));  // texts from files stay plain
          QCOMPARE(window->NamesColumn()->textFormat(), Qt::PlainText);
          QCOMPARE(window->ValuesColumn()->textFormat(), Qt::PlainText);
          QCOMPARE(list->currentRow(), 0);
          QListWidgetItem* red = list->item(2);
          // Item rectangles are in viewport coordinates, so the events have to go to the viewport
          // and not to the list itself.
          QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(red).center());
          QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(red).center());
        },
        // born, asked for the implicit age: an impossible date first.
        [&](QDialog& d) {
          QCOMPARE(d.windowTitle(), QString("born"));
          auto* continuous = qobject_cast<ContinuousValueDialog*>(&d);
          QVERIFY(continuous != nullptr);
          QCOMPARE(continuous->Field()->text(), QString("?"));
          // Each value joins the columns once it is known, followed by a line break. While born is
          // being asked, colour alone is there.
          QCOMPARE(Prediction()->NamesColumn()->text(), QString("colour\n"));
          QCOMPARE(Prediction()->ValuesColumn()->text(), QString("red\n"));
          QVERIFY(SaveScreenshot(main, d, "predict-date-dialog.png"));
          Type(d, "1950-02-30");
          Click(d, ContinuousValueDialog::OkId);
          // February 1950 had 28 days, so the date is refused. The recorded box returns at once,
          // which lets the step check the still open dialog and go on with it.
          QVERIFY(d.isVisible());  // asked again
          QCOMPARE(boxes_->shown.size(), size_t{1});
          QCOMPARE(boxes_->shown[0].caption, QString("invalid date -- please re-enter"));
          // The instruction is in the box itself too, with the form expected.
          QCOMPARE(boxes_->shown[0].text,
                   QString("invalid date -- please re-enter\n\n\"1950-02-30\" is not a "
                           "valid date.\nType it as YYYY/MM/DD (or YYYY-MM-DD), or ? if it "
                           "is not known."));
          QCOMPARE(continuous->Field()->text(), QString("?"));
          Type(d, "1950-01-01");
          // Return must accept the field just as the OK button does; the button was used for the
          // refused date.
          QTest::keyClick(continuous->Field(), Qt::Key_Return);
        },
        // The result: two classes, one row, the bar filled to the class's share.
        [&](QDialog& d) {
          auto* result = qobject_cast<ResultDialog*>(&d);
          QVERIFY(result != nullptr);
          QCOMPARE(d.windowTitle(), QString("Prediction"));
          // The age appears although it was never asked, because it is computed from born during
          // classification. The next check takes just the first two lines and so leaves the age's
          // own text out.
          QCOMPARE(Prediction()->NamesColumn()->text(), QString("colour\nborn\nage\n"));
          QCOMPARE(Prediction()->ValuesColumn()->text().section('\n', 0, 1), QString("red\n1950/01/01"));
          // Born 1950-01-01 is over 40 years before 2002-04-03: the third
          // leaf, old with weight 5 of 5.
          const float p = (5.0f + 1) / (2 + 5.0f);
          // The share is the leaf's weight plus 1, over the number of classes plus the total
          // weight: 6 / 7, about 0.857. The bar must be yellow for that part of its width.
          QWidget* bar = result->Bar(1);
          QCOMPARE(YellowWidth(bar), BarFillWidth(bar->width(), p));
          // The second class gets no row in the dialog, so its bar stays without yellow.
          QVERIFY(YellowWidth(result->Bar(2)) == 0);
          Click(d, ResultDialog::SameCaseId);
        },
        // Pass 2 (same case): the dialogs open on the previous answers.
        [&](QDialog& d) {
          auto* discrete = qobject_cast<DiscreteValueDialog*>(&d);
          QVERIFY(discrete != nullptr);
          QCOMPARE(discrete->List()->currentRow(), 2);
          QCOMPARE(Prediction()->NamesColumn()->text(), QString());  // the display starts empty
          Click(d, DiscreteValueDialog::OkId);
        },
        [&](QDialog& d) {
          auto* continuous = qobject_cast<ContinuousValueDialog*>(&d);
          QVERIFY(continuous != nullptr);
          // The date was typed with dashes and comes back with slashes, so the kept answer is the
          // parsed date written out again and not the typed text.
          QCOMPARE(continuous->Field()->text(), QString("1950/01/01"));
          Click(d, ContinuousValueDialog::OkId);
        },
        [&](QDialog& d) {
          QVERIFY(qobject_cast<ResultDialog*>(&d) != nullptr);
          main.resize(main.width() + 100, main.height() + 50);  // the window stays where it is
          QCOMPARE(Prediction()->geometry(), placed);
          Click(d, ResultDialog::CloseId);
        },
    });
    // Does not return until the last dialog is closed, so the steps above run inside this call.
    main.UseClassifier();
    QVERIFY(driver.Done());
    QCOMPARE(driver.unexpected, 0);
    QVERIFY(Prediction() == nullptr);
    QCOMPARE(main.CommandPattern(), std::string("YYNYYY"));
    // Loading a classifier does change some options, but the minimum number of cases must come
    // through untouched.
    QCOMPARE(main.Options().MinCases, min_cases);
    QCOMPARE(boxes_->shown.size(), size_t{1});
  }

  void cancelEndsPredictionAtOnce() {
    Write("t.names", NamesFile);
    Write("t.tree", TreeText);
    QVERIFY(Locate());
    DialogDriver driver({
        [&](QDialog& d) {
          auto* discrete = qobject_cast<DiscreteValueDialog*>(&d);
          QVERIFY(discrete != nullptr);
          // Row 2 is red, the one colour for which the tree goes on to ask for born. With another
          // colour there would be no second dialog to cancel.
          discrete->List()->setCurrentRow(2);
          Click(d, DiscreteValueDialog::OkId);
        },
        [&](QDialog& d) { Click(d, ContinuousValueDialog::CancelId); },
    });
    window_->UseClassifier();
    QVERIFY(driver.Done());
    // A Prediction dialog after Cancel would find no step left, be rejected and counted here.
    QCOMPARE(driver.unexpected, 0);  // no Prediction dialog
    QVERIFY(Prediction() == nullptr);
    QCOMPARE(window_->CommandPattern(), std::string("YYNYYY"));
  }

  void escapeClosesThePredictionDialog() {
    Write("t.names", NamesFile);
    // Three boosted rulesets without rules: nothing is asked.
    Write("t.rules",
          "id=\"Trevik/Mallo 1.16 2002-04-03\"\nentries=\"3\"\n"
          "rules=\"0\" default=\"young\"\nrules=\"0\" default=\"young\"\nrules=\"0\" default=\"old\"\n");
    QVERIFY(Locate());
    // Both options are set against the file on purpose: it holds rulesets, three of them.
    // Otherwise the checks at the end could pass without the load having changed anything.
    window_->Options().RuleSets = false;
    window_->Options().Trials = 1;
    QString title;
    DialogDriver driver({
        [&](QDialog& d) {
          auto* result = qobject_cast<ResultDialog*>(&d);
          QVERIFY(result != nullptr);
          // The title is copied now because the prediction window is open only during the call; it
          // is compared after the call returns.
          title = Prediction()->Title();
          QCOMPARE(window_->CommandPattern(), std::string("YYNYYY"));  // no value dialog yet
          QTest::keyClick(&d, Qt::Key_Escape);
        },
    });
    window_->UseClassifier();
    QVERIFY(driver.Done());
    QCOMPARE(driver.unexpected, 0);
    QCOMPARE(title, QString(" Making predictions for t using boosted rulesets"));
    // What the classifier file set stays in the options.
    QVERIFY(window_->Options().RuleSets);
    QVERIFY(window_->Options().Boost);
    QCOMPARE(window_->Options().Trials, 3);
  }

  // Boosted rulesets on soybean, answered from a test case that leaves
  // three classes in the running: the window with a value dialog, and the
  // Prediction dialog.
  void screenshotsOfARealSession() {
    if (qgetenv("TREVIK_SCREENSHOT_DIR").isEmpty()) QSKIP("TREVIK_SCREENSHOT_DIR is not set");
    const std::string folder = folder_->path().toStdString();
    QVERIFY(testing::CopyDataSetFiles(testing::DatasetFolder("soybean") + "/soybean", folder + "/soybean"));
    ConstructionOptions options;
    options.RuleSets = true;
    options.Boost = true;
    options.Trials = 3;
    {
      // The inner block ends the construction job before the reference below loads the classifier,
      // so the reference takes its data from the files and not from the job.
      JobState job;
      SilentProgress progress;
      RunWithLargeStack([&] { RunConstructionJob(job, progress, options, folder, "soybean"); });
    }
    // The test case whose vote leaves the most classes above 0.01.
    JobState reference;
    // A second state without windows, loaded from the same files. It picks the case to show and
    // later supplies the answers for the dialogs.
    reference.folder = folder;
    reference.file_stem = "soybean";
    QVERIFY(LoadClassifier(reference.ClassifierFile(), reference.classifiers).loaded);
    TextSource cases;
    QVERIFY(cases.OpenFile(folder + "/soybean.test"));
    ReadCases(reference.Reading(), cases, false, true);
    // The tables are sized by the class count, which is known only after loading, and they must
    // exist before the first ClassifyCase.
    AllocateClassifyTables(reference.classify, reference.problem.ClassCount, reference.options.Boost);
    Case chosen = nullptr;
    int most = 0;
    for (int i = 0; i < reference.problem.CaseCount; ++i) {
      // The vote leaves its result in class_prob and the next case overwrites it, so the classes
      // are counted right away.
      ClassifyCase(reference.Vote(), reference.problem.cases[i]);
      int above = 0;
      for (int c = 1; c <= reference.problem.ClassCount; ++c)
        above += reference.classify.class_prob[c] >= 0.01;
      // The strict comparison keeps the first of several equal cases, which gives the same
      // pictures on each run.
      if (above > most) {
        most = above;
        chosen = reference.problem.cases[i];
      }
    }
    QVERIFY(chosen != nullptr);

    QVERIFY(window_->LocateDataSet(QString::fromStdString(folder + "/soybean.data")));
    window_->move(60, 60);
    int asked = 0;
    bool saved_value = false, saved_result = false;
    DialogDriver driver({});
    // How many attributes are asked depends on the classifier, so one handler serves every dialog
    // in place of a fixed list of steps. The result dialog is the one that ends the session.
    driver.every = [&](QDialog& d) {
      if (qobject_cast<ResultDialog*>(&d) != nullptr) {
        saved_result = SaveScreenshot(*window_, d, "predict-result-dialog.png");
        Click(d, ResultDialog::CloseId);
        return;
      }
      auto* discrete = qobject_cast<DiscreteValueDialog*>(&d);
      QVERIFY(discrete != nullptr);
      int att = 0;
      // The dialog's title is the attribute's name, so the name leads back to the number.
      // Attributes count from 1, which leaves 0 to mean that none matched.
      for (int a = 1; a <= reference.problem.AttributeCount; ++a) {
        if (FileText(reference.problem.attributes[a].name) == d.windowTitle()) att = a;
      }
      QVERIFY(att != 0);
      const AttValue v = chosen[att];
      // Row 0 of the list is "?", and otherwise the value's number is its row.
      discrete->List()->setCurrentRow(IsUnknown(v) ? 0 : ValueNumber(v));
      // Waits for the sixth question, so that five answers already stand in the prediction window.
      // With fewer questions saved_value stays false and the test fails.
      if (++asked == 6) saved_value = SaveScreenshot(*window_, d, "predict-value-dialog.png");
      Click(d, DiscreteValueDialog::OkId);
    };
    window_->UseClassifier();
    QVERIFY(saved_value);
    QVERIFY(saved_result);
  }

  void failedLoadsShowABoxAndOpenNothing_data() {
    QTest::addColumn<QString>("names");
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    // An empty tree text means that no tree file is written at all, not that an empty one is.
    QTest::newRow("no classifier") << NamesFile << ""
                                   << "Error"
                                   << "Cannot find classifier for t\n";
    QTest::newRow("incompatible")
        << NamesFile << "id=\"Trevik/Mallo 1.16 2002-04-03\"\nentries=\"1\"\ntype=\"0\" class=\"<b>x</b>\"\n"
        << "Cannot Load Classifier"
        << "(undefined class `<b>x</b>')";
    QTest::newRow("continuous target")
        << "c.\na: continuous.\nc: continuous.\n"
        << "id=\"Trevik/Mallo 1.16 2002-04-03\"\nentries=\"1\"\ntype=\"0\" class=\"c\"\n"
        << "Error"
        << "must be specified by a list of discrete values";
  }
  void failedLoadsShowABoxAndOpenNothing() {
    QFETCH(QString, names);
    QFETCH(QString, tree);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    Write("t.names", names.toStdString());
    if (!tree.isEmpty()) Write("t.tree", tree.toStdString());
    QVERIFY(Locate());
    {
      // The block ends this driver before the next one is made. It has no steps, so if it were
      // still alive its timer could reject the dialog meant for the other driver.
      DialogDriver driver({});
      window_->UseClassifier();
      // The box is recorded and is not a dialog, so a count above 0 would mean that a value or
      // result dialog opened in spite of the failed load.
      QCOMPARE(driver.unexpected, 0);
    }
    QVERIFY(Prediction() == nullptr);
    QCOMPARE(boxes_->shown.size(), size_t{1});
    QCOMPARE(boxes_->shown[0].caption, caption);
    QVERIFY2(boxes_->shown[0].text.contains(text), qPrintable(boxes_->shown[0].text));
    // The program goes on: the next command works.
    Write("t.names", NamesFile);
    // The files are replaced under the same stem and the data set is not located again, so the
    // command must read them afresh and keep nothing from the failed load.
    Write("t.tree", TreeText);
    DialogDriver next({[&](QDialog& d) { Click(d, DiscreteValueDialog::CancelId); }});
    window_->UseClassifier();
    QVERIFY(next.Done());
  }
};

}  // namespace trevik

// Creates the QApplication and runs the private slots as tests. The class with Q_OBJECT is defined
// in a source file, so its moc output has to be included after it.
QTEST_MAIN(trevik::PredWindowGuiTest)
#include "pred_window_gui_test.moc"
