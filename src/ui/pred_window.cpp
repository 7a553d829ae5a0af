#include "ui/pred_window.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMenuBar>
#include <QVBoxLayout>
#include <algorithm>

#include "run/job_state.h"
#include "ui/main_window.h"
#include "ui/value_dialogs.h"

namespace trevik {
namespace {

constexpr int WindowTop = 40;     // below the top of the main window's client area
constexpr int HeightMargin = 60;  // less than the client area's height

// The main window's client area begins below its menu bar.
int ClientTop(const MainWindow& main) {
  const QWidget* menu = main.menuWidget();
  return menu != nullptr && menu->isVisible() ? menu->geometry().bottom() + 1 : 0;
}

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
  explicit QtPrediction(MainWindow& main) : main_(main) {}
  ~QtPrediction() override { delete window_.data(); }

  void ShowFileError(FileError kind) override { main_.ShowFileError(kind, main_.FileStem()); }
  void ShowMessage(const std::string& text, const std::string& caption) override {
    main_.Boxes().Show(nullptr, MessageIcon::Error, QString::fromStdString(caption), FileText(text));
  }
  void ShowWarning(const std::string& text) override {
    main_.Boxes().Show(&main_, MessageIcon::Warning, "Warning", FileText(text));
  }

  PredictionView& OpenPredictionWindow(const JobState& job) override {
    delete main_.prediction_window.data();  // one left open goes first
    auto* window = new PredWindow(&main_, job);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->PlaceIn(main_);
    window->show();
    window->raise();
    window_ = window;
    main_.prediction_window = window;
    return *this;
  }

  void ClosePredictionWindow() override {
    delete window_.data();
    main_.RefreshFilePresence();
    main_.SetCommandStates(PatternReady);
  }

  std::optional<int> AskDiscrete(const JobState& job, int att, int current) override {
    main_.SetCommandStates(PatternStopping);  // every command greyed while asking
    DiscreteValueDialog dialog(&main_, job, att, current);
    if (window_) dialog.KeepClearOf(window_->TitleBar());
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Chosen();
  }

  std::optional<AttValue> AskContinuous(const JobState& job, int att, AttValue current) override {
    main_.SetCommandStates(PatternStopping);
    ContinuousValueDialog dialog(&main_, &main_, main_.Boxes(), job, att, current);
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
    dialog.exec();
    return dialog.Choice();
  }
  void ClearDisplay() override {
    if (window_) window_->ShowList({}, false);
  }

 private:
  MainWindow& main_;
  QPointer<PredWindow> window_;
};

// Boxes raised while loading (error 30, a fatal input error, exhausted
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
  setObjectName("PredWindow");
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(2);
  setAutoFillBackground(true);

  title_ = new QLabel(this);
  title_->setTextFormat(Qt::PlainText);
  title_->setText(FileText(PredictionTitle(job.file_stem, job.options.Boost, job.options.RuleSets)));
  title_->setAutoFillBackground(true);
  QPalette caption = title_->palette();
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

void PredWindow::PlaceIn(const MainWindow& main) {
  const int top = ClientTop(main);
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
    LayOut();
    ShowColumns();
  }
  return QFrame::eventFilter(watched, event);
}

void PredWindow::LayOut() {
  layout_ = LayOutColumns(client_->width(), client_->height(), name_width_, value_width_, char_width_,
                          line_height_);
  names_->setGeometry(layout_.names_x, 0, layout_.names_width, layout_.height);
  values_->setGeometry(layout_.values_x, 0, layout_.values_width, layout_.height);
}

void PredWindow::ShowColumns() {
  const int entries = static_cast<int>(list_.size());
  const int first = newest_visible_ ? FirstShownEntry(entries, layout_.rows) : 0;
  names_->setText(FileText(NamesColumnText(list_, first)));
  values_->setText(FileText(ValuesColumnText(list_, first)));
}

// --- Use Classifier --------------------------------------------------------------

void RunUseClassifier(MainWindow& main) {
  auto job = std::make_unique<JobState>();
  job->folder = main.DataFolder();
  job->file_stem = main.FileStem();
  job->options = main.Options();
  PredictionMessages messages(main.Boxes());
  job->errors.messages = &messages;
  {
    QtPrediction prediction(main);
    UseClassifier(*job, prediction);
  }
  // What the classifier file set stays in force, as a later run would see it.
  ConstructionOptions& options = main.Options();
  options.RuleSets = job->options.RuleSets;
  options.Boost = job->options.Boost;
  options.Trials = job->options.Trials;
  options.SampleFraction = job->options.SampleFraction;
  options.SampleSeed = job->options.SampleSeed;
  job->errors.messages = nullptr;
}

}  // namespace trevik
