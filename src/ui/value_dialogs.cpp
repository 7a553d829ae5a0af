/*
 * Asks for one attribute value at a time, from a list or a typed field, and shows the predicted
 * classes with their probabilities. The dialogs share a frame that measures everything in units of
 * the dialog font; its constructor sets those units before a derived constructor places its
 * widgets with them. A dialog ends by accept or reject, and what was taken stays in a member to be
 * read afterwards. Names and list choices are decoded from the data set's bytes before they are
 * shown. The final position is settled at the first show, when the widget to keep clear of is
 * known.
 */
#include "ui/value_dialogs.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>

#include "run/job_state.h"
#include "ui/dialog_title.h"
#include "ui/help_page.h"
#include "ui/help_window.h"

namespace trevik {
namespace {

// Dialog units, not pixels: at 1.75 by 2 pixels a unit, the 148 x 144 frame becomes 259 x 288
// pixels.
constexpr int DialogX = 20, DialogY = 40, DialogWidth = 148, DialogHeight = 144;

const QColor ClassColour(155, 0, 0);
const QColor BarColour(128, 128, 128);  // the stock grey brush
const QColor FillColour(255, 255, 0);

// Reads from each lead byte how many continuation bytes must follow, then checks that they have
// the form 10xxxxxx. C3 A9 passes: C3 asks for one more byte and A9 is one. Empty text passes too.
bool IsUtf8(const std::string& bytes) {
  const size_t n = bytes.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    // A byte that cannot lead a sequence, such as a stray 80, gets 4, which the next test refuses.
    const size_t more = c < 0x80             ? 0
                        : (c & 0xE0) == 0xC0 ? 1
                        : (c & 0xF0) == 0xE0 ? 2
                        : (c & 0xF8) == 0xF0 ? 3
                                             : 4;
    // i + more is the index of the sequence's last byte, so a sequence cut short by the end of the
    // text fails here, before the loop below could read past it.
    if (more > 3 || i + more >= n) return false;
    for (size_t k = 1; k <= more; ++k) {
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
    }
    i += more + 1;
  }
  return true;
}

// A row's class name: dark red, one line, centred from top to bottom.
class ClassLabel : public QWidget {
 public:
  ClassLabel(QWidget* parent, QString text) : QWidget(parent), text_(std::move(text)) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    if (text_.isEmpty()) return;
    QPainter painter(this);
    painter.setPen(ClassColour);
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text_);
  }

 private:
  QString text_;
};

// A row's bar: grey, its left part yellow to the probability, the
// probability written over it in black.
class ValueBar : public QWidget {
 public:
  ValueBar(QWidget* parent, float probability) : QWidget(parent), probability_(probability) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // The order of painting matters: the yellow covers part of the grey, and the text must come
    // last to stay visible over both.
    painter.fillRect(rect(), BarColour);
    painter.fillRect(QRect(0, 0, BarFillWidth(width(), probability_), height()), FillColour);
    painter.setPen(Qt::black);
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QString::fromStdString(ProbabilityText(probability_)));
  }

 private:
  float probability_;
};

}  // namespace

// A lone E9 asks for two more bytes, fails the check and is read as the Latin-1 letter. The size
// is passed along so that a zero byte does not end the text early.
QString FileText(const std::string& bytes) {
  const auto size = static_cast<qsizetype>(bytes.size());
  return IsUtf8(bytes) ? QString::fromUtf8(bytes.data(), size) : QString::fromLatin1(bytes.data(), size);
}

// --- The common frame ------------------------------------------------------------

ValueDialogBase::ValueDialogBase(QWidget* owner, const QString& caption)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      owner_(owner) {
  SetHelpSection(this, HelpPrediction);
  setWindowTitle(caption);
  setModal(true);
  QFont font(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(), 9);
  font.setStyleHint(QFont::SansSerif);
  setFont(font);
  // As for the options dialog: across, a quarter of the mean width of the
  // 52 Latin letters; down, an eighth of the font's height.
  QFontMetrics metrics(font);
  const QString letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  // Adding 26, half of 52, makes the integer division round to the nearest pixel: letters 340
  // pixels wide give 366 / 52 = 7, where 340 / 52 would give 6.
  const int average_width = (metrics.horizontalAdvance(letters) + 26) / 52;
  // Dividing by 4.0 keeps the fraction, so a mean width of 7 gives 1.75. Until both units are set,
  // Units would count one pixel a unit.
  unit_x_ = average_width / 4.0;
  unit_y_ = metrics.height() / 8.0;
  setFixedSize(Units(0, 0, DialogWidth, DialogHeight).size());
  if (owner != nullptr) move(owner->mapToGlobal(QPoint(0, 0)) + Units(DialogX, DialogY, 0, 0).topLeft());
}

