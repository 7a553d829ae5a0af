/*
 * Shows a classifier beside the cases it applies to and lets clicks in either pane drive the
 * other. RunCrossReference loads a job through QtStartUi, which may ask for a file with
 * XRefFileDialog, then hands the job to an XRefModel owned by XRefCtrWindow. The two panes draw
 * straight from that model and hold no selection of their own: a click goes up to the window,
 * which changes the model and then tells the panes what to redraw. Fonts and text widths also come
 * from the window, so it must measure its font before it creates the panes.
 */
#include "ui/xref_windows.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <new>

#include "ui/dialog_title.h"
#include "ui/help_page.h"
#include "ui/help_window.h"
#include "ui/window_host.h"

namespace trevik {
namespace {

const QColor PenColour(0, 127, 0);       // connector lines, trial headings
const QColor MarkColour(255, 0, 0);      // the discs and wrong marks
const QColor GreyColour(127, 127, 127);  // branches not taken, ignored values
const QColor CaseGreen(0, 100, 0);       // right marks and class names
const QColor NameColour(0, 0, 127);      // attribute names of the case window

// "[?]  ": the mark in front of every case.
const QString MarkText = "[?]  ";
const QString MarkOnly = "[?]";

QFont SystemFont() { return QFontDatabase::systemFont(QFontDatabase::GeneralFont); }

// Both sizes are kept at 1 or more because the line height is used as a divisor when a mouse
// position is turned into a row and when the rows to paint are worked out.
XRefFontMetrics MeasureFont(const QFont& font) {
  QFontMetrics metrics(font);
  XRefFontMetrics m;
  m.char_width = std::max(1, metrics.averageCharWidth());
  m.line_height = std::max(1, metrics.lineSpacing());
  m.ascent = metrics.ascent();
  return m;
}

// The window class settings every cross-reference window shares: white
// background, arrow cursor, the program's icon.
void ApplyClassSettings(QWidget& widget) {
  widget.setAutoFillBackground(true);
  QPalette palette = widget.palette();
  palette.setColor(QPalette::Window, Qt::white);
  // A scroll area's viewport paints its background with the Base role and a plain widget with
  // Window, so both are set to white.
  palette.setColor(QPalette::Base, Qt::white);
  widget.setPalette(palette);
  widget.setCursor(Qt::ArrowCursor);
  widget.setWindowIcon(QIcon(":/icons/trevik-32.png"));
  widget.setFont(SystemFont());
}

// Neither the pane nor its scroll bars take focus, so key presses stay with XRefCtrWindow, which
// passes them on to the pane held in key_target_.
void SetUpPane(QAbstractScrollArea& pane) {
  ApplyClassSettings(pane);
  ApplyClassSettings(*pane.viewport());
  pane.setFrameStyle(QFrame::Box | QFrame::Plain);
  pane.setLineWidth(1);
  pane.setFocusPolicy(Qt::NoFocus);
  pane.verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
  pane.horizontalScrollBar()->setFocusPolicy(Qt::NoFocus);
}

// The scroll keys of the report viewer on one view: a page up or down, to
// the start or the end, a line, eight columns left or right.
bool ScrollByKey(QAbstractScrollArea& view, int key, int line_height) {
  QScrollBar* down = view.verticalScrollBar();
  QScrollBar* across = view.horizontalScrollBar();
  // One row of the old page stays in view: a viewport 160 pixels high with 16-pixel lines gives a
  // page of 9 rows. The inner max avoids a division by zero, and the outer one keeps the keys
  // working in a very low window.
  const int page = std::max(1, view.viewport()->height() / std::max(1, line_height) - 1);
  switch (key) {
    case Qt::Key_PageUp:
      down->setValue(down->value() - page);
      return true;
    case Qt::Key_PageDown:
      down->setValue(down->value() + page);
      return true;
    case Qt::Key_Home:
      down->setValue(0);
      return true;
    case Qt::Key_End:
      down->setValue(down->maximum());
      return true;
    case Qt::Key_Up:
      down->setValue(down->value() - 1);
      return true;
    case Qt::Key_Down:
      down->setValue(down->value() + 1);
      return true;
    case Qt::Key_Left:
      across->setValue(across->value() - 8);
      return true;
    case Qt::Key_Right:
      across->setValue(across->value() + 8);
      return true;
    default:
      return false;
  }
}

// The two scroll bars of a pane: a page is a screen less one line, eight
// columns across.
void SetScrollBars(QAbstractScrollArea& view, int vertical_max, int horizontal_max, int line_height) {
  view.verticalScrollBar()->setRange(0, vertical_max);
  view.verticalScrollBar()->setPageStep(
      std::max(1, view.viewport()->height() / std::max(1, line_height) - 1));
  view.horizontalScrollBar()->setRange(0, horizontal_max);
  view.horizontalScrollBar()->setPageStep(8);
}

// Leaves the pen in the outline colour, so callers set their own pen before drawing the next text.
// The brush is cleared again so that later shapes are not filled red.
void DrawDisc(QPainter& painter, int left, int top, int diameter, const QColor& outline) {
  painter.setPen(QPen(outline, 1));
  painter.setBrush(MarkColour);
  painter.drawEllipse(QRect(left, top, diameter, diameter));
  painter.setBrush(Qt::NoBrush);
}

// Passes loader messages to the host's message boxes. It keeps only a reference to the host, and
// whoever stores a pointer to this object must drop it before the object goes.
class BoxMessages : public MessageSink {
 public:
  explicit BoxMessages(const WindowHost& host) : host_(host) {}
  void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) override {
    host_.boxes->Show(host_.window, icon, XRefText(caption), XRefText(text));
  }

