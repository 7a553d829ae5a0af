#include "run/fold_runner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/large_stack.h"
#include "run/cross_validation.h"
#include "run/job.h"

namespace trevik {
namespace {

// What a fold's own job shows: nothing. It stops when the run is stopped.
class FoldProgress : public ProgressSink {
 public:
  explicit FoldProgress(const std::atomic<bool>& stop) : stop_(stop) {}
  void SetStage(int) override {}
  void AddProgress(float) override {}
  void ShowCounter(const char*, int) override {}
  bool StopRequested() override { return stop_.load(std::memory_order_relaxed); }

 private:
  const std::atomic<bool>& stop_;
};

// A job of its own for fold f: the model, options and costs of the run,
// and a copy of the case records in the fold's arrangement, since
// construction writes into the records (weights) and reorders the cases.
std::unique_ptr<JobState> MakeFoldJob(const JobState& run, bool winnowed, const std::vector<Case>& fold_order,
                                      const FoldPlan& plan, int f, int threads, ProgressSink& progress) {
  auto fold = std::make_unique<JobState>();
  Problem& problem = fold->problem;
  problem.CopyModelFrom(run.problem);
  fold->options = run.options;
  fold->options.Threads = threads;
  fold->costs = run.costs;
  fold->folder = run.folder;
  fold->file_stem = run.file_stem;
  fold->job_time = run.job_time;
  fold->job_year = run.job_year;
  fold->job_month = run.job_month;
  fold->job_day = run.job_day;

  const int n = plan.cases;
  const int start = plan.Start(f);
  problem.cases.resize(n);
  for (int i = 0; i < n; ++i) problem.cases[i] = problem.store.CopyCaseRecord(fold_order[(start + i) % n]);
  problem.CaseCount = n;
  AllocateRunTables(*fold);
  // Winnowing ran once for the whole run, before the folds.
  fold->tables.attributes_winnowed = winnowed;
  fold->report.OpenInMemory();
  fold->progress.sink = &progress;
  return fold;
}

struct FoldSlot {
  bool done = false;
  std::optional<FoldOutcome> outcome;
  std::exception_ptr error;
};

}  // namespace

bool FoldsRunSideBySide(const JobState& job, const FoldPlan& plan) {
  return job.options.Threads > 1 && plan.folds > 1;
}

void RunFoldsSideBySide(JobState& job, const std::vector<Case>& fold_order, const FoldPlan& plan,
                        const std::function<void(const FoldOutcome&)>& write) {
  const int threads = std::max(1, job.options.Threads);
  const int workers = std::min(threads, plan.folds);
  const bool winnowed = job.tables.attributes_winnowed;
  // The run's own tables are not used while its folds are built elsewhere.
  job.tables = ConstructionTables{};

  std::vector<FoldSlot> slots(static_cast<size_t>(plan.folds));
  std::mutex mutex;
  std::condition_variable fold_done;
  std::atomic<int> next_fold{0};
  std::atomic<bool> stop{false};
  FoldProgress fold_progress(stop);

  // The threads beyond one a fold go to the first workers' folds.
  const auto work = [&](int threads_per_fold) {
    for (;;) {
      const int f = next_fold.fetch_add(1);
      if (f >= plan.folds || stop.load()) return;
      FoldSlot slot;
      try {
        std::unique_ptr<JobState> fold =
            MakeFoldJob(job, winnowed, fold_order, plan, f, threads_per_fold, fold_progress);
        slot.outcome = RunFold(*fold, plan, f);
      } catch (...) {
        slot.error = std::current_exception();
      }
      slot.done = true;
      {
        std::lock_guard<std::mutex> lock(mutex);
        slots[f] = std::move(slot);
      }
      fold_done.notify_all();
    }
  };

  // Every way out of here waits for the threads: they read the run's cases.
  struct Pool {
    std::atomic<bool>& stop;
    std::vector<std::thread> threads;
    ~Pool() {
      stop.store(true);
      for (std::thread& thread : threads) thread.join();
    }
  } pool{stop, {}};
  for (int w = 0; w < workers; ++w) {
    const int threads_per_fold = threads / workers + (w < threads % workers ? 1 : 0);
    pool.threads.emplace_back(
        [&work, threads_per_fold] { RunWithLargeStack([&] { work(threads_per_fold); }); });
  }

  job.progress.SetStage(StageConstructingTree);
  job.progress.AddProgress(-static_cast<float>(plan.folds));
  for (int f = 0; f < plan.folds; ++f) {
    job.progress.ShowCounter("Fold", f);
    FoldSlot slot;
    {
      std::unique_lock<std::mutex> lock(mutex);
      while (!slots[f].done) {
        fold_done.wait_for(lock, std::chrono::milliseconds(50));
        if (job.progress.StopRequested()) {
          lock.unlock();
          stop.store(true);
          job.progress.StopIfRequested();
        }
      }
      slot = std::move(slots[f]);
    }
    if (slot.error) std::rethrow_exception(slot.error);
    write(*slot.outcome);
    job.progress.AddProgress(1);
  }
}

}  // namespace trevik
