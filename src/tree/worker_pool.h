// The engine's helper threads: one fewer than the threads a job may use,
// beside the job's own thread, each blocked while no work waits for it.
// Work is handed out as the tasks of a group; the thread that waits for a
// group runs the group's waiting tasks itself, so a group finishes even when
// no helper gets a core (other processes may have them all).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace trevik {

class WorkerPool {
 public:
  // `threads` counts the calling thread: threads - 1 helpers are started.
  explicit WorkerPool(int threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // The helpers and the calling thread.
  int Threads() const { return static_cast<int>(helpers_.size()) + 1; }

  // Tasks that one thread hands out and then waits for together. Without a
  // pool every task runs at once, on the calling thread.
  class Group {
   public:
    explicit Group(WorkerPool* pool) : pool_(pool) {}
    ~Group();  // waits for the tasks still running, dropping any failure
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;

    // The task must stay valid, with what it reads, until Wait returns.
    void Run(std::function<void()> task);
    // Runs the group's waiting tasks, waits for those running elsewhere,
    // and passes on the first failure.
    void Wait();

   private:
    friend class WorkerPool;
    WorkerPool* pool_;
    int open_ = 0;  // tasks handed out and not finished; guarded by the pool
    std::exception_ptr failure_;
  };

  // Runs task(from, to) over `pieces` pieces of 0 .. n - 1 that together
  // cover it, side by side; the pieces must not depend on one another.
  void ForPieces(int n, int pieces, const std::function<void(int, int)>& task);

 private:
  struct Item {
    Group* group;
    std::function<void()> task;
  };

  void Help();
  // Runs `item` and counts it done; the lock is held on entry and exit.
  void RunItem(Item& item, std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::condition_variable work_;  // an item waits, or the pool closes
  std::condition_variable done_;  // some group's tasks are all finished
  std::deque<Item> items_;
  bool quit_ = false;
  std::vector<std::thread> helpers_;
};

}  // namespace trevik
