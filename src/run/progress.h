// Everything a construction job asks of whoever runs it, the desktop window
// or the command-line tool: its progress, its message boxes, and the two
// calls of the job itself. Calls come from the job's thread; each has taken
// effect when it returns.
#pragma once

#include "model/error_reporter.h"
#include "model/progress.h"

namespace trevik {

enum class JobOutcome { Completed, Stopped, Failed, OutOfMemory };

class Progress : public ProgressSink, public MessageSink {
 public:
  // FileStem.out cannot be opened for writing: true to try again.
  virtual bool RetryOutputFile(const std::string& message) = 0;
  // The job's last act, after CleanupJob.
  virtual void FinishJob(JobOutcome outcome) = 0;
};

// A Progress that shows nothing and never stops (tests, silent runs).
class SilentProgress : public Progress {
 public:
  void SetStage(int stage) override { stage_ = stage; }
  void AddProgress(float) override {}
  void ShowCounter(const char*, int) override {}
  bool StopRequested() override { return false; }
  bool RetryOutputFile(const std::string&) override { return false; }
  void FinishJob(JobOutcome outcome) override { outcome_ = outcome; }
  void ShowMessage(const std::string&, const std::string&, MessageIcon) override {}
  int stage_ = 0;
  JobOutcome outcome_ = JobOutcome::Completed;
};

}  // namespace trevik
