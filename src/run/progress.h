// How a construction job reports to whoever runs it: the desktop window or
// the command-line tool. Calls come from the job's thread; each has taken
// effect when it returns.
#pragma once

#include "model/error_reporter.h"

namespace trevik {

// Stage numbers and their texts.
enum Stage {
  StageIdle = 0,
  StageReadingTraining = 1,
  StageWinnowing = 2,
  StageConstructingTree = 3,
  StageSimplifyingTree = 4,
  StageFormingRules = 5,
  StageSelectingRules = 6,
  StageEvaluatingTraining = 7,
  StageReadingTest = 8,
  StageEvaluatingTest = 9,
  StageCleaningUp = 10,
  StageAllocatingTables = 11,
  StagePreparingResults = 12,
  StageReadingData = 13,
};
const char* StageText(int stage);

enum class JobOutcome { Completed, Stopped, Failed, OutOfMemory };

class Progress : public MessageSink {
 public:
  virtual void SetStage(int stage) = 0;
  // x <= -1 starts a new count of -x units; otherwise x more units are done.
  virtual void AddProgress(float x) = 0;
  // n < 0 clears the counter.
  virtual void ShowCounter(const char* label, int n) = 0;
  virtual bool StopRequested() = 0;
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
