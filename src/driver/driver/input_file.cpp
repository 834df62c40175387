#include "driver/input_file.hpp"

#include <fcntl.h>     // for open, fcntl
#include <sys/stat.h>  // for fstat
#include <unistd.h>    // for read, close

#include <cerrno>
#include <cstring>  // for strerror

#include "records/failure.hpp"

namespace latfit::driver {

std::unique_ptr<InputFile> InputFile::open(const std::string& path, int* error) {
  const auto refuse = [error](int reason) {
    if (error != nullptr) *error = reason;
    return nullptr;
  };
  // The system would take the name only up to a NUL and open another file.
  if (path.find('\0') != std::string::npos) return refuse(EINVAL);
  // Opened without waiting, so a FIFO that no process writes cannot hold the run in open();
  // then reads wait again, and such a FIFO reads as an empty file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return refuse(errno);
  // Asked of the descriptor, not of the name, so nothing can change between the two.
  struct stat status {};
  if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
    const int reason = S_ISDIR(status.st_mode) ? EISDIR : errno;
    ::close(fd);
    return refuse(reason);
  }
  // A regular file's reads never wait, so the flag matters only for the others.
  if (!S_ISREG(status.st_mode)) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
      const int reason = errno;
      ::close(fd);
      return refuse(reason);
    }
  }
  return std::unique_ptr<InputFile>(new InputFile(path, fd));
}

InputFile::~InputFile() {
  ::close(fd_);
}

std::size_t InputFile::read(char* into, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd_, into, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) {
      records::fail_file_layer(path_ + ": the file cannot be read: " + std::strerror(errno));
    }
  }
}

}  // namespace latfit::driver
