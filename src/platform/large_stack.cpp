/*
 * Runs a callable on a thread created with the requested stack size and waits for it, or calls it
 * directly when that thread cannot be set up.
 */
#include "platform/large_stack.h"

#include <pthread.h>

namespace trevik {
namespace {

void* RunWork(void* arg) {
  (*static_cast<const std::function<void()>*>(arg))();
  return nullptr;
}

}  // namespace

void RunWithLargeStack(const std::function<void()>& work, size_t stack_bytes) {
  pthread_attr_t attr;
  pthread_t thread;
  bool started = false;
  if (pthread_attr_init(&attr) == 0) {
    if (pthread_attr_setstacksize(&attr, stack_bytes) == 0 &&
        pthread_create(&thread, &attr, RunWork, const_cast<std::function<void()>*>(&work)) == 0) {
      started = true;
    }
    pthread_attr_destroy(&attr);
  }
  if (started) {
    // `work` is passed by address, so it must outlive the thread.
    pthread_join(thread, nullptr);
  } else {
    work();
  }
}

}  // namespace trevik