 private:
  const WindowHost& host_;
};

// Starting as the main window shows it: boxes over the main window, the
// status text and wait cursor while reading, and XREFDB.
class QtStartUi : public XRefStartUi {
 public:
  QtStartUi(const WindowHost& host, const XRefDialogRunner& run_dialog)
      : host_(host), main_(*host.window), run_dialog_(run_dialog) {}

  void ShowNoFiles() override {
    host_.boxes->Show(&main_, MessageIcon::Error, FileErrorCaption, "No appropriate files found");
  }
  void ShowLoadFailure(const LoadResult& result) override {
    // Every failure other than NoNamesFile is reported as a missing classifier.
    host_.show_file_error(
        result.failure == LoadFailure::NoNamesFile ? FileError::NamesMissing : FileError::ClassifierMissing,
        *host_.file_stem);
  }
  void ShowWarning(const std::string& text) override {
    host_.boxes->Show(&main_, MessageIcon::Warning, "Warning", XRefText(text));
  }
  void ShowCannotOpen(const std::string& file_name) override {
    host_.boxes->Show(&main_, MessageIcon::Error, FileErrorCaption,
                      "Cannot open file " + XRefText(file_name));
  }
  int ChooseFile(const XRefAvailable& available, int file_choice) override {
    XRefFileDialog dialog(&main_, available, file_choice);
    // A runner supplied by the caller takes the place of the modal exec and reports acceptance
    // itself.
    const bool accepted = run_dialog_ ? run_dialog_(dialog) : dialog.exec() == QDialog::Accepted;
    // Escape and the close box reject the dialog without changing its stored choice, so the result
    // has to be tested here rather than read from the dialog alone.
    return accepted ? dialog.FileChoice() : XRefNoFile;
  }
  // Override cursors form a stack in Qt, so each call with true needs a matching call with false,
  // or the wait cursor stays on.
  void ShowReading(bool reading) override {
    if (reading) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      host_.set_stage(StageReadingData);
    } else {
      QApplication::restoreOverrideCursor();
      host_.set_stage(StageIdle);
    }
  }
  void ShowOutOfMemory() override {
    host_.boxes->Show(&main_, MessageIcon::Error, "Fatal Error", "Cannot allocate sufficient memory");
  }

 private:
  const WindowHost& host_;
  QMainWindow& main_;
  const XRefDialogRunner& run_dialog_;
};

}  // namespace

// Decodes as UTF-8 first and falls back to Latin-1 for the whole string if a replacement character
// turns up. A lone byte 0xE9, for example, is not valid UTF-8, so it is decoded again and comes
// out as an e with an acute accent.
QString XRefText(const std::string& bytes) {
  QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  if (text.contains(QChar::ReplacementCharacter)) {
    text = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
  }
  return text;
}

// --- XREFDB ---------------------------------------------------------------------------

