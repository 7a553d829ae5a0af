// The output viewer's window on the offscreen platform: reading a real
// report, scrolling by keys and scroll bars, selecting by dragging, copying,
// painting, printing to a PDF file and switching to the editor.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <clocale>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "ui/message_boxes.h"
#include "ui/print_report.h"
#include "ui/res_window.h"
#include "ui/rtf_export.h"

namespace trevik {
namespace {

// The macro is a string literal set by the build; wrapping it in std::string first lets + join the
// pieces.
std::string FixturePath(const std::string& name) {
  return std::string(TREVIK_SOURCE_DIR) + "/tests/data/reports/" + name + ".out";
}

struct ShownBox {
  QString caption;
  QString text;
};

// Stands in for real message boxes: it answers Ok at once, so no modal box can block the run, and
// keeps copies of the strings so a test can read them after the call.
class RecordingBoxes : public MessageBoxes {
 public:
  BoxAnswer Show(QWidget*, MessageIcon, const QString& caption, const QString& text, BoxButtons) override {
    shown.push_back({caption, text});
    return BoxAnswer::Ok;
  }
  std::vector<ShownBox> shown;
};

// googletest builds a new fixture object for each test, so the recorded lists start empty. The
// hooks hold pointers into this object, so the window must be gone before the members are
// destroyed; TearDown sees to that.
class ResWindowTest : public ::testing::Test {
 protected:
  // Opens a viewer of `size` on the report `name` of the fixtures (or on
  // the file at `path`), shown and laid out.
  ResWindow* OpenShown(const std::string& path, QSize size = QSize(640, 480)) {
    ResWindowHooks hooks;
    hooks.main_window = &main_window;
    hooks.boxes = &boxes;
    hooks.set_stage = [this](int stage) { stages.push_back(stage); };
    // The lambda reads editor_starts when it is called, not when the window opens, so a test can
    // change the answer while the window is up.
    hooks.open_in_editor = [this](const std::string& file) {
      editor_files.push_back(file);
      return editor_starts;
    };
    ResWindow* window = ResWindow::Open(path, "stem", size, hooks);
    if (window == nullptr) return nullptr;
    // Remembered before anything else can fail, so that TearDown frees the window even when a test
    // stops early.
    opened = window;
    window->show();
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function returns
    // a pointer. The wait also runs the events that lay the window out, which the row counts and
    // scroll ranges read later depend on.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    return window;
  }
  // A window that has already been deleted, as after switching to the editor, has set the QPointer
  // to null, and deleting null does nothing.
  void TearDown() override { delete opened; }

