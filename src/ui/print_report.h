// Printing the output viewer's report: the page layout in plain figures,
// the printout itself through a QPrinter, and the "Printing results file"
// dialog whose Cancel ends it.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "ui/report_styler.h"
#include "ui/rtf_export.h"

class QPrinter;

namespace trevik {

// Where the lines go on a page, in printer pixels.
struct PrintLayout {
  int line_height = 0;     // character height plus external leading
  int char_width = 0;      // the font's average character width
  int lines_per_page = 0;  // rows of the page less ten, but at least 1
  int chars_per_line = 0;  // characters that fit less sixteen, at least 0
  int top = 0;             // five lines down
  int left = 0;            // eight characters in
};

// The layout for a printable area of `width` by `height` pixels.
PrintLayout LayOutPrint(int width, int height, int line_height, int char_width);

// The lines of each page: consecutive blocks of lines_per_page lines.
std::vector<LineRange> PrintPages(std::size_t line_count, const PrintLayout& layout);

// The text printed for a line: its visible characters, cut to `chars`.
std::string PrintedLine(const DisplayLine& line, int chars);

// The printing font: "Courier" (or the desktop's fixed-pitch font where it
// is missing) of `points` points on a device of `dpi_y` pixels per inch.
QFont ReportFont(double points, int dpi_y);

// Prints `lines` to `printer` as the document `document`, a page at a time,
// asking `go_on` after each page whether to continue. A page that cannot
// be started ends the printout. When `sent` is given it receives the text
// of every line printed, page by page. Returns false when the document
// could not be started.
bool PrintReport(QPrinter& printer, const std::vector<DisplayLine>& lines, const QString& document,
                 const std::function<bool()>& go_on, std::vector<std::vector<std::string>>* sent = nullptr);

// "Printing results file": says which file goes to the printer; Cancel (or
// any other command of the dialog) stops the printout after the current
// page.
class PrintProgressDialog : public QDialog {
  Q_OBJECT

 public:
  PrintProgressDialog(const QString& file_name, QWidget* owner);
  bool Cancelled() const { return cancelled_; }
  void reject() override;  // Cancel; Escape counts as Cancel

 signals:
  void CancelPressed();

 private:
  bool cancelled_ = false;
};

}  // namespace trevik
