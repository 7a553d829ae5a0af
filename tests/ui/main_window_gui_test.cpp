// The desktop program's windows, driven through their widgets on the
// offscreen platform: locating a data set, the options dialog, runs with
// their progress, Stop, the settings file, the edit commands and the boxes.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <clocale>
#include <filesystem>
#include <functional>
#include <memory>

#include "support/test_support.h"
#include "ui/help_window.h"
#include "ui/main_window.h"
#include "ui/options_dialog.h"
#include "ui/res_window.h"
#include "ui/settings_file.h"

namespace trevik {
namespace {

struct ShownBox {
  QWidget* owner;
  MessageIcon icon;
  QString caption;
  QString text;
  BoxButtons buttons;
};

// Records every box; `answer` decides the button pressed.
class RecordingBoxes : public MessageBoxes {
 public:
  BoxAnswer Show(QWidget* owner, MessageIcon icon, const QString& caption, const QString& text,
                 BoxButtons buttons) override {
    shown.push_back({owner, icon, caption, text, buttons});
    return answer ? answer(shown.back()) : BoxAnswer::Ok;
  }
  std::vector<ShownBox> shown;
  std::function<BoxAnswer(const ShownBox&)> answer;
};

// A fresh writable copy of a repository data set; returns the .data path,
// or an empty one (which no window accepts) when it cannot be copied.
QString CopyDataSet(const QTemporaryDir& folder, const std::string& name, const std::string& stem) {
  const std::string to = folder.path().toStdString() + "/" + stem;
  if (!testing::CopyDataSetFiles(testing::DatasetFolder(name) + "/" + name, to)) return QString();
  return QString::fromStdString(to + ".data");
}

std::string ReadText(const std::string& path) { return testing::ReadFile(path); }
bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// The pattern the six commands show, read back from their actions.
QString ShownPattern(const MainWindow& window) {
  QString pattern;
  for (int command : PatternCommands) pattern += window.Action(command)->isEnabled() ? 'Y' : 'N';
  return pattern;
}

bool ClickOkAndAccept(OptionsDialog& dialog) {
  QTest::mouseClick(dialog.Button(OptionsDialog::ButtonOk), Qt::LeftButton);
  return dialog.result() == QDialog::Accepted;
}

}  // namespace

class MainWindowGuiTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<RecordingBoxes> boxes_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<QTemporaryDir> folder_;

  MainWindow& Window() { return *window_; }
  std::string FolderPath() const { return folder_->path().toStdString(); }
  // Waits for the run in progress to finish; the outcome, or -1.
  int WaitForRun(QSignalSpy& finished, int timeout_ms = 120000) {
    if (finished.isEmpty() && !finished.wait(timeout_ms)) return -1;
    return finished.takeFirst().at(0).toInt();
  }

 private slots:
  void initTestCase() { std::setlocale(LC_NUMERIC, "C"); }

  void init() {
    boxes_ = std::make_unique<RecordingBoxes>();
    window_ = std::make_unique<MainWindow>(*boxes_);
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }

  void cleanup() {
    QDir::setCurrent(QDir::tempPath());  // the data folder is about to go
    window_.reset();
    boxes_.reset();
    folder_.reset();
  }

  void startUpShowsTheShellWithOnlyLocateData() {
    MainWindow& w = Window();
    QCOMPARE(w.windowTitle(), QString(" Trevik"));
    QCOMPARE(w.size(), QSize(600, 400));
    QCOMPARE(ShownPattern(w), QString("YNNNNN"));
    QVERIFY(!w.Action(CommandEditNames)->isEnabled());
    QVERIFY(!w.Action(CommandEditCosts)->isEnabled());
    for (int command : {CommandExit, CommandHelp, CommandAbout}) QVERIFY(w.Action(command)->isEnabled());
    for (int part : {0, 1, 2}) QVERIFY(w.StatusText(part).isEmpty());
    QVERIFY(w.ProgressBar() == nullptr);

    // The toolbar: eleven entries, buttons with their tooltips and 24-pixel images.
    const QList<QAction*> entries = w.ToolBar()->actions();
    QCOMPARE(entries.size(), 11);
    const QStringList expected = {
        "", "Locate Data",    "", "Construct Classifier", "Stop",        "Review Output",
        "", "Use Classifier", "", "Cross-Reference",      "Tree Picture"};
    for (int i = 0; i < entries.size(); ++i) {
      QCOMPARE(entries[i]->isSeparator(), expected[i].isEmpty());
      if (entries[i]->isSeparator()) continue;
      QCOMPARE(entries[i]->toolTip(), expected[i]);
      QVERIFY(!entries[i]->icon().pixmap(24, 24).isNull());
    }
    QCOMPARE(w.ToolBar()->iconSize(), QSize(24, 24));

    // The menu: popups, items and separators in order.
    const QList<QAction*> popups = w.menuBar()->actions();
    QCOMPARE(popups.size(), 3);
    const QList<QStringList> items = {
        {"&Locate Data", "", "&Construct Classifier", "&Stop", "&Review Output", "", "&Use Classifier", "",
         "&X-Reference", "Tree &Picture", "", "&Exit"},
        {"&names file", "&costs file"},
        {"&Help", "&About Trevik"}};
    const QStringList titles = {"&File", "&Edit", "&Help"};
    for (int p = 0; p < 3; ++p) {
      QCOMPARE(popups[p]->text(), titles[p]);
      const QList<QAction*> actions = popups[p]->menu()->actions();
      QCOMPARE(actions.size(), items[p].size());
      for (int i = 0; i < actions.size(); ++i) {
        QCOMPARE(actions[i]->isSeparator(), items[p][i].isEmpty());
        if (!actions[i]->isSeparator()) QCOMPARE(actions[i]->text(), items[p][i]);
      }
    }
  }

