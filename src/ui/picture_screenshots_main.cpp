// Takes the README's screenshots of the tree picture window: iris whole,
// soybean with value subsets and a folded subtree, and a part of letter's
// large tree. Not part of the normal build; run under a display:
//   xvfb-run -a -s "-screen 0 1280x800x24" <build>/src/trevik-picture-screenshots docs/screenshots
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <filesystem>

#include "run/job.h"
#include "ui/tree_picture_window.h"

namespace {

// Works on a copy, so the files of the run stay out of the data sets' own folder. copy_file throws
// if a source is missing or the target exists, so each name can be built only once per folder.
std::string BuildDataSet(const QString& into, const std::string& name, bool subsets) {
  const std::string from = std::string(TREVIK_DATASETS_DIR) + "/" + name + "/" + name;
  const std::string to = into.toStdString() + "/" + name;
  for (const char* extension : {".names", ".data", ".test"}) {
    std::filesystem::copy_file(from + extension, to + extension);
    // copy_file carries the source's permissions over, so a read-only data set would give
    // read-only copies.
    std::filesystem::permissions(to + extension, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
  }
  trevik::ConstructionOptions options;
  options.Subsets = subsets;
  trevik::JobState job;
  trevik::SilentProgress progress;
  // The outcome is not examined here; if no tree can be loaded afterwards, Open returns null and
  // main ends with 1.
  trevik::RunConstructionJob(job, progress, options, into.toStdString(), name);
  return to;
}

// Runs an event loop for the given time, so that show, layout and paint events are handled; a
// plain sleep would hold them up.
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

std::unique_ptr<trevik::TreePictureWindow> Open(const QString& folder, const std::string& name, QSize size) {
  trevik::TreePictureSource source = trevik::LoadTreePicture(folder.toStdString(), name);
  if (!source.failure.empty()) return nullptr;
  auto window = std::make_unique<trevik::TreePictureWindow>(std::move(source.trials), name,
                                                            QString::fromStdString(source.note), size);
  // The unique_ptr owns the window; deletion on close as well would free it twice.
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  window->move(40, 40);
  window->show();
  Settle(300);
  return window;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Must follow QApplication, which on Unix takes the locale from the environment and could bring
  // in a decimal comma.
  std::setlocale(LC_NUMERIC, "C");
  QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString("docs/screenshots");
  QDir().mkpath(out);
  QTemporaryDir folder;
  bool ok = true;
  BuildDataSet(folder.path(), "iris", false);
  BuildDataSet(folder.path(), "soybean", true);
  BuildDataSet(folder.path(), "letter", false);

  if (auto window = Open(folder.path(), "iris", QSize(800, 600))) {
    window->View()->SetScale(1.4);
    Settle(200);
    // Save stands before `ok`, so the picture is written even when an earlier one failed.
    ok = Save(*window, out + "/tree-picture-iris.png") && ok;
  } else {
    ok = false;
  }
  if (auto window = Open(folder.path(), "soybean", QSize(1100, 640))) {
    // Fold the root's second test so that the rest fits.
    trevik::TreePictureModel& model = *window->Model();
    const std::vector<int>& below = model.Node(0).children;
    for (int child : below) {
      // Leaves and two-way tests are passed over; if no child qualifies, the tree stays unfolded.
      if (!model.Node(child).leaf && model.Node(child).children.size() > 2) {
        model.ToggleCollapsed(child);
        break;
      }
    }
    // The model was changed directly, so the view gets it again before the fit is worked out for
    // the folded tree.
    window->View()->SetModel(&model);
    window->View()->FitToWindow();
    Settle(200);
    ok = Save(*window, out + "/tree-picture-soybean.png") && ok;
  } else {
    ok = false;
  }
  if (auto window = Open(folder.path(), "letter", QSize(1100, 640))) {
    window->View()->SetScale(0.9);
    Settle(200);
    ok = Save(*window, out + "/tree-picture-letter.png") && ok;
  } else {
    ok = false;
  }
  return ok ? 0 : 1;
}