  QWidget main_window;
  RecordingBoxes boxes;
  std::vector<int> stages;
  std::vector<std::string> editor_files;
  bool editor_starts = false;
  QPointer<ResWindow> opened;
};

// A mouse event on the view's client area with the left button held.
void SendMouse(ReportView& view, QEvent::Type type, int y) {
  QPointF at(20, y);
  Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, at, view.viewport()->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
  QApplication::sendEvent(view.viewport(), &event);
}

// The y of the middle of display line `line` in the client area.
int RowY(const ReportView& view, int line) {
  return (line - view.FirstLine() + 1) * view.LineHeight() + view.LineHeight() / 2;
}

TEST_F(ResWindowTest, OpensOnTheReportWithItsMenus) {
  ResWindow* window = OpenShown(FixturePath("tree"));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), QString(" Results for stem"));
  // The stage hook has been called exactly twice by now, first with 12 and then with 0.
  EXPECT_EQ(stages, (std::vector<int>{12, 0}));
  std::vector<DisplayLine> expected = StyleReport(testing::ReadFile(FixturePath("tree")));
  // The sizes must match before the loop, which indexes both lists with one counter.
  ASSERT_EQ(window->Lines().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(window->Lines()[i].text, expected[i].text);
  QStringList menus;
  for (QAction* menu : window->menuBar()->actions()) {
    menus << menu->text();
    // Titles, items and separators go into one flat list, so a single comparison covers the order,
    // the wording and the mnemonics.
    for (QAction* item : menu->menu()->actions()) menus << (item->isSeparator() ? "-" : item->text());
  }
  EXPECT_EQ(menus, QStringList({"&File", "&Print", "-", "Switch to Text E&ditor", "-", "&Exit", "&Edit",
                                "&Copy", "&Select All", "-", "&Find...", "Find &Next", "Find Pre&vious"}));
  EXPECT_EQ(ResWindow::Open("/nonexistent/stem.out", "stem", QSize(300, 200), {}), nullptr);
}

TEST_F(ResWindowTest, KeysAndScrollBarsMoveTheView) {
  ResWindow* window = OpenShown(FixturePath("xval_boost"), QSize(300, 400));
  ASSERT_NE(window, nullptr);
  ReportView& view = *window->View();
  const int count = static_cast<int>(window->Lines().size());
  const int rows = view.Rows();
  // A page step keeps one row of the previous page in sight, but moves at least one line in a very
  // small window.
  const int page = std::max(1, rows - 1);
  // The scroll range covers two rows more than the report has lines. With 100 lines and 20 rows
  // the last position is 82.
  const int vmax = count + 2 - rows;
  const int content = static_cast<int>(LongestLineLength(window->Lines())) * view.CharWidth();
  // The hidden width in whole characters, plus two columns. With 8-pixel characters, a longest
  // line of 100 and a viewport of 280, (800 - 280) / 8 + 2 = 67.
  const int hmax = (content - view.viewport()->width()) / view.CharWidth() + 2;
  EXPECT_EQ(view.verticalScrollBar()->maximum(), vmax);
  EXPECT_EQ(view.horizontalScrollBar()->maximum(), hmax);
  // The key table goes right to column 16; a smaller range would clamp that step and make the
  // table wrong.
  ASSERT_GT(hmax, 16);
  struct Row {
    Qt::Key key;
    int line, column;  // the scroll positions after the key
  };
  // The rows form one sequence: each starts from the position the row before left, so they can't
  // be reordered or removed singly. The repeated Down, Up and Left check that the view stops at
  // its limits.
  const Row rows_of_keys[] = {
      {Qt::Key_PageDown, page, 0},
      {Qt::Key_PageDown, 2 * page, 0},
      {Qt::Key_Down, 2 * page + 1, 0},
      {Qt::Key_Up, 2 * page, 0},
      {Qt::Key_PageUp, page, 0},
      {Qt::Key_End, vmax, 0},
      {Qt::Key_Down, vmax, 0},
      {Qt::Key_Home, 0, 0},
      {Qt::Key_Up, 0, 0},
      {Qt::Key_Right, 0, 8},
      {Qt::Key_Right, 0, 16},
      {Qt::Key_Left, 0, 8},
      {Qt::Key_Left, 0, 0},
      {Qt::Key_Left, 0, 0},
  };
  for (const Row& row : rows_of_keys) {
    QTest::keyClick(&view, row.key);
    SCOPED_TRACE(QTest::toString(row.key));
    EXPECT_EQ(view.FirstLine(), row.line);
    EXPECT_EQ(view.FirstColumn(), row.column);
  }
  // The mouse wheel scrolls by the desktop's number of lines a notch.
  QPointF middle(50, 50);
  QWheelEvent wheel(middle, view.viewport()->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view.viewport(), &wheel);
  EXPECT_EQ(view.FirstLine(), QApplication::wheelScrollLines());
  // Thumb dragging moves the view while the thumb moves.
  view.verticalScrollBar()->setSliderDown(true);
  view.verticalScrollBar()->setSliderPosition(37);
  EXPECT_EQ(view.FirstLine(), 37);
  view.verticalScrollBar()->setSliderDown(false);
  // A taller window lowers the maximum and pulls the view back into range.
  QTest::keyClick(&view, Qt::Key_End);
  window->resize(300, 700);
  // Lets the resize reach the view, so that its row count and scroll range are up to date before
  // they are read.
  QApplication::processEvents();
  EXPECT_EQ(view.verticalScrollBar()->maximum(), count + 2 - view.Rows());
  EXPECT_EQ(view.FirstLine(), count + 2 - view.Rows());
}

TEST_F(ResWindowTest, DraggingSelectsWholeLines) {
  ResWindow* window = OpenShown(FixturePath("boost_rules"), QSize(500, 300));
  ASSERT_NE(window, nullptr);
  ReportView& view = *window->View();
  struct Row {
    const char* what;
    int press, move, release;  // client-area y coordinates
    int first, last;           // the lines copied
  };
  const Row rows[] = {
      {"downwards", RowY(view, 2), RowY(view, 4), RowY(view, 5), 2, 5},
      {"upwards", RowY(view, 5), RowY(view, 3), RowY(view, 2), 2, 5},
      {"into the top margin", RowY(view, 3), RowY(view, 1), 2, 0, 3},
      {"a click", RowY(view, 6), RowY(view, 6), RowY(view, 6), 6, 6},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    SendMouse(view, QEvent::MouseButtonPress, row.press);
    SendMouse(view, QEvent::MouseMove, row.move);
    SendMouse(view, QEvent::MouseButtonRelease, row.release);
    // The anchor may lie below the end after an upward drag; CopyRange turns the pair into first
    // and last in report order.
    std::optional<LineRange> range =
        CopyRange(view.SelectionAnchor(), view.SelectionEnd(), window->Lines().size());
    // Stops here when there is no range, because the next lines dereference the optional.
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(range->first, row.first);
    EXPECT_EQ(range->last, row.last);
    EXPECT_EQ(view.FirstLine(), 0);
  }
  // Dragging onto the last rows scrolls down one line at each move.
  SendMouse(view, QEvent::MouseButtonPress, RowY(view, 1));
  // Two pixels above the lower edge: still inside the client area, but within the zone that makes
  // a drag scroll.
  const int bottom = view.viewport()->height() - 2;
  SendMouse(view, QEvent::MouseMove, bottom);
  EXPECT_EQ(view.FirstLine(), 1);
  SendMouse(view, QEvent::MouseMove, bottom);
  EXPECT_EQ(view.FirstLine(), 2);
  SendMouse(view, QEvent::MouseButtonRelease, bottom);
  // The anchor is a line of the report, not a place on the screen, so the two scrolled lines have
  // not shifted it.
  EXPECT_EQ(view.SelectionAnchor(), 1);
  // LineAt uses the present scroll position, so the end is the line now under the mouse, not the
  // one that was there at the press.
  EXPECT_EQ(view.SelectionEnd(), view.LineAt(bottom));
  // Dragging above the top scrolls back up.
  SendMouse(view, QEvent::MouseButtonPress, RowY(view, 4));
  SendMouse(view, QEvent::MouseMove, -1);
  EXPECT_EQ(view.FirstLine(), 1);
  SendMouse(view, QEvent::MouseButtonRelease, -1);
}

TEST_F(ResWindowTest, CopyPutsRichAndPlainTextOnTheClipboard) {
  ResWindow* window = OpenShown(FixturePath("subsets"));
  ASSERT_NE(window, nullptr);
  // A known text on the clipboard shows whether the refused copy left it untouched.
  QApplication::clipboard()->setText("before");
  window->Action(ResCommandCopy)->trigger();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, QString("Copy"));
  EXPECT_EQ(boxes.shown[0].text, QString("Nothing to copy -- ignored"));
  EXPECT_EQ(QApplication::clipboard()->text(), QString("before"));