  void locateDataSet_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("stem");
    QTest::newRow("data") << "iris.data"
                          << "iris";
    QTest::newRow("upper-case extension stays") << "x.DATA"
                                                << "x.DATA";
    QTest::newRow("markup in the name") << "<b>bold&amp;.data"
                                        << "<b>bold&amp;";
  }
  void locateDataSet() {
    QFETCH(QString, file);
    QFETCH(QString, stem);
    MainWindow& w = Window();
    std::string to = FolderPath() + "/" + stem.toStdString();
    QVERIFY(testing::CopyDataSetFiles(testing::DatasetFolder("iris") + "/iris", to));
    std::filesystem::remove(to + ".test");
    std::filesystem::rename(to + ".data", FolderPath() + "/" + file.toStdString());
    QDir::setCurrent(QDir::tempPath());

    QVERIFY(w.LocateDataSet(folder_->filePath(file)));
    QCOMPARE(QString::fromStdString(w.FileStem()), stem);
    QCOMPARE(QDir::currentPath(), QDir(folder_->path()).canonicalPath());
    // names, data (x.DATA.data is looked for, not x.DATA) and nothing else.
    const bool data_found = stem != "x.DATA";
    const FilePresence present = w.FilesPresent();
    for (int row = 0; row < FileRowCount; ++row) {
      QCOMPARE(present[row], row == RowNames || (row == RowData && data_found));
    }
    // Ready, but nothing to review or use yet.
    QCOMPARE(ShownPattern(w), QString("YYNNNN"));
    QCOMPARE(w.CommandPattern(), std::string("YYNYYY"));
    QVERIFY(w.Action(CommandEditNames)->isEnabled());

    // The file list: the stem in dark red, present files in navy, absent in
    // grey (text edges are blended with the white background).
    QImage list = w.centralWidget()->grab().toImage();
    int stem_red = 0, navy = 0, grey = 0;
    for (int y = 0; y < list.height(); ++y) {
      for (int x = 0; x < list.width(); ++x) {
        QColor pixel = list.pixelColor(x, y);
        int r = pixel.red(), g = pixel.green(), b = pixel.blue();
        stem_red += r >= 155 && r < 200 && g < 60 && g == b;
        navy += b >= 127 && b < 200 && r < 60 && r == g;
        grey += r == g && g == b && r >= 155 && r < 220;
      }
    }
    QVERIFY(stem_red > 0);
    QVERIFY(navy > 0);
    QVERIFY(grey > 0);

    // A report and a classifier enable the rest.
    testing::WriteFile(FolderPath(), stem.toStdString() + ".out", "report\n");
    testing::WriteFile(FolderPath(), stem.toStdString() + ".rules", "rules\n");
    w.RefreshFilePresence();
    w.SetCommandStates(PatternReady);
    QCOMPARE(ShownPattern(w), QString("YYNYYY"));
  }

  void settingsReadWhenLocating() {
    MainWindow& w = Window();
    QString with_settings = CopyDataSet(*folder_, "iris", "iris");
    // Twelve fields: Folds 10, UtilityBands 0 and Winnow off are supplied.
    testing::WriteFile(FolderPath(), "iris.set", "1 1 25 0 1 0.1 3 1 0 77 1 0\n");
    QVERIFY(w.LocateDataSet(with_settings));
    ConstructionOptions& o = w.Options();
    QVERIFY(o.RuleSets && o.Boost && o.FuzzyThresholds && o.CrossValidate && o.LockSample);
    QVERIFY(!o.Subsets && !o.IgnoreCosts && !o.Winnow);
    QCOMPARE(o.Trials, 25);
    QCOMPARE(o.PruneCF, 0.1f);
    QCOMPARE(o.MinCases, 3.0f);
    QCOMPARE(o.SampleSeed, 77);
    QCOMPARE(o.Folds, 10);
    QCOMPARE(o.UtilityBands, 0);

    // Another data set without settings: every default, Folds as it was.
    o.Folds = 7;
    QString without = CopyDataSet(*folder_, "glass", "glass");
    QVERIFY(w.LocateDataSet(without));
    ConstructionOptions expected;
    expected.Folds = 7;
    QCOMPARE(SettingsLine(w.Options()), SettingsLine(expected));
  }

  // FIFOs in the places of the settings and test files are never waited
  // on: the settings give a warning and the defaults, the test file counts
  // as missing.
  void filesThatAreNotRegularAreNotWaitedOn() {
    MainWindow& w = Window();
    const QString data = CopyDataSet(*folder_, "iris", "iris");
    QVERIFY(!data.isEmpty());
    std::filesystem::remove(FolderPath() + "/iris.test");
    QCOMPARE(::mkfifo((FolderPath() + "/iris.test").c_str(), 0600), 0);
    QCOMPARE(::mkfifo((FolderPath() + "/iris.set").c_str(), 0600), 0);
    w.Options().RuleSets = true;
    QVERIFY(w.LocateDataSet(data));
    QCOMPARE(int(boxes_->shown.size()), 1);
    QCOMPARE(boxes_->shown[0].text,
             QString("Cannot read file iris.set: Not a regular file\nThe default options are used."));
    QVERIFY(boxes_->shown[0].icon == MessageIcon::Warning);
    ConstructionOptions defaults;
    defaults.Folds = w.Options().Folds;
    QCOMPARE(SettingsLine(w.Options()), SettingsLine(defaults));
    QVERIFY(w.FilesPresent()[RowData]);
    QVERIFY(!w.FilesPresent()[RowTest]);
  }

  void optionsDialogClicks() {
    MainWindow& w = Window();
    ConstructionOptions& o = w.Options();
    OptionsDialog dialog(&w, o, *boxes_);
    dialog.show();
    auto field = [&](OptionsDialog::FieldId id) { return dialog.Field(id); };
    using F = OptionsDialog;
    struct Step {
      OptionControl control;
      std::function<bool()> options_hold;
      // Fields whose text and enabling the click sets.
      std::vector<std::tuple<F::FieldId, QString, bool>> fields;
      std::vector<std::pair<OptionControl, bool>> enabled;  // check boxes that can be disabled
    };
    const Step steps[] = {
        {OptionControl::Winnow, [&] { return o.Winnow; }, {}, {}},
        {OptionControl::RuleSets,
         [&] { return o.RuleSets && o.UtilityBands == 0; },
         {{F::FieldBands, "", false}},
         {{OptionControl::SortByUtility, true}}},
        {OptionControl::SortByUtility,
         [&] { return o.UtilityBands == 5; },
         {{F::FieldBands, " 5", true}},
         {}},
        {OptionControl::SortByUtility, [&] { return o.UtilityBands == 0; }, {{F::FieldBands, "", false}}, {}},
        {OptionControl::SortByUtility,
         [&] { return o.UtilityBands == 5; },
         {{F::FieldBands, " 5", true}},
         {}},
        {OptionControl::RuleSets,
         [&] { return !o.RuleSets && o.UtilityBands == 0; },
         {{F::FieldBands, "", false}},
         {{OptionControl::SortByUtility, false}}},
        {OptionControl::Boost, [&] { return o.Boost && o.Trials == 10; }, {{F::FieldTrials, "10", true}}, {}},
        {OptionControl::Boost, [&] { return !o.Boost; }, {{F::FieldTrials, "", false}}, {}},
        {OptionControl::Subsets, [&] { return o.Subsets; }, {}, {}},
        {OptionControl::UseSample,
         [&] { return o.SampleFraction == 0.5f; },
         {{F::FieldSample, "50", true}},
         {{OptionControl::LockSample, true}}},
        {OptionControl::LockSample, [&] { return o.LockSample; }, {}, {}},
        {OptionControl::UseSample,
         [&] { return o.SampleFraction == 0 && !o.LockSample; },
         {{F::FieldSample, "", false}},
         {{OptionControl::LockSample, false}}},
        {OptionControl::CrossValidate,
         [&] { return o.CrossValidate && o.Folds == 10; },
         {{F::FieldFolds, "10", true}},
         {}},
        {OptionControl::IgnoreCosts, [&] { return o.IgnoreCosts; }, {}, {}},
        {OptionControl::FuzzyThresholds, [&] { return o.FuzzyThresholds; }, {}, {}},
        {OptionControl::Winnow, [&] { return !o.Winnow; }, {}, {}},
    };
    for (const Step& step : steps) {
      QCheckBox* box = dialog.CheckBox(step.control);
      const QString name = box->text();
      QTest::mouseClick(box, Qt::LeftButton);
      QVERIFY2(step.options_hold(), qPrintable(name));
      for (const auto& [id, text, enabled] : step.fields) {
        QVERIFY2(field(id)->text() == text, qPrintable(name));
        QVERIFY2(field(id)->isEnabled() == enabled, qPrintable(name));
      }
      for (const auto& [control, enabled] : step.enabled) {
        QVERIFY2(dialog.CheckBox(control)->isEnabled() == enabled, qPrintable(name));
      }
    }
    // The check marks follow the options.
    QVERIFY(!dialog.CheckBox(OptionControl::Winnow)->isChecked());
    QVERIFY(dialog.CheckBox(OptionControl::Subsets)->isChecked());
    QVERIFY(!dialog.CheckBox(OptionControl::UseSample)->isChecked());
    QVERIFY(!dialog.CheckBox(OptionControl::LockSample)->isChecked());
    QVERIFY(dialog.CheckBox(OptionControl::CrossValidate)->isChecked());

    // A click keeps what was typed in the fields it does not touch.
    field(F::FieldFolds)->setText("");
    QTest::keyClicks(field(F::FieldFolds), "7");
    QTest::mouseClick(dialog.CheckBox(OptionControl::Boost), Qt::LeftButton);
    QCOMPARE(field(F::FieldFolds)->text(), QString("7"));
    // The fields take digits, '.' and blanks only.
    field(F::FieldMinCases)->setText("");
    QTest::keyClicks(field(F::FieldMinCases), "x1.5 a");
    QCOMPARE(field(F::FieldMinCases)->text(), QString("1.5 "));

    // Defaults: everything back except Folds; the folds field empties with
    // cross-validation off.
    QTest::mouseClick(dialog.Button(F::ButtonDefaults), Qt::LeftButton);
    ConstructionOptions expected;
    expected.Folds = 10;
    QCOMPARE(SettingsLine(o), SettingsLine(expected));
    QCOMPARE(field(F::FieldPruningCF)->text(), QString("25 "));
    QCOMPARE(field(F::FieldMinCases)->text(), QString("2 "));
    QCOMPARE(field(F::FieldFolds)->text(), QString());
    QVERIFY(!dialog.CheckBox(OptionControl::CrossValidate)->isChecked());

    // Cancel keeps the clicks.
    QTest::mouseClick(dialog.CheckBox(OptionControl::Subsets), Qt::LeftButton);
    QTest::mouseClick(dialog.Button(F::ButtonCancel), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(o.Subsets);
    QVERIFY(boxes_->shown.empty());
  }

  void optionsDialogLayout() {
    MainWindow& w = Window();
    OptionsDialog dialog(&w, w.Options(), *boxes_);
    QCOMPARE(dialog.windowTitle(), QString("Classifier Construction Options"));
    QCOMPARE(dialog.font().pointSize(), 9);
    auto units = [&](int x, int y, int width, int height) {
      return QRect(qRound(x * dialog.UnitWidth()), qRound(y * dialog.UnitHeight()),
                   qRound(width * dialog.UnitWidth()), qRound(height * dialog.UnitHeight()));
    };
    QCOMPARE(dialog.size(), units(0, 0, 148, 250).size());
    QCOMPARE(dialog.Button(OptionsDialog::ButtonOk)->geometry(), units(12, 232, 38, 12));
    QCOMPARE(dialog.Field(OptionsDialog::FieldMinCases)->geometry(), units(76, 202, 26, 12));
    // A check box may grow to its text into free space, never shrink or move.
    const QRect subsets = dialog.CheckBox(OptionControl::Subsets)->geometry();
    QCOMPARE(subsets.topLeft(), units(16, 76, 74, 8).topLeft());
    QCOMPARE(subsets.height(), units(16, 76, 74, 8).height());
    QVERIFY(subsets.width() >= units(16, 76, 74, 8).width());
    const QRect sort = dialog.CheckBox(OptionControl::SortByUtility)->geometry();
    QVERIFY(sort.right() < dialog.Field(OptionsDialog::FieldBands)->geometry().left());
    for (QCheckBox* box : dialog.findChildren<QCheckBox*>()) {
      QVERIFY2(
          box->width() >= box->sizeHint().width() || box->geometry().right() + 3 >= units(88, 0, 0, 0).x(),
          qPrintable(box->text()));
    }
    const std::pair<OptionControl, const char*> texts[] = {
        {OptionControl::Winnow, " &Winnow attributes "},
        {OptionControl::RuleSets, " &Rulesets "},
        {OptionControl::SortByUtility, " Sort by u&tility "},
        {OptionControl::Boost, " &Boost "},
        {OptionControl::Subsets, " &Subsets of values "},
        {OptionControl::UseSample, " &Use sample of "},
        {OptionControl::LockSample, " &Lock sample "},
        {OptionControl::CrossValidate, " &Cross-validate "},
        {OptionControl::IgnoreCosts, " &Ignore costs file "},
        {OptionControl::FuzzyThresholds, " &Fuzzy thresholds "},
    };
    for (const auto& [control, text] : texts) QCOMPARE(dialog.CheckBox(control)->text(), QString(text));
    for (OptionsDialog::FieldId id :
         {OptionsDialog::FieldBands, OptionsDialog::FieldTrials, OptionsDialog::FieldSample,
          OptionsDialog::FieldFolds, OptionsDialog::FieldPruningCF, OptionsDialog::FieldMinCases}) {
      QVERIFY(dialog.Field(id)->alignment() & Qt::AlignRight);
    }
  }

  void optionsDialogValidation_data() {
    QTest::addColumn<QString>("set_up");  // options switched on before the dialog opens
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");  // empty: no box
    QTest::addColumn<QString>("result");   // the option afterwards, as the settings line prints it
    const QString trials = "boosting trials should be in 2 .. 1000\n(set to default value 10)";
    const QString cf = "pruning CF should be in 0 .. 100\n(set to default value 25)";
    const QString minimum = "minimum cases should be in 1 .. 1000000\n(set to default value 2)";
    const QString sample = "sample % should be in 1 .. 99\n(set to default value 50)";
    const QString folds = "cross-validation folds should be in 2 .. 1000\n(set to default value 10)";
    const QString bands = "utility bands should be in 2 .. 10000\n(set to default value 5)";
    QTest::newRow("0 trials") << "boost" << int(OptionsDialog::FieldTrials) << "0" << trials << "10";
    QTest::newRow("1000 trials") << "boost" << int(OptionsDialog::FieldTrials) << "1000"
                                 << ""
                                 << "1000";
    QTest::newRow("no trials typed") << "boost" << int(OptionsDialog::FieldTrials) << ""
                                     << ""
                                     << "10";
    QTest::newRow("CF 100") << "" << int(OptionsDialog::FieldPruningCF) << "100"
                            << ""
                            << "1";
    QTest::newRow("CF 0") << "" << int(OptionsDialog::FieldPruningCF) << "0"
                          << ""
                          << "0";
    QTest::newRow("CF 101") << "" << int(OptionsDialog::FieldPruningCF) << "101" << cf << "0.25";
    QTest::newRow("CF empty keeps it") << "" << int(OptionsDialog::FieldPruningCF) << ""
                                       << ""
                                       << "0.25";
    QTest::newRow("minimum 0") << "" << int(OptionsDialog::FieldMinCases) << "0" << minimum << "2";
    QTest::newRow("minimum 1e6") << "" << int(OptionsDialog::FieldMinCases) << "1000000"
                                 << ""
                                 << "1e+06";
    QTest::newRow("minimum 2.5") << "" << int(OptionsDialog::FieldMinCases) << "2.5"
                                 << ""
                                 << "2.5";
    QTest::newRow("sample 99.5") << "sample" << int(OptionsDialog::FieldSample) << "99.5" << sample << "0.5";
    QTest::newRow("sample 0.5") << "sample" << int(OptionsDialog::FieldSample) << "0.5" << sample << "0.5";
    QTest::newRow("sample 25") << "sample" << int(OptionsDialog::FieldSample) << "25"
                               << ""
                               << "0.25";
    QTest::newRow("sample empty keeps it") << "sample" << int(OptionsDialog::FieldSample) << ""
                                           << ""
                                           << "0.5";
    QTest::newRow("1 fold") << "xval" << int(OptionsDialog::FieldFolds) << "1" << folds << "10";
    QTest::newRow("1000 folds") << "xval" << int(OptionsDialog::FieldFolds) << "1000"
                                << ""
                                << "1000";
    QTest::newRow("1 band") << "bands" << int(OptionsDialog::FieldBands) << "1" << bands << "5";
    QTest::newRow("10000 bands") << "bands" << int(OptionsDialog::FieldBands) << "10000"
                                 << ""
                                 << "10000";
  }
  void optionsDialogValidation() {
    QFETCH(QString, set_up);
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, result);
    MainWindow& w = Window();
    ConstructionOptions& o = w.Options();
    o = ConstructionOptions{};
    OptionsDialog dialog(&w, o, *boxes_);
    dialog.show();
    if (set_up == "boost") QTest::mouseClick(dialog.CheckBox(OptionControl::Boost), Qt::LeftButton);
    if (set_up == "sample") QTest::mouseClick(dialog.CheckBox(OptionControl::UseSample), Qt::LeftButton);
    if (set_up == "xval") QTest::mouseClick(dialog.CheckBox(OptionControl::CrossValidate), Qt::LeftButton);
    if (set_up == "bands") {
      QTest::mouseClick(dialog.CheckBox(OptionControl::RuleSets), Qt::LeftButton);
      QTest::mouseClick(dialog.CheckBox(OptionControl::SortByUtility), Qt::LeftButton);
    }
    QLineEdit* edit = dialog.Field(static_cast<OptionsDialog::FieldId>(field));
    edit->clear();
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), typed);
    QTest::mouseClick(dialog.Button(OptionsDialog::ButtonOk), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    if (message.isEmpty()) {
      QCOMPARE(int(boxes_->shown.size()), 0);
    } else {
      QCOMPARE(int(boxes_->shown.size()), 1);
      const ShownBox& box = boxes_->shown[0];
      QCOMPARE(box.caption, QString("Parameter Value Changed"));
      QCOMPARE(box.text, message);
      QVERIFY(box.icon == MessageIcon::Warning);
      QVERIFY(box.owner == nullptr);  // no owner: it goes over the active window
    }
    // The settings line of the option under test.
    const QStringList line = QString::fromStdString(SettingsLine(o)).split(' ');
    const std::map<int, int> settings_field = {
        {OptionsDialog::FieldTrials, 2},   {OptionsDialog::FieldPruningCF, 5},
        {OptionsDialog::FieldMinCases, 6}, {OptionsDialog::FieldSample, 8},
        {OptionsDialog::FieldFolds, 12},   {OptionsDialog::FieldBands, 13},
    };
    QCOMPARE(line[settings_field.at(field)].trimmed(), result);
    // Options whose switch is off are stored as 1 trial and 1 fold.
    if (set_up != "boost") QCOMPARE(o.Trials, 1);
    if (set_up != "xval") QCOMPARE(o.Folds, 1);
  }

  void completedRun_data() {
    QTest::addColumn<bool>("boost");
    QTest::addColumn<QString>("costs");
    QTest::newRow("tree") << false << "";
    QTest::newRow("boosted with costs") << true << "versicolor, virginica: 5\nvirginica, versicolor: 2\n";
  }
  void completedRun() {
    QFETCH(bool, boost);
    QFETCH(QString, costs);
    MainWindow& w = Window();
    QVERIFY(w.LocateDataSet(CopyDataSet(*folder_, "iris", "iris")));
    if (!costs.isEmpty()) testing::WriteFile(FolderPath(), "iris.costs", costs.toStdString());
    w.SetOptionsDialogRunner([&](OptionsDialog& dialog) {
      if (boost) QTest::mouseClick(dialog.CheckBox(OptionControl::Boost), Qt::LeftButton);
      return ClickOkAndAccept(dialog);
    });
    QSignalSpy stages(&w, &MainWindow::StageShown);
    QSignalSpy positions(&w, &MainWindow::ProgressShown);
    QSignalSpy finished(&w, &MainWindow::RunFinished);

    w.Action(CommandConstruct)->trigger();
    // Running: only Stop; the bar over status part 1.
    QVERIFY(w.JobRunning());
    QCOMPARE(ShownPattern(w), QString("NNYNNN"));
    QVERIFY(w.Action(CommandEditNames)->isEnabled());
    QVERIFY(w.ProgressBar() != nullptr);
    Rect at = ProgressBarAtStart(0, w.width(), w.height(), w.statusBar()->sizeHint().height());
    QCOMPARE(w.ProgressBar()->geometry(), QRect(at.x, at.y, at.width, at.height));
    // The settings were written before the run, as the dialog left them.
    const ConstructionOptions chosen = w.Options();
    QCOMPARE(QString::fromStdString(ReadText(FolderPath() + "/iris.set")),
             QString::fromStdString(SettingsLine(chosen)));
    QCOMPARE(chosen.Trials, boost ? 10 : 1);
    QCOMPARE(chosen.Folds, 1);

    QCOMPARE(WaitForRun(finished), int(JobOutcome::Completed));
    QVERIFY(!w.JobRunning());
    QCOMPARE(ShownPattern(w), QString("YYNYYY"));  // report and tree are there now
    QVERIFY(w.ProgressBar() == nullptr);
    QVERIFY(w.StatusText(0).isEmpty());
    QVERIFY(w.StatusText(2).isEmpty());

    // Stages in the order of a run, then the viewer's, then idle.
    QList<int> seen;
    for (const QList<QVariant>& stage : stages) seen << stage.at(0).toInt();
    const QList<int> order = {StageReadingTraining,
                              StageAllocatingTables,
                              StageConstructingTree,
                              StageSimplifyingTree,
                              StageEvaluatingTraining,
                              StageReadingTest,
                              StageEvaluatingTest,
                              StageCleaningUp,
                              StageIdle,
                              StagePreparingResults,
                              StageIdle};
    int next = 0;
    for (int stage : seen) next += next < order.size() && stage == order[next];
    QString seen_text;
    for (int stage : seen) seen_text += QString::number(stage) + ' ';
    QVERIFY2(next == order.size(), qPrintable("stages seen: " + seen_text));
    // The bar moved up to 100 % and went back to 0 for a new stage.
    QList<int> shown;
    for (const QList<QVariant>& position : positions) shown << position.at(0).toInt();
    QVERIFY(shown.contains(100));
    QVERIFY(shown.indexOf(0, shown.indexOf(100)) > 0);
    for (int i = 1; i < shown.size(); ++i) QVERIFY(shown[i] != shown[i - 1]);

    // The report opened in the viewer.
    auto* viewer = qobject_cast<ResWindow*>(w.OutputViewer());
    QVERIFY(viewer != nullptr);
    QCOMPARE(viewer->windowTitle(), QString(" Results for iris"));
    const std::string report = ReadText(FolderPath() + "/iris.out");
    QCOMPARE(viewer->Lines().size(), StyleReport(report).size());
    QVERIFY(report.rfind("\nTrevik [Release 1.16]", 0) == 0);
    QVERIFY(report.find("Evaluation on test data (50 cases)") != std::string::npos);
    QVERIFY(Exists(FolderPath() + "/iris.tree"));

    // Trials, Folds and MinCases are as the user set them, whatever the run
    // did to its copy; the run's seed stays.
    QCOMPARE(w.Options().Trials, chosen.Trials);
    QCOMPARE(w.Options().Folds, chosen.Folds);
    QCOMPARE(w.Options().MinCases, chosen.MinCases);
    QVERIFY(w.Options().SampleSeed >= 0 && w.Options().SampleSeed <= 4095);
    QVERIFY(boxes_->shown.empty());
  }

  void constructThroughTheModalDialog_data() {
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK starts a run") << true;
    QTest::newRow("Escape cancels") << false;
  }
  void constructThroughTheModalDialog() {
    QFETCH(bool, ok);
    MainWindow& w = Window();
    QVERIFY(w.LocateDataSet(CopyDataSet(*folder_, "iris", "iris")));
    bool dialog_seen = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<OptionsDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      dialog_seen = dialog->isModal() && dialog->parentWidget() == &w;
      if (ok) {
        QTest::mouseClick(dialog->Button(OptionsDialog::ButtonOk), Qt::LeftButton);
      } else {
        QTest::keyClick(dialog, Qt::Key_Escape);
      }
    });
    QSignalSpy finished(&w, &MainWindow::RunFinished);
    w.Action(CommandConstruct)->trigger();
    QVERIFY(dialog_seen);
    QCOMPARE(w.JobRunning(), ok);
    QCOMPARE(Exists(FolderPath() + "/iris.set"), ok);
    if (ok) QCOMPARE(WaitForRun(finished), int(JobOutcome::Completed));
  }

  void stopDuringReading() {
    MainWindow& w = Window();
    QVERIFY(w.LocateDataSet(CopyDataSet(*folder_, "letter", "letter")));
    w.SetOptionsDialogRunner(ClickOkAndAccept);
    QSignalSpy finished(&w, &MainWindow::RunFinished);
    QString pattern_after_stop;
    bool bar_after_stop = true;
    // Stop while the job waits for its "Reading training data" to be shown:
    // it must end at the first case it stores.
    connect(&w, &MainWindow::StageShown, this, [&](int stage) {
      if (stage != StageReadingTraining || !pattern_after_stop.isEmpty()) return;
      w.Action(CommandStop)->trigger();
      pattern_after_stop = ShownPattern(w);
      bar_after_stop = w.ProgressBar() != nullptr;
    });
    w.Action(CommandConstruct)->trigger();
    QCOMPARE(WaitForRun(finished), int(JobOutcome::Stopped));
    QCOMPARE(pattern_after_stop, QString("NNNNNN"));
    QVERIFY(!bar_after_stop);
    QCOMPARE(w.CommandPattern(), std::string("YYNYYY"));
    QVERIFY(w.OutputViewer() == nullptr);  // a stopped run opens no viewer
    QCOMPARE(w.StatusText(0), QString("Stopped"));  // which is said where the stage was
    QVERIFY(w.StatusText(2).isEmpty());
    const std::string report = ReadText(FolderPath() + "/letter.out");
    QVERIFY(report.rfind("\nTrevik [Release 1.16]", 0) == 0);
    QVERIFY(report.find("Read ") == std::string::npos);
    QVERIFY(!Exists(FolderPath() + "/letter.tree"));
    // The next run starts afresh and completes.
    w.Options().Boost = false;
    w.Action(CommandConstruct)->trigger();
    QVERIFY(w.JobRunning());
    w.Action(CommandStop)->trigger();
    QCOMPARE(WaitForRun(finished), int(JobOutcome::Stopped));
  }

  void closingDuringARunWaitsForItsEnd() {
    MainWindow& w = Window();
    QVERIFY(w.LocateDataSet(CopyDataSet(*folder_, "letter", "letter")));
    w.SetOptionsDialogRunner(ClickOkAndAccept);
    QSignalSpy closed(&w, &MainWindow::Closed);
    QSignalSpy finished(&w, &MainWindow::RunFinished);
    bool closed_at_once = true;
    connect(&w, &MainWindow::StageShown, this, [&](int stage) {
      if (stage != StageReadingTraining || !finished.isEmpty()) return;
      closed_at_once = w.close();
    });
    w.Action(CommandConstruct)->trigger();
    QVERIFY(closed.wait(120000));
    QVERIFY(!closed_at_once);  // the first close only asked the run to stop
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), int(JobOutcome::Stopped));
    QVERIFY(!w.isVisible());
    QVERIFY(!Exists(FolderPath() + "/letter.tree"));
    QVERIFY(ReadText(FolderPath() + "/letter.out").rfind("\nTrevik [Release 1.16]", 0) == 0);
  }

  void reportInUse_data() {
    QTest::addColumn<bool>("retry");
    QTest::newRow("retry after the file is free") << true;
    QTest::newRow("cancel") << false;
  }
  void reportInUse() {
    QFETCH(bool, retry);
    MainWindow& w = Window();
    QVERIFY(w.LocateDataSet(CopyDataSet(*folder_, "iris", "iris")));
    // A folder in the report's place cannot be opened for writing, even by root.
    const std::string out = FolderPath() + "/iris.out";
    std::filesystem::create_directory(out);
    boxes_->answer = [&](const ShownBox&) {
      if (!retry) return BoxAnswer::Cancel;
      std::filesystem::remove(out);
      return BoxAnswer::Retry;
    };
    w.SetOptionsDialogRunner(ClickOkAndAccept);
    QSignalSpy finished(&w, &MainWindow::RunFinished);
    w.Action(CommandConstruct)->trigger();
    QCOMPARE(WaitForRun(finished), int(retry ? JobOutcome::Completed : JobOutcome::Failed));
    QCOMPARE(int(boxes_->shown.size()), 1);
    const ShownBox& box = boxes_->shown[0];
    QCOMPARE(box.caption, QString("Error"));
    QVERIFY(box.icon == MessageIcon::Error);
    QVERIFY(box.buttons == BoxButtons::RetryCancel);
    // The cause on a line of its own, and the button the box has.
    QCOMPARE(box.text,
             QString("File iris.out in use by another application.\nCause: Is a directory.\n"
                     "(Perhaps it is open in an editor?)\nPlease close file and then click Retry\n"));
    QCOMPARE(w.CommandPattern(), std::string("YYNYYY"));
    QCOMPARE(w.OutputViewer() != nullptr, retry);
    QCOMPARE(std::filesystem::is_regular_file(out), retry);
  }

  // Another run holding the data set (here its lock taken by the test):
  // this one ends at once with a box, touching nothing.
  void secondRunOfADataSetIsRefused() {
    MainWindow& w = Window();
    QVERIFY(w.LocateDataSet(CopyDataSet(*folder_, "iris", "iris")));
    const std::string out = FolderPath() + "/iris.out";
    testing::WriteFile(FolderPath(), "iris.out", "the other run's report\n");
    const int other = ::open(out.c_str(), O_RDONLY);
    QVERIFY(other >= 0);
    QCOMPARE(::flock(other, LOCK_EX), 0);
    w.SetOptionsDialogRunner(ClickOkAndAccept);
    QSignalSpy finished(&w, &MainWindow::RunFinished);
    w.Action(CommandConstruct)->trigger();
    QCOMPARE(WaitForRun(finished), int(JobOutcome::Failed));
    ::close(other);
    QCOMPARE(int(boxes_->shown.size()), 1);
    const ShownBox& box = boxes_->shown[0];
    QCOMPARE(box.caption, QString("Error"));
    QVERIFY(box.icon == MessageIcon::Error);
    QVERIFY(box.buttons == BoxButtons::Ok);
    QCOMPARE(box.text, QString("another run on iris is in progress"));
    QCOMPARE(w.CommandPattern(), std::string("YYNYYY"));
    QVERIFY(w.OutputViewer() == nullptr);  // the report there is not this run's
    QCOMPARE(QString::fromStdString(ReadText(out)), QString("the other run's report\n"));
    QVERIFY(!Exists(FolderPath() + "/iris.tree"));
  }

  void editCommands() {
    MainWindow& w = Window();
    QVERIFY(w.LocateDataSet(CopyDataSet(*folder_, "iris", "iris")));
    std::vector<std::pair<QString, QStringList>> started;
    bool starts = true;
    std::vector<std::string> editors = {"/usr/bin/first-editor", "/usr/local/bin/second-editor"};
    w.SetLauncher({[&] { return editors; },
                   [&](const QString& program, const QStringList& arguments) {
                     started.emplace_back(program, arguments);
                     return starts;
                   }});
    const QString folder = QString::fromStdString(w.DataFolder());

    w.Action(CommandEditNames)->trigger();
    QCOMPARE(int(started.size()), 1);
    QCOMPARE(started[0].first, QString("/usr/bin/first-editor"));
    QCOMPARE(started[0].second, QStringList{folder + "/iris.names"});

    // No costs file: the template is written, then opened.
    const std::string costs = FolderPath() + "/iris.costs";
    w.Action(CommandEditCosts)->trigger();
    QCOMPARE(ReadText(costs), std::string("| costs file for iris\n\n"));
    QCOMPARE(started.back().second, QStringList{folder + "/iris.costs"});
    // An existing one is opened as it is.
    testing::WriteFile(FolderPath(), "iris.costs", "setosa, virginica: 3\n");
    w.Action(CommandEditCosts)->trigger();
    QCOMPARE(ReadText(costs), std::string("setosa, virginica: 3\n"));
    QCOMPARE(int(started.size()), 3);
    QVERIFY(boxes_->shown.empty());

    // Every editor fails to start: each was tried, in order, then the warning.
    started.clear();
    starts = false;
    w.Action(CommandEditNames)->trigger();
    QCOMPARE(int(started.size()), 2);
    QCOMPARE(started[1].first, QString("/usr/local/bin/second-editor"));
    // None installed.
    editors.clear();
    w.Action(CommandEditNames)->trigger();
    QCOMPARE(int(boxes_->shown.size()), 2);
    for (const ShownBox& box : boxes_->shown) {
      QCOMPARE(box.text, QString("Cannot find a text editor"));
      QCOMPARE(box.caption, QString("iris.names"));
      QVERIFY(box.icon == MessageIcon::Warning);
    }

    // The folder has gone: no costs file can be made.
    boxes_->shown.clear();
    std::filesystem::remove_all(FolderPath());
    w.Action(CommandEditCosts)->trigger();
    QCOMPARE(int(boxes_->shown.size()), 1);
    QCOMPARE(boxes_->shown[0].text, QString("Cannot write to file iris.costs\n"));
    QCOMPARE(boxes_->shown[0].caption, QString("Error"));
  }

  void messagesOfTheOtherCommands() {
    MainWindow& w = Window();
    // Construct Classifier with no data set.
    w.SetOptionsDialogRunner(ClickOkAndAccept);
    w.ConstructClassifier();
    QVERIFY(!w.JobRunning());
    QCOMPARE(int(boxes_->shown.size()), 1);
    QCOMPARE(boxes_->shown[0].text, QString("Must first locate data."));
    QCOMPARE(boxes_->shown[0].caption, QString("Trevik"));

    QVERIFY(w.LocateDataSet(CopyDataSet(*folder_, "iris", "iris")));
    // Review Output with no report.
    w.ReviewOutput();
    QCOMPARE(boxes_->shown.back().text, QString("Cannot open previous results for iris\n"));
    QCOMPARE(boxes_->shown.back().caption, QString("Error"));
    QVERIFY(boxes_->shown.back().icon == MessageIcon::Error);
    QVERIFY(w.OutputViewer() == nullptr);

    w.Action(CommandAbout)->trigger();
    QCOMPARE(boxes_->shown.back().text, QString("Trevik Release 1.16"));
    QCOMPARE(boxes_->shown.back().caption, QString("Trevik"));
    QVERIFY(boxes_->shown.back().icon == MessageIcon::Information);

    // Without a classifier both windows say so and leave the options alone.
    const float min_cases = w.Options().MinCases;
    for (int command : {CommandUseClassifier, CommandCrossReference}) {
      size_t before = boxes_->shown.size();
      w.Action(command)->setEnabled(true);
      w.Action(command)->trigger();
      QCOMPARE(boxes_->shown.size(), before + 1);
      QCOMPARE(boxes_->shown.back().text, QString("Cannot find classifier for iris\n"));
      QCOMPARE(w.Options().MinCases, min_cases);
    }
  }

  void helpWindowShowsTheBuiltInPage() {
    MainWindow& w = Window();
    // A help page in the data folder must not be the one shown.
    testing::WriteFile(FolderPath(), "trevik-help.html", "<html><body>planted</body></html>");
    QDir::setCurrent(folder_->path());
    w.Action(CommandHelp)->trigger();
    auto* help = qobject_cast<HelpWindow*>(w.HelpWindow());
    QVERIFY(help != nullptr);
    QVERIFY(help->isVisible());
    QCOMPARE(help->Browser()->source().scheme(), QString("qrc"));
    const QString text = help->Browser()->toPlainText();
    QVERIFY(!text.contains("planted"));
    for (const char* topic : {"Data set files", "Construction options", "Windows", "command-line tool"}) {
      QVERIFY2(text.contains(topic), topic);
    }
    QFile page(HelpPageResource);
    QVERIFY(page.open(QIODevice::ReadOnly));
  }

  void realBoxesShowPlainText() {
    QtMessageBoxes boxes;
    QString seen_text;
    Qt::TextFormat seen_format = Qt::AutoText;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      seen_text = box->text();
      seen_format = box->textFormat();
      box->button(QMessageBox::Retry)->click();
    });
    BoxAnswer answer =
        boxes.Show(&Window(), MessageIcon::Error, "Error", "File <b>x</b>.out\n", BoxButtons::RetryCancel);
    QVERIFY(answer == BoxAnswer::Retry);
    QCOMPARE(seen_text, QString("File <b>x</b>.out\n"));
    QCOMPARE(seen_format, Qt::PlainText);
  }
};

}  // namespace trevik

QTEST_MAIN(trevik::MainWindowGuiTest)
#include "main_window_gui_test.moc"
