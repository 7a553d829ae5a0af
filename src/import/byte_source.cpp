#include "import/byte_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "import/import_error.h"

namespace trevik {

ImportError ErrorInFile(const std::string& file, long long line, const std::string& text) {
  if (line <= 0) return ImportError(file + ": " + text);
  return ImportError(file + ", line " + std::to_string(line) + ": " + text);
}

ByteSource::~ByteSource() {
  if (fd_ >= 0) ::close(fd_);
}

void ByteSource::OpenFile(const std::string& path) {
  path_ = path;
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) throw ErrorInFile(path, 0, std::string("cannot open: ") + std::strerror(errno));
  data_.resize(BlockSize);
  pos_ = end_ = 0;
}

void ByteSource::OpenText(std::string text) {
  data_ = std::move(text);
  pos_ = 0;
  end_ = data_.size();
}

bool ByteSource::TakePrefix(std::string_view prefix) {
  while (end_ - pos_ < prefix.size()) {
    // Only at the start: the block is far larger than any prefix asked for.
    if (fd_ < 0) break;
    ssize_t n = ::read(fd_, data_.data() + end_, data_.size() - end_);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw ErrorInFile(path_, 0, std::string("cannot read: ") + std::strerror(errno));
    if (n == 0) break;
    end_ += static_cast<size_t>(n);
  }
  if (Buffered().substr(0, prefix.size()) != prefix) return false;
  pos_ += prefix.size();
  return true;
}

bool ByteSource::Refill() {
  if (fd_ < 0) return false;
  for (;;) {
    ssize_t n = ::read(fd_, data_.data(), data_.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw ErrorInFile(path_, 0, std::string("cannot read: ") + std::strerror(errno));
    pos_ = 0;
    end_ = static_cast<size_t>(n);
    return n > 0;
  }
}

}  // namespace trevik
