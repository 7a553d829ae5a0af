// Screenshots of the output viewer for the documentation, and a measure of
// how it copes with a large report (run under a real display, e.g. Xvfb):
//   trevik-viewer-screenshots OUT_FOLDER TREE_REPORT BOOSTED_RULES_REPORT [LARGE_REPORT]
// writes OUT_FOLDER/viewer-tree.png, viewer-find.png and viewer-boosted-rules.png, the rich
// text a selection copies (viewer-selection.rtf, read back from the
// clipboard), the boosted report printed (viewer-printed.pdf), and for
// LARGE_REPORT prints the time to open it and to page
// through it.
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPrinter>
#include <QScrollBar>
#include <QTest>
#include <clocale>
#include <cstdio>
#include <string>

#include "ui/res_window.h"
#include "ui/screenshot.h"

namespace {

using trevik::ReportView;
using trevik::ResWindow;

void Drag(ReportView& view, int from_line, int to_line) {
  const auto send = [&](QEvent::Type type, int line) {
    QPointF at(30, (line - view.FirstLine() + 1) * view.LineHeight() + view.LineHeight() / 2);
    Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, view.viewport()->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &event);
  };
  send(QEvent::MouseButtonPress, from_line);
  send(QEvent::MouseMove, to_line);
  send(QEvent::MouseButtonRelease, to_line);
}

// The first line that starts with `prefix`, or 0.
int FindLine(const ResWindow& window, const std::string& prefix) {
  for (std::size_t i = 0; i < window.Lines().size(); ++i) {
    if (window.Lines()[i].text.rfind(prefix, 0) == 0) return static_cast<int>(i);
  }
  return 0;
}

ResWindow* Show(const std::string& path, const std::string& stem) {
  ResWindow* window = ResWindow::Open(path, stem, QSize(800, 600), {});
  if (window == nullptr) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return nullptr;
  }
  window->show();
  if (!QTest::qWaitForWindowExposed(window)) std::fprintf(stderr, "%s is not shown\n", path.c_str());
  return window;
}

bool Save(QWidget& window, const QString& file) { return trevik::SaveWindowShot(window, file); }

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s OUT_FOLDER TREE_REPORT BOOSTED_RULES_REPORT [LARGE_REPORT]\n", argv[0]);
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);

  // A tree report scrolled to its test evaluation, a few lines selected.
  ResWindow* tree = Show(argv[2], "iris");
  if (tree == nullptr) return 1;
  int tree_line = FindLine(*tree, "Decision tree:");
  tree->View()->ScrollLines(tree_line - 1);
  Drag(*tree->View(), tree_line + 4, tree_line + 6);
  if (!Save(*tree, out + "/viewer-tree.png")) return 1;
  // Finding a class name from the top: the find bar and the line found.
  tree->View()->ScrollLines(-tree->View()->FirstLine());
  tree->OpenFindBar();
  QTest::keyClicks(tree->FindField(), "versicolor");
  QTest::keyClick(tree->FindField(), Qt::Key_Return);
  QTest::keyClick(tree->FindField(), Qt::Key_Return);
  if (!Save(*tree, out + "/viewer-find.png")) return 1;

  // A boosted ruleset at its second trial, with a rule selected and copied.
  ResWindow* rules = Show(argv[3], "zoo");
  if (rules == nullptr) return 1;
  int trial = FindLine(*rules, "-----  Trial 1:");
  rules->View()->ScrollLines(trial - 2);
  Drag(*rules->View(), trial + 4, trial + 7);
  rules->CopySelection();
  if (!Save(*rules, out + "/viewer-boosted-rules.png")) return 1;
  QFile rtf(out + "/viewer-selection.rtf");
  if (!rtf.open(QIODevice::WriteOnly)) return 1;
  rtf.write(QApplication::clipboard()->mimeData()->data("text/rtf"));
  rtf.close();
  // The same report printed to a PDF file, as the print dialog's file
  // printer would.
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(out + "/viewer-printed.pdf");
  if (!rules->PrintOn(printer)) return 1;

  if (argc > 4) {
    QElapsedTimer timer;
    timer.start();
    ResWindow* large = Show(argv[4], "large");
    if (large == nullptr) return 1;
    const qint64 opened = timer.elapsed();
    ReportView& view = *large->View();
    timer.restart();
    int pages = 0, painted = 0;
    for (; pages < 500; ++pages) {
      QTest::keyClick(&view, Qt::Key_PageDown);
      view.viewport()->repaint();
      painted += view.LinesPaintedLast();
    }
    const qint64 paged = timer.elapsed();
    timer.restart();
    for (int line = 0; line < view.verticalScrollBar()->maximum(); line += 997) {
      view.verticalScrollBar()->setValue(line);
      view.viewport()->repaint();
    }
    const qint64 dragged = timer.elapsed();
    std::printf(
        "%zu lines: opened and shown in %lld ms; %d page downs in %lld ms (%d lines painted, %d a page);"
        " thumb moved over the whole report in %lld ms\n",
        large->Lines().size(), static_cast<long long>(opened), pages, static_cast<long long>(paged), painted,
        painted / pages, static_cast<long long>(dragged));
  }
  return 0;
}
