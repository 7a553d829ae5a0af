// The one failure of an import: a message that names the file and, for a
// fault in its text, the line. It ends the import before any file is
// replaced.
#pragma once

#include <atomic>
#include <stdexcept>
#include <string>

namespace trevik {

class ImportError : public std::runtime_error {
 public:
  explicit ImportError(const std::string& message) : std::runtime_error(message) {}
};

// "FILE, line N: TEXT" (or "FILE: TEXT" for line 0).
ImportError ErrorInFile(const std::string& file, long long line, const std::string& text);

// The text of the ImportError that a stop request ends an import with.
inline constexpr const char* ImportStoppedText = "stopped";

// Throws the stop's ImportError when `stop` is set; checked every few
// thousand rows.
inline void StopIfRequested(const std::atomic<bool>* stop, long long row) {
  if (stop != nullptr && row % 4096 == 0 && stop->load(std::memory_order_relaxed)) {
    throw ImportError(ImportStoppedText);
  }
}

}  // namespace trevik
