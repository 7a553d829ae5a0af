#include "ui/options_dialog.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>
#include <algorithm>
#include <utility>
#include <vector>

#include "ui/dialog_title.h"
#include "ui/help_page.h"
#include "ui/help_window.h"
#include "ui/options_dialog_layout.h"

namespace trevik {
namespace {

// A check box that leaves its mark to the dialog: a click only reports.
class PlainCheckBox : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;

 protected:
  // Qt calls this on a click, before it emits clicked, to flip the mark. Left empty, the old mark
  // stays until ShowView sets the one that view_ holds.
  void nextCheckState() override {}
};

// The numeric fields take digits, '.' and blanks. The program itself
// writes "%g " texts, which may hold an exponent ("1e+06 "): such a text
// stays editable, though it never counts as finished input.
class NumberFieldValidator : public QValidator {
 public:
  using QValidator::QValidator;
  // Looks at the characters only, so an empty text is Acceptable. "0.25 " is Acceptable, "1e+06 "
  // is Intermediate, and a typed comma is Invalid, so the field refuses it. ReadFieldTexts takes
  // the text in either of the first two states.
  State validate(QString& input, int&) const override {
    bool plain = true;
    for (QChar c : input) {
      if (c.isDigit() || c == u'.' || c == u' ') continue;
      if (c == u'e' || c == u'E' || c == u'+' || c == u'-') {
        plain = false;
        continue;
      }
      return Invalid;
    }
    return plain ? Acceptable : Intermediate;
  }
};

std::string Text(const QLineEdit* field) { return field->text().toStdString(); }

}  // namespace

OptionsDialog::OptionsDialog(QWidget* owner, ConstructionOptions& options, MessageBoxes& boxes)
    // A close box (it cancels) makes window managers offer no minimise or
    // maximise for this fixed-size dialog.
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      options_(options),
      at_open_(options),
      boxes_(boxes) {
  SetHelpSection(this, HelpOptionsDialog);
  setWindowTitle("Classifier Construction Options");
  QFont font(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(), 9);
  font.setStyleHint(QFont::SansSerif);
  setFont(font);
  // The average character width of dialog units is the mean advance of the
  // 52 Latin letters, rounded to whole pixels; a font's own average width
  // is narrower and would cut the texts short.
  QFontMetrics metrics(font);
  const QString letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  int average_width = (metrics.horizontalAdvance(letters) + 26) / 52;
  unit_x_ = average_width / 4.0;
  unit_y_ = metrics.height() / 8.0;
  Build();
  view_ = ShowOptions(options_);
  ShowView();
  QRect frame = Units(0, 0, OptionsDialogWidth, OptionsDialogHeight);
  setFixedSize(frame.size());
  content_shift_ = FitFixedDialogToTitle(*this);
  if (owner != nullptr) {
    QPoint origin = owner->mapToGlobal(QPoint(0, 0));
    QRect at = Units(OptionsDialogX, OptionsDialogY, 0, 0);
    move(origin + at.topLeft());
  }
}

// Position and size are rounded separately. With unit_x_ at 1.75, x = 3 becomes 5 (from 5.25) and
// a width of 10 becomes 18 (from 17.5).
QRect OptionsDialog::Units(int x, int y, int width, int height) const {
  return QRect(qRound(x * unit_x_), qRound(y * unit_y_), qRound(width * unit_x_), qRound(height * unit_y_));
}

void OptionsDialog::Build() {
  QGroupBox* group = nullptr;
  // Buddies are linked after the loop because a label may come before its field in the table. Each
  // buddy number must belong to a Field, or at() throws.
  std::vector<std::pair<QLabel*, int>> buddies;
  for (const DialogControl& control : OptionsDialogControls()) {
    QRect at = Units(control.x, control.y, control.width, control.height);
    QString text = QString::fromUtf8(control.text);
    QWidget* widget = nullptr;
    switch (control.kind) {
      case DialogControlKind::CheckBox: {
        auto* box = new PlainCheckBox(text, this);
        int id = control.id;
        // Listens to clicked, which setChecked does not emit, so the marks set by ShowView cannot
        // lead back into Click. A check box's id in the table must be its OptionControl value.
        connect(box, &QCheckBox::clicked, this, [this, id] { Click(static_cast<OptionControl>(id)); });
        checks_[id] = box;
        widget = box;
        break;
      }
      case DialogControlKind::Field: {
        auto* field = new QLineEdit(this);
        field->setAlignment(Qt::AlignRight);
        field->setValidator(new NumberFieldValidator(field));
        field->setTextMargins(0, 0, 0, 0);
        fields_[control.id] = field;
        widget = field;
        break;
      }
      case DialogControlKind::Label: {
        auto* label = new QLabel(text, this);
        label->setTextFormat(Qt::PlainText);
        if (control.buddy != 0) buddies.emplace_back(label, control.buddy);
        widget = label;
        break;
      }
      case DialogControlKind::GroupBox:
        group = new QGroupBox(text, this);
        widget = group;
        break;
      case DialogControlKind::Button: {
        auto* button = new QPushButton(text, this);
        buttons_[control.id] = button;
        widget = button;
        break;
      }
    }
    widget->setGeometry(at);
  }
  // Siblings stack in the order they are made, so the group box would otherwise cover controls
  // made before it and take their clicks.
  if (group != nullptr) group->lower();  // its controls belong to the dialog
  // Runs only now because it measures free space against the placed geometry of all the other
  // controls.
  WidenCheckBoxes();
  // A label's mnemonic moves the focus to its field.
  for (auto& [label, buddy] : buddies) label->setBuddy(fields_.at(buddy));
  buttons_.at(ButtonOk)->setDefault(true);
  connect(buttons_.at(ButtonOk), &QPushButton::clicked, this, &OptionsDialog::Accept);
  connect(buttons_.at(ButtonCancel), &QPushButton::clicked, this, &QDialog::reject);
  connect(buttons_.at(ButtonDefaults), &QPushButton::clicked, this,
          [this] { Click(OptionControl::Defaults); });
}

