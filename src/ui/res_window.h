// The output viewer: FileStem.out in a scrollable window, highlighted after
// the report's sections, with whole-line selection, copying as rich text,
// printing, and a switch to the text editor.
#pragma once

#include <QAbstractScrollArea>
#include <QFont>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

#include "ui/print_report.h"
#include "ui/report_styler.h"

class QAction;
class QLabel;
class QLineEdit;
class QPrinter;
class QTimer;

namespace trevik {

class MessageBoxes;

// What the viewer uses of the program around it.
struct ResWindowHooks {
  // Starts a text editor on the report (absolute path); true when one
  // started, and the viewer then closes.
  std::function<bool(const std::string& path)> open_in_editor;
  // Shows a stage's text in the main window's status bar.
  std::function<void(int stage)> set_stage;
  QWidget* main_window = nullptr;  // owns the print dialogs; disabled while printing
  MessageBoxes* boxes = nullptr;   // the warning of Copy
  // The main window's Tree Picture command, offered in File too; null for none.
  QAction* tree_picture = nullptr;
};

// The painted lines: scrolling, selection and the keys of the viewer.
class ReportView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  ReportView(const std::vector<DisplayLine>& lines, QWidget* parent);

  int FirstLine() const { return first_line_; }
  int FirstColumn() const { return first_column_; }
  int LineHeight() const { return line_height_; }
  int CharWidth() const { return char_width_; }
  // Rows that fit in the client area.
  int Rows() const;
  int SelectionAnchor() const { return anchor_; }
  int SelectionEnd() const { return end_; }
  void SelectAll();
  // The line under a client-area y coordinate (may lie outside the file).
  int LineAt(int y) const;
  // Display lines drawn by the last paint (only those that show).
  int LinesPaintedLast() const { return lines_painted_; }
  // Moves the view by `lines` lines or `columns` columns, within range.
  void ScrollLines(int lines);
  void ScrollColumns(int columns);
  // Selects line `line` alone and scrolls it into view.
  void ShowFoundLine(int line);
  // Lines the last step of a drag's auto-scroll moved (0 when none).
  int LastAutoScroll() const { return last_auto_scroll_; }
  // One step of the auto-scroll, as its timer makes it.
  void AutoScrollStep();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void UpdateRanges();
  void RepaintRowsBetween(int a, int b);
  void DrawLine(QPainter& painter, int index, int y);
  void StopAutoScroll();

  const std::vector<DisplayLine>& lines_;
  QFont font_;
  QFont underlined_font_;
  int char_width_ = 1;
  int line_height_ = 1;
  int ascent_ = 0;
  int cell_height_ = 1;
  int content_width_ = 1;  // the longest line times the character width
  int first_line_ = 0;
  int first_column_ = 0;
  int anchor_ = -1;
  int end_ = -1;
  int lines_painted_ = 0;
  // While a selection is dragged past the top or bottom, the view scrolls
  // on its own, faster the further the mouse is outside.
  QTimer* auto_scroll_ = nullptr;
  int drag_y_ = 0;
  int last_auto_scroll_ = 0;
};

class ResWindow : public QMainWindow {
  Q_OBJECT

 public:
  // Reads the report at `path` and opens the viewer on it, titled after
  // `file_stem`; null (and no window) when the file cannot be read. The
  // window deletes itself when closed.
  static ResWindow* Open(const std::string& path, const std::string& file_stem, QSize size,
                         ResWindowHooks hooks);

  // --- Commands.
  void Print();
  // Prints the whole report on `printer` with the progress dialog, as Print
  // does after its dialog; false when nothing was printed.
  bool PrintOn(QPrinter& printer);
  void CopySelection();
  void SelectAll();
  void SwitchToEditor();
  // Shows the find bar with its field ready for typing.
  void OpenFindBar();
  // Finds the field's text after (or before) the selected line and selects
  // the line found; false when no line holds it.
  bool FindNext(bool forward = true);

  // --- Inspection (tests, screenshots).
  const std::vector<DisplayLine>& Lines() const { return lines_; }
  ReportView* View() const { return view_; }
  QAction* Action(int command) const;
  PrintProgressDialog* PrintDialog() const { return print_dialog_; }
  QWidget* FindBar() const { return find_bar_; }
  QLineEdit* FindField() const { return find_field_; }
  // The text of every line the last printout sent, page by page.
  const std::vector<std::vector<std::string>>& SentPages() const { return sent_pages_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ResWindow(std::vector<DisplayLine> lines, const std::string& path, const std::string& file_stem, QSize size,
            ResWindowHooks hooks);
  void BuildMenu();
  void BuildFindBar();

  std::vector<DisplayLine> lines_;
  std::string path_;
  std::string file_stem_;
  ResWindowHooks hooks_;
  ReportView* view_ = nullptr;
  QWidget* find_bar_ = nullptr;
  QLineEdit* find_field_ = nullptr;
  QLabel* find_status_ = nullptr;
  std::vector<QAction*> actions_;
  QPointer<PrintProgressDialog> print_dialog_;
  bool printing_ = false;
  bool close_after_printing_ = false;
  std::vector<std::vector<std::string>> sent_pages_;
};

// Menu command numbers of the viewer.
enum ResWindowCommand {
  ResCommandExit = 5,
  ResCommandPrint = 31,
  ResCommandSelectAll = 32,
  ResCommandCopy = 33,
  ResCommandSwitchToEditor = 1,
  // Finding text (the viewer's own).
  ResCommandFind = 34,
  ResCommandFindNext = 35,
  ResCommandFindPrevious = 36
};

}  // namespace trevik
