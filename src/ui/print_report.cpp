/*
 * Turns styled report lines into printed pages and provides the dialog for cancelling. PrintReport
 * opens the document, measures the font on the printer, lets LayOutPrint turn the paintable area
 * into rows and columns, then walks the blocks from PrintPages, drawing one cut line per row.
 * Dialog and printout are not connected here; the printout stops early only through go_on or a
 * page that fails to start.
 */
#include "ui/print_report.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "ui/dialog_title.h"

namespace trevik {

// An area of 4800 by 6600 with lines of 100 and characters of 50 pixels gives 66 - 10 = 56 lines
// of 96 - 16 = 80 characters, starting 500 down and 400 in.
PrintLayout LayOutPrint(int width, int height, int line_height, int char_width) {
  PrintLayout layout;
  layout.line_height = std::max(1, line_height);
  layout.char_width = std::max(1, char_width);
  // A page too small for the ten lines of margin still takes one line, so
  // the printout always moves on.
  layout.lines_per_page = std::max(1, height / layout.line_height - 10);
  layout.chars_per_line = std::max(0, width / layout.char_width - 16);
  layout.top = 5 * layout.line_height;
  layout.left = 8 * layout.char_width;
  return layout;
}

// Both ends of a range are inclusive: 130 lines at 56 a page give 0-55, 56-111 and 112-129. No
// lines give no pages.
std::vector<LineRange> PrintPages(std::size_t line_count, const PrintLayout& layout) {
  std::vector<LineRange> pages;
  const int count = static_cast<int>(line_count);
  for (int first = 0; first < count; first += layout.lines_per_page) {
    pages.push_back({first, std::min(count, first + layout.lines_per_page) - 1});
  }
  return pages;
}

std::string PrintedLine(const DisplayLine& line, int chars) {
  const std::string_view text = line.Visible();
  const bool utf8 = IsUtf8(text);
  std::size_t end = 0;
  // Steps over whole characters, so the cut never splits a UTF-8 sequence: two characters of "aéb"
  // take three bytes.
  for (int taken = 0; taken < chars && end < text.size(); ++taken) end += CharacterLength(text, end, utf8);
  return std::string(text.substr(0, end));
}

QFont ReportFont(double points, int dpi_y) {
  // The size is the character height (not the cell) in device pixels.
  const int pixels = std::max(1, static_cast<int>(std::lround(dpi_y * points / 72.0)));
  QFont font("Courier");
  font.setStyleHint(QFont::TypeWriter);
  font.setPixelSize(pixels);
  // Qt substitutes another family without reporting an error, so the font actually matched is
  // checked.
  if (!QFontInfo(font).fixedPitch()) {
    font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixels);
  }
  return font;
}

namespace {

QString Decoded(const std::string& bytes) {
  return IsUtf8(bytes) ? QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()))
                       : QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace

bool PrintReport(QPrinter& printer, const std::vector<DisplayLine>& lines, const QString& document,
                 const std::function<bool()>& go_on, std::vector<std::vector<std::string>>* sent) {
  printer.setDocName(document);
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  QFont font = ReportFont(8, printer.logicalDpiY());
  painter.setFont(font);
  QFontMetrics metrics(font, &printer);
  const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
  PrintLayout layout = LayOutPrint(area.width(), area.height(), metrics.height() + metrics.leading(),
                                   metrics.averageCharWidth());
  bool first_page = true;
  for (const LineRange& page : PrintPages(lines.size(), layout)) {
    // begin() has already opened the first page; calling newPage() for it too would leave a blank
    // sheet in front.
    if (!first_page && !printer.newPage()) break;
    first_page = false;
    if (sent) sent->emplace_back();
    int y = layout.top;
    for (int i = page.first; i <= page.last; ++i, y += layout.line_height) {
      std::string text = PrintedLine(lines[i], layout.chars_per_line);
      // drawText takes the baseline, so the ascent is added to the top of the row.
      painter.drawText(QPoint(layout.left, y + metrics.ascent()), Decoded(text));
      if (sent) sent->back().push_back(std::move(text));
    }
    if (!go_on()) break;
  }
  painter.end();
  return true;
}

PrintProgressDialog::PrintProgressDialog(const QString& file_name, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  // The close box cancels like the Cancel button; without one, window
  // managers would offer to minimise and maximise the dialog instead.
  setWindowTitle("Printing results file");
  setModal(false);
  QFontMetrics metrics(font());
  // Widths count quarters of an average character and heights eighths of the font's height, so the
  // dialog grows with its font: at 8 by 16 pixels, 100 by 76 units become 200 by 152.
  const auto across = [&](int units) { return units * metrics.averageCharWidth() / 4; };
  const auto down = [&](int units) { return units * metrics.height() / 8; };
  setFixedSize(across(100), down(76));
  if (owner != nullptr) move(owner->mapToGlobal(QPoint(across(20), down(20))));
  FitFixedDialogToTitle(*this);
  const auto text = [&](const QString& words, int y) {
    auto* label = new QLabel(words, this);
    // Keeps a file name that looks like markup from being rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(0, down(y), across(100), down(8));
    return label;
  };
  text("Sending", 10);
  text(file_name, 20)->setObjectName("file_name");
  text("to print spooler.", 30);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setDefault(true);
  cancel->setGeometry(across(34), down(50), across(32), down(14));
  connect(cancel, &QPushButton::clicked, this, &PrintProgressDialog::reject);
}

void PrintProgressDialog::reject() {
  if (!cancelled_) {
    // Set before the signal, so that a slot already sees Cancelled() as true and a nested reject()
    // does not emit again.
    cancelled_ = true;
    emit CancelPressed();
  }
  QDialog::reject();
}

}  // namespace trevik
