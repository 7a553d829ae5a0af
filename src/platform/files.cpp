#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace trevik {

std::FILE* CreateNoFollow(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "w");
  if (file == nullptr) ::close(fd);
  return file;
}

std::FILE* CreateExclusive(const std::string& path, bool& exists) {
  // O_EXCL: a fresh file of our own, never one reached through a link.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  exists = fd < 0 && errno == EEXIST;
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    ::close(fd);
    ::unlink(path.c_str());
  }
  return file;
}

bool FlushToDisk(std::FILE* file) { return std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0; }

void RemoveFile(const std::string& path) { ::unlink(path.c_str()); }

std::optional<FileTime> ReadableFileTime(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  struct stat status {};
  bool known = ::fstat(::fileno(file), &status) == 0;
  std::fclose(file);
  if (!known) return FileTime{};
  return FileTime{static_cast<long long>(status.st_mtim.tv_sec), status.st_mtim.tv_nsec};
}

}  // namespace trevik
