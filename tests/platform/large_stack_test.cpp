#include "platform/large_stack.h"

#include <gtest/gtest.h>

#include <thread>

namespace trevik {
namespace {

// A recursion that keeps a frame of over half a kilobyte at every level.
int Deep(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (depth == 0) return frame[0];
  return Deep(depth - 1) + frame[0] - static_cast<char>(depth) + 1;
}

TEST(RunWithLargeStack, RunsTheWorkToTheEndOnAStackFarBeyondTheUsualOne) {
  // About 120 MB of frames: well past the 8 MB a thread usually gets.
  int result = -1;
  std::thread::id worker;
  RunWithLargeStack([&] {
    worker = std::this_thread::get_id();
    result = Deep(200000);
  });
  EXPECT_EQ(result, 200000);
  EXPECT_NE(worker, std::this_thread::get_id());
}

}  // namespace
}  // namespace trevik
