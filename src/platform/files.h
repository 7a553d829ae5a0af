// The calls on files beyond the standard library, in one place: inputs
// opened only when they are regular files, the cause of a failure in words,
// new files made beside the one they replace, the report created under an
// advisory lock, writing a file through to the disk, modification times,
// and the temporary files of runs that were ended by force.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>

namespace trevik {

// The system's text for an error number, e.g. "No space left on device".
std::string SystemErrorText(int error_number);

// Opens `path` for reading ("rb"). Only a regular file is opened: a folder,
// FIFO or device is refused without being read or waited on. Null when it
// cannot be opened; then `missing` tells whether there is no such file, and
// `reason` gives the cause in words.
std::FILE* OpenInputFile(const std::string& path, bool& missing, std::string& reason);

// A stream of its own on standard input, whatever that is: closing it
// leaves descriptor 0 open. Null with `reason` when it cannot be had.
std::FILE* OpenStandardInputStream(std::string& reason);

// Why a new file could not be made (errno after CreateTemporaryBeside or an
// open with O_CREAT): as SystemErrorText, but a missing folder is named so.
std::string CreateFailureText(int error_number);

// Whether `path` is a regular file that can be opened for reading (tried
// without waiting, as OpenInputFile does).
bool IsReadableFile(const std::string& path);

// Creates a new file `path` + ".tmp-" + six letters or digits beside `path`,
// open for writing, never one that existed or a link; its descriptor and
// name, or -1 with errno set.
int CreateTemporaryBeside(const std::string& path, std::string& temp_path);

// A stream in `mode` ("w", "wb") on the open descriptor `fd`, which it takes
// over: closing the stream closes the descriptor. Null when no stream can be
// had; the descriptor is closed then and errno tells why.
std::FILE* StreamOnDescriptor(int fd, const char* mode);

enum class LockedCreate { Created, Locked, Failed };

// Replaces `path` with a new empty file open for writing, holding an
// exclusive advisory lock on it for as long as the descriptor stays open;
// the system drops the lock when the process ends, however it ends. The
// name is replaced, never written through: a symbolic link there is
// refused, and a file with other hard links keeps its contents under them.
// Returns the descriptor, or -1 with `result` Locked when another process
// holds the lock on the file at `path`, or Failed with `reason` the cause.
int CreateLockedFile(const std::string& path, LockedCreate& result, std::string& reason);

// Flushes `file` and writes it through to the disk; false when either fails.
bool FlushToDisk(std::FILE* file);

// Removes the file at `path`.
void RemoveFile(const std::string& path);

// Removes the files `stem` + extension + ".tmp-XXXXXX" in `folder` ("" for
// the current one) that a run ended by force left behind. Only for the
// holder of the data set's lock, whose own writes are not under way.
void RemoveStaleTemporaries(const std::string& folder, const std::string& stem,
                            std::initializer_list<const char*> extensions);

struct FileTime {
  long long seconds = 0;
  long nanoseconds = 0;
  bool operator<(const FileTime& other) const {
    return seconds != other.seconds ? seconds < other.seconds : nanoseconds < other.nanoseconds;
  }
};

// The modification time of a file that OpenInputFile opens (all 0 when it
// cannot be told); nothing when the file cannot be opened.
std::optional<FileTime> ReadableFileTime(const std::string& path);

// Whether the file `a` was modified later than the file `b`; false when
// either cannot be examined.
bool ModifiedLater(const std::string& a, const std::string& b);

}  // namespace trevik
