// A file that a command of trevik-cli writes for its user (an export, a
// summary), named on its command line.
#pragma once

#include <string>

namespace trevik {

// Writes `text` to `path`: a regular file (or a new one) is replaced at
// once by a complete copy, so a failed write leaves the old file as it was
// and a reader never sees half of it; anything else (a device, a pipe) is
// written in place. False with `error` set to the cause.
bool WriteOutputFile(const std::string& path, const std::string& text, std::string& error);

}  // namespace trevik