  // Lines holding a value list in braces.
  int braces = -1;
  // Stops at the first line with a brace; braces stays -1 when there is none, and the assertion
  // after the loop then fails.
  for (int i = 0; i < static_cast<int>(window->Lines().size()) && braces < 0; ++i) {
    if (window->Lines()[i].text.find('{') != std::string::npos) braces = i;
  }
  // Keeps braces - 3 and braces - 2, used below as line numbers, from going negative.
  ASSERT_GE(braces, 3);
  ReportView& view = *window->View();
  // Brings the lines near the top so that the drag falls inside the client area.
  view.ScrollLines(braces - 3);
  // Pressed below and released above, so the copy has to put the two ends in order as well.
  SendMouse(view, QEvent::MouseButtonPress, RowY(view, braces + 1));
  SendMouse(view, QEvent::MouseButtonRelease, RowY(view, braces - 2));
  window->Action(ResCommandCopy)->trigger();
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  LineRange range{braces - 2, braces + 1};
  EXPECT_EQ(data->data("text/rtf").toStdString(), RtfText(window->Lines(), range));
  EXPECT_EQ(data->text().toStdString(), PlainText(window->Lines(), range));
  // Braces delimit groups in RTF, so a brace in the report must be escaped with a backslash or it
  // would upset the document's structure.
  EXPECT_NE(data->data("text/rtf").indexOf("\\{"), -1);

