// PredWindow, the prediction window: a child of the main window with a
// caption, listing the names and values obtained in the current pass; and
// Use Classifier, which runs prediction with its dialogs.
#pragma once

#include <QFrame>
#include <QPointer>
#include <QString>
#include <memory>

#include "ui/prediction_flow.h"

class QLabel;
class QMainWindow;

namespace trevik {

struct WindowHost;

class PredWindow : public QFrame {
  Q_OBJECT

 public:
  // Made for the loaded classifier of `job`: its title, and column widths
  // measured from the attributes' names and sample values.
  PredWindow(QWidget* parent, const JobState& job);
  // Covers the main window's client area from 40 pixels below its top to
  // 20 above its bottom, at full width; it stays there while it exists.
  void PlaceIn(const QMainWindow& main);
  // The display list, from its first entry or with its newest entries
  // visible.
  void ShowList(const DisplayList& list, bool newest_visible);

  QString Title() const;
  QWidget* TitleBar() const;
  QWidget* Client() const { return client_; }
  QLabel* NamesColumn() const { return names_; }
  QLabel* ValuesColumn() const { return values_; }
  const ColumnLayout& Layout() const { return layout_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void LayOut();
  void ShowColumns();

  QLabel* title_ = nullptr;
  QWidget* client_ = nullptr;
  QLabel* names_ = nullptr;
  QLabel* values_ = nullptr;
  int name_width_ = 0;   // N: the widest attribute name
  int value_width_ = 0;  // V: the widest sample value
  int char_width_ = 1;
  int line_height_ = 1;
  ColumnLayout layout_;
  DisplayList list_;
  bool newest_visible_ = false;
};

// The Use Classifier command on the main window's data set: load the
// classifier, predict until the user closes, release everything. Options
// that the classifier file sets stay in the main window's options.
void RunUseClassifier(const WindowHost& host);

}  // namespace trevik
