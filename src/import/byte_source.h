// Bytes of a file read in large blocks, or of a text held in memory, for the
// readers of imported files; a read error ends the import.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace trevik {

class ByteSource {
 public:
  static constexpr int Eof = -1;

  ByteSource() = default;
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;
  ~ByteSource();

  // Opens `path`, a regular file (a folder, FIFO or device is refused, not
  // waited on: the import reads its file twice); throws ImportError naming
  // it when it cannot be opened.
  void OpenFile(const std::string& path);
  void OpenText(std::string text);

  int Get() {
    if (pos_ < end_) return static_cast<unsigned char>(data_[pos_++]);
    return Refill() ? static_cast<unsigned char>(data_[pos_++]) : Eof;
  }
  int Peek() {
    if (pos_ < end_) return static_cast<unsigned char>(data_[pos_]);
    return Refill() ? static_cast<unsigned char>(data_[pos_]) : Eof;
  }
  // The bytes buffered from the next one on (may be empty; Peek refills).
  std::string_view Buffered() const { return std::string_view(data_).substr(pos_, end_ - pos_); }
  void Skip(size_t n) { pos_ += n; }
  // Whether the first bytes of the source are `prefix` (looked at before
  // anything is read); they are consumed when they are.
  bool TakePrefix(std::string_view prefix);
  const std::string& Path() const { return path_; }

 private:
  static constexpr size_t BlockSize = 1 << 20;
  bool Refill();

  // Reads more into data_ from end_ on; the count, 0 at the end.
  size_t ReadMore();

  std::FILE* file_ = nullptr;
  std::string path_;
  std::string data_;
  size_t pos_ = 0;
  size_t end_ = 0;
};

}  // namespace trevik
