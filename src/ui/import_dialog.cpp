/*
 * Lets the user look over and change how a table is imported. The model holds the choices and the
 * widgets only show them: Build makes the widgets once, and a change by the user goes to one of
 * the model's setters, after which ShowModel reads everything back, since one choice can alter
 * other rows, the warnings and the OK button. The flag showing_ keeps that refresh from being
 * taken for input.
 */
#include "ui/import_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/help_page.h"
#include "ui/help_window.h"

namespace trevik {
namespace {

// The bytes are read as UTF-8; file names go through QFile's own conversion instead.
QString Text(const std::string& bytes) { return QString::fromStdString(bytes); }

// The order is that of the header labels in Build, and the last name gives the count. ColumnType_
// has its underscore because ColumnType is already a type used here.
enum TableColumn { ColumnName, ColumnType_, ColumnValues, ColumnUnknown, ColumnHow, TableColumnCount };

}  // namespace

// The model is held by reference and has to outlive the dialog. Build comes before ShowModel,
// which uses the widgets without testing them.
ImportDialog::ImportDialog(QWidget* owner, ImportDialogModel& model) : QDialog(owner), model_(model) {
  SetHelpSection(this, HelpImport);
  setWindowTitle(ImportDialogTitle);
  Build();
  ShowModel();
  resize(760, 520);
}

void ImportDialog::Build() {
  auto* layout = new QVBoxLayout(this);
  // Names from the file system may not be UTF-8, so the folder is decoded the way Qt decodes file
  // names.
  const QString folder = QFile::decodeName(QByteArray::fromStdString(model_.Folder()));
  layout->addWidget(new QLabel(Text(model_.Heading()), this));

  table_ = new QTableWidget(static_cast<int>(model_.ColumnCount()), TableColumnCount, this);
  table_->setHorizontalHeaderLabels({"Column", "Type", "Values", "Unknown", "How"});
  table_->verticalHeader()->setVisible(false);
  table_->setSelectionMode(QAbstractItemView::NoSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Only the type lists take the keyboard: the cells are read, not edited.
  table_->setFocusPolicy(Qt::NoFocus);
  table_->horizontalHeader()->setSectionResizeMode(ColumnHow, QHeaderView::Stretch);
  type_boxes_.assign(model_.ColumnCount(), nullptr);
  for (size_t c = 0; c < model_.ColumnCount(); ++c) {
    int row = static_cast<int>(c);
    // The type column is left out because it gets a list box instead of an item. ShowModel relies
    // on the other four items being there.
    for (int column : {ColumnName, ColumnValues, ColumnUnknown, ColumnHow}) {
      auto* item = new QTableWidgetItem;
      if (column == ColumnValues || column == ColumnUnknown)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      table_->setItem(row, column, item);
    }
    auto* box = new QComboBox(table_);
    for (ColumnType type : DialogTypeChoices) box->addItem(ColumnTypeName(type));
    table_->setCellWidget(row, ColumnType_, box);
    type_boxes_[c] = box;
    connect(box, &QComboBox::activated, this, [this, c](int index) {
      if (showing_) return;
      // The entries were added in the order of DialogTypeChoices, so the index fits it directly.
      // The extra "class" entry would lie past the end, but a box that has it is disabled.
      model_.SetType(c, DialogTypeChoices[static_cast<size_t>(index)]);
      ShowModel();
    });
  }
  layout->addWidget(table_, 1);

  auto* form = new QFormLayout;
  form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  target_box_ = new QComboBox(this);
  // One entry for each column in order, so the index in the list is the column's number.
  for (size_t c = 0; c < model_.ColumnCount(); ++c) target_box_->addItem(Text(model_.SourceName(c)));
  connect(target_box_, &QComboBox::activated, this, [this](int index) {
    if (showing_) return;
    model_.SetTarget(static_cast<size_t>(index));
    ShowModel();
  });
  form->addRow("Target (the classes):", target_box_);
  hold_out_box_ = new QSpinBox(this);
  // Set before the signal is connected, so that fitting the value to the range does not count as a
  // choice.
  hold_out_box_->setRange(0, MostHoldOutPercent);
  hold_out_box_->setSuffix(" %");
  connect(hold_out_box_, &QSpinBox::valueChanged, this, [this](int value) {
    // This test is needed here above all: valueChanged is also sent when ShowModel sets the value,
    // unlike activated and textEdited, which report only the user's doing.
    if (showing_) return;
    model_.SetHoldOutPercent(value);
    ShowModel();
  });
  form->addRow("Hold out as test cases:", hold_out_box_);
  name_field_ = new QLineEdit(this);
  name_field_->setMinimumWidth(240);
  connect(name_field_, &QLineEdit::textEdited, this, [this](const QString& text) {
    model_.SetDataSetName(QFile::encodeName(text).toStdString());
    ShowModel();
  });
  form->addRow("Data set name:", name_field_);
  form->addRow("Folder:", new QLabel(folder, this));
  layout->addLayout(form);

  warnings_label_ = new QLabel(this);
  warnings_label_->setWordWrap(true);
  warnings_label_->setStyleSheet("color: #a04000;");
  layout->addWidget(warnings_label_);
  status_label_ = new QLabel(this);
  status_label_->setWordWrap(true);
  layout->addWidget(status_label_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_button_ = buttons->button(QDialogButtonBox::Ok);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

void ImportDialog::ShowModel() {
  showing_ = true;
  for (size_t c = 0; c < model_.ColumnCount(); ++c) {
    int row = static_cast<int>(c);
    ImportRowText text = model_.Row(c);
    table_->item(row, ColumnName)->setText(Text(text.name));
    table_->item(row, ColumnValues)->setText(Text(text.values));
    table_->item(row, ColumnUnknown)->setText(Text(text.unknown));
    table_->item(row, ColumnHow)->setText(Text(text.how));
    QComboBox* box = type_boxes_[c];
    // The target's row shows "class" only.
    if (model_.IsTarget(c)) {
      // The count tells whether "class" is already there, so repeated refreshes add it once. With
      // three choices, for example, the box grows to four entries for the target and goes back to
      // three when another column takes over.
      if (box->count() == static_cast<int>(DialogTypeChoices.size())) box->addItem("class");
      box->setCurrentIndex(box->count() - 1);
      box->setEnabled(false);
    } else {
      // The extra entry goes before the type is set, so that "class" cannot remain selected in an
      // ordinary column.
      if (box->count() > static_cast<int>(DialogTypeChoices.size())) box->removeItem(box->count() - 1);
      box->setEnabled(true);
      box->setCurrentText(ColumnTypeName(model_.TypeOf(c)));
    }
  }
  table_->resizeColumnsToContents();
  table_->horizontalHeader()->setSectionResizeMode(ColumnHow, QHeaderView::Stretch);
  target_box_->setCurrentIndex(static_cast<int>(model_.Target()));
  hold_out_box_->setValue(model_.HoldOutPercent());
  // The field is written only if it differs, because setText moves the cursor to the end, which
  // would disturb someone typing in the middle of the name.
  if (name_field_->text().toStdString() != model_.DataSetName()) {
    name_field_->setText(QFile::decodeName(QByteArray::fromStdString(model_.DataSetName())));
  }
  QStringList warnings;
  for (const std::string& w : model_.Warnings()) warnings << Text(w);
  warnings_label_->setText(warnings.join("\n"));
  // Hidden when empty, so that the label takes no room in the layout.
  warnings_label_->setVisible(!warnings.isEmpty());
  status_label_->setText(Text(model_.StatusText()));
  // Asked again after each change, so OK follows the model's present state.
  ok_button_->setEnabled(model_.CanWrite());
  showing_ = false;
}

}  // namespace trevik
