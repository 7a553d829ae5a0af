#include "model/report.h"

#include <cstdarg>
#include <vector>

#include "platform/files.h"

namespace trevik {

bool Report::Open(const std::string& path) {
  Close();
  failed_ = false;
  file_ = CreateNoFollow(path);
  return file_ != nullptr;
}

void Report::OpenInMemory() {
  Close();
  failed_ = false;
  memory_.clear();
  in_memory_ = true;
}

bool Report::Close() {
  if (file_ != nullptr) {
    if (std::ferror(file_) != 0) failed_ = true;
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
  }
  in_memory_ = false;
  return !failed_;
}

void Report::Flush() {
  if (file_ != nullptr && std::fflush(file_) != 0) failed_ = true;
}

void Report::Printf(const char* format, ...) {
  if (!IsOpen()) return;
  va_list args;
  va_start(args, format);
  if (file_ != nullptr) {
    if (std::vfprintf(file_, format, args) < 0) failed_ = true;
  } else {
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n > 0) {
      size_t old = memory_.size();
      memory_.resize(old + n + 1);
      std::vsnprintf(memory_.data() + old, n + 1, format, args);
      memory_.resize(old + n);
    }
  }
  va_end(args);
}

void Report::Write(const std::string& text) {
  if (file_ != nullptr) {
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) failed_ = true;
  } else if (in_memory_) {
    memory_ += text;
  }
}

}  // namespace trevik
