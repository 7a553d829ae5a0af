// The cross-reference windows: XRefCtrWindow with the classifier pane
// (XRefClassWindow), the case pane (XRefDataWindow) and the Save and Reset
// buttons, the window of one case's values (XRefAttValWindow), and the
// file dialog XREFDB. They draw what XRefModel holds and pass clicks to it.
#pragma once

#include <QAbstractScrollArea>
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "ui/window_host.h"
#include "ui/xref_model.h"

class QPushButton;
class QRadioButton;

namespace trevik {

class XRefCtrWindow;

// Sizes of the system font that every cross-reference window draws with.
struct XRefFontMetrics {
  int char_width = 8;    // average character width
  int line_height = 16;  // character height + external leading
  int ascent = 12;
};

// XREFDB, "File to cross-reference": one radio button per usable file.
class XRefFileDialog : public QDialog {
  Q_OBJECT

 public:
  XRefFileDialog(QWidget* owner, const XRefAvailable& available, int file_choice);
  // The file chosen; 0 after Cancel.
  int FileChoice() const { return file_choice_; }
  QRadioButton* Radio(int file) const { return radios_[file]; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

 private:
  QRect Units(int x, int y, int width, int height) const;

  int file_choice_;
  double unit_x_ = 1.5, unit_y_ = 1.5;
  std::array<QRadioButton*, 4> radios_{};  // [1 .. 3]
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

// The classifier pane: ClassLines with connector lines and the red disc.
class XRefClassWindow : public QAbstractScrollArea {
  Q_OBJECT

 public:
  XRefClassWindow(XRefCtrWindow& owner, XRefModel& model);
  // After the lines changed: both scroll positions 0, new ranges.
  void LinesChanged();
  void UpdateScrollRanges();
  // The line a click at y of the viewport falls on.
  int LineAt(int y) const;
  // The viewport's y of line `line`'s row.
  int RowTop(int line) const;
  void RepaintLine(int line);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  XRefCtrWindow& owner_;
  XRefModel& model_;
  int lines_width_ = 0;  // ClassLinesWidth
};

// The case pane: one row per listed case with its mark, label and class.
class XRefDataWindow : public QAbstractScrollArea {
  Q_OBJECT

 public:
  XRefDataWindow(XRefCtrWindow& owner, XRefModel& model);
  void ListChanged();
  void UpdateScrollRange();
  int RowAt(int y) const;
  int RowTop(int row) const;
  void RepaintRow(int row);
  // Where the mark ends: a click further right chooses the case.
  int MarkRight() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  XRefCtrWindow& owner_;
  XRefModel& model_;
};

// One case's attribute values and its predicted class.
class XRefAttValWindow : public QAbstractScrollArea {
  Q_OBJECT

 public:
  XRefAttValWindow(XRefCtrWindow& owner, XRefModel& model, int case_no);
  int CaseNumber() const { return case_no_; }
  // Row texts as painted: attribute names, values, the predicted class.
  QString RowText(int row) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void UpdateScrollRanges();

  XRefModel& model_;
  int case_no_;
  XRefFontMetrics font_;
  int name_width_ = 0;     // N: the widest attribute name
  int content_width_ = 0;  // ContentWidth
};

class XRefCtrWindow : public QWidget {
  Q_OBJECT

 public:
  XRefCtrWindow(const WindowHost& host, std::unique_ptr<XRefModel> model);
  ~XRefCtrWindow() override;

  XRefModel& Model() { return *model_; }
  const XRefFontMetrics& Font() const { return font_; }
  const XRefLayout& Layout() const { return layout_; }
  XRefClassWindow* ClassPane() const { return class_pane_; }
  XRefDataWindow* CasePane() const { return case_pane_; }
  XRefAttValWindow* CaseWindow() const { return case_window_; }
  QPushButton* SaveButton() const { return save_; }
  QPushButton* ResetButton() const { return reset_; }
  QAbstractScrollArea* KeyTarget() const { return key_target_; }

  // Asks for the export file's name (proposed: the data set's folder and
  // "%s-xref.txt"); empty when cancelled. Tests replace it.
  std::function<QString(const QString& proposed)> ask_save_name;

  // The panes' clicks and scrolls.
  void ClassLineClicked(int line);
  void CaseRowClicked(int row, bool on_mark);
  void Scrolled(QAbstractScrollArea* pane) { key_target_ = pane; }

  void Save();
  void ResetSelections();
  // Width in pixels of text in the system font.
  int TextWidth(const QString& text) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void OpenCaseWindow(int case_no);
  QString AskSaveName(const QString& proposed);

  WindowHost host_;  // a copy: the window outlives the command that opened it
  std::unique_ptr<XRefModel> model_;
  XRefFontMetrics font_;
  XRefLayout layout_;
  int widest_label_ = 0;  // pixels, of all cases (labels do not change)
  int widest_class_ = 0;
  XRefClassWindow* class_pane_ = nullptr;
  XRefDataWindow* case_pane_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* reset_ = nullptr;
  QAbstractScrollArea* key_target_ = nullptr;
  QPointer<XRefAttValWindow> case_window_;
};

// Runs the file dialog modally; true when it was closed with OK. Tests
// replace it.
using XRefDialogRunner = std::function<bool(XRefFileDialog&)>;

// The X-Reference command for the host window's data set: loads the
// classifier, asks for the case file when there is a choice, reads it and
// opens the cross-reference window (also set as the host's
// cross_reference_window). Null when nothing opened. `file_choice` is kept
// by the caller from one use to the next.
XRefCtrWindow* RunCrossReference(const WindowHost& host, int& file_choice,
                                 const XRefDialogRunner& run_dialog = {});

// Text of the data set's files for the screen: UTF-8 when it is, otherwise
// one character per byte.
QString XRefText(const std::string& bytes);

}  // namespace trevik
