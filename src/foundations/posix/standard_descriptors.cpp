#include "posix/standard_descriptors.hpp"

#include <fcntl.h>   // for fcntl, open
#include <unistd.h>  // for close

#include <cerrno>

namespace latfit::posix {

void open_closed_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is `fd` itself: every number below it is open by now.
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0 && null != fd) ::close(null);
  }
}

}  // namespace latfit::posix
