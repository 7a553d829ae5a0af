/*
 * Carries a job's reports from its own thread to the main window. Each method turns its arguments
 * into Qt values and passes a small piece of work to HandOver, which blocks until the interface
 * thread has run it, so the job waits while a message or question is open. Outcomes that the
 * window needs later are kept as flags in the shared RunningJob.
 */
#include "ui/qt_progress.h"

#include <QMetaObject>
#include <QThread>

#include "ui/main_window.h"

namespace trevik {

QtProgress::QtProgress(MainWindow& window, RunningJob& run, bool cross_validate)
    : window_(window), run_(run), cross_validate_(cross_validate) {}

template <typename Work>
void QtProgress::HandOver(Work work) {
  if (QThread::currentThread() == window_.thread()) {
    work();  // already on the interface thread: a blocking call would wait for itself
  } else {
    QMetaObject::invokeMethod(&window_, std::move(work), Qt::BlockingQueuedConnection);
  }
}

void QtProgress::SetStage(int stage) {
  HandOver([this, stage] { window_.ShowStage(stage); });
  AddProgress(-1);
}

void QtProgress::AddProgress(float x) {
  std::optional<int> position = count_.Add(x);
  // Most calls can end here: without a new position the job goes on without waiting for the
  // interface thread.
  if (position) HandOver([this, p = *position] { window_.ShowProgressPosition(p); });
}

void QtProgress::ShowCounter(const char* label, int n) {
  std::optional<std::string> text = CounterText(label, n, cross_validate_, fold_);
  QString shown = text ? QString::fromStdString(*text) : QString();
  HandOver([this, shown] { window_.ShowCounterText(shown); });
}

bool QtProgress::RetryOutputFile(const std::string& message, const std::string&) {
  bool retry = false;
  QString text = QString::fromStdString(message);
  // Capturing the local by reference works because HandOver returns only after the answer has been
  // written.
  HandOver([this, text, &retry] { retry = window_.AskRetryOutputFile(text); });
  run_.report_refused = !retry;
  return retry;
}

void QtProgress::RunRefused(const std::string& message) {
  // The report at FileStem.out is the other run's, not ours to show.
  run_.report_refused = true;
  ShowMessage(message, "Error", MessageIcon::Error);
}

void QtProgress::FinishJob(JobOutcome outcome) {
  // Set before the hand-over, so FinishRun already finds it true in the run it receives.
  run_.finish_handed_over = true;
  HandOver([this, outcome] { window_.FinishRun(run_, outcome); });
}

void QtProgress::ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) {
  QString shown_text = QString::fromStdString(text);
  QString shown_caption = QString::fromStdString(caption);
  HandOver(
      [this, shown_text, shown_caption, icon] { window_.ShowJobMessage(shown_text, shown_caption, icon); });
}

}  // namespace trevik