XRefFileDialog::XRefFileDialog(QWidget* owner, const XRefAvailable& available, int file_choice)
    // With a close box (it cancels): no minimise or maximise on a fixed size.
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      file_choice_(file_choice == XRefNoFile ? XRefDataFile : file_choice) {
  SetHelpSection(this, HelpCrossReference);
  setWindowTitle("File to cross-reference");
  QFont font(SystemFont().family(), 9);
  font.setStyleHint(QFont::SansSerif);
  setFont(font);
  // Dialog units as the options dialog measures them: a quarter of the mean
  // letter width across, an eighth of the character height down.
  QFontMetrics metrics(font);
  const QString letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  // Adding 26, half of 52, before the integer division rounds the mean to the nearest pixel: a
  // width of 350 gives 376 / 52 = 7, so one horizontal unit is 1.75 pixels.
  unit_x_ = (metrics.horizontalAdvance(letters) + 26) / 52 / 4.0;
  unit_y_ = metrics.height() / 8.0;

  auto* group = new QGroupBox("File extension", this);
  group->setGeometry(Units(8, 12, 132, 66));
  auto* buttons = new QButtonGroup(this);
  buttons->setExclusive(true);
  for (int file = XRefDataFile; file <= XRefCasesFile; ++file) {
    // Rows are 16 units apart, so file 1 sits at 28 and file 2 at 44.
    const int y = 28 + 16 * (file - 1);
    auto* radio = new QRadioButton(this);
    QRect at = Units(16, y, 8, 8);
    // The indicator needs its own size where dialog units are small.
    at.setSize(at.size().expandedTo(radio->sizeHint()));
    // Growing the rectangle kept its top left corner, so it is centred again on the 8 by 8 unit
    // cell to stay level with its label.
    at.moveCenter(Units(16, y, 8, 8).center());
    radio->setGeometry(at);
    radio->setEnabled(available[file]);
    radio->setChecked(file == file_choice_);
    radio->setAccessibleName(XRefExtension(file));
    // The file number doubles as the button id, which is what idClicked delivers below.
    buttons->addButton(radio, file);
    radios_[file] = radio;
    auto* label = new QLabel(XRefExtension(file), this);
    label->setGeometry(Units(36, y, 90, 8).adjusted(0, -2, 0, 2));
  }
  // idClicked comes from user clicks and not from the setChecked call above, so the starting
  // choice is the one set in the initialiser list.
  connect(buttons, &QButtonGroup::idClicked, this, [this](int file) { file_choice_ = file; });
  ok_ = new QPushButton("OK", this);
  ok_->setGeometry(Units(20, 92, 38, 12));
  ok_->setDefault(true);
  cancel_ = new QPushButton("Cancel", this);
  cancel_->setGeometry(Units(90, 92, 38, 12));
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, [this] {
    file_choice_ = XRefNoFile;
    reject();
  });
  setFixedSize(Units(0, 0, 148, 114).size());
  FitFixedDialogToTitle(*this);
  if (owner != nullptr) move(owner->mapToGlobal(QPoint(0, 0)) + Units(20, 20, 0, 0).topLeft());
}

// Turns dialog units into pixels, rounding each figure separately. It needs unit_x_ and unit_y_,
// so the constructor sets those before its first call. At 1.75 pixels a unit, a width of 132
// becomes 231.
QRect XRefFileDialog::Units(int x, int y, int width, int height) const {
  return QRect(qRound(x * unit_x_), qRound(y * unit_y_), qRound(width * unit_x_), qRound(height * unit_y_));
}

// --- The classifier pane --------------------------------------------------------------

XRefClassWindow::XRefClassWindow(XRefCtrWindow& owner, XRefModel& model)
    : QAbstractScrollArea(&owner), owner_(owner), model_(model) {
  SetUpPane(*this);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { owner_.Scrolled(this); });
  connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, [this] { owner_.Scrolled(this); });
  LinesChanged();
}

// Call this whenever the model's class lines may have been replaced. It measures the widest line
// again, since the horizontal range depends on it, and returns to the top left, because the old
// position means nothing in the new text.
void XRefClassWindow::LinesChanged() {
  const XRefFontMetrics& font = owner_.Font();
  lines_width_ = 0;
  const auto measure = [this](std::string_view text) {
    return owner_.TextWidth(XRefText(std::string(text)));
  };
  for (const ClassLine& line : model_.class_lines()) {
    lines_width_ = std::max(lines_width_, ClassLineWidth(line.text, font.char_width, measure));
  }
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  UpdateScrollRanges();
  viewport()->update();
}

// The maxima depend on the viewport size as well as on the text, so this runs after a resize too.
void XRefClassWindow::UpdateScrollRanges() {
  const XRefFontMetrics& font = owner_.Font();
  const int lines = static_cast<int>(model_.class_lines().size());
  SetScrollBars(*this, VerticalScrollMaximum(lines, viewport()->height(), font.line_height),
                HorizontalScrollMaximum(lines_width_, viewport()->width(), font.char_width),
                font.line_height);
}

