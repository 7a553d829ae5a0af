// A plain read-only window on FileStem.out, shown at the end of a run and
// by Review Output.
#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace trevik {

class ReportWindow : public QWidget {
  Q_OBJECT

 public:
  // `title` is the window title; the file's text is shown as it is.
  ReportWindow(const QString& title, const QString& text, QSize size);
  QString Text() const;

 private:
  QPlainTextEdit* text_ = nullptr;
};

}  // namespace trevik
