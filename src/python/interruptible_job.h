// Running a construction job from Python: on a thread with a large stack,
// with the interpreter lock released, while the calling thread looks for
// Ctrl-C and asks the job to stop when it comes.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "run/progress.h"

namespace trevik {

// What a job run from Python reports: nothing shown, a stop when asked for,
// and the text of the last message box (out of memory).
class InterruptibleProgress : public Progress {
 public:
  void SetStage(int) override {}
  void AddProgress(float) override {}
  void ShowCounter(const char*, int) override {}
  bool StopRequested() override { return stop_.load(std::memory_order_relaxed); }
  bool RetryOutputFile(const std::string&, const std::string&) override { return false; }
  void FinishJob(JobOutcome) override {}
  void ShowMessage(const std::string& text, const std::string&, MessageIcon) override { message_ = text; }

  void RequestStop() { stop_.store(true, std::memory_order_relaxed); }
  const std::string& message() const { return message_; }

 private:
  std::atomic<bool> stop_{false};
  std::string message_;
};

// Runs `job` (which reports to `progress`) to its end on a thread of its
// own. Must be called holding the interpreter lock, which is released
// meanwhile; every few hundredths of a second the lock is taken to run the
// signal handlers, and when one raises (KeyboardInterrupt) the job is asked
// to stop. Returns false, with that Python error set again, when a handler
// raised: the job has then ended (stopped or not) and its results are not
// to be used. What the job throws is thrown again on the calling thread.
bool RunInterruptibly(InterruptibleProgress& progress, const std::function<void()>& job);

}  // namespace trevik
