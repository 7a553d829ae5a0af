// Writing a whole text to a file descriptor, retrying short and interrupted
// writes.
#pragma once

#include <string>

namespace trevik {

// False when any write fails.
bool WriteAll(int fd, const std::string& text);

}  // namespace trevik