int XRefClassWindow::LineAt(int y) const {
  return verticalScrollBar()->value() + y / owner_.Font().line_height - 1;
}

int XRefClassWindow::RowTop(int line) const {
  return (line - verticalScrollBar()->value() + 1) * owner_.Font().line_height;
}

void XRefClassWindow::RepaintLine(int line) {
  if (line < 0) return;
  const int lh = owner_.Font().line_height;
  // A line's connector reaches half a row up.
  viewport()->update(0, RowTop(line) - lh, viewport()->width(), 2 * lh + 1);
}

void XRefClassWindow::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  painter.fillRect(event->rect(), Qt::white);
  const XRefFontMetrics& font = owner_.Font();
  const int cw = font.char_width, lh = font.line_height;
  const auto& lines = model_.class_lines();
  const int first = verticalScrollBar()->value();
  const int first_column = horizontalScrollBar()->value();
  const int from = std::max(0, first - 1 + event->rect().top() / lh);
  const int to = std::min(static_cast<int>(lines.size()) - 1, first + event->rect().bottom() / lh + 1);
  for (int i = from; i <= to; ++i) {
    const int y = (i - first + 1) * lh;
    // The text starts one column in from the left edge, and each column scrolled moves it left by
    // one character width.
    int x = (1 - first_column) * cw;
    const IndentedLine indented = SplitIndentation(lines[i].text);
    painter.setPen(QPen(PenColour, 1));
    for (IndentUnit unit : indented.units) {
      switch (unit) {
        case IndentUnit::Blank4:
          break;
        case IndentUnit::Bar:
          painter.drawLine(x, y - lh / 2, x, y + lh);
          break;
        case IndentUnit::FirstContinuation:
          painter.drawLine(x, y, x, y + lh);
          break;
        case IndentUnit::Fork:
          painter.drawLine(x, y, x, y + lh / 2);
          // The arm is three and a half columns long, which leaves half a column free before
          // whatever follows the four-column unit.
          painter.drawLine(x, y + lh / 2, x + cw * 7 / 2, y + lh / 2);
          break;
        // A single blank is one column wide, so it advances x itself and continues the loop,
        // skipping the four-column step that the other units share.
        case IndentUnit::Blank:
          x += cw;
          continue;
      }
      x += 4 * cw;
    }
    const QString text = XRefText(lines[i].text.substr(indented.text_start));
    switch (ClassLineColour(lines, i)) {
      case LineColour::Black:
        painter.setPen(Qt::black);
        break;
      case LineColour::Grey:
        painter.setPen(GreyColour);
        break;
      case LineColour::Green:
        painter.setPen(PenColour);
        break;
    }
    painter.drawText(x, y + font.ascent, text);
    if (i == model_.selected_line()) {
      // The disc's diameter is the mean of the character width and line height, and it is centred
      // in the row: 8 and 16 give a disc of 12, drawn 2 pixels below the row's top.
      const int u = (cw + lh) / 2;
      DrawDisc(painter, x + owner_.TextWidth(text) + cw, y + (lh - u) / 2, u, PenColour);
    }
  }
}

void XRefClassWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  owner_.ClassLineClicked(LineAt(event->position().toPoint().y()));
}

void XRefClassWindow::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollRanges();
}

// Since the bars count rows and columns, there is no pixel distance to shift by; the whole
// viewport is redrawn from the new bar values.
void XRefClassWindow::scrollContentsBy(int, int) { viewport()->update(); }

void XRefClassWindow::wheelEvent(QWheelEvent* event) {
  owner_.Scrolled(this);
  QAbstractScrollArea::wheelEvent(event);
}

// --- The case pane ---------------------------------------------------------------------

XRefDataWindow::XRefDataWindow(XRefCtrWindow& owner, XRefModel& model)
    : QAbstractScrollArea(&owner), owner_(owner), model_(model) {
  SetUpPane(*this);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { owner_.Scrolled(this); });
  UpdateScrollRange();
}

// Unlike LinesChanged in the classifier pane, this keeps the scroll position as far as the new
// range allows.
void XRefDataWindow::ListChanged() {
  UpdateScrollRange();
  viewport()->update();
}

void XRefDataWindow::UpdateScrollRange() {
  const int lh = owner_.Font().line_height;
  SetScrollBars(*this,
                VerticalScrollMaximum(static_cast<int>(model_.case_list().size()), viewport()->height(), lh),
                0, lh);
}

// Uses the same blank top row as the classifier pane, so a click in that margin with the bar at 0
// gives -1.
int XRefDataWindow::RowAt(int y) const {
  return verticalScrollBar()->value() + y / owner_.Font().line_height - 1;
}

