/*
 * A worker thread runs the job while the calling thread waits in slices of 40 ms, retaking the
 * interpreter lock between them to poll for signals. The mutex guards `done`; `failure` is written
 * by the worker and read after the join, which orders the two. A Python error fetched on the way
 * is held until the worker has ended.
 */
#include "python/interruptible_job.h"

#include <Python.h>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/large_stack.h"

namespace trevik {

bool RunInterruptibly(InterruptibleProgress& progress, const std::function<void()>& job) {
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  PyObject* type = nullptr;
  PyObject* value = nullptr;
  PyObject* traceback = nullptr;

  std::exception_ptr failure;
  PyThreadState* state = PyEval_SaveThread();
  std::thread worker([&] {
    // Nothing may leave the thread: what the job throws is thrown again here.
    RunWithLargeStack([&] {
      try {
        job();
      } catch (...) {
        failure = std::current_exception();
      }
    });
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
    ended.notify_all();
  });
  {
    std::unique_lock<std::mutex> lock(mutex);
    while (!done) {
      if (ended.wait_for(lock, std::chrono::milliseconds(40), [&] { return done; })) break;
      if (type != nullptr) continue;  // already stopping
      // Let go before waiting for the interpreter lock, so that a job ending now can set `done`
      // meanwhile.
      lock.unlock();
      PyEval_RestoreThread(state);
      // Handlers run only on the main thread; elsewhere this does nothing.
      if (PyErr_CheckSignals() != 0) {
        PyErr_Fetch(&type, &value, &traceback);
        progress.RequestStop();
      }
      state = PyEval_SaveThread();
      lock.lock();
    }
  }
  worker.join();
  PyEval_RestoreThread(state);
  if (type == nullptr) {
    if (failure) std::rethrow_exception(failure);
    return true;
  }
  // A `failure` is dropped here in favour of the Python error.
  PyErr_Restore(type, value, traceback);
  return false;
}

}  // namespace trevik
