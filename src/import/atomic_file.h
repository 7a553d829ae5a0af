// A file written under a temporary name in its own folder and renamed to
// its name only once all of it is on disk, so that a failed or stopped
// import leaves whatever was there before, and a reader never sees half a
// file.
#pragma once

#include <string>
#include <string_view>

namespace trevik {

class AtomicFile {
 public:
  // Creates the temporary file beside `path`; throws ImportError naming
  // `path` when it cannot.
  explicit AtomicFile(std::string path);
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  // Removes the temporary file unless it was committed.
  ~AtomicFile();

  // Text to be written; it goes out in large blocks.
  std::string& Buffer() { return buffer_; }
  void FlushIfFull() {
    if (buffer_.size() >= BlockSize) Flush();
  }
  // Writes the rest and makes it durable; throws ImportError on failure.
  void Finish();
  // Renames the finished file to its name. Without `replace`, an existing
  // file of that name (even one made since the import began) is an error.
  void Commit(bool replace);
  const std::string& Path() const { return path_; }

 private:
  static constexpr size_t BlockSize = 1 << 20;
  void Flush();

  std::string path_;
  std::string temp_path_;
  int fd_ = -1;
  std::string buffer_;
};

}  // namespace trevik
