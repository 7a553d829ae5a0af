// Progress of a job on a terminal: one updating line on stderr with the
// stage, the percentage done and the counter; nothing when stderr is not a
// terminal. Ctrl-C is the stop request.
#pragma once

#include <atomic>
#include <string>

#include "run/progress.h"

namespace trevik {

class TerminalProgress : public Progress {
 public:
  explicit TerminalProgress(const std::atomic<bool>& stop, bool show);
  void SetStage(int stage) override;
  void AddProgress(float x) override;
  void ShowCounter(const char* label, int n) override;
  bool StopRequested() override { return stop_.load(); }
  bool RetryOutputFile(const std::string& message, const std::string& failure) override;
  void FinishJob(JobOutcome outcome) override;
  void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) override;

  bool cross_validate = false;  // counter texts name the fold

 private:
  void Redraw();
  const std::atomic<bool>& stop_;
  bool show_;
  std::string stage_text_;
  std::string counter_text_;
  float total_ = 1;
  float done_ = 0;
  int percent_ = -1;
  int fold_ = 0;
  bool line_shown_ = false;
};

}  // namespace trevik
