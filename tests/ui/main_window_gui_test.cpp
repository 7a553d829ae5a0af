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
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <clocale>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/settings_file.h"
#include "run/job_state.h"
#include "support/input_support.h"
#include "support/test_support.h"
#include "ui/desktop_memory.h"
#include "ui/dialog_title.h"
#include "ui/help_page.h"
#include "ui/help_window.h"
#include "ui/import_dialog.h"
#include "ui/main_window.h"
#include "ui/options_dialog.h"
#include "ui/print_report.h"
#include "ui/res_window.h"
#include "ui/value_dialogs.h"
#include "ui/xref_windows.h"

namespace trevik {
namespace {

// What a test can ask about one box afterwards. `owner` is a plain pointer that the record does
// not own; a null one means that the caller named no window to put the box over.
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
    // The box is recorded before `answer` runs, so an answer function may change files or flags
    // and the record still shows what was asked. The reference it gets lasts until the next box is
    // added, since push_back can move the elements.
    shown.push_back({owner, icon, caption, text, buttons});
    return answer ? answer(shown.back()) : BoxAnswer::Ok;
  }
  std::vector<ShownBox> shown;
  // Left empty, the answer is Ok whatever buttons were asked for, so a test that expects a Yes/No
  // or Retry/Cancel question has to set it.
  std::function<BoxAnswer(const ShownBox&)> answer;
};

// A fresh writable copy of a repository data set; returns the .data path,
// or an empty one (which no window accepts) when it cannot be copied.
QString CopyDataSet(const QTemporaryDir& folder, const std::string& name, const std::string& stem) {
  // `name` picks the source in the repository and `stem` names the copies: "iris" and "iris" give
  // iris.data and its companions in `folder`.
  const std::string to = folder.path().toStdString() + "/" + stem;
  if (!testing::CopyDataSetFiles(testing::DatasetFolder(name) + "/" + name, to)) return QString();
  return QString::fromStdString(to + ".data");
}

std::string ReadText(const std::string& path) { return testing::ReadFile(path); }
bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// The pattern the six commands show, read back from their actions.
QString ShownPattern(const MainWindow& window) {
  QString pattern;
  // One letter per command in the order of PatternCommands, Y when its action is enabled. The
  // first three are Locate Data, Construct Classifier and Stop, so "NNYNNN" means that only Stop
  // can be chosen.
  for (int command : PatternCommands) pattern += window.Action(command)->isEnabled() ? 'Y' : 'N';
  return pattern;
}

// The letter after a menu text's '&' ("&&" is an ampersand), lower case.
QChar Mnemonic(const QString& text) {
  // Stops one short of the end, so a last '&' has no letter and is passed over. "&&" is skipped as
  // a pair: "A && &B" gives 'b', and "Recent &Data Sets" gives 'd'.
  for (int i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return text[i + 1].toLower();
  }
  return QChar();
}

// Every item of `actions` (and of their submenus) has a letter of its own.
void ExpectUniqueMnemonics(const QList<QAction*>& actions, const QString& where) {
  // A fresh set per call: two menus may share a letter, two items of one menu may not. The
  // recursion passes the path so far, so a failure reads like "main window > &File > &Stop repeats
  // its menu's mnemonic".
  QSet<QChar> seen;
  for (QAction* action : actions) {
    if (action->isSeparator()) continue;
    const QString item = where + " > " + action->text();
    const QChar letter = Mnemonic(action->text());
    // QVERIFY2 returns from this function only; the failure is recorded and the caller's next
    // statement still runs.
    QVERIFY2(!letter.isNull(), qPrintable(item + " has no mnemonic"));
    QVERIFY2(!seen.contains(letter), qPrintable(item + " repeats its menu's mnemonic"));
    seen.insert(letter);
    if (action->menu() != nullptr) ExpectUniqueMnemonics(action->menu()->actions(), item);
  }
}

// A fixed-size dialog shows its whole title: at least the title's text in
// a bold title font beside an icon and a close button; it offers no
// minimise or maximise.
void ExpectWholeTitle(const QWidget& dialog) {
  QFont bold = QApplication::font();
  bold.setBold(true);
  const QFontMetrics metrics(bold);
  // Four font heights are the allowance for the icon, the close button and the gaps: a title of
  // 180 pixels in a font 18 high needs 180 + 72 = 252.
  const int needed = metrics.horizontalAdvance(dialog.windowTitle()) + 4 * metrics.height();
  QVERIFY2(dialog.width() >= needed,
           qPrintable(QString("%1: %2 < %3").arg(dialog.windowTitle()).arg(dialog.width()).arg(needed)));
  const Qt::WindowFlags flags = dialog.windowFlags();
  QVERIFY(flags & Qt::WindowCloseButtonHint);
  QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
}

// Has the shape of an options dialog runner, so tests pass it straight to SetOptionsDialogRunner.
// The dialog is clicked without being run modally, and the result is true only if its own OK
// handling accepted it.
bool ClickOkAndAccept(OptionsDialog& dialog) {
  QTest::mouseClick(dialog.Button(OptionsDialog::ButtonOk), Qt::LeftButton);
  return dialog.result() == QDialog::Accepted;
}

}  // namespace

