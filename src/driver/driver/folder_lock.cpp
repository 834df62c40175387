#include "driver/folder_lock.hpp"

#include <fcntl.h>     // for fcntl, F_DUPFD_CLOEXEC
#include <sys/file.h>  // for flock
#include <unistd.h>    // for close

#include <cerrno>

namespace latfit::driver {

FolderLock::FolderLock(int folder_fd) {
  // A duplicate shares the open folder, and with it the lock.
  fd_ = ::fcntl(folder_fd, F_DUPFD_CLOEXEC, 0);
  if (fd_ < 0) return;
  int locked;
  while ((locked = ::flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
  }
  if (locked != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

FolderLock::~FolderLock() {
  release();
}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

void FolderLock::release() {
  if (fd_ < 0) return;
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

}  // namespace latfit::driver
