/*
 * Shows a report's display lines in a scrollable view and wraps that view in a window with menus,
 * a find bar, copying and printing. ResWindow::Open reads the lines, the window owns them, and
 * ReportView paints them through a reference. The scroll bars hold the position: every movement
 * goes through them and returns in scrollContentsBy. The selection is the pair anchor_ and end_,
 * whole line indices with -1 for none, which copying and finding read back. Printing runs nested
 * event processing inside PrintOn, so printing_ blocks a second printout and makes closeEvent
 * postpone the close.
 */
#include "ui/res_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <optional>

#include "ui/help_page.h"
#include "ui/help_window.h"
#include "ui/message_boxes.h"
#include "ui/print_report.h"
#include "ui/rtf_export.h"
#include "ui/viewer_navigation.h"

namespace trevik {

namespace {

// Stage numbers handed to the set_stage hook: the first before the report is read, StageIdle
// afterwards, whether or not the file could be opened.
constexpr int StagePreparingResults = 12;
constexpr int StageIdle = 0;
const QColor Navy(0, 0, 128);
const QColor Red(255, 0, 0);
const QColor SelectedBackground(255, 255, 0);

// Latin-1 turns each byte into exactly one character, which keeps a line that is not UTF-8 in step
// with the one column per byte of CharacterCount.
QString Decoded(std::string_view bytes, bool utf8) {
  return utf8 ? QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()))
              : QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Characters (not bytes) in `bytes`: a column each.
int CharacterCount(std::string_view bytes, bool utf8) {
  int count = 0;
  for (std::size_t i = 0; i < bytes.size(); i += CharacterLength(bytes, i, utf8)) ++count;
  return count;
}

// Holds the wait cursor while it lives.
struct WaitCursor {
  // Qt keeps override cursors on a stack, so each set needs exactly one restore; tying the pair to
  // a scope covers early returns too.
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

// --- The painted lines --------------------------------------------------------

ReportView::ReportView(const std::vector<DisplayLine>& lines, QWidget* parent)
    : QAbstractScrollArea(parent), lines_(lines) {
  font_ = ReportFont(9, logicalDpiY());
  QFontMetrics metrics(font_);
  // Kept at 1 or more because UpdateRanges divides by it; line_height_ is a divisor as well and
  // gets the same floor.
  char_width_ = std::max(1, metrics.averageCharWidth());
  // Runs are placed a whole number of character widths apart; glyphs whose
  // advance has a fraction are spaced to that width so text and runs agree.
  font_.setLetterSpacing(QFont::AbsoluteSpacing,
                         char_width_ - QFontMetricsF(font_).horizontalAdvance(QChar('M')));
  // Copied only after the letter spacing is set, so underlined runs advance by the same whole
  // width as the others.
  underlined_font_ = font_;
  underlined_font_.setUnderline(true);
  line_height_ = std::max(1, metrics.height() + metrics.leading());
  ascent_ = metrics.ascent();
  cell_height_ = metrics.height();
  // The cap of 1 << 20 columns keeps the product within an int: at 8 pixels a character it is
  // 8,388,608.
  content_width_ = static_cast<int>(std::min<std::size_t>(LongestLineLength(lines_), 1 << 20)) * char_width_;
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setAutoFillBackground(true);
  QPalette palette = viewport()->palette();
  palette.setColor(QPalette::Window, Qt::white);
  viewport()->setPalette(palette);
  // The bars count lines and columns, not pixels; scrollContentsBy converts to pixels.
  verticalScrollBar()->setSingleStep(1);
  horizontalScrollBar()->setSingleStep(1);
  horizontalScrollBar()->setPageStep(8);
  auto_scroll_ = new QTimer(this);
  auto_scroll_->setInterval(50);
  connect(auto_scroll_, &QTimer::timeout, this, &ReportView::AutoScrollStep);
  // Must come after the metrics and content_width_ are set, since the ranges are computed from
  // them.
  UpdateRanges();
}

// Whole rows only; a row cut off at the bottom is not counted.
int ReportView::Rows() const { return viewport()->height() / line_height_; }

int ReportView::LineAt(int y) const { return first_line_ + y / line_height_ - 1; }

void ReportView::SelectAll() {
  anchor_ = 0;
  end_ = static_cast<int>(lines_.size()) - 1;
  viewport()->update();
}

// setValue keeps the target within the bar's range, and first_line_ changes only when the bar
// calls back through scrollContentsBy.
void ReportView::ScrollLines(int lines) { verticalScrollBar()->setValue(first_line_ + lines); }

void ReportView::ScrollColumns(int columns) { horizontalScrollBar()->setValue(first_column_ + columns); }

void ReportView::ShowFoundLine(int line) {
  anchor_ = end_ = line;
  // A line that is not in view comes to a third of the way down.
  if (line < first_line_ || line >= first_line_ + Rows() - 2) {
    verticalScrollBar()->setValue(std::max(0, line - Rows() / 3));
  }
  viewport()->update();
}

void ReportView::AutoScrollStep() {
  last_auto_scroll_ = 0;
  const int lines = AutoScrollLines(drag_y_, viewport()->height(), line_height_);
  if (lines == 0 || anchor_ < 0) {
    StopAutoScroll();
    return;
  }
  // The distance is measured rather than assumed, because the bar may stop short at either end of
  // its range.
  const int before = first_line_;
  ScrollLines(lines);
  last_auto_scroll_ = first_line_ - before;
  // The selection follows the row under the mouse, within the file.
  const int last = static_cast<int>(lines_.size()) - 1;
  // std::clamp needs an upper bound no smaller than the lower one; the inner max provides that for
  // an empty report, where last is -1.
  end_ = std::clamp(LineAt(drag_y_), 0, std::max(0, last));
  viewport()->update();
}

void ReportView::StopAutoScroll() { auto_scroll_->stop(); }

void ReportView::UpdateRanges() {
  // Positions are plain integers however long the report is.
  const int count = static_cast<int>(lines_.size());
  if (count > 0) {
    verticalScrollBar()->setRange(0, std::max(0, count + 2 - Rows()));
    verticalScrollBar()->setPageStep(std::max(1, Rows() - 1));
  }
  horizontalScrollBar()->setRange(0, std::max(0, (content_width_ - viewport()->width()) / char_width_ + 2));
}

void ReportView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateRanges();
}

void ReportView::scrollContentsBy(int dx, int dy) {
  // Read back from the bars instead of adding dx and dy, so the position can't drift from what
  // they show.
  first_line_ = verticalScrollBar()->value();
  first_column_ = horizontalScrollBar()->value();
  // Moves the pixels already drawn, leaving only the uncovered strip to paint. Callers that also
  // change the selection must request an update themselves.
  viewport()->scroll(dx * char_width_, dy * line_height_);
}

void ReportView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QRect area = event->rect();
  // Line i is drawn at y = (i - first + 1) * line height.
  const int count = static_cast<int>(lines_.size());
  // At first_line_ 0 the top row would be line -1; the max skips it and the row stays blank.
  const int from = std::max(0, first_line_ - 1 + area.top() / line_height_);
  const int to = std::min(count - 1, first_line_ - 1 + area.bottom() / line_height_);
  lines_painted_ = 0;
  for (int i = from; i <= to; ++i) {
    DrawLine(painter, i, (i - first_line_ + 1) * line_height_);
    ++lines_painted_;
  }
}