// Places the dialog at its first show only, so one that is hidden and shown again is not moved
// back. The position is worked out afresh because the owner may have moved, and KeepClearOf may
// have been called, since construction.
void ValueDialogBase::showEvent(QShowEvent* event) {
  if (!placed_) {
    placed_ = true;
    // A long attribute name widens the dialog rather than being cut.
    FitFixedDialogToTitle(*this);
    if (owner_ != nullptr) {
      QPoint at = owner_->mapToGlobal(QPoint(0, 0)) + Units(DialogX, DialogY, 0, 0).topLeft();
      // The QPointer turns null when its widget is destroyed, so a widget that has gone is simply
      // ignored.
      if (keep_clear_of_ && keep_clear_of_->isVisible()) {
        const int below = keep_clear_of_->mapToGlobal(QPoint(0, keep_clear_of_->height())).y();
        // Window managers may place the client area, not the frame, at the
        // position asked for: leave room for a title bar like the owner's.
        const QWidget* top = owner_->window();
        const int title_bar = std::max(0, top->geometry().top() - top->frameGeometry().top());
        // Moves the dialog down, never up. With a usual y of 140 and a title bar of 30, a widget
        // ending at 150 gives 184, while one ending at 90 leaves 140.
        at.setY(std::max(at.y(), below + title_bar + 4));
      }
      move(at);
    }
  }
  QDialog::showEvent(event);
}

void ValueDialogBase::AddHint(const QString& text, int x, int y, int width, int height) {
  hint_ = new QLabel(text, this);
  hint_->setObjectName("hint");
  // Plain text keeps Qt from reading characters such as < in the hint as markup.
  hint_->setTextFormat(Qt::PlainText);
  hint_->setWordWrap(true);
  hint_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  hint_->setGeometry(Units(x, y, width, height));
}

// Each number is rounded by itself: at 1.75 pixels a unit, x 15 becomes 26 and width 30 becomes
// 53.
QRect ValueDialogBase::Units(int x, int y, int width, int height) const {
  return QRect(qRound(x * unit_x_), qRound(y * unit_y_), qRound(width * unit_x_), qRound(height * unit_y_));
}

// Finds a button registered by AddButton, or null. Ids are reused between dialogs (1 is OK in one,
// new case in another), so look them up only in their own dialog.
QPushButton* ValueDialogBase::Button(int id) const {
  for (const auto& [button_id, button] : buttons_) {
    if (button_id == id) return button;
  }
  return nullptr;
}

QPushButton* ValueDialogBase::AddButton(int id, const QString& text, int x, int y, int width, int height) {
  auto* button = new QPushButton(text, this);
  button->setGeometry(Units(x, y, width, height));
  // Push buttons in a dialog are auto-default otherwise, and one with the focus would take Enter
  // from the button set as default.
  button->setAutoDefault(false);
  buttons_.emplace_back(id, button);
  return button;
}

// --- DiscrValDB ------------------------------------------------------------------

DiscreteValueDialog::DiscreteValueDialog(QWidget* owner, const JobState& job, int att, int current)
    : ValueDialogBase(owner, FileText(job.problem.attributes[att].name)) {
  setObjectName("DiscrValDB");
  list_ = new QListWidget(this);
  // The list leaves room below it for the line on what to choose.
  list_->setGeometry(Units(4, 4, 136, 92));
  AddHint(QString::fromStdString(ValueDialogHint(job.problem, att)), 4, 98, 136, 22);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  for (const std::string& choice : DiscreteChoices(job.problem, att)) {
    list_->addItem(FileText(choice));  // list items are plain text
  }
  // A position outside the list, such as -1, falls back to the first row.
  list_->setCurrentRow(current >= 0 && current < list_->count() ? current : 0);
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { Take(); });

  QPushButton* ok = AddButton(OkId, "OK", 15, 122, 30, 12);
  ok->setDefault(true);  // Enter takes the selected line
  connect(ok, &QPushButton::clicked, this, [this] { Take(); });
  connect(AddButton(CancelId, "Cancel", 103, 122, 30, 12), &QPushButton::clicked, this, &QDialog::reject);
  list_->setFocus();
}

// Serves both OK and a double-click. With no current row, currentRow is -1 and counts as 0. Cancel
// leaves chosen_ at 0 as well, so only the dialog's result tells it from a chosen "?".
void DiscreteValueDialog::Take() {
  chosen_ = std::max(list_->currentRow(), 0);
  accept();
}

