// The report FileStem.out: printf-style writes into a buffered file. Write
// errors are remembered so that a run that could not write its report ends
// as failed, not completed.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace trevik {

class Report {
 public:
  Report() = default;
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;
  ~Report() { Close(); }

  // Replaces `path` with a new empty report under an exclusive advisory
  // lock, held until Close (see CreateLockedFile): Locked when another run
  // holds it, Failed with `reason` when the file cannot be made.
  LockedCreate Open(const std::string& path, std::string& reason);
  // Writes into a string instead of a file (tests, in-memory runs).
  void OpenInMemory();
  bool IsOpen() const { return file_ != nullptr || in_memory_; }
  // False when any write or the close failed.
  bool Close();
  bool failed() const { return failed_; }
  // The cause of the first failed write, in words.
  const std::string& failure() const { return failure_; }

  // Keeps, besides the file, a copy of everything written from the next
  // Open on, in memory(): what this run wrote, whatever happens to the file
  // at that name afterwards.
  void KeepCopy(bool keep) { keep_copy_ = keep; }

  // From StartCapture to EndCapture what is written goes into a text of its
  // own instead of the report, which the caller writes later (or not).
  void StartCapture();
  std::string EndCapture();

  void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Write(std::string_view text);
  const std::string& memory() const { return memory_; }
  void Flush();

 private:
  void Fail();
  std::FILE* file_ = nullptr;
  bool in_memory_ = false;
  bool keep_copy_ = false;
  bool capturing_ = false;
  std::string captured_;
  bool failed_ = false;
  std::string failure_;
  std::string memory_;
};

}  // namespace trevik