void ReportView::DrawLine(QPainter& painter, int index, int y) {
  const DisplayLine& line = lines_[index];
  // Holds for a drag in either direction. With both ends at -1 no index matches.
  const bool selected = index >= std::min(anchor_, end_) && index <= std::max(anchor_, end_);
  const std::string_view text = line.Visible();
  const bool utf8 = IsUtf8(text);
  // One blank column precedes the text when unscrolled; x turns negative once the view is scrolled
  // right by two or more columns.
  int x = (1 - first_column_) * char_width_;
  const int right = viewport()->width();
  // A selected line is yellow across the whole row.
  if (selected) painter.fillRect(0, y, right, line_height_, SelectedBackground);
  for (const StyleRun& run : VisibleRuns(line)) {
    // Runs go from left to right, so all later ones lie outside as well.
    if (x >= right) break;
    std::string_view bytes = text.substr(run.start, run.length);
    const int width = CharacterCount(bytes, utf8) * char_width_;
    if (x + width > 0) {
      painter.setFont(run.style == CharStyle::Underlined ? underlined_font_ : font_);
      painter.setPen(run.style == CharStyle::Navy  ? Navy
                     : run.style == CharStyle::Red ? Red
                                                   : QColor(Qt::black));
      painter.drawText(QPoint(x, y + ascent_), Decoded(bytes, utf8));
    }
    // Advances for runs hidden on the left too, or the visible ones would be drawn too far left.
    x += width;
  }
}