int XRefDataWindow::RowTop(int row) const {
  return (row - verticalScrollBar()->value() + 1) * owner_.Font().line_height;
}

void XRefDataWindow::RepaintRow(int row) {
  // Callers pass the model's selected row as it stands, so a negative row is accepted and ignored.
  if (row < 0) return;
  viewport()->update(0, RowTop(row), viewport()->width(), owner_.Font().line_height);
}

// The right edge of the mark in pixels: the one-column left margin plus the width of the mark
// without its trailing spaces. Clicks up to and including this point count as clicks on the mark.
int XRefDataWindow::MarkRight() const { return owner_.Font().char_width + owner_.TextWidth(MarkOnly); }

void XRefDataWindow::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  painter.fillRect(event->rect(), Qt::white);
  const XRefFontMetrics& font = owner_.Font();
  const int cw = font.char_width, lh = font.line_height;
  const std::vector<int>& list = model_.case_list();
  const Problem& problem = model_.problem();
  const int first = verticalScrollBar()->value();
  const int from = std::max(0, first - 1 + event->rect().top() / lh);
  const int to = std::min(static_cast<int>(list.size()) - 1, first + event->rect().bottom() / lh + 1);
  const int x = cw;
  const int pane_width = owner_.Layout().case_pane_width;
  for (int k = from; k <= to; ++k) {
    const int c = list[k];
    const int y = (k - first + 1) * lh;
    const int baseline = y + font.ascent;
    const XRefModel::Mark mark = model_.CaseMark(c);
    // The mark's colour carries the result for the case: red for wrong, grey where the class is
    // unknown, green otherwise.
    painter.setPen(mark == XRefModel::Mark::Wrong          ? MarkColour
                   : mark == XRefModel::Mark::UnknownClass ? GreyColour
                                                           : CaseGreen);
    painter.drawText(x, baseline, MarkText);
    painter.setPen(Qt::black);
    // The label is cut to 15 characters so that a long one cannot run on without limit into the
    // class column.
    painter.drawText(x + 4 * cw, baseline, XRefText(problem.CaseLabel(c)).left(15));
    painter.setPen(CaseGreen);
    // A class name too long for its column ends before the selection disc.
    const int u = (lh + cw) / 2;
    const int class_x = x + owner_.Layout().case_column_width + 6 * cw;
    // The space between the start of the class column and the disc. With 8 by 16 characters, a
    // label column of 60 and a pane of 250, the disc is 12 wide, the class starts at 116 and 250 -
    // 36 - 116 leaves 98 pixels. The max stops a narrow pane giving a negative width.
    const int class_room = std::max(0, pane_width - 3 * u - class_x);
    painter.drawText(
        class_x, baseline,
        painter.fontMetrics().elidedText(XRefText(problem.ClassName(CaseClass(problem.cases[c]))),
                                         Qt::ElideRight, class_room));
    if (k == model_.selected_case_row())
      DrawDisc(painter, pane_width - 3 * u, y + (lh - u) / 2, u, MarkColour);
  }
}

void XRefDataWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint at = event->position().toPoint();
  owner_.CaseRowClicked(RowAt(at.y()), at.x() <= MarkRight());
}

void XRefDataWindow::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollRange();
}

void XRefDataWindow::scrollContentsBy(int, int) { viewport()->update(); }

void XRefDataWindow::wheelEvent(QWheelEvent* event) {
  owner_.Scrolled(this);
  QAbstractScrollArea::wheelEvent(event);
}

// --- The case window -------------------------------------------------------------------

