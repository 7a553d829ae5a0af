// The Import Data dialog: the columns of the chosen file with their types
// (changeable), the target column, the share held out as test cases and
// the data set's name. It edits an ImportDialogModel; the main window
// writes the data set after OK.
#pragma once

#include <QDialog>
#include <vector>

#include "ui/import_dialog_logic.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace trevik {

class ImportDialog : public QDialog {
  Q_OBJECT

 public:
  ImportDialog(QWidget* owner, ImportDialogModel& model);

  // --- Inspection (tests, screenshots).
  QTableWidget* Table() const { return table_; }
  // The type list of a column's row (the target's shows "class", disabled).
  QComboBox* TypeBox(size_t column) const { return type_boxes_[column]; }
  QComboBox* TargetBox() const { return target_box_; }
  QSpinBox* HoldOutBox() const { return hold_out_box_; }
  QLineEdit* NameField() const { return name_field_; }
  QPushButton* OkButton() const { return ok_button_; }
  QLabel* StatusLabel() const { return status_label_; }

 private:
  void Build();
  // Puts the model's rows, status and warnings on screen.
  void ShowModel();

  ImportDialogModel& model_;
  QTableWidget* table_ = nullptr;
  std::vector<QComboBox*> type_boxes_;
  QComboBox* target_box_ = nullptr;
  QSpinBox* hold_out_box_ = nullptr;
  QLineEdit* name_field_ = nullptr;
  QPushButton* ok_button_ = nullptr;
  QLabel* status_label_ = nullptr;
  QLabel* warnings_label_ = nullptr;
  bool showing_ = false;  // the controls are being set from the model
};

}  // namespace trevik
