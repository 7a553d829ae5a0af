// The file operations the engine needs beyond the standard library, in one
// place: inputs opened only when they are regular files, the cause of a
// failure in words, new files made beside the one they replace, the report
// created under an advisory lock, and the temporary files of runs that were
// ended by force.
#pragma once

#include <cstdio>
#include <initializer_list>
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

enum class LockedCreate { Created, Locked, Failed };

// Replaces `path` with a new empty file open for writing, holding an
// exclusive advisory lock on it for as long as the descriptor stays open;
// the system drops the lock when the process ends, however it ends. The
// name is replaced, never written through: a symbolic link there is
// refused, and a file with other hard links keeps its contents under them.
// Returns the descriptor, or -1 with `result` Locked when another process
// holds the lock on the file at `path`, or Failed with `reason` the cause.
int CreateLockedFile(const std::string& path, LockedCreate& result, std::string& reason);

// Removes the files `stem` + extension + ".tmp-XXXXXX" in `folder` ("" for
// the current one) that a run ended by force left behind. Only for the
// holder of the data set's lock, whose own writes are not under way.
void RemoveStaleTemporaries(const std::string& folder, const std::string& stem,
                            std::initializer_list<const char*> extensions);

// Whether the file `a` was modified later than the file `b`; false when
// either cannot be examined.
bool ModifiedLater(const std::string& a, const std::string& b);

}  // namespace trevik