XRefAttValWindow::XRefAttValWindow(XRefCtrWindow& owner, XRefModel& model, int case_no)
    : QAbstractScrollArea(&owner), model_(model), case_no_(case_no) {
  // The base constructor made this a child of the cross-reference window; the flag turns it into a
  // window of its own while Qt still treats that window as its parent.
  setWindowFlags(Qt::Window);
  setAttribute(Qt::WA_DeleteOnClose);
  ApplyClassSettings(*this);
  ApplyClassSettings(*viewport());
  setFocusPolicy(Qt::StrongFocus);
  font_ = MeasureFont(font());
  const Problem& problem = model_.problem();
  setWindowTitle("Case " + XRefText(problem.CaseLabel(case_no)));

  const QFontMetrics metrics(font());
  const Case c = problem.cases[case_no];
  int widest_value = 0;
  for (int a = 1; a <= problem.AttributeCount; ++a) {
    name_width_ = std::max(name_width_, metrics.horizontalAdvance(XRefText(problem.attributes[a].name)));
    widest_value =
        std::max(widest_value, metrics.horizontalAdvance(XRefText(CaseValueSample(problem, c, a))));
  }
  // The gap of two columns between names and values must match the one used in paintEvent.
  content_width_ = name_width_ + 2 * font_.char_width + widest_value;
  // Every class is measured, not just the predicted one, so the width holds whichever class the
  // last row names.
  for (int k = 1; k <= problem.ClassCount; ++k) {
    content_width_ =
        std::max(content_width_, metrics.horizontalAdvance(XRefText(PredictedClassText(problem, k))));
  }

  // Made the size of the cross-reference window, then cut down to its
  // contents and placed near the screen's corner; a scroll bar is added
  // where a side had to be cut.
  const QSize made = owner.size();
  const int wanted_width = content_width_ + 2 * font_.char_width;
  // The three extra rows are a blank one on top, the predicted class and a blank one below: 10
  // attributes need 13 rows.
  const int wanted_height = (problem.AttributeCount + 3) * font_.line_height;
  const bool cut_height = made.height() < wanted_height;
  const bool cut_width = made.width() < wanted_width;
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  setVerticalScrollBarPolicy(cut_height ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(cut_width ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  // A bar takes room from the other dimension, so a cut height widens the window. If 250 by 520 is
  // wanted, 400 by 300 is available and the bar is 15 wide, the window becomes 265 by 300.
  const int width = std::min(made.width(), wanted_width) + (cut_height ? bar : 0);
  const int height = std::min(made.height(), wanted_height) + (cut_width ? bar : 0);
  setFrameStyle(QFrame::NoFrame);
  resize(width, height);
  QScreen* screen = owner.screen() != nullptr ? owner.screen() : QGuiApplication::primaryScreen();
  // Near the corner of the screen's free area, clear of its panels.
  move((screen != nullptr ? screen->availableGeometry().topLeft() : QPoint(0, 0)) + QPoint(10, 10));
  UpdateScrollRanges();
}

// Rows run from 1 to AttributeCount for the attributes, and the next one is the predicted class.
// Any other number would be used as an attribute index, so callers must stay within that range.
QString XRefAttValWindow::RowText(int row) const {
  const Problem& problem = model_.problem();
  if (row == problem.AttributeCount + 1) {
    return XRefText(PredictedClassText(problem, model_.Predicted(case_no_)));
  }
  return XRefText(problem.attributes[row].name) + "  " +
         XRefText(CaseValueText(problem, problem.cases[case_no_], row));
}

void XRefAttValWindow::UpdateScrollRanges() {
  SetScrollBars(
      *this, VerticalScrollMaximum(model_.problem().AttributeCount, viewport()->height(), font_.line_height),
      HorizontalScrollMaximum(content_width_, viewport()->width(), font_.char_width), font_.line_height);
}

void XRefAttValWindow::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  painter.fillRect(event->rect(), Qt::white);
  const Problem& problem = model_.problem();
  const Case c = problem.cases[case_no_];
  const int cw = font_.char_width, lh = font_.line_height;
  const int first = verticalScrollBar()->value();
  const int x = (1 - horizontalScrollBar()->value()) * cw;
  for (int a = 1; a <= problem.AttributeCount; ++a) {
    // Attributes count from 1, so this leaves the same blank top row as the panes without their +
    // 1.
    const int y = (a - first) * lh;
    if (y + lh < event->rect().top() || y > event->rect().bottom()) continue;
    const Attribute& att = problem.attributes[a];
    painter.setPen(NameColour);
    painter.drawText(x, y + font_.ascent, XRefText(att.name));
    // Values of ignored or excluded attributes are greyed, while their names keep the usual
    // colour.
    painter.setPen((att.status & (StatusIgnore | StatusExcluded)) ? GreyColour : QColor(Qt::black));
    painter.drawText(x + name_width_ + 2 * cw, y + font_.ascent, XRefText(CaseValueText(problem, c, a)));
  }
  painter.setPen(PenColour);
  painter.drawText(x, (problem.AttributeCount + 1 - first) * lh + font_.ascent,
                   XRefText(PredictedClassText(problem, model_.Predicted(case_no_))));
}

void XRefAttValWindow::keyPressEvent(QKeyEvent* event) {
  if (!ScrollByKey(*this, event->key(), font_.line_height)) QAbstractScrollArea::keyPressEvent(event);
}

void XRefAttValWindow::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollRanges();
}

