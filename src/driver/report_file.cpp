#include "driver/report_file.hpp"

#include <fcntl.h>   // for open
#include <unistd.h>  // for close

#include <cerrno>
#include <cstring>  // for memcpy, strerror

#include "posix/write_all.hpp"
#include "records/failure.hpp"

namespace latfit {

namespace {

// Two pages. Each page of the buffer that a report fills costs the process a page fault,
// which costs more than a write that empties the buffer: a 64 KiB buffer, one write a
// report, made a run slower than this one with its few more writes.
constexpr std::size_t kBufferSize = 8 * 1024;

[[noreturn]] void fail_write(const std::string& path, const char* what, int error) {
  records::fail_file_layer(path + ": " + what + ": " + std::strerror(error));
}

}  // namespace

ReportFile::~ReportFile() {
  if (fd_ < 0) return;
  (void)write_buffered();
  ::close(fd_);
}

void ReportFile::create() {
  // The system would take the name only up to a NUL and write another file.
  if (path_.find('\0') != std::string::npos)
    fail_write(path_, "the report file cannot be created", EINVAL);
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) fail_write(path_, "the report file cannot be created", errno);
  buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
}

int ReportFile::write_buffered() {
  const int error = posix::write_all(fd_, std::string_view(buffer_.get(), used_));
  used_ = 0;
  return error;
}

void ReportFile::put(std::string_view records) {
  if (fd_ < 0) create();
  if (records.size() > kBufferSize - used_) {
    if (const int error = write_buffered())
      fail_write(path_, "the report file cannot be written", error);
    if (records.size() > kBufferSize) {
      const int error = posix::write_all(fd_, records);
      if (error != 0) fail_write(path_, "the report file cannot be written", error);
      return;
    }
  }
  std::memcpy(buffer_.get() + used_, records.data(), records.size());
  used_ += records.size();
}

void ReportFile::flush() {
  if (fd_ < 0) return;
  if (const int error = write_buffered())
    fail_write(path_, "the report file cannot be written", error);
}

void ReportFile::close() {
  if (fd_ < 0) return;
  const int unwritten = write_buffered();
  const int unclosed = ::close(fd_) == 0 ? 0 : errno;
  fd_ = -1;
  if (unwritten != 0 || unclosed != 0)
    fail_write(path_, "the report file cannot be written", unwritten != 0 ? unwritten : unclosed);
}

}  // namespace latfit