  window->Action(ResCommandSelectAll)->trigger();
  window->Action(ResCommandCopy)->trigger();
  LineRange all{0, static_cast<int>(window->Lines().size()) - 1};
  // The clipboard data is fetched anew, because the earlier pointer belongs to the content that
  // this copy replaced.
  EXPECT_EQ(QApplication::clipboard()->mimeData()->data("text/rtf").toStdString(),
            RtfText(window->Lines(), all));
  // Still the one box from the refused copy: the two later copies showed none.
  EXPECT_EQ(boxes.shown.size(), 1u);
}

// The colours on the screen: navy, red and yellow where the styles and the
// selection put them, at one character width and one line height from the
// corner, and nowhere else.
TEST_F(ResWindowTest, PaintsEachRunAtItsPlace) {
  ResWindow* window = OpenShown(FixturePath("tree"), QSize(700, 900));
  ASSERT_NE(window, nullptr);
  ReportView& view = *window->View();
  SendMouse(view, QEvent::MouseButtonPress, RowY(view, 7));
  SendMouse(view, QEvent::MouseButtonRelease, RowY(view, 8));
  // The grabbed image is in device pixels, while the view's geometry is in logical ones; scale
  // converts between them on a high-density screen.
  QImage image = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const qreal scale = view.viewport()->devicePixelRatioF();
  // Sorts a pixel into red, navy, yellow or neither. The limits leave out strongly blended glyph
  // edges: (0, 0, 128) counts as navy, but its half blend with white, about (127, 127, 191), is
  // '.', as are black and white.
  const auto kind = [](QRgb p) {
    int r = qRed(p), g = qGreen(p), b = qBlue(p);
    if (r > 200 && g < 80 && b < 80) return 'r';
    if (b > 90 && r < 60 && g < 60) return 'n';
    if (r > 230 && g > 230 && b < 40) return 'y';
    return '.';
  };
  // Where each kind of colour may show: the runs of that style and the
  // selected lines.
  std::vector<QRect> allowed[3];  // navy, red, yellow
  const auto& lines = window->Lines();
  int rows_checked = 0;
  for (int i = 0;
       i < static_cast<int>(lines.size()) && (i + 2) * view.LineHeight() <= view.viewport()->height();
       ++i, ++rows_checked) {
    const int y = (i + 1) * view.LineHeight();
    for (const StyleRun& run : VisibleRuns(lines[i])) {
      // One character width is left free at the left edge, so a run starting at column 0 begins at
      // x = CharWidth().
      QRect cells((1 + static_cast<int>(run.start)) * view.CharWidth(), y,
                  static_cast<int>(run.length) * view.CharWidth(), view.LineHeight());
      if (run.style == CharStyle::Navy) allowed[0].push_back(cells);
      if (run.style == CharStyle::Red) allowed[1].push_back(cells);
    }
    // A selected line is yellow from edge to edge.
    if (i == 7 || i == 8) allowed[2].push_back(QRect(0, y, view.viewport()->width(), view.LineHeight()));
  }
  ASSERT_GT(rows_checked, 40);
  int found[3] = {0, 0, 0};
  for (int py = 0; py < image.height(); ++py) {
    for (int px = 0; px < image.width(); ++px) {
      char k = kind(image.pixel(px, py));
      if (k == '.') continue;
      int which = k == 'n' ? 0 : k == 'r' ? 1 : 2;
      // Back to logical pixels, the unit of the allowed rectangles.
      QPoint at(static_cast<int>(px / scale), static_cast<int>(py / scale));
      bool inside = false;
      // One pixel of slack around each rectangle allows for glyph edges that spill over their cell
      // and for rounding in the conversion.
      for (const QRect& rect : allowed[which]) inside = inside || rect.adjusted(-1, -1, 1, 1).contains(at);
      // ASSERT ends the test at the first stray pixel instead of reporting thousands of them.
      ASSERT_TRUE(inside) << k << " at " << at.x() << "," << at.y();
      ++found[which];
    }
  }
  // Without this a blank image would pass, since the loop above checks just the pixels that have a
  // colour.
  for (int which = 0; which < 3; ++which) EXPECT_GT(found[which], 0) << which;
  // The yellow reaches past the text, to the right edge of the row.
  const int right = static_cast<int>((view.viewport()->width() - 2) * scale);
  EXPECT_EQ(kind(image.pixel(right, static_cast<int>((8 * view.LineHeight() + 2) * scale))), 'y');
  EXPECT_EQ(kind(image.pixel(right, static_cast<int>((10 * view.LineHeight() + 2) * scale))), '.');
  // Each red run shows red.
  for (const QRect& rect : allowed[1]) {
    bool red = false;
    // QRect's bottom() and right() are the last pixels inside the rectangle, hence <= in both
    // loops.
    for (int py = rect.top(); py <= rect.bottom() && !red; ++py) {
      for (int px = rect.left(); px <= rect.right() && !red; ++px) {
        red = kind(image.pixel(static_cast<int>(px * scale), static_cast<int>(py * scale))) == 'r';
      }
    }
    EXPECT_TRUE(red) << rect.x() << "," << rect.y();
  }
}