void ReportView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_PageUp:
      // One row less than a page, so a line of the previous page stays in sight; at least 1, so
      // the key still works in a tiny window.
      ScrollLines(-std::max(1, Rows() - 1));
      break;
    case Qt::Key_PageDown:
      ScrollLines(std::max(1, Rows() - 1));
      break;
    case Qt::Key_Home:
      verticalScrollBar()->setValue(0);
      break;
    case Qt::Key_End:
      verticalScrollBar()->setValue(verticalScrollBar()->maximum());
      break;
    case Qt::Key_Up:
      ScrollLines(-1);
      break;
    case Qt::Key_Down:
      ScrollLines(1);
      break;
    case Qt::Key_Left:
      ScrollColumns(-8);
      break;
    case Qt::Key_Right:
      ScrollColumns(8);
      break;
    default:
      QAbstractScrollArea::keyPressEvent(event);
      return;
  }
  event->accept();
}

void ReportView::RepaintRowsBetween(int a, int b) {
  if (a == b) return;
  if (a > b) std::swap(a, b);
  // Line a is drawn one row below this, so the rectangle includes a spare row above and ends at
  // the lower edge of line b. With first_line_ 10, height 16, a = 12 and b = 14 it spans y 32 to
  // 96, while the lines cover 48 to 96.
  const int top = line_height_ * (a - first_line_);
  viewport()->update(QRect(0, top, viewport()->width(), line_height_ * (b - first_line_ + 2) - top));
}

void ReportView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  anchor_ = end_ = std::max(0, LineAt(event->position().toPoint().y()));
  viewport()->update();
}

void ReportView::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton) || anchor_ < 0) return;
  drag_y_ = event->position().toPoint().y();
  // Outside the window the timer scrolls on while the mouse stays still.
  if (AutoScrollLines(drag_y_, viewport()->height(), line_height_) != 0) {
    // Starting a running timer restarts its interval, so steady mouse movement would keep putting
    // off the next step.
    if (!auto_scroll_->isActive()) auto_scroll_->start();
  } else {
    StopAutoScroll();
  }
  const int old_end = end_;
  end_ = LineAt(drag_y_);
  const int last_visible = Rows() + first_line_;
  if (end_ == old_end && end_ < last_visible - 2) return;
  // Dragging past the last rows or above the first scrolls by one line.
  if (end_ >= last_visible - 2 && end_ <= static_cast<int>(lines_.size()) - 1) {
    ScrollLines(1);
    viewport()->update();
  } else if (end_ <= first_line_ - 1 && end_ > 0) {
    ScrollLines(-1);
    viewport()->update();
  } else {
    RepaintRowsBetween(old_end, end_);
  }
}

void ReportView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  StopAutoScroll();
  if (anchor_ < 0) return;
  const int old_end = end_;
  // May lie outside the file; CopyRange trims the range when it is copied.
  end_ = LineAt(event->position().toPoint().y());
  RepaintRowsBetween(old_end, end_);
}

// --- The window ----------------------------------------------------------------

ResWindow* ResWindow::Open(const std::string& path, const std::string& file_stem, QSize size,
                           ResWindowHooks hooks) {
  if (hooks.set_stage) hooks.set_stage(StagePreparingResults);
  std::optional<std::vector<DisplayLine>> lines;
  {
    WaitCursor wait;
    lines = ReadReportFile(path);
  }
  ResWindow* window = nullptr;
  // The hooks are copied, not moved, because set_stage is called once more below.
  if (lines) window = new ResWindow(std::move(*lines), path, file_stem, size, hooks);
  if (hooks.set_stage) hooks.set_stage(StageIdle);
  return window;
}

ResWindow::ResWindow(std::vector<DisplayLine> lines, const std::string& path, const std::string& file_stem,
                     QSize size, ResWindowHooks hooks)
    : QMainWindow(nullptr),
      lines_(std::move(lines)),
      path_(path),
      file_stem_(file_stem),
      hooks_(std::move(hooks)) {
  SetHelpSection(this, HelpOutputViewer);
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName("ResWindow");
  setWindowTitle(" Results for " + QFile::decodeName(QByteArray::fromStdString(file_stem_)));
  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The view keeps a reference, so it must get the member; the parameter of the constructor has
  // already been moved from.
  view_ = new ReportView(lines_, central);
  column->addWidget(view_, 1);
  BuildFindBar();
  column->addWidget(find_bar_);
  setCentralWidget(central);
  BuildMenu();
  resize(size);
  view_->setFocus();
}

