/*
 * Builds a top-level window filled by one read-only text editor; it deletes itself when closed, so
 * it must be created with new and its pointer not used afterwards.
 */
#include "ui/report_window.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace trevik {

ReportWindow::ReportWindow(const QString& title, const QString& text, QSize size)
    : QWidget(nullptr, Qt::Window) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(title);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  text_ = new QPlainTextEdit(this);
  text_->setReadOnly(true);
  text_->setLineWrapMode(QPlainTextEdit::NoWrap);
  text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // A tab spans eight blanks of the font set just above, so the font must come first.
  text_->setTabStopDistance(8 * text_->fontMetrics().horizontalAdvance(u' '));
  text_->setPlainText(text);
  layout->addWidget(text_);
  resize(size);
}

QString ReportWindow::Text() const { return text_->toPlainText(); }

}  // namespace trevik