void XRefAttValWindow::scrollContentsBy(int, int) { viewport()->update(); }

// --- The cross-reference window -------------------------------------------------------

XRefCtrWindow::XRefCtrWindow(const WindowHost& host, std::unique_ptr<XRefModel> model)
    : QWidget(host.window, Qt::Window), host_(host), model_(std::move(model)) {
  SetHelpSection(this, HelpCrossReference);
  setAttribute(Qt::WA_DeleteOnClose);
  ApplyClassSettings(*this);
  setFocusPolicy(Qt::StrongFocus);
  // Must come after ApplyClassSettings, which sets the font, and before the panes are created,
  // which ask for these sizes in their constructors.
  font_ = MeasureFont(font());
  const ConstructionOptions& options = model_->job().options;
  // All three values go into a single arg call, which replaces the markers in one pass, so a file
  // stem that itself contains something like %2 is left as it is.
  setWindowTitle(QString(" Cross-reference for %1 %2%3")
                     .arg(XRefText(*host.file_stem), options.RuleSets ? "ruleset" : "decision tree",
                          options.Boost ? "s" : ""));

  const Problem& problem = model_->problem();
  // Labels and class names do not change while the window is open; their
  // widths are measured once.
  if (problem.LabelAttribute != 0) {
    for (int c = 0; c < problem.CaseCount; ++c) {
      widest_label_ = std::max(widest_label_, TextWidth(XRefText(problem.CaseLabel(c))));
    }
  }
  for (int k = 1; k <= problem.ClassCount; ++k) {
    widest_class_ = std::max(widest_class_, TextWidth(XRefText(problem.ClassName(k))));
  }

  class_pane_ = new XRefClassWindow(*this, *model_);
  case_pane_ = new XRefDataWindow(*this, *model_);
  save_ = new QPushButton("Save", this);
  reset_ = new QPushButton("Reset", this);
  // A click on a button must not take the focus, or the scroll keys would stop reaching
  // keyPressEvent below.
  for (QPushButton* button : {save_, reset_}) button->setFocusPolicy(Qt::NoFocus);
  connect(save_, &QPushButton::clicked, this, &XRefCtrWindow::Save);
  connect(reset_, &QPushButton::clicked, this, &XRefCtrWindow::ResetSelections);
  key_target_ = class_pane_;
  // However narrow the window is made, the classifier pane keeps a width.
  const XRefLayout least = LayOutXRef(0, 0, font_.char_width, font_.ascent, problem.LabelAttribute != 0,
                                      widest_label_, model_->CaseCount(), widest_class_);
  setMinimumSize(XRefMinimumWidth(least.case_pane_width, font_.char_width), 10 * font_.line_height);
  const Size size = *host.secondary_size;
  // Comes last because resizeEvent places the panes and buttons and uses the widths measured
  // above.
  resize(size.width, size.height);
}

// Left to Qt, the children would be deleted in the QWidget destructor, after the members and with
// them model_ have already been destroyed, while the panes still hold references to the model.
XRefCtrWindow::~XRefCtrWindow() {
  // The windows that draw the model go before it.
  delete case_window_;
  delete class_pane_;
  delete case_pane_;
}

int XRefCtrWindow::TextWidth(const QString& text) const {
  return QFontMetrics(font()).horizontalAdvance(text);
}

void XRefCtrWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layout_ =
      LayOutXRef(width(), height(), font_.char_width, font_.ascent, model_->problem().LabelAttribute != 0,
                 widest_label_, model_->CaseCount(), widest_class_);
  const auto place = [](QWidget* widget, const XRefRect& r) {
    widget->setGeometry(r.x, r.y, r.width, r.height);
  };
  place(class_pane_, layout_.class_pane);
  place(case_pane_, layout_.case_pane);
  place(save_, layout_.save);
  place(reset_, layout_.reset);
  // The case pane draws its columns from layout_, which may have changed even if the pane's own
  // size did not.
  case_pane_->viewport()->update();
}

void XRefCtrWindow::keyPressEvent(QKeyEvent* event) {
  if (key_target_ == nullptr || !ScrollByKey(*key_target_, event->key(), font_.line_height)) {
    QWidget::keyPressEvent(event);
  }
}

void XRefCtrWindow::closeEvent(QCloseEvent* event) {
  // The case window is top-level and reads this window's model, so it is closed along with it.
  if (case_window_) case_window_->close();
  QWidget::closeEvent(event);
}

