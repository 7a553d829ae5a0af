// The help window: the user's guide built into the program, with its
// contents, links between sections, and a search box.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <map>

class QLineEdit;
class QTextBrowser;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace trevik {

// The guide and its pictures, from docs/ (resources/trevik.qrc).
inline constexpr const char* HelpPageResource = ":/help/guide.md";

// The property that names the guide's section about a window; F1 in the
// window, or in a dialog it owns, opens the help there.
inline constexpr const char* HelpSectionProperty = "trevikHelpSection";
void SetHelpSection(QWidget* window, const char* section);
// The section of the nearest of the widget's window and its owners that
// names one, or an empty text.
QString HelpSectionOf(const QWidget* widget);

class HelpWindow : public QWidget {
  Q_OBJECT

 public:
  explicit HelpWindow(QSize size);
  QTextBrowser* Browser() const { return browser_; }
  QLineEdit* SearchBox() const { return search_; }
  QTreeWidget* Contents() const { return contents_; }

  // Scrolls to the heading with that anchor; false when there is none.
  bool ShowSection(const QString& anchor);
  bool HasSection(const QString& anchor) const;
  // The anchor of the last heading at or above the top of the view.
  QString SectionAtTop() const;
  // Finds the text from the current place on (or back), wrapping round;
  // false when the guide does not hold it.
  bool Find(const QString& text, bool backward);
  // While a modal dialog is shown only its own windows take input: the help
  // window becomes one of them until the dialog is hidden.
  void StayUsableOver(QWidget* modal);
  QWidget* Owner() const { return owner_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Prepare();
  bool Prepared() const;
  void LeaveOwner();
  void MarkInContents(const QString& anchor);
  void FitImages();
  void SearchFromBox(bool backward);

  QTextBrowser* browser_ = nullptr;
  QTreeWidget* contents_ = nullptr;
  QLineEdit* search_ = nullptr;
  QToolButton* back_ = nullptr;
  QToolButton* forward_ = nullptr;
  int fitted_width_ = 0;
  QPointer<QWidget> owner_;
  std::map<QString, QTreeWidgetItem*> contents_items_;  // by anchor
};

}  // namespace trevik
