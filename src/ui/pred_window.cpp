/*
 * Puts the toolkit-free prediction flow on screen: a child window with two text columns, modal
 * dialogs for questions and results, and message boxes. RunUseClassifier builds a private job and
 * hands UseClassifier one object that serves as both its host and its view. The flow calls back
 * into that object, which forwards each display list to the window. The window keeps the last
 * list, so a resize can lay the columns out and fill them again.
 */
#include "ui/pred_window.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMenuBar>
#include <QVBoxLayout>
#include <algorithm>

#include "run/job_state.h"
#include "ui/help_page.h"
#include "ui/help_window.h"
#include "ui/value_dialogs.h"
#include "ui/window_host.h"

namespace trevik {
namespace {

constexpr int WindowTop = 40;     // below the top of the main window's client area
constexpr int HeightMargin = 60;  // less than the client area's height

// The host window's client area begins below its menu bar.
int ClientTop(const QMainWindow& main) {
  const QWidget* menu = main.menuWidget();
  // QRect::bottom() is the last row inside the rectangle, hence the + 1: a bar at y 0 that is 22
  // high has bottom 21 and gives 22. A missing or hidden bar takes no room and gives 0.
  return menu != nullptr && menu->isVisible() ? menu->geometry().bottom() + 1 : 0;
}

// Margins and indent are zero because the row count is the label's height divided by the line
// spacing; padding would push the last counted line out of view.
QLabel* NewColumn(QWidget* parent) {
  auto* column = new QLabel(parent);
  column->setTextFormat(Qt::PlainText);  // names and values come from files
  column->setWordWrap(false);
  column->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  column->setMargin(0);
  column->setIndent(0);
  column->setContentsMargins(0, 0, 0, 0);
  return column;
}

// Answers the flow with the prediction window and the dialogs.
class QtPrediction final : public PredictionHost, public PredictionView {
 public:
  // Keeps references only, so `host` and its main window must outlive this object.
  explicit QtPrediction(const WindowHost& host) : host_(host), main_(*host.window) {}
  // Does nothing after ClosePredictionWindow, since the QPointer is null by then; it removes the
  // window when an exception skips that call.
  ~QtPrediction() override { delete window_.data(); }

  void ShowFileError(FileError kind) override { host_.show_file_error(kind, *host_.file_stem); }
  void ShowMessage(const std::string& text, const std::string& caption) override {
    host_.boxes->Show(nullptr, MessageIcon::Error, QString::fromStdString(caption), FileText(text));
  }
  void ShowWarning(const std::string& text) override {
    host_.boxes->Show(&main_, MessageIcon::Warning, "Warning", FileText(text));
  }

  PredictionView& OpenPredictionWindow(const JobState& job) override {
    delete host_.prediction_window->data();  // one left open goes first
    auto* window = new PredWindow(&main_, job);
    // Closing only hides the window; its lifetime is ended by the explicit deletes here or by its
    // parent.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->PlaceIn(main_);
    window->show();
    window->raise();
    // Both this pointer and the host's are QPointers, so deleting the window through either one
    // nulls both.
    window_ = window;
    *host_.prediction_window = window;
    return *this;
  }

  void ClosePredictionWindow() override {
    delete window_.data();
    host_.refresh_file_presence();
    host_.set_command_states(PatternReady);
  }

  std::optional<int> AskDiscrete(const JobState& job, int att, int current) override {
    host_.set_command_states(PatternStopping);  // every command greyed while asking
    DiscreteValueDialog dialog(&main_, job, att, current);
    if (window_) dialog.KeepClearOf(window_->TitleBar());
    // An empty result makes the flow end the whole session, not just skip this attribute.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Chosen();
  }

  std::optional<AttValue> AskContinuous(const JobState& job, int att, AttValue current) override {
    host_.set_command_states(PatternStopping);
    ContinuousValueDialog dialog(&main_, &main_, *host_.boxes, job, att, current);
    if (window_) dialog.KeepClearOf(window_->TitleBar());
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Value();
  }

  void ShowAsked(const DisplayList& list) override {
    if (window_) window_->ShowList(list, true);
  }
  void ShowComputed(const DisplayList& list) override {
    if (window_) window_->ShowList(list, false);
  }
  ResultChoice ShowResult(const JobState& job, const std::vector<ResultRow>& rows) override {
    ResultDialog dialog(&main_, job, rows);
    if (window_) dialog.KeepClearOf(window_->TitleBar());
    // The return code is not needed: Choice() is read however the dialog was closed.
    dialog.exec();
    return dialog.Choice();
  }
  void ClearDisplay() override {
    if (window_) window_->ShowList({}, false);
  }

 private:
  const WindowHost& host_;
  QMainWindow& main_;
  QPointer<PredWindow> window_;
};

// Boxes raised while loading (IncompatibleClassifier, a fatal input error, exhausted
// memory) have no owner window.
class PredictionMessages final : public MessageSink {
 public:
  explicit PredictionMessages(MessageBoxes& boxes) : boxes_(boxes) {}
  void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) override {
    boxes_.Show(nullptr, icon, FileText(caption), FileText(text));
  }

 private:
  MessageBoxes& boxes_;
};

}  // namespace

// --- PredWindow ------------------------------------------------------------------

