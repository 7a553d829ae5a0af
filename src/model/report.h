// The report FileStem.out: printf-style writes into a buffered file. Write
// errors are remembered so that a run that could not write its report ends
// as failed, not completed.
#pragma once

#include <cstdio>
#include <string>

namespace trevik {

class Report {
 public:
  Report() = default;
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;
  ~Report() { Close(); }

  // Creates or truncates `path` for writing without following a symbolic
  // link at that name. False when it cannot be opened.
  bool Open(const std::string& path);
  // Writes into a string instead of a file (tests, in-memory runs).
  void OpenInMemory();
  bool IsOpen() const { return file_ != nullptr || in_memory_; }
  // False when any write or the close failed.
  bool Close();
  bool failed() const { return failed_; }

  void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Write(const std::string& text);
  const std::string& memory() const { return memory_; }
  void Flush();

 private:
  std::FILE* file_ = nullptr;
  bool in_memory_ = false;
  bool failed_ = false;
  std::string memory_;
};

}  // namespace trevik