void OptionsDialog::WidenCheckBoxes() {
  // A font wider than the one the layout was drawn for can cut a check
  // box's text: such a box grows to its text, but only into free space on
  // its row (up to the next control, or the dialog's right margin).
  const int right_margin = Units(OptionsDialogWidth - 8, 0, 0, 0).x();
  for (auto& [id, box] : checks_) {
    QRect at = box->geometry();
    int limit = right_margin;
    for (QWidget* other : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      QRect next = other->geometry();
      if (other == box || qobject_cast<QGroupBox*>(other) != nullptr) continue;
      // Counts only controls that start further right and overlap the box in height. Left edges
      // never move here, so the order in which boxes are widened does not matter.
      if (next.left() > at.left() && next.top() < at.bottom() && next.bottom() > at.top()) {
        limit = std::min(limit, next.left() - 2);
      }
    }
    int wanted = std::max(at.width(), box->sizeHint().width());
    // A box at 10, 60 wide, with its neighbour at 100 has the limit 98: a text needing 95 gets 88.
    // The outer max keeps a box from shrinking when there is no free space.
    at.setWidth(std::max(at.width(), std::min(wanted, limit - at.left())));
    box->setGeometry(at);
  }
}

// Gives null for a control that is not in the table. ShowView uses the result unchecked, so every
// check box it marks must be listed there; the same holds for Field.
QCheckBox* OptionsDialog::CheckBox(OptionControl control) const {
  auto found = checks_.find(static_cast<int>(control));
  return found == checks_.end() ? nullptr : found->second;
}

QLineEdit* OptionsDialog::Field(FieldId id) const {
  auto found = fields_.find(id);
  return found == fields_.end() ? nullptr : found->second;
}

QPushButton* OptionsDialog::Button(ButtonId id) const {
  auto found = buttons_.find(id);
  return found == buttons_.end() ? nullptr : found->second;
}

void OptionsDialog::ReadFieldTexts() {
  view_.texts.bands = Text(Field(FieldBands));
  view_.texts.trials = Text(Field(FieldTrials));
  view_.texts.sample = Text(Field(FieldSample));
  view_.texts.folds = Text(Field(FieldFolds));
  view_.texts.pruning_cf = Text(Field(FieldPruningCF));
  view_.texts.min_cases = Text(Field(FieldMinCases));
}

void OptionsDialog::ShowView() {
  const OptionsDialogView& v = view_;
  auto mark = [this](OptionControl control, bool checked, bool enabled) {
    QCheckBox* box = CheckBox(control);
    box->setChecked(checked);
    box->setEnabled(enabled);
  };
  mark(OptionControl::Winnow, v.winnow, true);
  mark(OptionControl::RuleSets, v.rulesets, true);
  mark(OptionControl::SortByUtility, v.sort_by_utility, v.sort_by_utility_enabled);
  mark(OptionControl::Boost, v.boost, true);
  mark(OptionControl::Subsets, v.subsets, true);
  mark(OptionControl::UseSample, v.use_sample, true);
  mark(OptionControl::LockSample, v.lock_sample, v.lock_sample_enabled);
  mark(OptionControl::CrossValidate, v.cross_validate, true);
  mark(OptionControl::IgnoreCosts, v.ignore_costs, true);
  mark(OptionControl::FuzzyThresholds, v.fuzzy, true);
  auto field = [this](FieldId id, const std::string& text, bool enabled) {
    QLineEdit* edit = Field(id);
    QString shown = QString::fromStdString(text);
    // setText moves the cursor to the end and drops the selection and undo history, so a field
    // whose text is unchanged is left alone.
    if (edit->text() != shown) edit->setText(shown);
    edit->setEnabled(enabled);
  };
  field(FieldBands, v.texts.bands, v.bands_enabled);
  field(FieldTrials, v.texts.trials, v.trials_enabled);
  field(FieldSample, v.texts.sample, v.sample_enabled);
  field(FieldFolds, v.texts.folds, v.folds_enabled);
  field(FieldPruningCF, v.texts.pruning_cf, true);
  field(FieldMinCases, v.texts.min_cases, true);
}

// ShowView writes view_ back into all six fields, so without the read first, older texts would
// replace what was just typed.
void OptionsDialog::Click(OptionControl control) {
  ReadFieldTexts();  // what the user typed stays in the fields the click leaves alone
  ClickOption(control, options_, view_);
  ShowView();
}

void OptionsDialog::Accept() {
  ReadFieldTexts();
  // Each message gets its own box, one after the other, and the dialog then closes as accepted
  // however many there were. The null owner places the box over the active window.
  for (const std::string& message : AcceptOptions(view_.texts, at_open_, options_)) {
    boxes_.Show(nullptr, MessageIcon::Warning, OutOfRangeCaption, QString::fromStdString(message));
  }
  accept();
}

}  // namespace trevik