PredWindow::PredWindow(QWidget* parent, const JobState& job) : QFrame(parent) {
  SetHelpSection(this, HelpPrediction);
  setObjectName("PredWindow");
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(2);
  setAutoFillBackground(true);

  title_ = new QLabel(this);
  title_->setTextFormat(Qt::PlainText);
  title_->setText(FileText(PredictionTitle(job.file_stem, job.options.Boost, job.options.RuleSets)));
  title_->setAutoFillBackground(true);
  QPalette caption = title_->palette();
  // setColor without a group sets all groups, so the caption keeps the active highlight colours
  // even when the main window is inactive.
  caption.setColor(QPalette::Window, palette().color(QPalette::Active, QPalette::Highlight));
  caption.setColor(QPalette::WindowText, palette().color(QPalette::Active, QPalette::HighlightedText));
  title_->setPalette(caption);
  QFont bold = title_->font();
  bold.setBold(true);
  title_->setFont(bold);
  title_->setContentsMargins(4, 3, 4, 3);

  client_ = new QWidget(this);
  client_->setObjectName("PredClient");
  client_->setAutoFillBackground(true);
  QPalette white = client_->palette();
  white.setColor(QPalette::Window, Qt::white);
  white.setColor(QPalette::WindowText, Qt::black);
  client_->setPalette(white);
  // The columns are placed by hand, not by a layout, so the client's resize events are what
  // position them.
  client_->installEventFilter(this);
  names_ = NewColumn(client_);
  names_->setObjectName("names");
  values_ = NewColumn(client_);
  values_->setObjectName("values");

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(frameWidth(), frameWidth(), frameWidth(), frameWidth());
  layout->setSpacing(0);
  layout->addWidget(title_);
  layout->addWidget(client_, 1);

  // Metrics of the window's font: the mean letter width, the line spacing
  // of the columns, the widest name and the widest sample value.
  const QFontMetrics metrics(names_->font());
  const QString letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  // Adding 26, half of the 52 letters, rounds the mean to the nearest pixel: an advance of 390
  // gives 416 / 52 = 8, where plain division would give 7.
  char_width_ = std::max(1, (metrics.horizontalAdvance(letters) + 26) / 52);
  line_height_ = std::max(1, metrics.lineSpacing());
  const Problem& problem = job.problem;
  for (int a = 1; a <= problem.AttributeCount; ++a) {
    name_width_ = std::max(name_width_, metrics.horizontalAdvance(FileText(problem.attributes[a].name)));
  }
  for (const std::string& sample : ValueSampleTexts(problem)) {
    value_width_ = std::max(value_width_, metrics.horizontalAdvance(FileText(sample)));
  }
}

void PredWindow::PlaceIn(const QMainWindow& main) {
  const int top = ClientTop(main);
  // With a menu 20 high and a main window 600 high, the top is 60 and the height 520, so the
  // window ends at 580.
  setGeometry(0, top + WindowTop, main.width(), main.height() - top - HeightMargin);
}

QString PredWindow::Title() const { return title_->text(); }

QWidget* PredWindow::TitleBar() const { return title_; }

void PredWindow::ShowList(const DisplayList& list, bool newest_visible) {
  list_ = list;
  newest_visible_ = newest_visible;
  ShowColumns();
}

bool PredWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == client_ && event->type() == QEvent::Resize) {
    // Must come before ShowColumns, which uses the row count computed here to choose the first
    // entry.
    LayOut();
    ShowColumns();
  }
  return QFrame::eventFilter(watched, event);
}

void PredWindow::LayOut() {
  // For width 400, names 100, values 60 and letters 8 wide, values start at 340 and names at 216
  // with width 116, leaving one letter's gap between the columns.
  layout_ = LayOutColumns(client_->width(), client_->height(), name_width_, value_width_, char_width_,
                          line_height_);
  names_->setGeometry(layout_.names_x, 0, layout_.names_width, layout_.height);
  values_->setGeometry(layout_.values_x, 0, layout_.values_width, layout_.height);
}

void PredWindow::ShowColumns() {
  const int entries = static_cast<int>(list_.size());
  // With 12 entries and 10 rows the list starts at index 2, dropping the two oldest; after a
  // computed value it starts at 0.
  const int first = newest_visible_ ? FirstShownEntry(entries, layout_.rows) : 0;
  names_->setText(FileText(NamesColumnText(list_, first)));
  values_->setText(FileText(ValuesColumnText(list_, first)));
}

// --- Use Classifier --------------------------------------------------------------

void RunUseClassifier(const WindowHost& host) {
  // The job works on copies of the folder, stem and options, so the main window's options change
  // only through the assignments at the end.
  auto job = std::make_unique<JobState>();
  job->folder = *host.data_folder;
  job->file_stem = *host.file_stem;
  job->options = *host.options;
  PredictionMessages messages(*host.boxes);
  job->errors.messages = &messages;
  {
    // The block destroys the window object before the options are copied back.
    QtPrediction prediction(host);
    UseClassifier(*job, prediction);
  }
  // What the classifier file set stays in force, as a later run would see it.
  ConstructionOptions& options = *host.options;
  // Runs whatever UseClassifier returned, so options set before a failed load are kept too.
  options.RuleSets = job->options.RuleSets;
  options.Boost = job->options.Boost;
  options.Trials = job->options.Trials;
  options.SampleFraction = job->options.SampleFraction;
  options.SampleSeed = job->options.SampleSeed;
  // `messages` is declared after `job` and so is destroyed first; clearing the pointer keeps the
  // job from holding a dangling one.
  job->errors.messages = nullptr;
}

}  // namespace trevik
