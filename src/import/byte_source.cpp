/*
 * Supplies bytes from a file, block by block, or from a text held in memory. The unread bytes lie
 * in data_ from pos_ to end_: ReadMore appends behind them, while Refill drops them and overwrites
 * the block from its start. Without a file ReadMore returns 0, so a text ends where its buffer
 * does.
 */
#include "import/byte_source.h"

#include <cerrno>

#include "import/import_error.h"
#include "platform/files.h"

namespace trevik {

ImportError ErrorInFile(const std::string& file, long long line, const std::string& text) {
  if (line <= 0) return ImportError(file + ": " + text);
  return ImportError(file + ", line " + std::to_string(line) + ": " + text);
}

ByteSource::~ByteSource() {
  if (file_ != nullptr) std::fclose(file_);
}

void ByteSource::OpenFile(const std::string& path) {
  path_ = path;
  bool missing = false;
  std::string reason;
  file_ = OpenInputFile(path, missing, reason);
  if (file_ == nullptr) throw ErrorInFile(path, 0, "cannot open: " + reason);
  data_.resize(BlockSize);
  pos_ = end_ = 0;
}

void ByteSource::OpenText(std::string text) {
  data_ = std::move(text);
  pos_ = 0;
  end_ = data_.size();
}

size_t ByteSource::ReadMore() {
  if (file_ == nullptr) return 0;
  size_t n = std::fread(data_.data() + end_, 1, data_.size() - end_, file_);
  if (n == 0 && std::ferror(file_)) throw ErrorInFile(path_, 0, "cannot read: " + SystemErrorText(errno));
  end_ += n;
  return n;
}

bool ByteSource::TakePrefix(std::string_view prefix) {
  // Only at the start: the block is far larger than any prefix asked for.
  while (end_ - pos_ < prefix.size() && ReadMore() > 0) {
  }
  // On a mismatch pos_ does not move, so the bytes read for the comparison are still there to be
  // delivered.
  if (Buffered().substr(0, prefix.size()) != prefix) return false;
  pos_ += prefix.size();
  return true;
}

bool ByteSource::Refill() {
  pos_ = end_ = 0;
  return ReadMore() > 0;
}

}  // namespace trevik
