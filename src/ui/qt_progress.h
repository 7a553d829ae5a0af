// The desktop program's side of a construction job: the job's state, its
// stop request and thread, and the Progress that hands each report over to
// the main window on the interface thread, waiting until it is shown.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "run/job_state.h"
#include "run/progress.h"
#include "ui/main_window_logic.h"

class QThread;

namespace trevik {

class MainWindow;
class QtProgress;

// One run, from Construct Classifier until its thread has ended. Each run
// has its own state, so a run that is winding down never meets the next.
struct RunningJob {
  JobState job;
  std::atomic<bool> stop{false};  // set by Stop on the interface thread, polled by the job
  std::unique_ptr<QtProgress> progress;
  QThread* thread = nullptr;
  bool finish_handed_over = false;  // FinishJob has reached the main window
  bool report_refused = false;  // no report of this run (given up, or another run has it): nothing to show
};

class QtProgress : public Progress {
 public:
  QtProgress(MainWindow& window, RunningJob& run, bool cross_validate);

  void SetStage(int stage) override;
  void AddProgress(float x) override;
  void ShowCounter(const char* label, int n) override;
  bool StopRequested() override { return run_.stop.load(std::memory_order_relaxed); }
  bool RetryOutputFile(const std::string& message, const std::string& failure) override;
  void RunRefused(const std::string& message) override;
  void FinishJob(JobOutcome outcome) override;
  void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) override;

 private:
  // Runs `work` on the interface thread and returns when it has run.
  template <typename Work>
  void HandOver(Work work);

  MainWindow& window_;
  RunningJob& run_;
  const bool cross_validate_;  // the run's option: counter texts name the fold
  ProgressCount count_;        // kept here: the bar hears only of whole-percent changes
  int fold_ = 0;
};

}  // namespace trevik
