// The help window: the help page built into the program.
#pragma once

#include <QWidget>

class QTextBrowser;

namespace trevik {

inline constexpr const char* HelpPageResource = ":/help/trevik-help.html";

class HelpWindow : public QWidget {
  Q_OBJECT

 public:
  explicit HelpWindow(QSize size);
  QTextBrowser* Browser() const { return browser_; }

 private:
  QTextBrowser* browser_ = nullptr;
};

}  // namespace trevik
