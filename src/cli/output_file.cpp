/*
 * Writes a text to a path in one of two ways, chosen by what stat finds there. A new or regular
 * file goes through a temporary file beside the target, which is renamed over it as the last step.
 */
#include "cli/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "app/write_all.h"
#include "platform/files.h"

namespace trevik {

bool WriteOutputFile(const std::string& path, const std::string& text, std::string& error) {
  struct stat status {};
  const bool exists = ::stat(path.c_str(), &status) == 0;
  if (exists && !S_ISREG(status.st_mode)) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
      error = SystemErrorText(errno);
      return false;
    }
    bool ok = WriteAll(fd, text);
    const int write_error = errno;
    ok = ::close(fd) == 0 && ok;
    if (!ok) error = SystemErrorText(write_error);
    return ok;
  }
  std::string temp;
  const int fd = CreateTemporaryBeside(path, temp);
  if (fd < 0) {
    error = CreateFailureText(errno);
    return false;
  }
  bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
  // Saved before close, which may change errno.
  int failure = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    failure = errno;
  }
  // The new file keeps the old one's permissions; a new one gets the usual.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // Done before the rename, so the file never appears under its final name with other permissions.
  // With a umask of 022 a new file gets 0644.
  if (ok) ::chmod(temp.c_str(), exists ? (status.st_mode & 07777) : (0666 & ~mask));
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    failure = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    error = SystemErrorText(failure);
  }
  return ok;
}

}  // namespace trevik
