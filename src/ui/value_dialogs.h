// The dialogs of interactive prediction: DiscrValDB (a value from a list),
// ContinValDB (a typed value, with the date, time and timestamp checks) and
// ResultDB ("Prediction": the most likely classes with yellow bars).
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "ui/message_boxes.h"
#include "ui/prediction_flow.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace trevik {

// Text from a data set's files (names, values): UTF-8 when it is valid
// UTF-8, else Latin-1, byte for byte.
QString FileText(const std::string& bytes);

// A modal prediction dialog of 148 x 144 dialog units at (20, 40) in the
// owner's client area, in the desktop's sans-serif font at 9 points.
class ValueDialogBase : public QDialog {
  Q_OBJECT

 public:
  ValueDialogBase(QWidget* owner, const QString& caption);
  // Dialog units in pixels of the dialog font.
  QRect Units(int x, int y, int width, int height) const;
  QPushButton* Button(int id) const;
  // Opens below `widget` (the prediction window's title) rather than over it.
  void KeepClearOf(QWidget* widget) { keep_clear_of_ = widget; }
  // The line that says what kind of value to give (null in the result dialog).
  QLabel* Hint() const { return hint_; }

 protected:
  QPushButton* AddButton(int id, const QString& text, int x, int y, int width, int height);
  void AddHint(const QString& text, int x, int y, int width, int height);
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* owner_;
  double unit_x_ = 1;
  double unit_y_ = 1;
  std::vector<std::pair<int, QPushButton*>> buttons_;
  QPointer<QWidget> keep_clear_of_;
  QLabel* hint_ = nullptr;
  bool placed_ = false;
};

// DiscrValDB: "?" and the attribute's values; OK or a double-click takes
// the selected line, Cancel ends prediction.
class DiscreteValueDialog : public ValueDialogBase {
  Q_OBJECT

 public:
  enum { ListId = 6, OkId = 1, CancelId = 2 };
  DiscreteValueDialog(QWidget* owner, const JobState& job, int att, int current);
  QListWidget* List() const { return list_; }
  // The chosen position after OK (0 = "?").
  int Chosen() const { return chosen_; }

 private:
  void Take();
  QListWidget* list_ = nullptr;
  int chosen_ = 0;
};

// ContinValDB: the value typed into one field. OK checks it; an invalid
// date, time or timestamp shows the re-enter box over `box_owner`, puts
// "?" in the field and keeps the dialog open.
class ContinuousValueDialog : public ValueDialogBase {
  Q_OBJECT

 public:
  enum { FieldId = 5, OkId = 1, CancelId = 2 };
  ContinuousValueDialog(QWidget* owner, QWidget* box_owner, MessageBoxes& boxes, const JobState& job, int att,
                        AttValue current);
  QLineEdit* Field() const { return field_; }
  AttValue Value() const { return value_; }

 private:
  void Take();
  QWidget* box_owner_;
  MessageBoxes& boxes_;
  const Problem& problem_;
  int att_;
  QLineEdit* field_ = nullptr;
  AttValue value_ = UnknownValue();
};

// ResultDB "Prediction": up to three rows of a class name in dark red and a
// grey bar filled in yellow to the class's probability, with "%.2f" over it.
class ResultDialog : public ValueDialogBase {
  Q_OBJECT

 public:
  enum { NewCaseId = 1, SameCaseId = 26, CloseId = 2, FirstLabelId = 20, FirstBarId = 23 };
  ResultDialog(QWidget* owner, const JobState& job, const std::vector<ResultRow>& rows);
  // The button that ended the dialog; Close also for Escape and the
  // window's close box.
  ResultChoice Choice() const { return choice_; }
  // Row r (1 .. 3): its label and bar, empty when the row is not shown.
  QWidget* Label(int r) const;
  QWidget* Bar(int r) const;

 private:
  std::vector<QWidget*> labels_;  // [0 .. 2]
  std::vector<QWidget*> bars_;
  ResultChoice choice_ = ResultChoice::Close;
};

}  // namespace trevik
