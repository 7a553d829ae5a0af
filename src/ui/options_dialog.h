// ConstrDB, "Classifier Construction Options": edits the construction
// options in place before a run and checks the numbers typed at OK.
#pragma once

#include <QDialog>
#include <map>

#include "model/options.h"
#include "ui/message_boxes.h"
#include "ui/options_validation.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace trevik {

class OptionsDialog : public QDialog {
  Q_OBJECT

 public:
  // Control identifiers of the edit fields and buttons (check boxes use
  // OptionControl).
  enum FieldId {
    FieldTrials = 5,
    FieldPruningCF = 8,
    FieldMinCases = 9,
    FieldFolds = 11,
    FieldSample = 13,
    FieldBands = 19
  };
  enum ButtonId { ButtonOk = 1, ButtonCancel = 2, ButtonDefaults = 16 };

  // Every click changes `options` at once; OK stores the validated fields.
  OptionsDialog(QWidget* owner, ConstructionOptions& options, MessageBoxes& boxes);

  QCheckBox* CheckBox(OptionControl control) const;
  QLineEdit* Field(FieldId id) const;
  QPushButton* Button(ButtonId id) const;
  // One dialog unit in pixels of the dialog font, across and down.
  double UnitWidth() const { return unit_x_; }
  double UnitHeight() const { return unit_y_; }
  // How far right the controls sit to stay centred in a dialog widened to
  // its title.
  int ContentShift() const { return content_shift_; }

 private:
  void Build();
  void WidenCheckBoxes();
  void Click(OptionControl control);
  void Accept();
  // Puts the view's check marks, enabling and (all) field texts on screen.
  void ShowView();
  void ReadFieldTexts();
  QRect Units(int x, int y, int width, int height) const;

  ConstructionOptions& options_;
  const ConstructionOptions at_open_;  // empty numeric fields keep these
  MessageBoxes& boxes_;
  OptionsDialogView view_;
  double unit_x_ = 1;
  double unit_y_ = 1;
  int content_shift_ = 0;
  std::map<int, QCheckBox*> checks_;
  std::map<int, QLineEdit*> fields_;
  std::map<int, QPushButton*> buttons_;
};

}  // namespace trevik
