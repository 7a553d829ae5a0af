// How long the tree picture takes to open and to scroll on a large tree:
// reading the names and the tree file, drawing and laying out every trial,
// the window's first paint, and repaints while scrolling and zoomed out.
// Run on the offscreen platform or under a display:
//   QT_QPA_PLATFORM=offscreen build/bench/trevik-picture-bench [STEM] [RUNS]
// STEM defaults to a fresh build of the repository's letter data set.
#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "run/job.h"
#include "ui/tree_picture_window.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point from) {
  return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::string BuildLetter(const QString& into) {
  const std::string from = std::string(TREVIK_DATASETS_DIR) + "/letter/letter";
  const std::string to = into.toStdString() + "/letter";
  for (const char* extension : {".names", ".data"})
    std::filesystem::copy_file(from + extension, to + extension);
  trevik::ConstructionOptions options;
  trevik::JobState job;
  trevik::SilentProgress progress;
  trevik::RunConstructionJob(job, progress, options, into.toStdString(), "letter");
  return to;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  QTemporaryDir scratch;
  const std::string stem = argc > 1 ? argv[1] : BuildLetter(scratch.path());
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
  const std::filesystem::path path(stem);
  const std::string folder = path.parent_path().string(), name = path.filename().string();

  std::vector<double> load, open, first_paint, total, scroll, overview;
  int nodes = 0, painted = 0, painted_fitted = 0;
  for (int run = 0; run < runs; ++run) {
    const Clock::time_point start = Clock::now();
    trevik::TreePictureSource source = trevik::LoadTreePicture(folder, name);
    if (!source.failure.empty()) {
      std::fprintf(stderr, "cannot load %s: %s\n", stem.c_str(), source.failure.c_str());
      return 1;
    }
    load.push_back(Milliseconds(start));
    Clock::time_point step = Clock::now();
    trevik::TreePictureWindow window(std::move(source.trials), name, QString(), QSize(800, 600));
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    open.push_back(Milliseconds(step));
    step = Clock::now();
    window.show();
    // Shown once the window system has exposed it and the view has painted.
    for (int k = 0; k < 1000 && (window.windowHandle() == nullptr || !window.windowHandle()->isExposed());
         ++k) {
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    window.View()->viewport()->repaint();
    if (window.View()->NodesPaintedLast() == 0) {
      std::fprintf(stderr, "the view painted nothing\n");
      return 1;
    }
    first_paint.push_back(Milliseconds(step));
    total.push_back(Milliseconds(start));
    nodes = window.Model()->NodeCount();

    // Scrolling across at scale 1: one repaint per step of 40 pixels.
    trevik::TreePictureView* view = window.View();
    QScrollBar* bar = view->horizontalScrollBar();
    const int steps = 100;
    step = Clock::now();
    for (int k = 0; k < steps; ++k) {
      bar->setValue(bar->value() + 40);
      view->viewport()->repaint();
    }
    scroll.push_back(Milliseconds(step) / steps);
    painted = view->NodesPaintedLast();
    // The whole tree fitted to the window, repainted.
    view->FitToWindow();
    step = Clock::now();
    for (int k = 0; k < 20; ++k) view->viewport()->repaint();
    overview.push_back(Milliseconds(step) / 20);
    painted_fitted = view->NodesPaintedLast();
  }
  std::printf("%s: %d nodes, median of %d runs\n", stem.c_str(), nodes, runs);
  std::printf("  read names and tree, draw every trial   %8.1f ms\n", Median(load));
  std::printf("  window with the tree laid out           %8.1f ms\n", Median(open));
  std::printf("  first paint                             %8.1f ms\n", Median(first_paint));
  std::printf("  open in all                             %8.1f ms\n", Median(total));
  std::printf("  repaint per scroll step at scale 1      %8.2f ms  (%d nodes painted)\n", Median(scroll),
              painted);
  std::printf("  repaint of the whole tree fitted        %8.2f ms  (%d nodes painted)\n", Median(overview),
              painted_fitted);
  return 0;
}
