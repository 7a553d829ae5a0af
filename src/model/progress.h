// The stage a job is at and what it shows as it goes: the progress every
// layer below the job reports to, and where it learns that a stop was asked
// for. Calls come from the job's thread; each has taken effect when it
// returns.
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

// Whoever watches a job: the desktop window or the command-line tool.
class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  virtual void SetStage(int stage) = 0;
  // x <= -1 starts a new count of -x units; otherwise x more units are done.
  virtual void AddProgress(float x) = 0;
  // n < 0 clears the counter.
  virtual void ShowCounter(const char* label, int n) = 0;
  virtual bool StopRequested() = 0;
};

// The running job's stage and the sink its progress goes to.
struct JobProgress {
  ProgressSink* sink = nullptr;  // null: nothing shown, never stopped
  int current_stage = 0;

  void SetStage(int stage) {
    current_stage = stage;
    if (sink != nullptr) sink->SetStage(stage);
  }
  void AddProgress(float x) {
    if (sink != nullptr) sink->AddProgress(x);
  }
  void ShowCounter(const char* label, int n) {
    if (sink != nullptr) sink->ShowCounter(label, n);
  }
  bool StopRequested() { return sink != nullptr && sink->StopRequested(); }
  // Ends the job (throws JobEnded) when the user has asked to stop.
  void StopIfRequested() {
    if (StopRequested()) {
      ShowCounter("", -1);
      throw JobEnded{JobEnded::Reason::Stopped};
    }
  }
};

}  // namespace trevik