// A long report: positions past 65535 lines, and a paint draws only the
// lines that show.
TEST_F(ResWindowTest, LongReportPaintsOnlyVisibleLines) {
  QTemporaryDir folder;
  std::string report = testing::ReadFile(FixturePath("tree"));
  std::string body;
  // 70000 lines, so that positions no longer fit in 16 bits.
  for (int i = 0; i < 70000; ++i) body += "Petal.Length <= 1.9: setosa (33)\n";
  testing::WriteFile(folder.path().toStdString(), "long.out", report + body);
  ResWindow* window = OpenShown(folder.path().toStdString() + "/long.out", QSize(600, 400));
  ASSERT_NE(window, nullptr);
  ReportView& view = *window->View();
  const int count = static_cast<int>(window->Lines().size());
  EXPECT_EQ(view.verticalScrollBar()->maximum(), count + 2 - view.Rows());
  // The last value, count, lies past the end of the range, so the slider clamps it; the min in the
  // check below allows for that.
  for (int line : {0, 60000, 69990, count}) {
    view.verticalScrollBar()->setSliderDown(true);
    view.verticalScrollBar()->setSliderPosition(line);
    view.verticalScrollBar()->setSliderDown(false);
    SCOPED_TRACE(line);
    EXPECT_EQ(view.FirstLine(), std::min(line, view.verticalScrollBar()->maximum()));
    // repaint() paints before it returns, so the count read next belongs to this position.
    view.viewport()->repaint();
    EXPECT_GT(view.LinesPaintedLast(), 0);
    // The bound depends on the window's height alone, so a paint that walked the whole report
    // would fail it.
    EXPECT_LE(view.LinesPaintedLast(), view.Rows() + 2);
  }
}

TEST_F(ResWindowTest, SwitchToEditorClosesOnlyWhenTheEditorStarts) {
  ResWindow* window = OpenShown(FixturePath("tree"));
  ASSERT_NE(window, nullptr);
  // editor_starts is still false, so the hook reports failure: the file was passed on, but the
  // window must stay.
  window->Action(ResCommandSwitchToEditor)->trigger();
  EXPECT_EQ(editor_files, (std::vector<std::string>{FixturePath("tree")}));
  EXPECT_TRUE(window->isVisible());
  editor_starts = true;
  window->Action(ResCommandSwitchToEditor)->trigger();
  // The window is deleted through a posted event. No event loop runs here, so that event has to be
  // delivered by hand.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(opened.isNull());
}

// The printed pages, measured on the printer the way the printout measures
// them.
struct PrintedPdf {
  PrintLayout layout;
  int pdf_pages = 0;
};

