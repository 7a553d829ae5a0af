#include "tree/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace trevik {
namespace {

// The process's threads, by id.
std::set<std::string> ThreadIds() {
  std::set<std::string> ids;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
    ids.insert(entry.path().filename().string());
  return ids;
}

// The scheduler's state of thread `id` ('R' running, 'S' asleep, ...).
char ThreadState(const std::string& id) {
  std::ifstream in("/proc/self/task/" + id + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t name_end = stat.rfind(')');
  return name_end != std::string::npos && name_end + 2 < stat.size() ? stat[name_end + 2] : '?';
}

// Whether every thread of `ids` is asleep at once within a few seconds.
bool AllAsleepSoon(const std::set<std::string>& ids) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < until) {
    bool asleep = true;
    for (const std::string& id : ids) asleep = asleep && ThreadState(id) == 'S';
    if (asleep) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST(WorkerPool, StartsOneHelperFewerThanItsThreadsWhichSleepWhenIdle) {
  // A runtime may start a thread of its own with the first thread a
  // program starts (ThreadSanitizer does): that one comes before counting.
  std::thread([] {}).join();
  const std::set<std::string> before = ThreadIds();
  for (int threads : {1, 2, 5}) {
    SCOPED_TRACE(threads);
    {
      WorkerPool pool(threads);
      std::set<std::string> helpers;
      for (const std::string& id : ThreadIds()) {
        if (!before.count(id)) helpers.insert(id);
      }
      EXPECT_EQ(helpers.size(), static_cast<size_t>(threads - 1));

      // Idle after work, every helper blocks instead of spinning.
      std::atomic<int> done{0};
      WorkerPool::Group group(&pool);
      for (int i = 0; i < 50; ++i) group.Run([&done] { ++done; });
      group.Wait();
      EXPECT_EQ(done.load(), 50);
      EXPECT_TRUE(AllAsleepSoon(helpers));
    }
    EXPECT_EQ(ThreadIds(), before);  // the helpers end with the pool
  }
}

TEST(WorkerPool, RunsEveryTaskOnceForAnyThreadCount) {
  for (int threads : {1, 2, 4, 9}) {
    SCOPED_TRACE(threads);
    WorkerPool pool(threads);
    EXPECT_EQ(pool.Threads(), threads);
    std::vector<std::atomic<int>> runs(500);
    WorkerPool::Group group(&pool);
    for (auto& r : runs) group.Run([&r] { ++r; });
    group.Wait();
    for (const auto& r : runs) EXPECT_EQ(r.load(), 1);

    // Pieces cover the range once, also more pieces than threads.
    std::vector<std::atomic<int>> covered(1001);
    pool.ForPieces(1001, 7, [&](int from, int to) {
      for (int i = from; i < to; ++i) ++covered[i];
    });
    for (const auto& c : covered) EXPECT_EQ(c.load(), 1);
  }
}

TEST(WorkerPool, GroupsWithinTasksAndFailures) {
  WorkerPool pool(3);
  // Tasks that wait for groups of their own finish, whichever thread runs them.
  std::atomic<int> inner{0};
  WorkerPool::Group outer(&pool);
  for (int t = 0; t < 6; ++t) {
    outer.Run([&] {
      WorkerPool::Group group(&pool);
      for (int i = 0; i < 5; ++i) group.Run([&] { ++inner; });
      group.Wait();
    });
  }
  outer.Wait();
  EXPECT_EQ(inner.load(), 30);

  // The first failure comes back from Wait, once the other tasks are done.
  std::atomic<int> done{0};
  WorkerPool::Group failing(&pool);
  failing.Run([] { throw std::runtime_error("task failed"); });
  for (int i = 0; i < 20; ++i) failing.Run([&] { ++done; });
  EXPECT_THROW(failing.Wait(), std::runtime_error);
  EXPECT_EQ(done.load(), 20);

  // Without a pool a group runs each task at once.
  WorkerPool::Group alone(nullptr);
  int order = 0;
  alone.Run([&] { order = order * 10 + 1; });
  alone.Run([&] { order = order * 10 + 2; });
  alone.Wait();
  EXPECT_EQ(order, 12);
}

}  // namespace
}  // namespace trevik
