#include "tree/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace trevik {
namespace {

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
