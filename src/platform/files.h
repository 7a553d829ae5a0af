// The engine's calls on files beyond the standard library: creating a file
// without following a link at its name, a fresh file of its own, writing a
// file through to the disk, and a file's modification time.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace trevik {

// Creates or truncates `path` for writing ("w") without following a
// symbolic link at that name; null when it cannot be opened.
std::FILE* CreateNoFollow(const std::string& path);

// Creates `path` for writing ("wb") as a new file, never one that exists or
// is reached through a link; null when it cannot, with `exists` set when a
// file of that name is in the way.
std::FILE* CreateExclusive(const std::string& path, bool& exists);

// Flushes `file` and writes it through to the disk; false when either fails.
bool FlushToDisk(std::FILE* file);

// Removes the file at `path`.
void RemoveFile(const std::string& path);

struct FileTime {
  long long seconds = 0;
  long nanoseconds = 0;
  bool operator<(const FileTime& other) const {
    return seconds != other.seconds ? seconds < other.seconds : nanoseconds < other.nanoseconds;
  }
};

// The modification time of a file that can be opened for reading (all 0
// when it cannot be told); nothing when the file cannot be opened.
std::optional<FileTime> ReadableFileTime(const std::string& path);

}  // namespace trevik
