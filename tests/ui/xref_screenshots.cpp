// Pictures of the cross-reference windows for docs/screenshots: a tree
// with a leaf chosen, the same tree showing a case's path, a ruleset with a
// rule chosen, a case window, the file dialog, and cases of unknown class
// with long class names in a window made as narrow as it goes. Run under a
// display (Xvfb, best with a window manager): xref-screenshots <folder>.
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>
#include <clocale>
#include <cstdio>
#include <filesystem>

#include "run/job.h"
#include "support/test_support.h"
#include "ui/main_window.h"
#include "ui/screenshot.h"
#include "ui/xref_windows.h"

namespace trevik {
namespace {

bool BuildDataSet(const QString& folder, const std::string& name, bool rulesets) {
  if (!testing::CopyDataSetFiles(testing::DatasetFolder(name) + "/" + name,
                                 folder.toStdString() + "/" + name)) {
    std::fprintf(stderr, "cannot copy the data set %s\n", name.c_str());
    return false;
  }
  ConstructionOptions options;
  options.RuleSets = rulesets;
  JobState job;
  SilentProgress progress;
  return RunConstructionJob(job, progress, options, folder.toStdString(), name) == JobOutcome::Completed;
}

bool Save(QWidget& widget, const QString& path) { return SaveWindowShot(widget, path); }

XRefCtrWindow* Open(MainWindow& main, const QString& data_path, int file_choice = XRefTestFile,
                    const QString& dialog_shot = QString()) {
  main.LocateDataSet(data_path);
  XRefCtrWindow* window = RunCrossReference(main.Host(), file_choice, [&](XRefFileDialog& dialog) {
    if (!dialog_shot.isEmpty()) {
      dialog.show();
      SaveWindowShot(main, dialog_shot, &dialog);
    }
    dialog.accept();
    return true;
  });
  if (window != nullptr && !QTest::qWaitForWindowExposed(window)) std::printf("window not shown\n");
  return window;
}

// The first line whose item is a leaf (or rule) after `from`.
int ItemLine(const XRefModel& model, bool rule, int from) {
  const auto& lines = model.class_lines();
  for (size_t i = static_cast<size_t>(from); i < lines.size(); ++i) {
    if (rule ? lines[i].item.rule != nullptr : lines[i].item.leaf != nullptr) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace
}  // namespace trevik

int main(int argc, char** argv) {
  using namespace trevik;
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  // Absolute: locating a data set changes the current folder.
  const QString out = QDir(argc > 1 ? QString(argv[1]) : QString(".")).absolutePath();
  QTemporaryDir folder;
  QtMessageBoxes boxes;
  MainWindow main(boxes);
  main.show();
  if (!QTest::qWaitForWindowExposed(&main)) std::printf("main window not shown\n");
  bool ok = true;

  if (!BuildDataSet(folder.path(), "breastcancer", false)) return 1;
  XRefCtrWindow* tree =
      Open(main, folder.filePath("breastcancer.data"), XRefTestFile, out + "/xref-file-dialog.png");
  if (tree == nullptr) return 1;
  // A leaf of the whole tree, then a case's path with a leaf on it.
  XRefModel& model = tree->Model();
  // The deepest leaf that some test cases reach.
  for (int line = ItemLine(model, false, 0); line >= 0; line = ItemLine(model, false, line + 1)) {
    if (model.class_lines()[line].item.leaf->case_weight < 5) continue;
    tree->ClassLineClicked(line);
    if (model.case_list().size() >= 3 && line > 8) break;
  }
  ok = Save(*tree, out + "/xref-tree.png") && ok;
  int row = 0;
  while (row < static_cast<int>(model.case_list().size()) && !model.Misclassified(model.case_list()[row]))
    ++row;
  tree->CaseRowClicked(row, false);
  int leaf = -1;
  for (const ClassLine& line : model.class_lines()) {
    ++leaf;
    if (line.item.leaf != nullptr && !line.text.ends_with(" ...")) break;
  }
  tree->ClassLineClicked(std::max(0, ItemLine(model, false, leaf)));
  ok = Save(*tree, out + "/xref-tree-case.png") && ok;
  tree->CaseRowClicked(0, true);
  if (tree->CaseWindow() != nullptr) ok = Save(*tree->CaseWindow(), out + "/xref-case-window.png") && ok;
  tree->close();

  QTemporaryDir rules_folder;
  if (!BuildDataSet(rules_folder.path(), "glass", true)) return 1;
  XRefCtrWindow* rules = Open(main, rules_folder.filePath("glass.data"));
  if (rules == nullptr) return 1;
  rules->ClassLineClicked(ItemLine(rules->Model(), true, 12));
  ok = Save(*rules, out + "/xref-ruleset.png") && ok;
  rules->close();

  // Iris with long class names, and a case file whose first cases have no
  // class: their marks are grey, not red; the window as narrow as it goes.
  QTemporaryDir long_folder;
  const std::string iris = testing::DatasetFolder("iris") + "/iris";
  const auto renamed = [](std::string text) {
    for (const char* name : {"setosa", "versicolor", "virginica"}) {
      const std::string longer = std::string(name) + "-from-the-gaspe-peninsula";
      for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + longer.size()))
        text.replace(at, std::string(name).size(), longer);
    }
    return text;
  };
  const std::string to = long_folder.path().toStdString() + "/iris";
  testing::WriteFile(long_folder.path().toStdString(), "iris.names",
                     renamed(testing::ReadFile(iris + ".names")));
  const std::string data = renamed(testing::ReadFile(iris + ".data"));
  testing::WriteFile(long_folder.path().toStdString(), "iris.data", data);
  std::string cases = "5.1,3.5,1.4,0.2,?\n6.3,2.5,4.9,1.5,?\n" + data.substr(0, data.find('\n', 400) + 1);
  testing::WriteFile(long_folder.path().toStdString(), "iris.cases", cases);
  {
    ConstructionOptions options;
    JobState job;
    SilentProgress progress;
    RunConstructionJob(job, progress, options, long_folder.path().toStdString(), "iris");
  }
  XRefCtrWindow* narrow = Open(main, QString::fromStdString(to + ".data"), XRefCasesFile);
  if (narrow == nullptr) return 1;
  narrow->CaseRowClicked(3, false);
  narrow->resize(50, 30);
  ok = Save(*narrow, out + "/xref-unknown-class-narrow.png") && ok;
  narrow->close();
  QDir::setCurrent(QDir::tempPath());
  return ok ? 0 : 1;
}