// Needs the same printer that printed, since its resolution and page size decide the layout, and a
// file that is already finished, since the pages are counted from its bytes.
PrintedPdf MeasurePdf(QPrinter& printer, const std::string& file) {
  PrintedPdf result;
  QFont font = ReportFont(8, printer.logicalDpiY());
  QFontMetrics metrics(font, &printer);
  QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
  result.layout = LayOutPrint(area.width(), area.height(), metrics.height() + metrics.leading(),
                              metrics.averageCharWidth());
  std::string pdf = testing::ReadFile(file);
  // Counts page objects but not the page tree: "/Type /Page" followed by a line break matches,
  // while "/Type /Pages" is ruled out by the [^s].
  std::regex page("/Type\\s*/Page[^s]");
  result.pdf_pages = static_cast<int>(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), {}));
  return result;
}

TEST_F(ResWindowTest, PrintsEveryPageToAPdfFile) {
  ResWindow* window = OpenShown(FixturePath("xval_boost"));
  ASSERT_NE(window, nullptr);
  QTemporaryDir folder;
  const std::string file = folder.path().toStdString() + "/printed.pdf";
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(file));
  bool owner_disabled = false;
  QString dialog_file;
  // Queued before printing starts and run when PrintOn processes events, so it sees the state in
  // mid-print. It captures locals by reference and so must fire before the test returns.
  QTimer::singleShot(0, [&] {
    owner_disabled = !main_window.isEnabled();
    if (window->PrintDialog()) dialog_file = window->PrintDialog()->findChild<QLabel*>("file_name")->text();
  });
  ASSERT_TRUE(window->PrintOn(printer));
  EXPECT_TRUE(owner_disabled);
  EXPECT_EQ(dialog_file, QString("stem.out"));
  EXPECT_TRUE(main_window.isEnabled());
  // The progress dialog goes through deferred deletion as well; flushing it lets PrintDialog()
  // become null.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(window->PrintDialog(), nullptr);

  PrintedPdf pdf = MeasurePdf(printer, file);
  std::vector<LineRange> pages = PrintPages(window->Lines().size(), pdf.layout);
  // More than two pages, so that there is one between the first and the last.
  ASSERT_GT(pages.size(), 2u);
  EXPECT_EQ(pdf.pdf_pages, static_cast<int>(pages.size()));
  const auto& sent = window->SentPages();
  ASSERT_EQ(sent.size(), pages.size());
  for (std::size_t p = 0; p < pages.size(); ++p) {
    // last is inclusive, hence the + 1. The sizes are asserted because the inner loop indexes the
    // sent page.
    ASSERT_EQ(static_cast<int>(sent[p].size()), pages[p].last - pages[p].first + 1) << "page " << p;
    for (int i = pages[p].first; i <= pages[p].last; ++i) {
      // i counts lines of the report and the sent page counts from 0, so the page's first line is
      // subtracted.
      EXPECT_EQ(sent[p][i - pages[p].first], PrintedLine(window->Lines()[i], pdf.layout.chars_per_line));
    }
  }
}

TEST_F(ResWindowTest, CancelStopsPrintingAfterThePage) {
  ResWindow* window = OpenShown(FixturePath("xval_boost"));
  ASSERT_NE(window, nullptr);
  QTemporaryDir folder;
  const std::string file = folder.path().toStdString() + "/cancelled.pdf";
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(file));
  bool enabled_after_cancel = false;
  // Cancels from inside PrintOn's event processing. The main window's state is read right after
  // reject(), which shows that it is enabled again at that point and not just once printing has
  // ended.
  QTimer::singleShot(0, [&] {
    window->PrintDialog()->reject();
    enabled_after_cancel = main_window.isEnabled();
  });
  // Cancelling does not count as failure: PrintOn still returns true, and the page already sent
  // ends up in the file.
  ASSERT_TRUE(window->PrintOn(printer));
  EXPECT_TRUE(enabled_after_cancel);
  EXPECT_EQ(window->SentPages().size(), 1u);
  EXPECT_EQ(MeasurePdf(printer, file).pdf_pages, 1);
}

