#include "import/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "import/import_error.h"

namespace trevik {
namespace {

ImportError WriteError(const std::string& path, const char* what) {
  return ErrorInFile(path, 0, std::string(what) + ": " + std::strerror(errno));
}

}  // namespace

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {
  std::random_device device;
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    uint32_t bits = device();
    temp_path_ = path_ + ".tmp-";
    for (int i = 0; i < 6; ++i, bits /= 36) temp_path_ += kDigits[bits % 36];
    fd_ = ::open(temp_path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    temp_path_.clear();
    throw WriteError(path_, "cannot create a file here");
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
