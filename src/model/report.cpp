/*
 * Sends report text to one of three places: a file, a string in memory, or a capture buffer that
 * takes precedence over both. Write makes that choice; Printf formats the text and hands it to
 * Write, unless it can go straight to the file. A failure is remembered until the next Open or
 * OpenInMemory, and Close reports it.
 */
#include "model/report.h"

#include <cerrno>
#include <cstdarg>
#include <utility>
#include <vector>

#include "platform/files.h"

namespace trevik {

LockedCreate Report::Open(const std::string& path, std::string& reason) {
  Close();
  failed_ = false;
  failure_.clear();
  memory_.clear();
  LockedCreate result;
  const int fd = CreateLockedFile(path, result, reason);
  if (fd < 0) return result;
  file_ = StreamOnDescriptor(fd, "w");
  if (file_ == nullptr) {
    reason = SystemErrorText(errno);
    // StreamOnDescriptor has already closed the descriptor, and the lock with it; `result` still
    // says Created here.
    return LockedCreate::Failed;
  }
  return LockedCreate::Created;
}

void Report::OpenInMemory() {
  Close();
  failed_ = false;
  failure_.clear();
  memory_.clear();
  in_memory_ = true;
}

void Report::Fail() {
  if (!failed_) failure_ = SystemErrorText(errno);
  failed_ = true;
}

bool Report::Close() {
  if (file_ != nullptr) {
    // A write error may surface only when the buffer goes out.
    errno = 0;
    if (std::fflush(file_) != 0 || std::ferror(file_) != 0) Fail();
    if (std::fclose(file_) != 0) Fail();  // also drops the lock
    file_ = nullptr;
  }
  in_memory_ = false;
  return !failed_;
}

void Report::Flush() {
  if (file_ != nullptr && std::fflush(file_) != 0) Fail();
}

void Report::StartCapture() {
  captured_.clear();
  capturing_ = true;
}

std::string Report::EndCapture() {
  capturing_ = false;
  // The move leaves captured_ with unspecified contents, which StartCapture clears before the next
  // use.
  return std::move(captured_);
}

void Report::Printf(const char* format, ...) {
  if (!IsOpen()) return;
  va_list args;
  va_start(args, format);
  if (file_ != nullptr && !keep_copy_ && !capturing_) {
    if (std::vfprintf(file_, format, args) < 0) Fail();
  } else {
    // A va_list can be walked only once, so measuring uses a copy. For "%d" and 42, n is 2 and the
    // buffer 3 bytes; the terminating zero is not written.
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n > 0) {
      std::vector<char> text(static_cast<size_t>(n) + 1);
      std::vsnprintf(text.data(), text.size(), format, args);
      Write(std::string_view(text.data(), static_cast<size_t>(n)));
    }
  }
  va_end(args);
}

void Report::Write(std::string_view text) {
  if (capturing_) {
    if (IsOpen()) captured_ += text;
  } else if (file_ != nullptr) {
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) Fail();
    if (keep_copy_) memory_ += text;
  } else if (in_memory_) {
    memory_ += text;
  }
}

}  // namespace trevik
