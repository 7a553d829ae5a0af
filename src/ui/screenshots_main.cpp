// Takes the screenshots of the README: the main window with a data set
// located, the options dialog, the Import Data dialog, and the main window
// during a run. Not part of
// the normal build; run under a display, e.g.
//   xvfb-run -a -s "-screen 0 1280x800x24" <build>/src/trevik-screenshots docs/screenshots
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <filesystem>

#include "ui/import_dialog.h"
#include "ui/main_window.h"
#include "ui/options_dialog.h"

namespace {

// Answers every box with its default.
class SilentBoxes : public trevik::MessageBoxes {
 public:
  trevik::BoxAnswer Show(QWidget*, trevik::MessageIcon, const QString&, const QString&,
                         trevik::BoxButtons) override {
    return trevik::BoxAnswer::Ok;
  }
};

QString CopyDataSet(const QString& into, const std::string& name) {
  std::string from = std::string(TREVIK_DATASETS_DIR) + "/" + name + "/" + name;
  std::string to = into.toStdString() + "/" + name;
  for (const char* extension : {".names", ".data", ".test"}) {
    std::filesystem::copy_file(from + extension, to + extension);
    std::filesystem::permissions(to + extension, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
  }
  return QString::fromStdString(to + ".data");
}

void Settle(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

bool Save(QWidget& widget, const QString& path) {
  bool saved = widget.grab().save(path);
  std::printf("%s %s\n", saved ? "wrote" : "cannot write", qPrintable(path));
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString("docs/screenshots");
  QDir().mkpath(out);
  QTemporaryDir folder;
  QString iris = CopyDataSet(folder.path(), "iris");
  QString letter = CopyDataSet(folder.path(), "letter");

  SilentBoxes boxes;
  trevik::MainWindow window(boxes);
  window.move(40, 40);
  window.show();
  Settle(300);
  bool ok = true;

  window.LocateDataSet(iris);
  Settle(200);
  ok = Save(window, out + "/main-window.png") && ok;

  {
    trevik::ConstructionOptions& o = window.Options();
    o.RuleSets = true;
    o.UtilityBands = 5;
    o.Boost = true;
    o.Trials = 10;
    trevik::OptionsDialog dialog(&window, o, boxes);
    dialog.show();
    Settle(300);
    ok = Save(dialog, out + "/options-dialog.png") && ok;
    dialog.reject();
    trevik::ResetOptions(o);
  }

  // The example table, with a quarter held out.
  {
    std::string csv = folder.path().toStdString() + "/customers.csv";
    std::filesystem::copy_file(std::string(TREVIK_EXAMPLES_DIR) + "/customers/customers.csv", csv);
    window.SetImportDialogRunner([&](trevik::ImportDialog& dialog) {
      dialog.HoldOutBox()->setValue(25);
      dialog.show();
      Settle(300);
      ok = Save(dialog, out + "/import-dialog.png") && ok;
      return true;
    });
    ok = window.ImportDataFile(QString::fromStdString(csv)) && ok;
  }

  // A boosted run on the large data set, caught while it builds a tree.
  window.LocateDataSet(letter);
  window.SetOptionsDialogRunner([](trevik::OptionsDialog& dialog) {
    dialog.CheckBox(trevik::OptionControl::Boost)->click();
    dialog.Button(trevik::OptionsDialog::ButtonOk)->click();
    return dialog.result() == QDialog::Accepted;
  });
  bool taken = false;
  QObject::connect(&window, &trevik::MainWindow::ProgressShown, [&](int position) {
    if (taken || position < 40 || window.StatusText(0) != "Constructing decision tree") return;
    if (window.StatusText(2).isEmpty()) return;  // wait for the trial counter
    taken = true;
    ok = Save(window, out + "/main-window-running.png") && ok;
    window.StopJob();
  });
  QEventLoop finished;
  QObject::connect(&window, &trevik::MainWindow::RunFinished, &finished, &QEventLoop::quit);
  window.ConstructClassifier();
  finished.exec();
  if (!taken) {
    std::printf("the run ended before its screenshot\n");
    ok = false;
  }
  return ok ? 0 : 1;
}
