// The one failure of an import: a message that names the file and, for a
// fault in its text, the line. It ends the import before any file is
// replaced.
#pragma once

#include <stdexcept>
#include <string>

namespace trevik {

class ImportError : public std::runtime_error {
 public:
  explicit ImportError(const std::string& message) : std::runtime_error(message) {}
};

// "FILE, line N: TEXT" (or "FILE: TEXT" for line 0).
ImportError ErrorInFile(const std::string& file, long long line, const std::string& text);

}  // namespace trevik
