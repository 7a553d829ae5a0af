#include "platform/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

namespace trevik {
namespace {

// Reasons the system has no good words for.
constexpr const char* NotRegularReason = "Not a regular file";
constexpr const char* SymbolicLinkReason = "Is a symbolic link (refused)";
constexpr const char* NoFolderReason = "The folder does not exist";

// The reason for a file that exists but is no regular file.
std::string NotRegularText(const struct stat& status) {
  return S_ISDIR(status.st_mode) ? SystemErrorText(EISDIR) : NotRegularReason;
}

// An exclusive lock without waiting: true when taken, or when the file
// system keeps no locks (a run then goes on unguarded rather than not at
// all); false, with errno EWOULDBLOCK, when another process holds it.
bool TryLock(int fd) {
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
  return errno != EWOULDBLOCK;
}

bool IsTemporaryName(const std::string& name, const std::string& prefix) {
  constexpr size_t TemporaryLetters = 6;
  if (name.size() != prefix.size() + TemporaryLetters || name.compare(0, prefix.size(), prefix) != 0)
    return false;
  for (size_t i = prefix.size(); i < name.size(); ++i) {
    const char ch = name[i];
    if (!((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9'))) return false;
  }
  return true;
}

}  // namespace

std::string SystemErrorText(int error_number) {
  char buffer[256];
  // The GNU form: the text may be a static string rather than the buffer.
  return ::strerror_r(error_number, buffer, sizeof buffer);
}

std::string CreateFailureText(int error_number) {
  if (error_number == ENOENT || error_number == ENOTDIR) return NoFolderReason;
  return SystemErrorText(error_number);
}

std::FILE* OpenInputFile(const std::string& path, bool& missing, std::string& reason) {
  missing = false;
  reason.clear();
  // Without O_NONBLOCK opening a FIFO would wait for a writer.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    missing = errno == ENOENT || errno == ENOTDIR;
    reason = SystemErrorText(errno);
    return nullptr;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    reason = SystemErrorText(errno);
    ::close(fd);
    return nullptr;
  }
  if (!S_ISREG(status.st_mode)) {
    reason = NotRegularText(status);
    ::close(fd);
    return nullptr;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) {
    reason = SystemErrorText(errno);
    ::close(fd);
  }
  return file;
}

std::FILE* OpenStandardInputStream(std::string& reason) {
  const int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  std::FILE* file = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
  if (file == nullptr) {
    reason = SystemErrorText(errno);
    if (fd >= 0) ::close(fd);
  }
  return file;
}

bool IsReadableFile(const std::string& path) {
  bool missing = false;
  std::string reason;
  std::FILE* file = OpenInputFile(path, missing, reason);
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

int CreateTemporaryBeside(const std::string& path, std::string& temp_path) {
  static const char LetterChoices[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_path = path + ".tmp-";
    for (int i = 0; i < 6; ++i) temp_path += LetterChoices[random() % (sizeof LetterChoices - 1)];
    // O_EXCL: a fresh file of our own, never one reached through a link.
    const int fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

std::FILE* StreamOnDescriptor(int fd, const char* mode) {
  std::FILE* file = ::fdopen(fd, mode);
  if (file == nullptr) {
    const int error_number = errno;
    ::close(fd);
    errno = error_number;
  }
  return file;
}

int CreateLockedFile(const std::string& path, LockedCreate& result, std::string& reason) {
  result = LockedCreate::Failed;
  reason.clear();
  // Each pass looks at the file now at `path`; another run replacing it in
  // between sends us round again.
  for (int attempt = 0; attempt < 100; ++attempt) {
    int old = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (old < 0 && (errno == EACCES || errno == EROFS)) {
      old = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    }
    if (old < 0 && errno == ENOENT) {
      // No file yet: made at its name, so that two runs cannot both make it.
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (fd < 0 && errno == EEXIST) continue;
      if (fd < 0) {
        reason = CreateFailureText(errno);
        return -1;
      }
      if (!TryLock(fd)) {
        // Another run opened the new file and locked it first: it goes on.
        ::close(fd);
        result = LockedCreate::Locked;
        return -1;
      }
      result = LockedCreate::Created;
      return fd;
    }
    if (old < 0) {
      reason = errno == ELOOP ? SymbolicLinkReason : SystemErrorText(errno);
      return -1;
    }

    struct stat status {};
    if (::fstat(old, &status) != 0) {
      reason = SystemErrorText(errno);
      ::close(old);
      return -1;
    }
    if (!S_ISREG(status.st_mode)) {
      reason = NotRegularText(status);
      ::close(old);
      return -1;
    }
    if (!TryLock(old)) {
      ::close(old);
      result = LockedCreate::Locked;
      return -1;
    }
    // The lock counts only if the name still leads to the file locked.
    struct stat now {};
    if (::lstat(path.c_str(), &now) != 0 || now.st_dev != status.st_dev || now.st_ino != status.st_ino) {
      ::close(old);
      continue;
    }
    std::string temp_path;
    const int fd = CreateTemporaryBeside(path, temp_path);
    if (fd < 0) {
      reason = CreateFailureText(errno);
      ::close(old);
      return -1;
    }
    TryLock(fd);  // a file nobody else has seen yet
    if (std::rename(temp_path.c_str(), path.c_str()) != 0) {
      reason = SystemErrorText(errno);
      ::unlink(temp_path.c_str());
      ::close(fd);
      ::close(old);
      return -1;
    }
    // A run that opened the old file before the rename finds it locked, or
    // sees that the name has moved on to ours, which is locked.
    ::close(old);
    result = LockedCreate::Created;
    return fd;
  }
  reason = "The file keeps changing";
  return -1;
}

bool FlushToDisk(std::FILE* file) { return std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0; }

void RemoveFile(const std::string& path) { ::unlink(path.c_str()); }

void RemoveStaleTemporaries(const std::string& folder, const std::string& stem,
                            std::initializer_list<const char*> extensions) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::directory_iterator entries(folder.empty() ? fs::path(".") : fs::path(folder), error);
  if (error) return;
  for (const fs::directory_entry& entry : entries) {
    const std::string name = entry.path().filename().string();
    for (const char* extension : extensions) {
      if (!IsTemporaryName(name, stem + extension + ".tmp-")) continue;
      if (entry.is_regular_file(error) && !entry.is_symlink(error)) ::unlink(entry.path().c_str());
    }
  }
}

std::optional<FileTime> ReadableFileTime(const std::string& path) {
  bool missing = false;
  std::string reason;
  std::FILE* file = OpenInputFile(path, missing, reason);
  if (file == nullptr) return std::nullopt;
  struct stat status {};
  bool known = ::fstat(::fileno(file), &status) == 0;
  std::fclose(file);
  if (!known) return FileTime{};
  return FileTime{static_cast<long long>(status.st_mtim.tv_sec), status.st_mtim.tv_nsec};
}

bool ModifiedLater(const std::string& a, const std::string& b) {
  struct stat first {
  }, second{};
  if (::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0) return false;
  if (first.st_mtim.tv_sec != second.st_mtim.tv_sec) return first.st_mtim.tv_sec > second.st_mtim.tv_sec;
  return first.st_mtim.tv_nsec > second.st_mtim.tv_nsec;
}

}  // namespace trevik
