/*
 * Latches output errors so that one failure is reported once and then remembered.
 * GuardStandardStreams must run before the command opens files, since it records in stdout_closed
 * what WriteOutput and FinishOutput consult later. The first failure goes through Failed, which
 * sets output_failed and makes later calls return false at once.
 */
#include "cli/standard_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/files.h"

namespace trevik {
namespace {

bool stdout_closed = false;  // descriptor 1 was closed when the command started
bool output_failed = false;

bool Failed(int error_number) {
  if (!output_failed) {
    std::fprintf(stderr, "trevik-cli: cannot write output: %s\n", SystemErrorText(error_number).c_str());
  }
  output_failed = true;
  return false;
}

}  // namespace

void GuardStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == STDOUT_FILENO) stdout_closed = true;
    // open takes the lowest free descriptor, and 0 to 2 are filled in that order, so it normally
    // lands on fd itself.
    const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
}

bool WriteOutput(std::string_view text) {
  if (output_failed) return false;
  if (stdout_closed) return Failed(EBADF);
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size())
    return Failed(errno != 0 ? errno : EIO);
  return true;
}

bool FinishOutput() {
  if (output_failed) return false;
  if (stdout_closed) return true;  // nothing was written to it
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
  // Saved here because fclose below may change errno.
  const int flush_error = errno;
  errno = 0;
  const bool closed = std::fclose(stdout) == 0;
  if (!flushed) return Failed(flush_error != 0 ? flush_error : EIO);
  if (!closed) return Failed(errno != 0 ? errno : EIO);
  return true;
}

}  // namespace trevik