// --- ContinValDB -----------------------------------------------------------------

ContinuousValueDialog::ContinuousValueDialog(QWidget* owner, QWidget* box_owner, MessageBoxes& boxes,
                                             const JobState& job, int att, AttValue current)
    : ValueDialogBase(owner, FileText(job.problem.attributes[att].name)),
      box_owner_(box_owner),
      boxes_(boxes),
      problem_(job.problem),
      att_(att),
      value_(current) {
  // boxes_ and problem_ are references, so the message boxes and the job must outlive the dialog.
  // value_ starts as the current value and still holds it after Cancel.
  setObjectName("ContinValDB");
  field_ = new QLineEdit(this);
  field_->setGeometry(Units(4, 4, 136, 12));
  field_->setText(QString::fromStdString(ContinuousFieldText(problem_, att_, current)));
  field_->selectAll();
  AddHint(QString::fromStdString(ValueDialogHint(problem_, att_)), 4, 22, 136, 90);

  QPushButton* ok = AddButton(OkId, "OK", 15, 122, 30, 12);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] { Take(); });
  connect(AddButton(CancelId, "Cancel", 103, 122, 30, 12), &QPushButton::clicked, this, &QDialog::reject);
  field_->setFocus();
}

// Closes the dialog only when the answer holds a value; otherwise value_ stays as it was and the
// user can type again or cancel.
void ContinuousValueDialog::Take() {
  const QString typed = field_->text();
  ContinuousAnswer answer = ReadContinuousAnswer(problem_, att_, typed.toStdString());
  if (answer.value) {
    value_ = *answer.value;
    accept();
    return;
  }
  boxes_.Show(box_owner_, MessageIcon::Warning, QString::fromStdString(answer.invalid_caption),
              FileText(InvalidValueText(problem_, att_, typed.toStdString(), answer.invalid_caption)));
  field_->setText("?");
  // With the "?" selected, the next key typed replaces it.
  field_->selectAll();
  field_->setFocus();
}

// --- ResultDB --------------------------------------------------------------------

ResultDialog::ResultDialog(QWidget* owner, const JobState& job, const std::vector<ResultRow>& rows)
    : ValueDialogBase(owner, "Prediction") {
  setObjectName("ResultDB");
  // All three rows are created even for fewer results, an unused one with an empty label and a
  // plain widget as its bar, so Label and Bar are not null for 1 to 3. Results after the third are
  // not shown.
  for (int r = 1; r <= 3; ++r) {
    const bool shown = r <= static_cast<int>(rows.size());
    const ResultRow row = shown ? rows[static_cast<size_t>(r) - 1] : ResultRow{};
    QWidget* label = new ClassLabel(this, shown ? FileText(job.problem.ClassName(row.class_no)) : QString());
    label->setObjectName(QString("label%1").arg(FirstLabelId + r - 1));
    label->setGeometry(Units(8, 20 * r, 88, 10));
    labels_.push_back(label);
    QWidget* bar = shown ? static_cast<QWidget*>(new ValueBar(this, row.probability)) : new QWidget(this);
    bar->setObjectName(QString("bar%1").arg(FirstBarId + r - 1));
    bar->setGeometry(Units(98, 20 * r, 42, 10));
    bars_.push_back(bar);
  }

  QPushButton* new_case = AddButton(NewCaseId, "new\ncase", 9, 108, 30, 20);
  new_case->setDefault(true);  // also Enter
  connect(new_case, &QPushButton::clicked, this, [this] {
    // Both accepting buttons end the dialog with the same result, so choice_ is what tells them
    // apart.
    choice_ = ResultChoice::NewCase;
    accept();
  });
  connect(AddButton(SameCaseId, "same\ncase", 59, 108, 30, 20), &QPushButton::clicked, this, [this] {
    choice_ = ResultChoice::SameCase;
    accept();
  });
  // Escape and the close box reject the dialog: close as well.
  connect(AddButton(CloseId, "close", 109, 108, 30, 20), &QPushButton::clicked, this, [this] {
    choice_ = ResultChoice::Close;
    reject();
  });
  new_case->setFocus();
}

// Rows count from 1 while the vector counts from 0; a number outside 1 to 3 gives null.
QWidget* ResultDialog::Label(int r) const {
  return r >= 1 && r <= 3 ? labels_[static_cast<size_t>(r) - 1] : nullptr;
}
QWidget* ResultDialog::Bar(int r) const {
  return r >= 1 && r <= 3 ? bars_[static_cast<size_t>(r) - 1] : nullptr;
}

}  // namespace trevik