void XRefCtrWindow::ClassLineClicked(int line) {
  // The old selection is read before the click because the model overwrites it, and the disc has
  // to be erased from the old line as well as drawn on the new one.
  const int before = model_->selected_line();
  const int row_before = model_->selected_case_row();
  if (!model_->ClickClassLine(line)) return;
  // The two lines are repainted singly instead of calling LinesChanged, which would scroll the
  // classifier back to its start under the user's mouse.
  class_pane_->RepaintLine(before);
  class_pane_->RepaintLine(model_->selected_line());
  case_pane_->RepaintRow(row_before);
  case_pane_->ListChanged();
}

void XRefCtrWindow::CaseRowClicked(int row, bool on_mark) {
  const int c = model_->CaseAtRow(row);
  // A negative case number means the row holds no case, as with a click in the margin.
  if (c < 0) return;
  // A click on the mark opens the case window and leaves the selection alone.
  if (on_mark) {
    OpenCaseWindow(c);
    return;
  }
  const int row_before = model_->selected_case_row();
  model_->ClickCaseRow(row);
  case_pane_->RepaintRow(row_before);
  case_pane_->RepaintRow(row);
  // Selecting a case can change the classifier lines themselves, so the pane is measured again and
  // starts from the top.
  class_pane_->LinesChanged();
}

void XRefCtrWindow::OpenCaseWindow(int case_no) {
  if (case_window_) {
    case_window_->close();
    // With WA_DeleteOnClose, close() merely schedules the deletion for the event loop. Deleting
    // here as well removes the old window before the new one is made, so one case window exists at
    // a time.
    delete case_window_;
  }
  case_window_ = new XRefAttValWindow(*this, *model_, case_no);
  case_window_->show();
}

void XRefCtrWindow::ResetSelections() {
  model_->Reset();
  class_pane_->LinesChanged();
  case_pane_->ListChanged();
  setFocus();
}

// An empty result means the user cancelled. If ask_save_name is set, it answers in place of the
// file dialog.
QString XRefCtrWindow::AskSaveName(const QString& proposed) {
  if (ask_save_name) return ask_save_name(proposed);
  QFileDialog dialog(this, QString(), proposed, "All Files (*.*)");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix("xref");
  dialog.selectFile(proposed);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().front();
}

void XRefCtrWindow::Save() {
  // The host and the model keep file names as bytes in the system's encoding; they are decoded for
  // Qt here and encoded again for the error message.
  const QString proposed =
      QDir(QFile::decodeName(QByteArray::fromStdString(*host_.data_folder)))
          .filePath(QFile::decodeName(QByteArray::fromStdString(model_->ExportFileName())));
  const QString name = AskSaveName(proposed);
  if (!name.isEmpty()) {
    QFile file(name);
    const std::string text = model_->ExportText();
    // The chain stops at the first failure. The flush is part of the test because QFile buffers
    // writes, so a full disk may not show until the buffer is written out.
    const bool written =
        file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text) &&
        file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size()) &&
        file.flush();
    if (!written) host_.show_file_error(FileError::CannotWrite, QFile::encodeName(name).toStdString());
  }
  // Returns the keyboard to this window after the dialog, so that the scroll keys work again.
  setFocus();
}

// --- The command ---------------------------------------------------------------------

XRefCtrWindow* RunCrossReference(const WindowHost& host, int& file_choice,
                                 const XRefDialogRunner& run_dialog) {
  auto job = std::make_unique<JobState>();
  job->folder = *host.data_folder;
  job->file_stem = *host.file_stem;
  job->options = *host.options;  // its own copy: the user's options stay as they are
  BoxMessages messages(host);
  job->errors.messages = &messages;
  QtStartUi ui(host, run_dialog);
  if (!StartCrossReference(*job, file_choice, ui)) return nullptr;
  // The job is about to move into the model and will outlive this function, whereas messages is a
  // local object, so the pointer to it is cleared first.
  job->errors.messages = nullptr;
  XRefCtrWindow* window = nullptr;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    window = new XRefCtrWindow(host, std::make_unique<XRefModel>(std::move(job)));
  } catch (const std::bad_alloc&) {
    ui.ShowOutOfMemory();
  }
  // Reached on both paths, since the catch block does not rethrow, so the wait cursor pushed above
  // is always popped after a failed allocation too.
  QApplication::restoreOverrideCursor();
  if (window == nullptr) return nullptr;
  *host.cross_reference_window = window;
  host.place_secondary_window(*window, "CrossReference", window->size());
  window->show();
  window->setFocus();
  return window;
}

}  // namespace trevik
