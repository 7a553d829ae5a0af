/*
 * Collects output in a buffer, writes it to a temporary file and then gives that file its final
 * name. Callers fill Buffer and call FlushIfFull as they go, then Finish, then Commit. fd_ and
 * temp_path_ record what is left to clean up: the destructor closes a descriptor that is not
 * negative and unlinks a name that is not empty.
 */
#include "import/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "import/import_error.h"
#include "platform/files.h"

namespace trevik {
namespace {

ImportError WriteError(const std::string& path, const char* what) {
  return ErrorInFile(path, 0, std::string(what) + ": " + SystemErrorText(errno));
}

}  // namespace

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {
  fd_ = CreateTemporaryBeside(path_, temp_path_);
  if (fd_ < 0) {
    temp_path_.clear();
    throw ErrorInFile(path_, 0, "cannot create a file here: " + CreateFailureText(errno));
  }
  buffer_.reserve(BlockSize + (1 << 16));
}

AtomicFile::~AtomicFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temp_path_.empty()) ::unlink(temp_path_.c_str());
}

void AtomicFile::Flush() {
  size_t done = 0;
  while (done < buffer_.size()) {
    // One write may take only part of the buffer, so the loop continues from done.
    ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw WriteError(path_, "cannot write");
    done += static_cast<size_t>(n);
  }
  buffer_.clear();
}

void AtomicFile::Finish() {
  Flush();
  if (::fsync(fd_) != 0) throw WriteError(path_, "cannot write");
  int fd = fd_;
  // Reset before the close, so that the destructor does not close the descriptor again if close
  // reports an error.
  fd_ = -1;
  if (::close(fd) != 0) throw WriteError(path_, "cannot write");
}

void AtomicFile::Commit(bool replace) {
  int result;
  if (replace) {
    result = std::rename(temp_path_.c_str(), path_.c_str());
  } else {
    result = ::renameat2(AT_FDCWD, temp_path_.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE);
    // File systems without the flag: a hard link fails the same way on an existing name.
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
      result = ::link(temp_path_.c_str(), path_.c_str());
      // After the link the file has two names, and the temporary one must go.
      if (result == 0) ::unlink(temp_path_.c_str());
    }
  }
  if (result != 0) {
    if (errno == EEXIST) throw ErrorInFile(path_, 0, "exists already");
    throw WriteError(path_, "cannot be written");
  }
  temp_path_.clear();
}

}  // namespace trevik