void ResWindow::BuildFindBar() {
  find_bar_ = new QWidget(this);
  find_bar_->setObjectName("FindBar");
  auto* row = new QHBoxLayout(find_bar_);
  row->setContentsMargins(6, 3, 6, 3);
  auto* label = new QLabel("Find:", find_bar_);
  find_field_ = new QLineEdit(find_bar_);
  find_field_->setClearButtonEnabled(true);
  label->setBuddy(find_field_);
  auto* next = new QPushButton("Next", find_bar_);
  auto* previous = new QPushButton("Previous", find_bar_);
  for (QPushButton* button : {next, previous}) button->setAutoDefault(false);
  find_status_ = new QLabel(find_bar_);
  auto* hide = new QToolButton(find_bar_);
  hide->setText("\u00d7");
  hide->setToolTip("Close the find bar (Esc)");
  hide->setAutoRaise(true);
  row->addWidget(label);
  row->addWidget(find_field_, 1);
  row->addWidget(next);
  row->addWidget(previous);
  row->addWidget(find_status_);
  row->addWidget(hide);
  connect(find_field_, &QLineEdit::returnPressed, this,
          [this] { FindNext(!(QApplication::keyboardModifiers() & Qt::ShiftModifier)); });
  connect(find_field_, &QLineEdit::textEdited, this, [this] { find_status_->clear(); });
  connect(next, &QPushButton::clicked, this, [this] { FindNext(true); });
  connect(previous, &QPushButton::clicked, this, [this] { FindNext(false); });
  connect(hide, &QToolButton::clicked, this, [this] {
    find_bar_->hide();
    view_->setFocus();
  });
  // Lets eventFilter see Escape before the field does.
  find_field_->installEventFilter(this);
  find_bar_->hide();
}

bool ResWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == find_field_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    find_bar_->hide();
    view_->setFocus();
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void ResWindow::OpenFindBar() {
  find_bar_->show();
  find_field_->setFocus();
  find_field_->selectAll();
}

bool ResWindow::FindNext(bool forward) {
  const QString text = find_field_->text();
  // Find Next or Find Previous with nothing typed yet asks for the text instead of searching.
  if (text.isEmpty()) {
    OpenFindBar();
    return false;
  }
  // From the selected line, or from the top of the view.
  const int from = view_->SelectionEnd() >= 0 ? view_->SelectionEnd()
                   : forward                  ? view_->FirstLine() - 1
                                              : view_->FirstLine();
  // Without a selection a forward search is given the line before FirstLine(), so that the first
  // line itself can be found.
  std::optional<int> found = FindReportLine(lines_, text.toStdString(), from, forward);
  if (!found) {
    // The message sits in the bar, which may be hidden when the search came from a shortcut; focus
    // stays where it is.
    find_bar_->show();
    find_status_->setText("Not found");
    return false;
  }
  find_status_->clear();
  // The found line becomes the selection, from which the next search continues.
  view_->ShowFoundLine(*found);
  return true;
}

void ResWindow::BuildMenu() {
  const auto add = [&](QMenu* menu, int command, const QString& text, QList<QKeySequence> keys,
                       std::function<void()> effect) {
    QAction* action = menu->addAction(text);
    // The key by which Action() finds the entry again.
    action->setData(command);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, std::move(effect));
    actions_.push_back(action);
  };
  QMenu* file = menuBar()->addMenu("&File");
  add(file, ResCommandPrint, "&Print", {QKeySequence::Print}, [this] { Print(); });
  // Belongs to the main window; the menu only lists it, and it is not in actions_, so Action()
  // does not return it.
  if (hooks_.tree_picture != nullptr) file->addAction(hooks_.tree_picture);
  file->addSeparator();
  // Window managers here have no system menu: the switch lives in File.
  add(file, ResCommandSwitchToEditor, "Switch to Text E&ditor", {}, [this] { SwitchToEditor(); });
  file->addSeparator();
  add(file, ResCommandExit, "&Exit", {QKeySequence(Qt::CTRL | Qt::Key_W)}, [this] { close(); });
  QMenu* edit = menuBar()->addMenu("&Edit");
  add(edit, ResCommandCopy, "&Copy", {QKeySequence::Copy}, [this] { CopySelection(); });
  add(edit, ResCommandSelectAll, "&Select All", {QKeySequence::SelectAll}, [this] { SelectAll(); });
  edit->addSeparator();
  add(edit, ResCommandFind, "&Find...", {QKeySequence::Find}, [this] { OpenFindBar(); });
  add(edit, ResCommandFindNext, "Find &Next", {QKeySequence(Qt::Key_F3)}, [this] { FindNext(true); });
  add(edit, ResCommandFindPrevious, "Find Pre&vious", {QKeySequence(Qt::SHIFT | Qt::Key_F3)},
      [this] { FindNext(false); });
}