// Dragged past the bottom or top, the view scrolls on by itself, by more
// lines a step the further the mouse is outside, until the button is let go.
TEST_F(ResWindowTest, DragPastTheEdgeScrollsFasterFurtherOut) {
  ResWindow* window = OpenShown(FixturePath("xval_boost"), QSize(500, 300));
  ASSERT_NE(window, nullptr);
  ReportView& view = *window->View();
  const int height = view.viewport()->height(), lh = view.LineHeight();
  SendMouse(view, QEvent::MouseButtonPress, RowY(view, 2));
  struct Row {
    int y;
    int lines;  // scrolled by one step
  };
  // One line a step, plus one for each full line height outside: 3 heights below give 1 + 3 = 4,
  // and 2 heights above give -(1 + 2) = -3. The upward row comes last because it needs the earlier
  // rows to have scrolled down far enough.
  const Row rows[] = {{height + 3 * lh, 4}, {height + 9 * lh, 10}, {height, 1}, {-2 * lh, -3}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.y);
    SendMouse(view, QEvent::MouseMove, row.y);
    // Read after the move, which may scroll by itself; only the step is to be measured.
    const int before = view.FirstLine();
    // Called directly, so the distance does not depend on timing. Nothing in the loop waits for
    // events, so the timer has no chance to add steps of its own.
    view.AutoScrollStep();
    EXPECT_EQ(view.FirstLine() - before, row.lines);
    EXPECT_EQ(view.SelectionEnd(), std::max(0, view.LineAt(row.y)));
  }
  // With the mouse held still outside, the timer goes on scrolling.
  SendMouse(view, QEvent::MouseMove, height + lh);
  const int held = view.FirstLine();
  // Runs the event loop until the condition holds or the time limit passes. At one line height
  // outside a step is 2 lines, so 4 lines take more than one tick.
  QTRY_VERIFY(view.FirstLine() >= held + 4);
  SendMouse(view, QEvent::MouseButtonRelease, height + lh);
  const int released = view.FirstLine();
  // Keeps the event loop running for a while, so a timer still active after the release would show
  // as movement.
  QTest::qWait(200);
  EXPECT_EQ(view.FirstLine(), released);
  EXPECT_EQ(view.SelectionAnchor(), 2);
}

TEST_F(ResWindowTest, FindsTextForwardAndBackward) {
  ResWindow* window = OpenShown(FixturePath("xval"), QSize(500, 300));
  ASSERT_NE(window, nullptr);
  window->activateWindow();
  // Shortcuts and keyboard focus need an active window, so the keys below would go astray without
  // this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  std::vector<int> holding;  // lines that hold the text as shown, in any case
  for (std::size_t i = 0; i < window->Lines().size(); ++i) {
    if (QString::fromStdString(std::string(window->Lines()[i].Visible()))
            .contains("fold", Qt::CaseInsensitive))
      holding.push_back(static_cast<int>(i));
  }
  // The checks below use the first three matches by index.
  ASSERT_GE(holding.size(), 3u);
  ReportView& view = *window->View();
  QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(window->FindBar()->isVisible());
  EXPECT_TRUE(window->FindField()->hasFocus());
  QTest::keyClicks(window->FindField(), "fold");  // case does not matter
  QTest::keyClick(window->FindField(), Qt::Key_Return);
  // The search selects the whole line it finds, so both ends of the selection are that line.
  EXPECT_EQ(view.SelectionEnd(), holding[0]);
  EXPECT_EQ(view.SelectionAnchor(), holding[0]);
  QTest::keyClick(window, Qt::Key_F3);
  // The second F3 moves from the second match to the third.
  QTest::keyClick(window, Qt::Key_F3);
  EXPECT_EQ(view.SelectionEnd(), holding[2]);
  // The line found is in view.
  EXPECT_GE(holding[2], view.FirstLine());
  EXPECT_LT(holding[2], view.FirstLine() + view.Rows() - 1);
  QTest::keyClick(window, Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(view.SelectionEnd(), holding[1]);
  // Back past the first line: the last one.
  window->FindNext(false);
  // The call before went from the second match to the first, so this one has to wrap round.
  window->FindNext(false);
  EXPECT_EQ(view.SelectionEnd(), holding.back());

  window->FindField()->setText("no such text");
  // A failed search returns false and leaves the selection where it was.
  EXPECT_FALSE(window->FindNext(true));
  EXPECT_EQ(view.SelectionEnd(), holding.back());
  QTest::keyClick(window->FindField(), Qt::Key_Escape);
  EXPECT_FALSE(window->FindBar()->isVisible());
}

TEST_F(ResWindowTest, ShortcutsSelectCopyPrintAndClose) {
  ResWindow* window = OpenShown(FixturePath("tree"), QSize(500, 300));
  ASSERT_NE(window, nullptr);
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(window->View()->SelectionAnchor(), 0);
  EXPECT_EQ(window->View()->SelectionEnd(), static_cast<int>(window->Lines().size()) - 1);
  // Emptied first, so the RTF found below must come from Ctrl+C.
  QApplication::clipboard()->clear();
  QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasFormat("text/rtf"));
  // Ctrl+P opens the print dialog (closed here at once).
  QString dialog_shown;
  // The key click below does not return while the modal dialog is open, so the closing has to be
  // scheduled beforehand; the timer fires in the dialog's own event loop. Should no dialog appear,
  // the name stays empty and the check fails.
  QTimer::singleShot(100, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      dialog_shown = modal->metaObject()->className();
      modal->close();
    }
  });
  QTest::keyClick(window, Qt::Key_P, Qt::ControlModifier);
  EXPECT_EQ(dialog_shown, QString("QPrintDialog"));
  // The dialog took the activation away, and Ctrl+W needs it back.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
  // The window is deleted during event processing, so the test waits for it. From here on the raw
  // window pointer may dangle; the QPointer is what tells.
  QTRY_VERIFY(opened.isNull());  // closed, and gone
}

