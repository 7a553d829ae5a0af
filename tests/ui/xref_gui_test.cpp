// The cross-reference windows on the offscreen platform: the file dialog,
// clicking a leaf, a rule, a case and a case's mark, the scroll keys, Save,
// Reset and closing.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <clocale>
#include <filesystem>
#include <memory>

#include "run/job.h"
#include "support/test_support.h"
#include "ui/main_window.h"
#include "ui/xref_windows.h"

namespace trevik {
namespace {

// Stands in for real message boxes, which would wait for a click that no one makes. Show returns
// Ok at once and keeps the caption and text, so a test can check which messages came up.
class RecordingBoxes : public MessageBoxes {
 public:
  BoxAnswer Show(QWidget*, MessageIcon, const QString& caption, const QString& text, BoxButtons) override {
    shown.push_back(caption + ": " + text);
    return BoxAnswer::Ok;
  }
  QStringList shown;
};

// Copies a repository data set into `folder` and builds its classifier
// there; false when the data set cannot be copied.
[[nodiscard]] bool BuildDataSet(const QString& folder, const std::string& name, bool rulesets,
                                bool with_test = true) {
  const std::string to = folder.toStdString() + "/" + name;
  if (!testing::CopyDataSetFiles(testing::DatasetFolder(name) + "/" + name, to)) return false;
  if (!with_test) std::filesystem::remove(to + ".test");
  ConstructionOptions options;
  options.RuleSets = rulesets;
  JobState job;
  SilentProgress progress;
  return RunConstructionJob(job, progress, options, folder.toStdString(), name) == JobOutcome::Completed;
}

// The first line of the classifier pane holding an item of the given kind.
int FirstItemLine(const XRefModel& model, bool rule) {
  // The result is an index into class_lines, or -1 when no line holds an item of that kind.
  const auto& lines = model.class_lines();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (rule ? lines[i].item.rule != nullptr : lines[i].item.leaf != nullptr) return static_cast<int>(i);
  }
  return -1;
}

// Whether the viewport shows pure red in the row from `top`, between x
// `from` and `to`.
bool RedInRow(QAbstractScrollArea* pane, int top, int height, int from = 0, int to = -1) {
  // The viewport is rendered to an image, and x and y are relative to it. Both ranges exclude
  // their upper end and are clipped to the image, so a row scrolled out of view gives false. A
  // negative `to` stands for the right edge.
  const QImage image = pane->viewport()->grab().toImage();
  if (to < 0) to = image.width();
  for (int y = std::max(0, top); y < std::min(image.height(), top + height); ++y) {
    for (int x = std::max(0, from); x < std::min(image.width(), to); ++x) {
      if (image.pixelColor(x, y) == QColor(255, 0, 0)) return true;
    }
  }
  return false;
}

// Whether text drawn in red (its edges blended with white) shows in the row
// from `top`, left of x `to`.
bool RedTextInRow(QAbstractScrollArea* pane, int top, int height, int to) {
  const QImage image = pane->viewport()->grab().toImage();
  for (int y = std::max(0, top); y < std::min(image.height(), top + height); ++y) {
    for (int x = 0; x < std::min(image.width(), to); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (pixel.red() > 200 && pixel.green() < 90 && pixel.blue() < 90) return true;
    }
  }
  return false;
}

}  // namespace

class XRefGuiTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<RecordingBoxes> boxes_;
  std::unique_ptr<MainWindow> main_;
  std::unique_ptr<QTemporaryDir> folder_;

  // Locates data set `name` in the test's folder.
  void Locate(const std::string& name) {
    // QVERIFY returns from this helper only; after a failure is recorded the calling slot carries
    // on.
    QVERIFY(main_->LocateDataSet(folder_->filePath(QString::fromStdString(name + ".data"))));
  }
  // The dialog answer: `file` checked by a click, then OK.
  static XRefDialogRunner Choose(int file, XRefAvailable* offered = nullptr) {
    // The returned function is what RunCrossReference calls with its dialog, in place of waiting
    // for a user. `file` is copied, but `offered` is a pointer whose target must live until the
    // dialog has run. The radio buttons are recorded before the click, so the record shows what
    // the dialog offered.
    return [file, offered](XRefFileDialog& dialog) {
      if (offered != nullptr) {
        for (int f = XRefDataFile; f <= XRefCasesFile; ++f) (*offered)[f] = dialog.Radio(f)->isEnabled();
      }
      QTest::mouseClick(dialog.Radio(file), Qt::LeftButton);
      QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
      return dialog.result() == QDialog::Accepted;
    };
  }
  void ClickLine(XRefCtrWindow& window, int line) {
    XRefClassWindow* pane = window.ClassPane();
    // Aims at the middle of the row, so that rounding at its upper or lower edge cannot hit a
    // neighbouring line.
    const int y = pane->RowTop(line) + window.Font().line_height / 2;
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, QPoint(5 * window.Font().char_width, y));
  }
  void ClickRow(XRefCtrWindow& window, int row, bool on_mark) {
    XRefDataWindow* pane = window.CasePane();
    const int y = pane->RowTop(row) + window.Font().line_height / 2;
    // The two kinds of click differ only in x: just inside the mark at the left, or three
    // characters to the right of where the mark ends.
    const int x = on_mark ? window.Font().char_width + 1 : pane->MarkRight() + 3 * window.Font().char_width;
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, QPoint(x, y));
  }

 private slots:
  // On Unix the QApplication constructor adopts the user's locale, which may have a decimal comma.
  // Numbers in the data and classifier files use a point, so the C format is restored before the
  // first test.
  void initTestCase() { std::setlocale(LC_NUMERIC, "C"); }

  void init() {
    boxes_ = std::make_unique<RecordingBoxes>();
    // The main window is handed a reference to the message recorder, which therefore has to be
    // created first and destroyed last.
    main_ = std::make_unique<MainWindow>(*boxes_);
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    main_->show();
    QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
  }

  void cleanup() {
    // Leaves the test's folder in case the process is working in it, since some platforms refuse
    // to delete a current directory. The window then goes before the recorder it refers to.
    QDir::setCurrent(QDir::tempPath());
    main_.reset();
    boxes_.reset();
    folder_.reset();
  }

  void treeLeafCaseMarkSaveAndReset() {
    QVERIFY(BuildDataSet(folder_->path(), "breastcancer", false));
    Locate("breastcancer");
    XRefAvailable offered{};
    int file_choice = XRefTestFile;
    XRefCtrWindow* window = RunCrossReference(main_->Host(), file_choice, Choose(XRefTestFile, &offered));
    QVERIFY(window != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(main_->cross_reference_window.data(), static_cast<QWidget*>(window));
    QVERIFY(offered[XRefDataFile] && offered[XRefTestFile] && !offered[XRefCasesFile]);
    QCOMPARE(window->windowTitle(), QString(" Cross-reference for breastcancer decision tree"));
    XRefModel& model = window->Model();
    QCOMPARE(model.CaseCount(), 233);  // breastcancer.test
    QCOMPARE(static_cast<int>(model.case_list().size()), 233);
    QVERIFY(boxes_->shown.isEmpty());

    // The layout: the classifier pane on the left, the case pane beside it.
    const XRefLayout& layout = window->Layout();
    QCOMPARE(window->ClassPane()->geometry(),
             QRect(0, 0, window->width() - layout.case_pane_width, window->height()));
    QCOMPARE(window->CasePane()->x(), window->width() - layout.case_pane_width + 1);
    QVERIFY(window->SaveButton()->x() < window->ResetButton()->x());

    // A leaf: its line gets the disc and the list shrinks to its cases.
    const int leaf_line = FirstItemLine(model, false);
    QVERIFY(leaf_line >= 0);
    ClickLine(*window, leaf_line);
    QCOMPARE(model.selected_line(), leaf_line);
    QVERIFY(model.selected_item().leaf != nullptr);
    const std::vector<int> listed = model.case_list();
    QVERIFY(!listed.empty() && listed.size() < 233u);
    const int lh = window->Font().line_height;
    QVERIFY(RedInRow(window->ClassPane(), window->ClassPane()->RowTop(leaf_line), lh));
    QVERIFY(!RedInRow(window->ClassPane(), window->ClassPane()->RowTop(leaf_line + 1), lh));

    // A case: the tree shows its path, the list stays, the line loses its disc.
    ClickRow(*window, 0, false);
    QCOMPARE(model.filter_case(), listed[0]);
    QCOMPARE(model.selected_case_row(), 0);
    QCOMPARE(model.selected_line(), -1);
    QCOMPARE(model.case_list(), listed);
    bool cut = false;
    for (const ClassLine& line : model.class_lines()) cut = cut || line.text.ends_with(" ...");
    QVERIFY(cut);
    const int u = (lh + window->Font().char_width) / 2;
    QVERIFY(RedInRow(window->CasePane(), window->CasePane()->RowTop(0), lh, layout.case_pane_width - 3 * u,
                     layout.case_pane_width - 2 * u + 1));

    // Its mark: the case window, one at a time.
    ClickRow(*window, 1, true);
    XRefAttValWindow* case_window = window->CaseWindow();
    QVERIFY(case_window != nullptr);
    QCOMPARE(case_window->CaseNumber(), listed[1]);
    QCOMPARE(case_window->windowTitle(), "Case " + XRefText(model.problem().CaseLabel(listed[1])));
    QCOMPARE(case_window->pos(), QPoint(10, 10));
    const int attributes = model.problem().AttributeCount;
    QCOMPARE(case_window->RowText(1), "Id  " + XRefText(model.problem().CaseLabel(listed[1])));
    QVERIFY(case_window->RowText(attributes + 1).startsWith("    Predicted class: "));
    ClickRow(*window, 0, true);
    QTRY_VERIFY(window->CaseWindow() != nullptr && window->CaseWindow()->CaseNumber() == listed[0]);
    QCOMPARE(model.filter_case(), listed[0]);

    // Save writes the export as the model makes it.
    const QString saved = folder_->filePath("out.txt");
    QString proposed;
    window->ask_save_name = [&](const QString& name) {
      proposed = name;
      return saved;
    };
    QTest::mouseClick(window->SaveButton(), Qt::LeftButton);
    QCOMPARE(QFileInfo(proposed).fileName(), QString("breastcancer-xref.txt"));
    QCOMPARE(testing::ReadFile(saved.toStdString()), model.ExportText());
    QVERIFY(testing::ReadFile(saved.toStdString()).find("  <<-") == std::string::npos);  // no line selected
    QVERIFY(window->hasFocus() || !QApplication::focusWidget());

    // Reset: everything listed, the whole tree, no discs.
    QTest::mouseClick(window->ResetButton(), Qt::LeftButton);
    QCOMPARE(model.filter_case(), -1);
    QCOMPARE(model.selected_case_row(), -1);
    QVERIFY(model.selected_item().empty());
    QCOMPARE(static_cast<int>(model.case_list().size()), 233);
    for (const ClassLine& line : model.class_lines()) QVERIFY(!line.text.ends_with(" ..."));
    QVERIFY(!RedInRow(window->CasePane(), 0, window->CasePane()->viewport()->height(),
                      layout.case_pane_width - 3 * u, layout.case_pane_width));

    // Closing takes the case window with it.
    QPointer<XRefAttValWindow> open_case = window->CaseWindow();
    window->close();
    QTRY_VERIFY(main_->cross_reference_window.isNull());
    QVERIFY(open_case.isNull());
    QCOMPARE(file_choice, static_cast<int>(XRefTestFile));
  }

  void rulesetRuleAndKeys() {
    QVERIFY(BuildDataSet(folder_->path(), "soybean", true, false));
    Locate("soybean");
    int file_choice = XRefDataFile;
    XRefCtrWindow* window = RunCrossReference(main_->Host(), file_choice, [](XRefFileDialog&) {
      QTest::qFail("only .data exists: no dialog", __FILE__, __LINE__);
      return false;
    });
    QVERIFY(window != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->windowTitle(), QString(" Cross-reference for soybean ruleset"));
    XRefModel& model = window->Model();

    // Clicking the empty line above the first rule selects that rule.
    const int heading = FirstItemLine(model, true);
    QVERIFY(heading > 0);
    ClickLine(*window, heading - 1);
    QCOMPARE(model.selected_line(), heading);
    const Rule* rule = model.selected_item().rule;
    QVERIFY(rule != nullptr);
    for (int c : model.case_list())
      QVERIFY(RuleFires(model.job().RuleClassify(), *rule, model.problem().cases[c]));
    // A condition line selects the same rule.
    ClickLine(*window, heading + 1);
    QCOMPARE(model.selected_item().rule, rule);

    // Keys scroll the classifier pane until the case pane is scrolled.
    QScrollBar* rules_bar = window->ClassPane()->verticalScrollBar();
    QScrollBar* cases_bar = window->CasePane()->verticalScrollBar();
    model.Reset();
    window->ClassPane()->LinesChanged();
    window->CasePane()->ListChanged();
    QVERIFY(rules_bar->maximum() > 0 && cases_bar->maximum() > 0);
    window->activateWindow();
    QTest::keyClick(window, Qt::Key_Down);
    QCOMPARE(rules_bar->value(), 1);
    QTest::keyClick(window, Qt::Key_End);
    QCOMPARE(rules_bar->value(), rules_bar->maximum());
    cases_bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(window->KeyTarget(), static_cast<QAbstractScrollArea*>(window->CasePane()));
    QTest::keyClick(window, Qt::Key_PageDown);
    const int page = window->CasePane()->viewport()->height() / window->Font().line_height - 1;
    QCOMPARE(cases_bar->value(), std::min(cases_bar->maximum(), 1 + page));
    QTest::keyClick(window, Qt::Key_Home);
    QCOMPARE(cases_bar->value(), 0);
    QCOMPARE(rules_bar->value(), rules_bar->maximum());
  }

  // A case of unknown class (kept from the .cases file) is not marked as an
  // error; a long class name stops short of the selection disc; however
  // narrow the window is made, the classifier pane keeps a width.
  void unknownClassLongClassNamesAndANarrowWindow() {
    const std::string folder = folder_->path().toStdString();
    const std::string long_name = "a-class-name-long-enough-to-run-into-the-disc";
    testing::WriteFile(folder, "t.names", long_name + ", short.\nx: continuous.\n");
    std::string data;
    for (int i = 0; i < 20; ++i) data += std::to_string(i) + (i < 10 ? ", short\n" : ", " + long_name + "\n");
    testing::WriteFile(folder, "t.data", data);
    // Unknown class, wrongly classified, rightly classified.
    testing::WriteFile(folder, "t.cases", "15, ?\n15, short\n15, " + long_name + "\n");
    {
      ConstructionOptions options;
      JobState job;
      SilentProgress progress;
      RunConstructionJob(job, progress, options, folder, "t");
    }
    Locate("t");
    int file_choice = XRefCasesFile;
    XRefCtrWindow* window = RunCrossReference(main_->Host(), file_choice, Choose(XRefCasesFile));
    QVERIFY(window != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    XRefDataWindow* cases = window->CasePane();
    const int lh = window->Font().line_height;
    QCOMPARE(window->Model().CaseMark(0), XRefModel::Mark::UnknownClass);
    QVERIFY(!RedTextInRow(cases, cases->RowTop(0), lh, cases->MarkRight()));
    QVERIFY(RedTextInRow(cases, cases->RowTop(1), lh, cases->MarkRight()));
    QVERIFY(!RedTextInRow(cases, cases->RowTop(2), lh, cases->MarkRight()));

    // The disc of the chosen case has no class-name green under it.
    ClickRow(*window, 2, false);
    QCOMPARE(window->Model().selected_case_row(), 2);
    const int u = (lh + window->Font().char_width) / 2;
    const int pane_width = window->Layout().case_pane_width;
    const QImage image = cases->viewport()->grab().toImage();
    int green = 0, red = 0;
    for (int y = cases->RowTop(2); y < cases->RowTop(2) + lh; ++y) {
      for (int x = pane_width - 3 * u; x < std::min(image.width(), pane_width - 2 * u); ++x) {
        const QColor pixel = image.pixelColor(x, y);
        green += pixel.green() > 60 && pixel.red() < 60 && pixel.blue() < 60;
        red += pixel == QColor(255, 0, 0);
      }
    }
    QVERIFY(red > 0);
    QCOMPARE(green, 0);

    // Made as narrow as the window allows, both panes stay in sight.
    window->resize(50, 30);
    QTest::qWait(20);
    QVERIFY(window->width() > 50);
    QVERIFY(window->ClassPane()->width() >= XRefClassPaneMinimum * window->Font().char_width);
    QVERIFY(window->CasePane()->geometry().right() <= window->width());
  }

  void noCaseFileAndCancelOpenNothing() {
    QVERIFY(BuildDataSet(folder_->path(), "iris", false));
    Locate("iris");
    int file_choice = XRefDataFile;
    // Cancel in the dialog.
    QVERIFY(RunCrossReference(main_->Host(), file_choice, [](XRefFileDialog& dialog) {
              QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
              return dialog.result() == QDialog::Accepted;
            }) == nullptr);
    QCOMPARE(file_choice, static_cast<int>(XRefNoFile));
    QVERIFY(main_->cross_reference_window.isNull());
    // Without any case file: the error box.
    for (const char* extension : {".data", ".test"})
      QFile::remove(folder_->filePath(QString("iris") + extension));
    QVERIFY(RunCrossReference(main_->Host(), file_choice) == nullptr);
    QCOMPARE(boxes_->shown, QStringList{"Error: No appropriate files found"});
  }
};

}  // namespace trevik

// Supplies main, which creates the QApplication and runs the test object. The class with Q_OBJECT
// is defined in a .cpp file, so its moc output has to be included below it.
QTEST_MAIN(trevik::XRefGuiTest)
#include "xref_gui_test.moc"
