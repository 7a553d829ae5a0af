#include "ui/help_window.h"

#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace trevik {

HelpWindow::HelpWindow(QSize size) : QWidget(nullptr, Qt::Window) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("Trevik Help");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  browser_ = new QTextBrowser(this);
  // The page is part of the program; its links stay inside it.
  browser_->setOpenExternalLinks(false);
  browser_->setSource(QUrl(QString("qrc") + HelpPageResource));
  layout->addWidget(browser_);
  resize(size);
}

}  // namespace trevik
