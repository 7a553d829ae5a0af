// File > Import Data on the offscreen platform: the dialog shows the file's
// columns, its controls change the plan, OK writes the data set and the
// main window locates it; Cancel and unreadable files write nothing.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <clocale>
#include <filesystem>

#include "support/test_support.h"
#include "ui/import_dialog.h"
#include "ui/main_window.h"

namespace trevik {
namespace {

// Stands in for real message boxes: Show keeps the caption and text and answers Ok at once, so no
// test stops at a modal box. An empty `texts` proves that nothing was reported.
class CountingBoxes : public MessageBoxes {
 public:
  BoxAnswer Show(QWidget*, MessageIcon, const QString& caption, const QString& text, BoxButtons) override {
    captions << caption;
    texts << text;
    return BoxAnswer::Ok;
  }
  QStringList captions, texts;
};

// Chooses item `index` of a combo box as a click would.
void Choose(QComboBox* box, int index) {
  box->setCurrentIndex(index);
  emit box->activated(index);
}

}  // namespace

// Qt Test calls init before and cleanup after each slot, so every test gets a new window and
// folder. boxes_ is declared before window_ because the window is given a reference to it and has
// to be destroyed first.
class ImportDialogGuiTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<CountingBoxes> boxes_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<QTemporaryDir> folder_;
  QString csv_;

  std::string Folder() const { return folder_->path().toStdString(); }

 private slots:
  // QApplication takes the locale from the environment on Unix; a decimal comma there would change
  // how numbers are read and printed, so the C form is set back.
  void initTestCase() { std::setlocale(LC_NUMERIC, "C"); }

  void init() {
    boxes_ = std::make_unique<CountingBoxes>();
    window_ = std::make_unique<MainWindow>(*boxes_);
    folder_ = std::make_unique<QTemporaryDir>();
    std::string csv = "when,amount,shop,bought\n";
    // Row 0 is "2020-03-01,0,south,no". Days run from 1 to 30 and then from 1 to 10 again, so 40
    // rows hold 30 distinct dates; amount takes the 17 values 0 to 16, starting 0, 3, 6.
    for (int i = 0; i < 40; ++i) {
      const int day = 1 + i % 30;
      csv += "2020-03-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "," +
             std::to_string(i * 3 % 17) + "," + (i % 4 ? "north" : "south") + "," + (i % 3 ? "yes" : "no") +
             "\n";
    }
    testing::WriteFile(Folder(), "sales.csv", csv);
    csv_ = folder_->filePath("sales.csv");
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }

  void cleanup() {
    // Locating a data set makes its folder the current one, so the process steps out before the
    // folder is deleted.
    QDir::setCurrent(QDir::tempPath());
    window_.reset();
    folder_.reset();
  }

  void okWritesTheDataSetAndLocatesIt() {
    MainWindow& w = *window_;
    QVERIFY(w.Action(CommandImportData)->isEnabled());
    bool shown = false;
    // QVERIFY expands to a bare return and cannot stand in a lambda that returns bool. A failed
    // check returns false instead, ImportDataFile then fails, and `shown` tells this from a dialog
    // that never opened.
    w.SetImportDialogRunner([&](ImportDialog& dialog) {
      shown = true;
      QTableWidget* table = dialog.Table();
      if (table->rowCount() != 4) return false;
      if (table->item(0, 0)->text() != "when" || dialog.TypeBox(0)->currentText() != "date") return false;
      if (dialog.TypeBox(3)->isEnabled() || dialog.TypeBox(3)->currentText() != "class") return false;
      if (dialog.TargetBox()->currentText() != "bought") return false;
      // amount becomes discrete, the target shop; a fifth of the rows held out.
      Choose(dialog.TypeBox(1), dialog.TypeBox(1)->findText("discrete"));
      Choose(dialog.TargetBox(), 2);
      if (dialog.TypeBox(2)->currentText() != "class" || dialog.TypeBox(3)->currentText() != "discrete")
        return false;
      dialog.HoldOutBox()->setValue(20);
      dialog.NameField()->setText("shops");
      // setText does not emit textEdited, which QLineEdit keeps for typing, so the signal is sent
      // by hand.
      emit dialog.NameField()->textEdited("shops");
      if (!dialog.StatusLabel()->text().startsWith("OK writes shops.names, shops.data and shops.test"))
        return false;
      if (!dialog.OkButton()->isEnabled()) return false;
      QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
      return dialog.result() == QDialog::Accepted;
    });
    QVERIFY(w.ImportDataFile(csv_));
    QVERIFY(shown);
    QCOMPARE(w.FileStem(), std::string("shops"));
    QCOMPARE(w.CommandPattern(), std::string(PatternReady));
    const std::string names = testing::ReadFile(Folder() + "/shops.names");
    QVERIFY2(names.find("\nsouth, north.\n") != std::string::npos, names.c_str());
    // Expected in sorted order, though the file gives the amounts as 0, 3, 6.
    QVERIFY2(names.find("amount:  0, 1, 2,") != std::string::npos, names.c_str());
    QVERIFY(std::filesystem::exists(Folder() + "/shops.test"));
    QVERIFY(boxes_->texts.isEmpty());
  }

  void aTargetWithoutClassesTurnsOkOff() {
    bool checked = false;
    window_->SetImportDialogRunner([&](ImportDialog& dialog) {
      Choose(dialog.TargetBox(), 0);  // the dates: too many to be classes
      checked =
          !dialog.OkButton()->isEnabled() && dialog.StatusLabel()->text().contains("too many to be classes");
      // Returning false ends the dialog as Cancel would; `checked` carries the verdict out.
      return false;
    });
    QVERIFY(!window_->ImportDataFile(csv_));
    QVERIFY(checked);
    QVERIFY(!std::filesystem::exists(Folder() + "/sales.names"));
    QVERIFY(window_->FileStem().empty());
  }

  void anUnreadableFileShowsItsFault() {
    testing::WriteFile(Folder(), "bad.csv", "a,b\n1\n");
    bool shown = false;
    // Answers true if it is ever called, so a false from ImportDataFile has to come from the short
    // row and not from a cancelled dialog.
    window_->SetImportDialogRunner([&](ImportDialog&) { return shown = true; });
    QVERIFY(!window_->ImportDataFile(folder_->filePath("bad.csv")));
    QVERIFY(!shown);
    QCOMPARE(boxes_->captions, QStringList{"Import Data"});
    QVERIFY(boxes_->texts[0].endsWith("bad.csv, line 2: 1 value where the header names 2 columns"));
  }

  void importIsOffWhileARunGoesOn() {
    QCOMPARE(window_->Action(CommandImportData)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));
    window_->SetCommandStates(PatternRunning);
    QVERIFY(!window_->Action(CommandImportData)->isEnabled());
    window_->SetCommandStates(PatternReady);
    QVERIFY(window_->Action(CommandImportData)->isEnabled());
  }
};

}  // namespace trevik

QTEST_MAIN(trevik::ImportDialogGuiTest)
#include "import_dialog_gui_test.moc"