// init and cleanup run around each test and around each row of a data-driven one, so windows,
// recorded boxes and files are not shared. A run goes on after the command that starts it returns;
// tests make a QSignalSpy on RunFinished first and then call WaitForRun. The current directory
// belongs to the whole process, so cleanup moves it out of the data folder.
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
    // A run that has already ended left its signal in the spy, and waiting for another would time
    // out. takeFirst removes the outcome, so the same spy can serve the next run; -1 means that
    // nothing came in time.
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
    // The window goes first: it was given a reference to the boxes and may still use it while it
    // closes down.
    window_.reset();
    boxes_.reset();
    folder_.reset();
  }

  // Pins the shell as it stands before a data set is located. Toolbar and menus are compared entry
  // by entry, so a command that is added, moved or renamed has to be entered in the lists here as
  // well.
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
    // An empty string stands for a separator, so the eleven entries are four separators and seven
    // buttons. The size is checked first, which keeps the index inside both lists.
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
        {"&Locate Data", "&Import Data...", "Recent &Data Sets", "", "&Construct Classifier", "&Stop",
         "&Review Output", "", "&Use Classifier", "", "&X-Reference", "&Tree Picture", "", "&Exit"},
        {"&names file", "&costs file"},
        {"&Help", "&About Trevik"}};
    const QStringList titles = {"&File", "&Edit", "&Help"};
    for (int p = 0; p < 3; ++p) {
      QCOMPARE(popups[p]->text(), titles[p]);
      const QList<QAction*> actions = popups[p]->menu()->actions();
      // The same convention as for the toolbar: File has 14 entries, of which 4 are separators. A
      // separator has no text to compare, hence the condition below.
      QCOMPARE(actions.size(), items[p].size());
      for (int i = 0; i < actions.size(); ++i) {
        QCOMPARE(actions[i]->isSeparator(), items[p][i].isEmpty());
        if (!actions[i]->isSeparator()) QCOMPARE(actions[i]->text(), items[p][i]);
      }
    }
  }

  // `file` is the name that is chosen, `stem` what the window should make of it. Only a lower-case
  // .data is cut off, and a name with tags and an entity has to come through unchanged.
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
    // The files are copied under the stem and the data file then gets the name under test. For
    // "x.DATA" that leaves x.DATA.names and x.DATA but no x.DATA.data; in the other rows the
    // rename changes nothing.
    std::string to = FolderPath() + "/" + stem.toStdString();
    QVERIFY(testing::CopyDataSetFiles(testing::DatasetFolder("iris") + "/iris", to));
    std::filesystem::remove(to + ".test");
    std::filesystem::rename(to + ".data", FolderPath() + "/" + file.toStdString());
    // Starting elsewhere makes the check below prove that LocateDataSet itself changed the current
    // directory. canonicalPath is compared there because the temporary folder may be reached
    // through a symbolic link.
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
    // CommandPattern is the state that was asked for, ShownPattern what the actions offer once
    // missing files are taken into account: Review Output, Use Classifier and Cross-Reference stay
    // off until there is something to open.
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
        // Each comparison adds 0 or 1, so these count pixels. The ranges allow for some white
        // mixed in, and no pixel fits two of them: (155, 155, 155) fails the green limit of the
        // red and the red limit of the navy.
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
    // The presence is read again first, and setting the pattern then works out the actions from
    // it. A .rules file is enough as a classifier, without a .tree.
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
    // Taken by position from the line above: the third field is 25, the sixth 0.1, the seventh 3
    // and the tenth 77.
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
    // The settings line carries the options in one string, so a single comparison catches one left
    // over from iris, such as RuleSets or the seed 77.
    QCOMPARE(SettingsLine(w.Options()), SettingsLine(expected));
  }

  // FIFOs in the places of the settings and test files are never waited
  // on: the settings give a warning and the defaults, the test file counts
  // as missing.
  void filesThatAreNotRegularAreNotWaitedOn() {
    MainWindow& w = Window();
    const QString data = CopyDataSet(*folder_, "iris", "iris");
    QVERIFY(!data.isEmpty());
    // mkfifo fails where a file already exists, so a copied test file has to go first.
    std::filesystem::remove(FolderPath() + "/iris.test");
    QCOMPARE(::mkfifo((FolderPath() + "/iris.test").c_str(), 0600), 0);
    QCOMPARE(::mkfifo((FolderPath() + "/iris.set").c_str(), 0600), 0);
    // Set away from its default, so that the comparison below shows the options were reset and not
    // just left alone.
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
    // The dialog works on the window's options by reference: a click shows in `o` at once, without
    // OK. That is why the steps can test `o` straight after a click, and why Cancel undoes
    // nothing.
    OptionsDialog dialog(&w, o, *boxes_);
    dialog.show();
    auto field = [&](OptionsDialog::FieldId id) { return dialog.Field(id); };
    using F = OptionsDialog;
    // One click and what must hold after it. The lists name only what this click is expected to
    // set, enable or disable; empty ones mean that the options alone are looked at.
    struct Step {
      OptionControl control;
      std::function<bool()> options_hold;
      // Fields whose text and enabling the click sets.
      std::vector<std::tuple<F::FieldId, QString, bool>> fields;
      std::vector<std::pair<OptionControl, bool>> enabled;  // check boxes that can be disabled
    };
    // The order matters, as each step starts from what the one before left. Rulesets on frees Sort
    // by utility, which goes to 5 bands, 0 and 5 again; Rulesets off then has to bring the bands
    // to 0 and disable the box. The sample is kept as a fraction and shown in percent, 0.5 as
    // "50".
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
    // An odd number of clicks leaves a mark: Subsets and Cross-validate had one click, Winnow and
    // Use sample two. Lock sample had one, but went off together with the sample.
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
    // Keys go through the field's filter one at a time: 'x' and 'a' are refused, "1.5" and the
    // blank stay.
    QTest::keyClicks(field(F::FieldMinCases), "x1.5 a");
    QCOMPARE(field(F::FieldMinCases)->text(), QString("1.5 "));

    // Defaults: everything back except Folds; the folds field empties with
    // cross-validation off.
    QTest::mouseClick(dialog.Button(F::ButtonDefaults), Qt::LeftButton);
    // Folds is 10 and not the 7 typed above: ticking Cross-validate stored 10, and the typed text
    // had not been taken into the options, as OK was not pressed.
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
    // Controls sit at their places in dialog units, shifted right together
    // when the dialog is widened to its title.
    auto units = [&](int x, int y, int width, int height) {
      // Turns dialog units into pixels with the dialog's own factors. The shift goes on x alone:
      // with 2 pixels to a unit and a shift of 10, an x of 12 becomes 34 while a width of 38 stays
      // 76.
      return QRect(qRound(x * dialog.UnitWidth()) + dialog.ContentShift(), qRound(y * dialog.UnitHeight()),
                   qRound(width * dialog.UnitWidth()), qRound(height * dialog.UnitHeight()));
    };
    QCOMPARE(dialog.height(), units(0, 0, 148, 250).height());
    QCOMPARE(dialog.width(), std::max(units(0, 0, 148, 250).width(), TitleFitWidth(dialog, 0)));
    // The extra width is split evenly: if 148 units are 296 pixels and the title needs 320, the
    // shift is 12.
    QCOMPARE(dialog.ContentShift(), (dialog.width() - units(0, 0, 148, 250).width()) / 2);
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
      // Either the whole text fits, or the box already reaches, within 3 pixels, the place 88
      // units across; a text cut short anywhere before that fails.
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

  // Each field is tried at or beyond a limit of its range, and some are left empty. A value
  // outside brings the box and the default, an end of the range is taken, and an empty field keeps
  // what the option had.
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
    // The pruning CF is typed in percent and stored as a fraction: 0 stays 0, 100 becomes 1, and
    // the refused 101 gives the default 25, stored as 0.25.
    QTest::newRow("CF 0") << "" << int(OptionsDialog::FieldPruningCF) << "0"
                          << ""
                          << "0";
    QTest::newRow("CF 101") << "" << int(OptionsDialog::FieldPruningCF) << "101" << cf << "0.25";
    QTest::newRow("CF empty keeps it") << "" << int(OptionsDialog::FieldPruningCF) << ""
                                       << ""
                                       << "0.25";
    QTest::newRow("minimum 0") << "" << int(OptionsDialog::FieldMinCases) << "0" << minimum << "2";
    // The settings line writes a million as 1e+06, so the result is compared in that form.
    QTest::newRow("minimum 1e6") << "" << int(OptionsDialog::FieldMinCases) << "1000000"
                                 << ""
                                 << "1e+06";
    QTest::newRow("minimum 2.5") << "" << int(OptionsDialog::FieldMinCases) << "2.5"
                                 << ""
                                 << "2.5";
    QTest::newRow("sample 99.5") << "sample" << int(OptionsDialog::FieldSample) << "99.5" << sample << "0.5";
    // The result 0.5 is the default of 50 percent; a typed 0.5 taken as it is would be stored as
    // 0.005.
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
    // The switches are clicked rather than set in `o`, since the click is also what enables the
    // field; a disabled one takes no keys. Bands need two clicks, as Sort by utility is off until
    // Rulesets is on.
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
    // Makes sure that the whole text got into the field: the range is judged at OK, not while
    // typing.
    QCOMPARE(edit->text(), typed);
    QTest::mouseClick(dialog.Button(OptionsDialog::ButtonOk), Qt::LeftButton);
    // OK accepts even an out-of-range value, after the box has said which default took its place.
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
    // Zero-based places in the line split at blanks: by default, place 5 holds 0.25 for
    // FieldPruningCF.
    const std::map<int, int> settings_field = {
        {OptionsDialog::FieldTrials, 2},   {OptionsDialog::FieldPruningCF, 5},
        {OptionsDialog::FieldMinCases, 6}, {OptionsDialog::FieldSample, 8},
        {OptionsDialog::FieldFolds, 12},   {OptionsDialog::FieldBands, 13},
    };
    // trimmed() is for a field at the end of the line, which may carry the line break.
    QCOMPARE(line[settings_field.at(field)].trimmed(), result);
    // Options whose switch is off are stored as 1 trial and 1 fold.
    if (set_up != "boost") QCOMPARE(o.Trials, 1);
    if (set_up != "xval") QCOMPARE(o.Folds, 1);
  }

  // One plain tree and one boosted run with costs, so that 10 trials and a costs file go through
  // the same checks as the simplest case.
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
    // The runner takes the place of the modal dialog, so nothing waits for a user inside
    // trigger(); the Boost click still goes through the dialog's own check box.
    w.SetOptionsDialogRunner([&](OptionsDialog& dialog) {
      if (boost) QTest::mouseClick(dialog.CheckBox(OptionControl::Boost), Qt::LeftButton);
      return ClickOkAndAccept(dialog);
    });
    // A spy records from the moment it is made, so all three are set up before the command.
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
    // Boost alone was clicked, so Trials is 10 or 1, and Folds is the 1 that stands for no
    // cross-validation.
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
    // Looks for `order` inside `seen` with gaps allowed: `next` moves on only when the stage is
    // the one awaited. With A, C, C, S against A, C, S the second C is passed over; a stage that
    // is missing or out of order leaves `next` short of the end.
    for (int stage : seen) next += next < order.size() && stage == order[next];
    QString seen_text;
    for (int stage : seen) seen_text += QString::number(stage) + ' ';
    QVERIFY2(next == order.size(), qPrintable("stages seen: " + seen_text));
    // The bar moved up to 100 % and went back to 0 for a new stage.
    QList<int> shown;
    for (const QList<QVariant>& position : positions) shown << position.at(0).toInt();
    QVERIFY(shown.contains(100));
    // The search for 0 starts at the first 100. indexOf gives -1 when none follows, so a result
    // above 0 means that the bar did go back.
    QVERIFY(shown.indexOf(0, shown.indexOf(100)) > 0);
    for (int i = 1; i < shown.size(); ++i) QVERIFY(shown[i] != shown[i - 1]);

    // The report opened in the viewer.
    auto* viewer = qobject_cast<ResWindow*>(w.OutputViewer());
    QVERIFY(viewer != nullptr);
    QCOMPARE(viewer->windowTitle(), QString(" Results for iris"));
    const std::string report = ReadText(FolderPath() + "/iris.out");
    QCOMPARE(viewer->Lines().size(), StyleReport(report).size());
    // rfind from position 0 can match only there, so this tests how the report begins.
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
    // No runner is set here, so trigger() blocks in the dialog's own event loop. The timer is
    // armed first and fires inside that loop; it has to close the dialog, or trigger() would not
    // return. dialog_seen stays false if no options dialog was up.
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
    // Cancelling leaves no settings file; OK writes it before the run.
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
      // Acts on the first reading stage alone. The second run below can show that stage again with
      // this handler still connected, and it must not overwrite what was noted.
      if (stage != StageReadingTraining || !pattern_after_stop.isEmpty()) return;
      w.Action(CommandStop)->trigger();
      pattern_after_stop = ShownPattern(w);
      bar_after_stop = w.ProgressBar() != nullptr;
    });
    w.Action(CommandConstruct)->trigger();
    QCOMPARE(WaitForRun(finished), int(JobOutcome::Stopped));
    // Once Stop is chosen no command is offered, not even Stop again, until the run has ended and
    // the ready pattern is back.
    QCOMPARE(pattern_after_stop, QString("NNNNNN"));
    QVERIFY(!bar_after_stop);
    QCOMPARE(w.CommandPattern(), std::string("YYNYYY"));
    QVERIFY(w.OutputViewer() == nullptr);           // a stopped run opens no viewer
    QCOMPARE(w.StatusText(0), QString("Stopped"));  // which is said where the stage was
    QVERIFY(w.StatusText(2).isEmpty());
    const std::string report = ReadText(FolderPath() + "/letter.out");
    QVERIFY(report.rfind("\nTrevik [Release 1.16]", 0) == 0);
    // The report was opened and headed, but the stop came too early for its "Read " line and for a
    // tree.
    QVERIFY(report.find("Read ") == std::string::npos);
    QVERIFY(!Exists(FolderPath() + "/letter.tree"));
    // The next run starts afresh and completes.
    w.Options().Boost = false;
    w.Action(CommandConstruct)->trigger();
    QVERIFY(w.JobRunning());
    // This run is stopped too, right after the command returns instead of at a stage. Its outcome
    // is the second one taken from the same spy.
    w.Action(CommandStop)->trigger();
    QCOMPARE(WaitForRun(finished), int(JobOutcome::Stopped));
  }

  void closingDuringARunWaitsForItsEnd() {
    MainWindow& w = Window();
    QVERIFY(w.LocateDataSet(CopyDataSet(*folder_, "letter", "letter")));
    w.SetOptionsDialogRunner(ClickOkAndAccept);
    QSignalSpy closed(&w, &MainWindow::Closed);
    QSignalSpy finished(&w, &MainWindow::RunFinished);
    // Captured by reference, so the handler below can turn the answer from No to Yes between its
    // two calls of close().
    BoxAnswer answer = BoxAnswer::No;
    boxes_->answer = [&](const ShownBox&) { return answer; };
    // Both start at the value that fails, so a handler that never ran cannot pass.
    bool closed_at_once = true, refused_runs_on = false;
    connect(&w, &MainWindow::StageShown, this, [&](int stage) {
      if (stage != StageReadingTraining || !finished.isEmpty() || refused_runs_on) return;
      // Asked first: No keeps the window and the run.
      refused_runs_on = !w.close() && w.isVisible() && w.CommandPattern() == PatternRunning;
      // The first close() met No and changed nothing. The second gets Yes but is refused as well,
      // since the run has still to stop; the window closes by itself afterwards and emits Closed.
      answer = BoxAnswer::Yes;
      closed_at_once = w.close();
    });
    w.Action(CommandConstruct)->trigger();
    // RunFinished is expected to have come by the time Closed does, so this one wait covers both.
    QVERIFY(closed.wait(120000));
    QVERIFY(refused_runs_on);
    QCOMPARE(int(boxes_->shown.size()), 2);
    QCOMPARE(boxes_->shown[0].text, QString(StopAndCloseQuestion));
    QVERIFY(boxes_->shown[0].buttons == BoxButtons::YesNo);
    QVERIFY(!closed_at_once);  // Yes only asked the run to stop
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
    // On Retry the folder is removed before the answer is given, so the second attempt can open
    // iris.out and one box is enough. On Cancel it stays, and the run ends as Failed.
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
    // With Cancel the path is still the folder, so it exists but is no regular file.
    QCOMPARE(std::filesystem::is_regular_file(out), retry);
  }

  // Another run holding the data set (here its lock taken by the test):
  // this one ends at once with a box, touching nothing.
  void secondRunOfADataSetIsRefused() {
    MainWindow& w = Window();
    QVERIFY(w.LocateDataSet(CopyDataSet(*folder_, "iris", "iris")));
    const std::string out = FolderPath() + "/iris.out";
    testing::WriteFile(FolderPath(), "iris.out", "the other run's report\n");
    // A flock belongs to the open file, not to the process, so a lock taken through this
    // descriptor also holds off a run in the same program. `other` has to stay open until that run
    // has ended.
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
    // The old text is still whole, so the run gave up before emptying the file.
    QCOMPARE(QString::fromStdString(ReadText(out)), QString("the other run's report\n"));
    QVERIFY(!Exists(FolderPath() + "/iris.tree"));
  }

  void editCommands() {
    MainWindow& w = Window();
    QVERIFY(w.LocateDataSet(CopyDataSet(*folder_, "iris", "iris")));
    std::vector<std::pair<QString, QStringList>> started;
    bool starts = true;
    std::vector<EditorCommand> editors = {
        {{"/usr/bin/first-editor"}, false, "first"},
        {{"/usr/local/bin/second-editor", "--new-window"}, false, "second"}};
    // The first function lists the editors to try, the second starts one. Both look at the test's
    // variables by reference, so clearing `editors` or turning `starts` off later takes effect
    // without a new launcher, and no real program is started.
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
    // The editor's own arguments come first and the file last.
    QCOMPARE(started[1].second, (QStringList{"--new-window", folder + "/iris.names"}));
    // None installed.
    editors.clear();
    w.Action(CommandEditNames)->trigger();
    // Two boxes: one after both editors failed, one for the empty list.
    QCOMPARE(int(boxes_->shown.size()), 2);
    for (const ShownBox& box : boxes_->shown) {
      // What failed, then how to choose an editor.
      QVERIFY(box.text.startsWith("Cannot find a text editor\n"));
      QVERIFY(box.text.contains("VISUAL"));
      QCOMPARE(box.caption, QString("iris.names"));
      QVERIFY(box.icon == MessageIcon::Warning);
    }

    // The folder has gone: no costs file can be made.
    boxes_->shown.clear();
    std::filesystem::remove_all(FolderPath());
    w.Action(CommandEditCosts)->trigger();
    // Just one box, though no editor is installed either: the command stops at the failed write
    // and does not go on to look for one.
    QCOMPARE(int(boxes_->shown.size()), 1);
    QCOMPARE(boxes_->shown[0].text, QString("Cannot write to file iris.costs\n"));
    QCOMPARE(boxes_->shown[0].caption, QString("Error"));
  }

  void messagesOfTheOtherCommands() {
    MainWindow& w = Window();
    // Construct Classifier with no data set.
    w.SetOptionsDialogRunner(ClickOkAndAccept);
    // Called directly, because the action is off without a data set and a disabled QAction ignores
    // trigger(). The command's own check is what is tested.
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
      // Enabled by force, since the missing classifier keeps both actions off; this way the check
      // inside the command is reached.
      w.Action(command)->setEnabled(true);
      w.Action(command)->trigger();
      QCOMPARE(boxes_->shown.size(), before + 1);
      QCOMPARE(boxes_->shown.back().text, QString("Cannot find classifier for iris\n"));
      QCOMPARE(w.Options().MinCases, min_cases);
    }
  }

  void helpWindowShowsTheBuiltInPage() {
    MainWindow& w = Window();
    // A guide in the data folder must not be the one shown.
    testing::WriteFile(FolderPath(), "guide.md", "# planted\n");
    // The planted guide.md lies in the current directory, where a relative name would find it. The
    // qrc scheme and the missing word "planted" show that the page came from the program's own
    // resources.
    QDir::setCurrent(folder_->path());
    w.Action(CommandHelp)->trigger();
    auto* help = qobject_cast<HelpWindow*>(w.HelpWindow());
    QVERIFY(help != nullptr);
    QVERIFY(help->isVisible());
    QCOMPARE(help->Browser()->source().scheme(), QString("qrc"));
    const QString text = help->Browser()->toPlainText();
    QVERIFY(!text.contains("planted"));
    for (const char* topic :
         {"Reading the report", "Choosing options", "The files", "The command-line tool"}) {
      QVERIFY2(text.contains(topic), topic);
    }
    QCOMPARE(help->SectionAtTop(), QString(HelpMainWindow));
  }

  // F1 in each window, or in a dialog it shows, opens the guide at the
  // section about it; over a modal dialog the help window takes input too.
  void f1OpensTheSectionOfEachWindow() {
    MainWindow& w = Window();
    QVERIFY(w.LocateDataSet(CopyDataSet(*folder_, "iris", "iris")));
    auto help = [&w] { return qobject_cast<HelpWindow*>(w.HelpWindow()); };
    auto press_f1 = [](QWidget* widget) {
      // Real keys go to the widget that has the focus, so F1 is sent there when there is one, and
      // has to work from a child widget too.
      QWidget* target = widget->focusWidget() != nullptr ? widget->focusWidget() : widget;
      QTest::keyClick(target, Qt::Key_F1);
    };
    press_f1(&w);
    QVERIFY(help() != nullptr && help()->isVisible());
    QCOMPARE(help()->SectionAtTop(), QString(HelpMainWindow));

    // The options dialog, run modally as Construct Classifier runs it.
    QString in_dialog;
    bool owned_by_dialog = false;
    bool help_takes_keys = false;
    w.SetOptionsDialogRunner([&](OptionsDialog& dialog) {
      // Queued before exec(), which blocks; the call then runs inside the dialog's event loop. The
      // Escape at its end closes the dialog, and exec() would not return without it.
      QTimer::singleShot(0, [&] {
        press_f1(&dialog);
        in_dialog = help()->SectionAtTop();
        // A modal dialog does not block windows that are its own children, so the help window has
        // to sit under the dialog for as long as that is open.
        owned_by_dialog = help()->Owner() == &dialog && help()->parentWidget() == &dialog;
        // Typed through the window system, which drops input to a window
        // that a modal dialog blocks.
        help()->SearchBox()->clear();
        help()->SearchBox()->setFocus();
        for (char c : std::string("winnow")) QTest::keyClick(help()->windowHandle(), c);
        help_takes_keys = help()->SearchBox()->text() == "winnow";
        QTest::keyClick(&dialog, Qt::Key_Escape);
      });
      return dialog.exec() == QDialog::Accepted;
    });
    w.Action(CommandConstruct)->trigger();
    QCOMPARE(in_dialog, QString(HelpOptionsDialog));
    QVERIFY(owned_by_dialog);
    QVERIFY(help_takes_keys);
    // The dialog has gone: the help window stays, a window of its own again.
    QVERIFY(help() != nullptr && help()->isVisible());
    QVERIFY(help()->Owner() == nullptr && help()->parentWidget() == nullptr);

    // File > Import Data's dialog, on the example table.
    QString in_import;
    const std::string csv = FolderPath() + "/customers.csv";
    // Copied into the scratch folder, because an import writes its files beside the source.
    std::filesystem::copy_file(std::string(TREVIK_SOURCE_DIR) + "/examples/customers/customers.csv", csv);
    w.SetImportDialogRunner([&](ImportDialog& dialog) {
      QTimer::singleShot(0, [&] {
        press_f1(&dialog);
        in_import = help()->SectionAtTop();
        // reject() lets exec() return and makes this a cancelled import, so iris stays located for
        // the run below.
        dialog.reject();
      });
      return dialog.exec() == QDialog::Accepted;
    });
    QVERIFY(!w.ImportDataFile(QString::fromStdString(csv)));
    QCOMPARE(in_import, QString(HelpImport));

    // A run: the output viewer and the tree picture.
    w.SetOptionsDialogRunner(ClickOkAndAccept);
    QSignalSpy finished(&w, &MainWindow::RunFinished);
    // This run makes the report and the tree that the viewer, the tree picture, Use Classifier and
    // X-Reference below depend on.
    w.Action(CommandConstruct)->trigger();
    QCOMPARE(WaitForRun(finished), int(JobOutcome::Completed));
    QVERIFY(w.OutputViewer() != nullptr);
    press_f1(w.OutputViewer());
    QCOMPARE(help()->SectionAtTop(), QString(HelpOutputViewer));
    w.Action(CommandTreePicture)->trigger();
    QVERIFY(w.tree_picture_window != nullptr);
    press_f1(w.tree_picture_window);
    QCOMPARE(help()->SectionAtTop(), QString(HelpTreePicture));

    // Use Classifier: F1 in the first value dialog, then Cancel ends it.
    QString in_prediction;
    QTimer::singleShot(0, [&] {
      QWidget* dialog = QApplication::activeModalWidget();
      if (dialog == nullptr) return;
      press_f1(dialog);
      in_prediction = help()->SectionAtTop();
      QTest::keyClick(dialog, Qt::Key_Escape);
    });
    w.Action(CommandUseClassifier)->trigger();
    QCOMPARE(in_prediction, QString(HelpPrediction));

    // X-Reference: F1 in the file dialog, then OK opens the window.
    QString in_file_dialog;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      press_f1(dialog);
      in_file_dialog = help()->SectionAtTop();
      // Accepted, unlike the dialogs before it, since the cross-reference window is wanted next.
      dialog->accept();
    });
    w.Action(CommandCrossReference)->trigger();
    QCOMPARE(in_file_dialog, QString(HelpCrossReference));
    QVERIFY(w.cross_reference_window != nullptr);
    press_f1(&w);  // back to the main window's own section first
    QCOMPARE(help()->SectionAtTop(), QString(HelpMainWindow));
    press_f1(w.cross_reference_window);
    QCOMPARE(help()->SectionAtTop(), QString(HelpCrossReference));
    QVERIFY(boxes_->shown.empty());
  }

  // The file list and the commands follow files that come and go while the
  // window is shown, and a folder that goes and comes back.
  void fileListFollowsTheFilesOnDisk() {
    MainWindow& w = Window();
    QVERIFY(w.LocateDataSet(CopyDataSet(*folder_, "iris", "iris")));
    // PaintedPresence is what was last drawn. Painting and the notice of a changed folder come
    // through the event loop, so QTRY_VERIFY repeats the check while events are handled.
    QTRY_VERIFY(w.PaintedPresence()[RowData]);
    QVERIFY(!w.PaintedPresence()[RowCosts]);
    QVERIFY(!w.Action(CommandReviewOutput)->isEnabled());
    QVERIFY(!w.Action(CommandUseClassifier)->isEnabled());

    testing::WriteFile(FolderPath(), "iris.costs", "| costs file for iris\n\n");
    testing::WriteFile(FolderPath(), "iris.out", "report\n");
    testing::WriteFile(FolderPath(), "iris.tree", "tree\n");
    QTRY_VERIFY(w.PaintedPresence()[RowCosts] && w.PaintedPresence()[RowOut] && w.PaintedPresence()[RowTree]);
    QTRY_VERIFY(w.Action(CommandReviewOutput)->isEnabled());
    // Not waited for: the other two commands have to be on by the time Review Output is.
    QVERIFY(w.Action(CommandUseClassifier)->isEnabled());
    QVERIFY(w.Action(CommandCrossReference)->isEnabled());

    std::filesystem::remove(FolderPath() + "/iris.out");
    QTRY_VERIFY(!w.Action(CommandReviewOutput)->isEnabled());
    QVERIFY(!w.PaintedPresence()[RowOut]);

    // The folder goes: every row grey, and only Locate and Construct stay.
    QDir::setCurrent(QDir::tempPath());
    // The process has just left this folder, which locating the data set had made the current one.
    std::filesystem::remove_all(FolderPath());
    QTRY_VERIFY(
        std::none_of(w.PaintedPresence().begin(), w.PaintedPresence().end(), [](bool p) { return p; }));
    QTRY_COMPARE(ShownPattern(w), QString("YYNNNN"));

    // It comes back: coming back to the window finds it, and it is watched again.
    std::filesystem::create_directory(FolderPath());
    CopyDataSet(*folder_, "iris", "iris");
    // The event is sent by hand, as nothing here changes the active window; sendEvent delivers it
    // before returning, so it may live on the stack.
    QEvent activated(QEvent::ActivationChange);
    QApplication::sendEvent(&w, &activated);
    QTRY_VERIFY(w.PaintedPresence()[RowNames]);
    // A new file in the recreated folder, noticed without another activation, shows that watching
    // has started again.
    testing::WriteFile(FolderPath(), "iris.rules", "rules\n");
    QTRY_VERIFY(w.Action(CommandUseClassifier)->isEnabled());
  }

  void menusHaveUniqueMnemonics() {
    MainWindow& w = Window();
    QVERIFY(w.LocateDataSet(CopyDataSet(*folder_, "iris", "iris")));
    QVERIFY(w.LocateDataSet(CopyDataSet(*folder_, "glass", "glass")));
    QCOMPARE(w.RecentMenu()->actions().size(), 4);  // two data sets, a separator, Clear
    ExpectUniqueMnemonics(w.menuBar()->actions(), "main window");
    testing::WriteFile(FolderPath(), "glass.out", "\nTrevik [Release 1.16]\n-----\n\nOptions:\n");
    w.RefreshFilePresence();
    w.SetCommandStates(PatternReady);
    w.ReviewOutput();
    auto* viewer = qobject_cast<QMainWindow*>(w.OutputViewer());
    QVERIFY(viewer != nullptr);
    ExpectUniqueMnemonics(viewer->menuBar()->actions(), "viewer");
  }

  void fixedSizeDialogsShowTheirWholeTitle() {
    MainWindow& w = Window();
    OptionsDialog options(&w, w.Options(), *boxes_);
    ExpectWholeTitle(options);
    XRefFileDialog files(&w, XRefAvailable{false, true, true, true}, XRefDataFile);
    ExpectWholeTitle(files);
    PrintProgressDialog printing("iris.out", &w);
    ExpectWholeTitle(printing);
    // A value dialog is titled with the attribute's name, however long.
    std::unique_ptr<JobState> job = testing::ReadNamesText<JobState>(
        "yes, no.\nthe colour of the flower as seen in daylight: red, green.\nthe weight of the whole plant "
        "in "
        "grams when dry: continuous.\n");
    QVERIFY(job != nullptr);
    // Attributes are counted from 1 in the names text above: 1 is the colour with its two values,
    // 2 the continuous weight.
    DiscreteValueDialog discrete(&w, *job, 1, 0);
    discrete.show();
    ExpectWholeTitle(discrete);
    QVERIFY(discrete.Hint() != nullptr && discrete.Hint()->text().startsWith("Discrete values"));
    discrete.reject();
    ContinuousValueDialog continuous(&w, &w, *boxes_, *job, 2, UnknownValue());
    continuous.show();
    ExpectWholeTitle(continuous);
    continuous.reject();
    // The controls keep their layout, centred in the wider dialog.
    const QRect ok = discrete.Button(DiscreteValueDialog::OkId)->geometry();
    const QRect cancel = discrete.Button(DiscreteValueDialog::CancelId)->geometry();
    // right() is the last pixel inside, hence the 1: in a dialog 300 wide with OK starting at 40
    // and Cancel ending at 259, both gaps are 40. Two pixels are allowed for rounding.
    QVERIFY(std::abs(ok.left() - (discrete.width() - 1 - cancel.right())) <= 2);
  }

  void shortcutsTriggerTheirCommands() {
    MainWindow& w = Window();
    // Shortcuts reach a window's actions only while it is active, so the test waits for that
    // before it sends keys.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    const QString letter = CopyDataSet(*folder_, "letter", "letter");
    int chooser_calls = 0;
    // Replaces the file dialog and hands back the letter data set; `chooser_calls` shows that
    // Ctrl+O reached Locate Data once.
    w.SetDataFileChooser([&](const QString&) {
      ++chooser_calls;
      return letter;
    });
    QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(chooser_calls, 1);
    QCOMPARE(w.FileStem(), std::string("letter"));

    int dialogs = 0;
    // Returning false stands for Cancel, so F5 and Ctrl+B each open the dialog without starting a
    // run.
    w.SetOptionsDialogRunner([&](OptionsDialog&) {
      ++dialogs;
      return false;
    });
    QTest::keyClick(&w, Qt::Key_F5);
    QTest::keyClick(&w, Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(dialogs, 2);

    // Escape during a run asks first: No lets it run on, Yes stops it.
    w.SetOptionsDialogRunner(ClickOkAndAccept);
    QSignalSpy finished(&w, &MainWindow::RunFinished);
    // One answer is used up per box, from the front, so the list has to be as long as the number
    // of questions: No for the first Escape, Yes for the second.
    std::vector<BoxAnswer> answers = {BoxAnswer::No, BoxAnswer::Yes};
    boxes_->answer = [&](const ShownBox&) {
      BoxAnswer next = answers.front();
      answers.erase(answers.begin());
      return next;
    };
    QString after_no, after_yes;
    connect(&w, &MainWindow::StageShown, this, [&](int stage) {
      // Both Escapes are sent at the first reading stage, while the job runs; after_no is filled
      // by then and keeps later stages out.
      if (stage != StageReadingTraining || !after_no.isEmpty()) return;
      QTest::keyClick(&w, Qt::Key_Escape);
      after_no = ShownPattern(w);
      QTest::keyClick(&w, Qt::Key_Escape);
      after_yes = ShownPattern(w);
    });
    QTest::keyClick(&w, Qt::Key_F5);
    QCOMPARE(WaitForRun(finished), int(JobOutcome::Stopped));
    // No leaves Stop as the one command on offer; after Yes that is off as well.
    QCOMPARE(after_no, QString("NNYNNN"));
    QCOMPARE(after_yes, QString("NNNNNN"));
    QCOMPARE(int(boxes_->shown.size()), 2);
    QCOMPARE(boxes_->shown[0].text, QString(StopRunQuestion));
    QVERIFY(boxes_->shown[0].buttons == BoxButtons::YesNo);
    QTest::keyClick(&w, Qt::Key_Escape);  // no run: nothing is asked
    QCOMPARE(int(boxes_->shown.size()), 2);

    QTest::keyClick(&w, Qt::Key_F1);
    QVERIFY(w.HelpWindow() != nullptr && w.HelpWindow()->isVisible());
    w.HelpWindow()->close();
    // The help window may have become the active one, so the main window is activated again for
    // Ctrl+Q.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QSignalSpy closed(&w, &MainWindow::Closed);
    QTest::keyClick(&w, Qt::Key_Q, Qt::ControlModifier);
    QTRY_COMPARE(closed.size(), 1);  // once the stopped run's thread has ended
  }

  void argumentOpensADataSet_data() {
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("stem");   // empty: none located
    QTest::addColumn<QString>("cause");  // in the box, when one is shown
    QTest::newRow(".data") << "iris.data"
                           << "iris"
                           << "";
    QTest::newRow(".names") << "iris.names"
                            << "iris"
                            << "";
    // This file exists, so it is refused for its kind; glass.data has the right ending but was not
    // copied.
    QTest::newRow("another file") << "iris.csv"
                                  << ""
                                  << "not a data set's .data or .names file";
    QTest::newRow("missing") << "glass.data"
                             << ""
                             << "does not exist";
  }
  void argumentOpensADataSet() {
    QFETCH(QString, argument);
    QFETCH(QString, stem);
    QFETCH(QString, cause);
    CopyDataSet(*folder_, "iris", "iris");
    testing::WriteFile(FolderPath(), "iris.csv", "1,2\n");
    MainWindow& w = Window();
    // StartUp gets the program's arguments; for a refused one the box has to give the full path as
    // it was passed, along with the cause.
    w.StartUp({folder_->filePath(argument)});
    QCOMPARE(QString::fromStdString(w.FileStem()), stem);
    QCOMPARE(int(boxes_->shown.size()), cause.isEmpty() ? 0 : 1);
    if (!cause.isEmpty()) {
      QVERIFY(boxes_->shown[0].text.contains(folder_->filePath(argument)));
      QVERIFY(boxes_->shown[0].text.contains(cause));
      QCOMPARE(w.CommandPattern(), std::string(PatternNoData));
    } else {
      QCOMPARE(QDir::currentPath(), QDir(folder_->path()).canonicalPath());
      QCOMPARE(w.CommandPattern(), std::string(PatternReady));
    }
  }

  void droppedFileLocatesItsDataSet() {
    MainWindow& w = Window();
    const QString iris = CopyDataSet(*folder_, "iris", "iris");
    CopyDataSet(*folder_, "glass", "glass");
    testing::WriteFile(FolderPath(), "notes.txt", "x\n");
    // Plays the window system: a drop is sent only if the drag was accepted on entering. The
    // result says whether it was.
    const auto drag = [&](const QString& path, bool drop) {
      QMimeData data;
      data.setUrls({QUrl::fromLocalFile(path)});
      QDragEnterEvent enter(QPoint(60, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      // Cleared first, so that an accepted event means the window itself accepted it.
      enter.setAccepted(false);
      QApplication::sendEvent(&w, &enter);
      if (enter.isAccepted() && drop) {
        QDropEvent dropped(QPointF(60, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &dropped);
      }
      return enter.isAccepted();
    };
    QVERIFY(!drag(folder_->filePath("notes.txt"), true));
    QVERIFY(w.FileStem().empty());
    QVERIFY(drag(iris, true));
    QCOMPARE(w.FileStem(), std::string("iris"));
    QVERIFY(drag(folder_->filePath("glass.names"), true));
    QCOMPARE(w.FileStem(), std::string("glass"));
    // Not while a run could be disturbed: Locate Data is off then.
    w.SetCommandStates(PatternRunning);
    QVERIFY(!drag(iris, false));
  }

  // The recent data sets and the window's place, kept in a scratch settings
  // file across two starts of the program; the last data set comes back
  // while its files are there.
  void recentDataSetsAndPlacesPersist() {
    QTemporaryDir settings;
    const QString file = settings.filePath("trevik.conf");
    const QString iris = CopyDataSet(*folder_, "iris", "iris");
    const QString glass = CopyDataSet(*folder_, "glass", "glass");
    {
      DesktopMemory memory(file);
      MainWindow first(*boxes_);
      // `memory` is declared before the window that is given its address, so it is destroyed after
      // the window. The blocks below keep the same order.
      first.SetMemory(&memory);
      first.StartUp({});
      QVERIFY(first.FileStem().empty());
      QVERIFY(!first.RecentMenu()->menuAction()->isEnabled());
      QVERIFY(first.LocateDataSet(iris));
      QVERIFY(first.LocateDataSet(glass));
      // A size unlike the initial 600 by 400, so the second window can have it only from the
      // settings file.
      first.resize(700, 480);
      first.ReviewOutput();  // no report yet: a box, no viewer
      QVERIFY(first.close());
    }
    QVERIFY(QFile::exists(file));
    {
      DesktopMemory memory(file);
      MainWindow second(*boxes_);
      second.SetMemory(&memory);
      second.StartUp({});
      // The latest comes first: glass was located after iris. Choosing iris from the menu below
      // turns the order round.
      QCOMPARE(second.RecentDataSets(), QStringList({glass, iris}));
      QCOMPARE(second.FileStem(), std::string("glass"));
      QCOMPARE(second.size(), QSize(700, 480));
      QVERIFY(second.RecentMenu()->menuAction()->isEnabled());
      QList<QAction*> entries = second.RecentMenu()->actions();
      QVERIFY(entries[0]->text().startsWith("&1  glass"));
      entries[1]->trigger();
      QCOMPARE(second.FileStem(), std::string("iris"));
      QCOMPARE(second.RecentDataSets(), QStringList({iris, glass}));
      QVERIFY(second.close());
    }
    // Its files gone, the last data set is not reopened; choosing it from
    // the menu says so and drops it.
    QFile::remove(folder_->filePath("iris.data"));
    {
      DesktopMemory memory(file);
      MainWindow third(*boxes_);
      third.SetMemory(&memory);
      third.StartUp({});
      QVERIFY(third.FileStem().empty());
      // The boxes are shared by the three windows and still hold the one from ReviewOutput above.
      boxes_->shown.clear();
      third.RecentMenu()->actions()[0]->trigger();
      QCOMPARE(int(boxes_->shown.size()), 1);
      QVERIFY(boxes_->shown[0].text.contains("no longer exists"));
      QCOMPARE(third.RecentDataSets(), QStringList({glass}));
    }
  }

  // After a stopped run the report is partial and the tree is older than
  // it: the file list says so until the next complete run.
  void stoppedRunMarksTheEarlierClassifier() {
    MainWindow& w = Window();
    QVERIFY(w.LocateDataSet(CopyDataSet(*folder_, "letter", "letter")));
    w.SetOptionsDialogRunner(ClickOkAndAccept);
    QSignalSpy finished(&w, &MainWindow::RunFinished);
    // A complete run comes first, so that there is a tree for the stopped run to leave behind.
    w.ConstructClassifier();
    QCOMPARE(WaitForRun(finished), int(JobOutcome::Completed));
    QVERIFY(w.FilesPresent()[RowTree]);
    QVERIFY(!w.FromEarlierRun()[RowTree]);
    QTest::qWait(20);  // the next run starts later than the tree was written

    // The connection is kept so that it can be cut before the third run, which would be stopped
    // too.
    auto stop = connect(&w, &MainWindow::StageShown, this, [&](int stage) {
      if (stage == StageReadingTraining) w.StopJob();
    });
    w.ConstructClassifier();
    QCOMPARE(WaitForRun(finished), int(JobOutcome::Stopped));
    disconnect(stop);
    QVERIFY(w.FromEarlierRun()[RowTree]);
    QVERIFY(!w.FromEarlierRun()[RowRules]);  // absent: nothing to say
    QVERIFY(w.Action(CommandUseClassifier)->isEnabled());

    w.ConstructClassifier();
    QCOMPARE(WaitForRun(finished), int(JobOutcome::Completed));
    QVERIFY(!w.FromEarlierRun()[RowTree]);
  }

  void secondaryWindowsOpenInsideTheScreen() {
    MainWindow& w = Window();
    QVERIFY(w.LocateDataSet(CopyDataSet(*folder_, "iris", "iris")));
    testing::WriteFile(FolderPath(), "iris.out", "\nTrevik [Release 1.16]\n-----\n\nOptions:\n");
    w.RefreshFilePresence();
    w.SetCommandStates(PatternReady);
    w.ReviewOutput();
    w.ShowHelp();
    const QRect available = w.screen()->availableGeometry();
    // In screen coordinates, like frameGeometry(). The two windows have to open below this line,
    // which leaves the toolbar in view, and it is the frame that counts, not just the inside.
    const int toolbar_bottom = w.ToolBar()->mapToGlobal(QPoint(0, w.ToolBar()->height())).y();
    for (QWidget* opened : {w.OutputViewer(), w.HelpWindow()}) {
      QVERIFY(opened != nullptr);
      QVERIFY(QTest::qWaitForWindowExposed(opened));
      QVERIFY2(available.contains(opened->frameGeometry()), qPrintable(opened->windowTitle()));
      QVERIFY(opened->frameGeometry().top() >= toolbar_bottom);
    }
  }

  void emptyWindowSaysWhatToDoFirst() {
    MainWindow& w = Window();
    QImage empty = w.centralWidget()->grab().toImage();
    int grey = 0;
    for (int y = 0; y < empty.height(); ++y) {
      // Counts pixels of exactly this grey. Text edges are blended with the background, but the
      // inside of a letter's stroke is enough to bring the count above 0.
      for (int x = 0; x < empty.width(); ++x) grey += empty.pixelColor(x, y) == QColor(155, 155, 155);
    }
    QVERIFY(grey > 0);
  }

  void realBoxesShowPlainText() {
    // The real boxes this time, not the recording ones. Show blocks until a button is pressed, so
    // the timer is set first; its call reads the box and then clicks Retry.
    QtMessageBoxes boxes;
    QString seen_text;
    // Starts as a format the box must not have, so the last comparison fails if no box was seen.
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

// Makes a main() with a QApplication that runs the private slots. The .moc file is included after
// it because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(trevik::MainWindowGuiTest)
#include "main_window_gui_test.moc"