TEST(PrintLayout, RowsAndColumnsOfAPage) {
  struct Row {
    int width, height, line_height, char_width;
    int lines_per_page, chars_per_line;
  };
  // Five lines are kept free at the top and bottom and eight characters at each side. First row:
  // 12600 / 150 - 10 = 74 lines and 9000 / 80 - 16 = 96 characters, with 112.5 rounded down. Third
  // row: 5 - 10 and 10 - 16 are negative and become 1 and 0; at least one line a page keeps the
  // page count finite.
  const Row rows[] = {
      {9000, 12600, 150, 80, 74, 96},
      {600, 800, 10, 6, 70, 84},
      {100, 100, 20, 10, 1, 0},  // smaller than the margins: one line a page
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.width << "x" << row.height);
    PrintLayout layout = LayOutPrint(row.width, row.height, row.line_height, row.char_width);
    EXPECT_EQ(layout.lines_per_page, row.lines_per_page);
    EXPECT_EQ(layout.chars_per_line, row.chars_per_line);
    EXPECT_EQ(layout.top, 5 * row.line_height);
    EXPECT_EQ(layout.left, 8 * row.char_width);
  }
  PrintLayout layout = LayOutPrint(600, 800, 10, 6);
  // At 70 lines a page, 141 lines make the pages 0-69, 70-139 and 140-140.
  std::vector<LineRange> pages = PrintPages(141, layout);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[1].first, 70);
  EXPECT_EQ(pages[2].first, 140);
  EXPECT_EQ(pages[2].last, 140);
  // An empty report gives no pages, not one blank page.
  EXPECT_TRUE(PrintPages(0, layout).empty());
  // The text is 14 bytes but 13 characters, as the accented letter takes two bytes in UTF-8; the
  // styles go one to a byte.
  DisplayLine line{"caf\xc3\xa9 au lait\n", std::vector<CharStyle>(14, CharStyle::Plain)};
  // The width counts characters, not bytes: five characters are six bytes here, and the two-byte
  // letter is not split.
  EXPECT_EQ(PrintedLine(line, 5), "caf\xc3\xa9 ");
  // A width larger than the line leaves the text whole, but the line break is dropped.
  EXPECT_EQ(PrintedLine(line, 100), "caf\xc3\xa9 au lait");
}

}  // namespace
}  // namespace trevik

int main(int argc, char** argv) {
  // Has to come before QApplication, whose constructor picks the platform plugin. A platform
  // already set in the environment is kept, so the tests can also be run on a real screen.
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  // On Unix, QApplication takes over the user's locale, which may use a decimal comma; set
  // afterwards, this brings the decimal point back for the C number functions.
  std::setlocale(LC_NUMERIC, "C");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