QAction* ResWindow::Action(int command) const {
  for (QAction* action : actions_) {
    if (action->data().toInt() == command) return action;
  }
  return nullptr;
}

void ResWindow::SelectAll() { view_->SelectAll(); }

void ResWindow::CopySelection() {
  std::optional<LineRange> range = CopyRange(view_->SelectionAnchor(), view_->SelectionEnd(), lines_.size());
  if (!range) {
    if (hooks_.boxes != nullptr)
      hooks_.boxes->Show(this, MessageIcon::Warning, "Copy", "Nothing to copy -- ignored");
    return;
  }
  WaitCursor wait;
  std::string rtf = RtfText(lines_, *range);
  // Rich text for word processors, and the plain lines for everything else.
  QString plain;
  for (int i = range->first; i <= range->last; ++i) {
    std::string_view text = lines_[i].Visible();
    plain += Decoded(text, IsUtf8(text));
    // Added for every display line, including one that was split from a longer file line and has
    // no line feed of its own.
    plain += '\n';
  }
  auto* data = new QMimeData;
  data->setData("text/rtf", QByteArray::fromStdString(rtf));
  data->setText(plain);
  // The clipboard takes ownership of data, so it must not be deleted here.
  QApplication::clipboard()->setMimeData(data);
}

void ResWindow::SwitchToEditor() {
  // Without a hook, or when no editor starts, the viewer stays open.
  if (hooks_.open_in_editor && hooks_.open_in_editor(path_)) close();
}

void ResWindow::Print() {
  if (lines_.empty() || printing_) return;
  QPrinter printer(QPrinter::HighResolution);
  printer.setCopyCount(1);
  QPrintDialog dialog(&printer, hooks_.main_window != nullptr ? hooks_.main_window : this);
  // Printing to a PDF file stays offered: here it is often the only printer.
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  if (dialog.exec() != QDialog::Accepted) return;
  PrintOn(printer);
}

bool ResWindow::PrintOn(QPrinter& printer) {
  // Checked again here because PrintOn can be called without Print. This window stays enabled
  // while printing, so a second request can arrive during processEvents.
  if (lines_.empty() || printing_) return false;
  QWidget* owner = hooks_.main_window;
  printing_ = true;
  if (owner != nullptr) owner->setEnabled(false);
  const QString file_name = QFile::decodeName(QByteArray::fromStdString(file_stem_ + ".out"));
  print_dialog_ = new PrintProgressDialog(file_name, owner);
  print_dialog_->setAttribute(Qt::WA_DeleteOnClose);
  // Cancel gives the main window back at once; the printout ends after the
  // page in hand.
  connect(print_dialog_, &PrintProgressDialog::CancelPressed, this, [owner] {
    if (owner != nullptr) owner->setEnabled(true);
  });
  print_dialog_->show();
  // The dialog deletes itself on closing, which can happen while events are processed; the
  // QPointer then turns null and go_on returns false.
  QPointer<PrintProgressDialog> dialog = print_dialog_;
  const auto go_on = [&] {
    QCoreApplication::processEvents();
    return dialog && !dialog->Cancelled();
  };
  sent_pages_.clear();
  bool printed = PrintReport(printer, lines_, file_name, go_on, &sent_pages_);
  if (dialog && !dialog->Cancelled()) {
    if (owner != nullptr) owner->setEnabled(true);
    dialog->close();
  }
  // Must be cleared before close() below, or closeEvent would refuse again and the window would
  // stay open.
  printing_ = false;
  if (close_after_printing_) {
    close();
  } else {
    view_->setFocus();
  }
  return printed;
}

void ResWindow::closeEvent(QCloseEvent* event) {
  if (printing_) {
    // The printout is under way in this window's own loop: stop it first.
    close_after_printing_ = true;
    if (print_dialog_) print_dialog_->reject();
    // The close is only put off: PrintOn sees close_after_printing_ once PrintReport has returned,
    // and closes the window then.
    event->ignore();
    return;
  }
  event->accept();
}

}  // namespace trevik
