/*
 * Runs queued tasks on helper threads and on the thread that waits for them. Group::Run queues a
 * task, Help and Group::Wait take tasks out, and RunItem runs them, counts them off and wakes the
 * waiters when a group has none left. One mutex guards the queue and the open counts, and is
 * released while a task runs.
 */
#include "tree/worker_pool.h"

#include <system_error>
#include <utility>

namespace trevik {

WorkerPool::WorkerPool(int threads) {
  for (int t = 1; t < threads; ++t) {
    try {
      helpers_.emplace_back([this] { Help(); });
    } catch (const std::system_error&) {
      break;  // fewer threads to be had: the waiting threads run the rest
    }
  }
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  work_.notify_all();
  for (std::thread& helper : helpers_) helper.join();
}

void WorkerPool::RunItem(Item& item, std::unique_lock<std::mutex>& lock) {
  lock.unlock();
  std::exception_ptr failure;
  try {
    item.task();
  } catch (...) {
    failure = std::current_exception();
  }
  item.task = nullptr;  // what it holds goes before the group may end
  lock.lock();
  Group& group = *item.group;
  if (failure && !group.failure_) group.failure_ = failure;
  if (--group.open_ == 0) done_.notify_all();
}

void WorkerPool::Help() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return quit_ || !items_.empty(); });
    // A quitting pool still empties its queue, since helpers leave only when no item is left.
    if (items_.empty()) return;  // quitting
    Item item = std::move(items_.front());
    items_.pop_front();
    RunItem(item, lock);
  }
}

void WorkerPool::Group::Run(std::function<void()> task) {
  if (!pool_ || pool_->helpers_.empty()) {
    try {
      task();
    } catch (...) {
      if (!failure_) failure_ = std::current_exception();
    }
    return;
  }
  {
    std::lock_guard<std::mutex> lock(pool_->mutex_);
    pool_->items_.push_back(Item{this, std::move(task)});
    // Counted under the same lock as the push, so no helper can finish the task before it is
    // counted.
    ++open_;
  }
  pool_->work_.notify_one();
}

void WorkerPool::Group::Wait() {
  if (pool_) {
    std::unique_lock<std::mutex> lock(pool_->mutex_);
    while (open_ > 0) {
      // The group's own waiting tasks first, most recent last.
      auto it = pool_->items_.begin();
      while (it != pool_->items_.end() && it->group != this) ++it;
      if (it != pool_->items_.end()) {
        Item item = std::move(*it);
        pool_->items_.erase(it);
        pool_->RunItem(item, lock);
        continue;
      }
      pool_->done_.wait(lock);
    }
  }
  if (failure_) {
    // Cleared before it is thrown, so the Wait in the destructor does not meet it again.
    std::exception_ptr failure = std::exchange(failure_, nullptr);
    std::rethrow_exception(failure);
  }
}

WorkerPool::Group::~Group() {
  try {
    Wait();
  } catch (...) {
    // Unwinding already, or the failure was not asked for.
  }
}

void WorkerPool::ForPieces(int n, int pieces, const std::function<void(int, int)>& task) {
  if (pieces < 2 || helpers_.empty()) {
    task(0, n);
    return;
  }
  // For n = 10 and 3 pieces the ends are 3, 6 and 10; the wider type keeps the product from
  // overflowing.
  const auto end_of = [n, pieces](int piece) {
    return static_cast<int>(static_cast<long long>(n) * (piece + 1) / pieces);
  };
  Group group(this);
  for (int piece = 1; piece < pieces; ++piece) {
    group.Run([&task, from = end_of(piece - 1), to = end_of(piece)] { task(from, to); });
  }
  // If this throws, the group's destructor still waits for the pieces that refer to `task`.
  task(0, end_of(0));
  group.Wait();
}

}  // namespace trevik
