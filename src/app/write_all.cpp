/*
 * Loops over write until the whole text is accepted or a call fails; an empty text succeeds
 * without a call.
 */
#include "app/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace trevik {

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    // Nothing was written, so the same bytes are tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace trevik
