// Takes the screenshots of the main window for the README: empty, with a
// data set located, its File menu, the options dialog, the Import Data
// dialog, a run, the question before closing during a run, the file list
// after a stopped run, and the box that refuses a date. Not part of the normal build; run under a
// display, best with a window manager (tools/screenshots does both), e.g.
//   xvfb-run -a -s "-screen 0 1280x800x24" <build>/src/trevik-screenshots docs/screenshots
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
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
#include "ui/prediction_flow.h"
#include "ui/screenshot.h"

namespace {

// Answers boxes at once, except the one to be photographed: that one is
// shown for real, saved over the main window and then closed with its
// escape button.
class ShotBoxes : public trevik::MessageBoxes {
 public:
  trevik::BoxAnswer Show(QWidget* owner, trevik::MessageIcon icon, const QString& caption,
                         const QString& text, trevik::BoxButtons buttons) override {
    if (shoot.isEmpty()) return trevik::BoxAnswer::Ok;
    const QString path = shoot;
    shoot.clear();
    QTimer::singleShot(300, [this, path] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) {
        saved = false;
        return;
      }
      saved = trevik::SaveWindowShot(*main, path, box) && saved;
      box->reject();
    });
    return real_.Show(owner, icon, caption, text, buttons);
  }
  QString shoot;  // the file for the next box; empty: answer at once
  QWidget* main = nullptr;
  bool saved = true;

 private:
  trevik::QtMessageBoxes real_;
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

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  // Absolute: locating a data set changes the current folder.
  const QString out =
      QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString("docs/screenshots")).absolutePath();
  QDir().mkpath(out);
  QTemporaryDir folder;
  QString iris = CopyDataSet(folder.path(), "iris");
  QString letter = CopyDataSet(folder.path(), "letter");

  ShotBoxes boxes;
  trevik::MainWindow window(boxes);
  boxes.main = &window;
  window.move(40, 40);
  window.show();
  bool ok = trevik::SaveWindowShot(window, out + "/main-window-empty.png");

  window.LocateDataSet(letter);
  window.LocateDataSet(iris);
  ok = trevik::SaveWindowShot(window, out + "/main-window.png") && ok;
  {
    QMenu* file = window.menuBar()->actions().front()->menu();
    file->popup(
        window.menuBar()->mapToGlobal(window.menuBar()->actionGeometry(file->menuAction()).bottomLeft()));
    ok = trevik::SaveWindowShot(window, out + "/main-window-file-menu.png", file) && ok;
    file->hide();
  }

  {
    trevik::ConstructionOptions& o = window.Options();
    o.RuleSets = true;
    o.UtilityBands = 5;
    o.Boost = true;
    o.Trials = 10;
    trevik::OptionsDialog dialog(&window, o, boxes);
    dialog.show();
    ok = trevik::SaveWindowShot(dialog, out + "/options-dialog.png") && ok;
    dialog.reject();
    trevik::ResetOptions(o);
  }

  // The help window on the guide's part about trees.
  {
    window.ShowHelpSection("decision-trees");
    QWidget* help = window.HelpWindow();
    ok = help != nullptr && trevik::SaveWindowShot(*help, out + "/help-window.png") && ok;
    if (help != nullptr) help->close();
  }

  // The example table, with a quarter held out.
  {
    const std::string csv = folder.path().toStdString() + "/customers.csv";
    std::filesystem::copy_file(std::string(TREVIK_EXAMPLES_DIR) + "/customers/customers.csv", csv);
    window.SetImportDialogRunner([&](trevik::ImportDialog& dialog) {
      dialog.HoldOutBox()->setValue(25);
      dialog.show();
      ok = trevik::SaveWindowShot(dialog, out + "/import-dialog.png") && ok;
      return true;
    });
    ok = window.ImportDataFile(QString::fromStdString(csv)) && ok;
    window.LocateDataSet(iris);
  }

  // The box that refuses a date typed in prediction.
  {
    trevik::Problem problem;
    problem.attributes.resize(2);
    problem.attributes[1].name = "born";
    problem.attributes[1].status = trevik::StatusDate;
    const std::string caption = "invalid date -- please re-enter";
    boxes.shoot = out + "/predict-invalid-date.png";
    boxes.Show(&window, trevik::MessageIcon::Warning, QString::fromStdString(caption),
               QString::fromStdString(trevik::InvalidValueText(problem, 1, "1950-02-30", caption)),
               trevik::BoxButtons::Ok);
  }

  // A run that completes leaves a tree; a boosted run caught while it builds
  // a tree, the question when the window is closed then, and the file list
  // once that run is stopped.
  window.LocateDataSet(letter);
  QEventLoop finished;
  QObject::connect(&window, &trevik::MainWindow::RunFinished, &finished, &QEventLoop::quit);
  window.SetOptionsDialogRunner([](trevik::OptionsDialog& dialog) {
    dialog.Button(trevik::OptionsDialog::ButtonOk)->click();
    return dialog.result() == QDialog::Accepted;
  });
  window.ConstructClassifier();
  finished.exec();
  if (window.OutputViewer() != nullptr) window.OutputViewer()->close();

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
    ok = trevik::SaveWindowShot(window, out + "/main-window-running.png") && ok;
    boxes.shoot = out + "/main-window-close-question.png";
    window.close();  // asks, and is answered No
    window.StopJob();
  });
  window.ConstructClassifier();
  finished.exec();
  if (!taken) {
    std::printf("the run ended before its screenshot\n");
    ok = false;
  }
  ok = trevik::SaveWindowShot(window, out + "/main-window-after-stop.png") && ok;
  QDir::setCurrent(QDir::tempPath());
  return ok && boxes.saved ? 0 : 1;
}
