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
  // FileStem.out cannot be made: `message` is the box to show, `failure`
  // the same in one line ("cannot write file iris.out: <cause>"). True to
  // try again.
  virtual bool RetryOutputFile(const std::string& message, const std::string& failure) = 0;
  // The run cannot start because another run holds the data set's files;
  // FinishJob follows. The message box by default.
  virtual void RunRefused(const std::string& message) { ShowMessage(message, "Error", MessageIcon::Error); }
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
  bool RetryOutputFile(const std::string&, const std::string&) override { return false; }
  void FinishJob(JobOutcome outcome) override { outcome_ = outcome; }
  void ShowMessage(const std::string&, const std::string&, MessageIcon) override {}
  int stage_ = 0;
  JobOutcome outcome_ = JobOutcome::Completed;
};

}  // namespace trevik
