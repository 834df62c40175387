#include "driver/report_file.hpp"

#include <dirent.h>    // for fdopendir, readdir
#include <fcntl.h>     // for openat, O_TMPFILE, sync_file_range
#include <signal.h>    // for kill
#include <sys/stat.h>  // for fstatat
#include <unistd.h>    // for close, linkat, getpid

#include <atomic>
#include <cerrno>
#include <charconv>  // for from_chars
#include <cstring>   // for memcpy, strerror

#include "posix/ending_signals.hpp"
#include "posix/write_all.hpp"
#include "records/failure.hpp"

namespace latfit::driver {

namespace {

// Two pages. Each page of the buffer that a report fills costs the process a page fault,
// which costs more than a write that empties the buffer: a 64 KiB buffer, one write a
// report, made a run slower than this one with its few more writes.
constexpr std::size_t kBufferSize = 8 * 1024;

constexpr std::string_view kHiddenEnd = ".latfit";

std::string proc_path(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

// Naming a file opened O_TMPFILE through its descriptor (AT_EMPTY_PATH) needs no path walk
// through /proc. Kernels before 6.10 allow it only with a privilege and refuse it with
// EPERM or ENOENT; the name in /proc with AT_SYMLINK_FOLLOW serves then.
enum class EmptyPath : int { untried, works, refused };
std::atomic<EmptyPath> g_empty_path{EmptyPath::untried};

bool link_unnamed(int fd, int folder_fd, const char* name) {
  if (g_empty_path.load(std::memory_order_relaxed) != EmptyPath::refused) {
    if (::linkat(fd, "", folder_fd, name, AT_EMPTY_PATH) == 0) {
      g_empty_path.store(EmptyPath::works, std::memory_order_relaxed);
      return true;
    }
    if (errno != EPERM && errno != ENOENT) return false;
    g_empty_path.store(EmptyPath::refused, std::memory_order_relaxed);
  }
  return ::linkat(AT_FDCWD, proc_path(fd).c_str(), folder_fd, name, AT_SYMLINK_FOLLOW) == 0;
}

// Whether `fd`, an unnamed file, is sure to get a name at the end: through its descriptor,
// once that has worked, or else through /proc, which is looked for once a process (it does
// not come and go under a run).
bool can_name_unnamed_files(int fd) {
  if (g_empty_path.load(std::memory_order_relaxed) == EmptyPath::works) return true;
  static const bool proc_found = ::access(proc_path(fd).c_str(), F_OK) == 0;
  return proc_found;
}

// ".<name>.<pid>-<n>.latfit": unique to this process and report, and telling which process
// made it, so a stale one can be recognised.
std::string hidden_name(const std::string& name) {
  static std::atomic<unsigned> made{0};
  return "." + name + "." + std::to_string(::getpid()) + "-" + std::to_string(made++) +
         std::string(kHiddenEnd);
}

// The process that made a hidden temporary of the report `name`, or 0 for another file.
pid_t maker_of(std::string_view entry, std::string_view name) {
  const std::size_t prefix = name.size() + 2;
  if (entry.size() <= prefix + kHiddenEnd.size() || entry[0] != '.' ||
      entry.substr(1, name.size()) != name || entry[prefix - 1] != '.' ||
      !entry.ends_with(kHiddenEnd)) {
    return 0;
  }
  const std::string_view tag = entry.substr(prefix, entry.size() - prefix - kHiddenEnd.size());
  const std::size_t dash = tag.find('-');
  pid_t pid = 0;
  unsigned n = 0;
  if (dash == std::string_view::npos ||
      std::from_chars(tag.data(), tag.data() + dash, pid).ptr != tag.data() + dash ||
      std::from_chars(tag.data() + dash + 1, tag.data() + tag.size(), n).ptr !=
          tag.data() + tag.size()) {
    return 0;
  }
  return pid;
}

}  // namespace

ReportFile::~ReportFile() {
  discard();
  if (replaced_fd_ >= 0) ::close(replaced_fd_);
}

[[noreturn]] void ReportFile::fail(const char* what, int error) {
  failed_ = true;
  records::fail_file_layer(path_ + ": " + what + ": " + std::strerror(error));
}

void ReportFile::create() {
  // The system would take the name only up to a NUL and write another file.
  if (path_.find('\0') != std::string::npos) fail("the report file cannot be created", EINVAL);
  const std::size_t slash = path_.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path_.substr(0, slash + 1);
  name_ = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  folder_fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd_ < 0) fail("the report file cannot be created", errno);
  refuse_what_cannot_be_replaced();

  if (temporary_ == Temporary::unnamed) {
    fd_ = ::openat(folder_fd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    // A kernel that does not let the file be named through its own descriptor needs /proc,
    // or the file could not be given a name at the end.
    if (fd_ >= 0 && !can_name_unnamed_files(fd_)) {
      ::close(fd_);
      fd_ = -1;
    }
    if (fd_ < 0) temporary_ = Temporary::named;
  }
  if (fd_ < 0) {
    hidden_ = hidden_name(name_);
    registration_ = posix::remove_on_ending_signal(folder_fd_, hidden_);
    fd_ = ::openat(folder_fd_, hidden_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0) {
      hidden_.clear();
      fail("the report file cannot be created", errno);
    }
  }
  buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
  state_ = State::writing;
}

// A folder would refuse the rename; a FIFO, a device or a socket would be replaced by it,
// although the user meant it to receive the report.
void ReportFile::refuse_what_cannot_be_replaced() {
  struct stat status {};
  if (::fstatat(folder_fd_, name_.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (S_ISDIR(status.st_mode)) fail("the report file cannot be created", EISDIR);
  const char* what = S_ISFIFO(status.st_mode)                             ? "a FIFO"
                     : S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode) ? "a device"
                     : S_ISSOCK(status.st_mode)                           ? "a socket"
                                                                          : nullptr;
  if (what != nullptr) {
    failed_ = true;
    records::fail_file_layer(path_ + ": the report file cannot be created: the path is " + what +
                             ", not a file");
  }
}

int ReportFile::write_buffered() {
  const int error = posix::write_all(fd_, std::string_view(buffer_.get(), used_));
  used_ = 0;
  return error;
}

void ReportFile::put(std::string_view records) {
  if (state_ == State::empty) create();
  if (records.size() > kBufferSize - used_) {
    if (const int error = write_buffered()) fail("the report file cannot be written", error);
    if (records.size() > kBufferSize) {
      const int error = posix::write_all(fd_, records);
      if (error != 0) fail("the report file cannot be written", error);
      return;
    }
  }
  std::memcpy(buffer_.get() + used_, records.data(), records.size());
  used_ += records.size();
}

void ReportFile::finish() {
  if (state_ != State::writing) return;
  if (const int error = write_buffered()) fail("the report file cannot be written", error);
  (void)::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
  state_ = State::finished;
}

void ReportFile::name_temporary() {
  if (state_ == State::writing) finish();
  if (state_ != State::finished) return;
  if (temporary_ == Temporary::unnamed) {
    // Registered first: a signal between the two then leaves no name behind.
    hidden_ = hidden_name(name_);
    registration_ = posix::remove_on_ending_signal(folder_fd_, hidden_);
    if (!link_unnamed(fd_, folder_fd_, hidden_.c_str())) {
      const int error = errno;
      hidden_.clear();
      fail("the report file cannot be written", error);
    }
  }
  // Some file systems (NFS) report a failed write only here.
  const int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0) fail("the report file cannot be written", errno);
  state_ = State::named;
}

FolderLock ReportFile::lock_folder() {
  if (folder_fd_ < 0) return {};
  return FolderLock(folder_fd_);
}

void ReportFile::replace() {
  if (state_ == State::writing || state_ == State::finished) name_temporary();
  if (state_ != State::named) return;
  if (temporary_ == Temporary::named) remove_stale_temporaries();
  // The report replaced is held (O_PATH opens nothing) until this one is destroyed: the
  // system frees its blocks then, after the folder's lock, not inside the rename.
  replaced_fd_ = ::openat(folder_fd_, name_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (::renameat(folder_fd_, hidden_.c_str(), folder_fd_, name_.c_str()) != 0)
    fail("the report file cannot be put in place", errno);
  hidden_.clear();
  discard();
}

// Hidden temporaries of this report left by a process that is gone (killed before it could
// remove its own). Only under the folder's lock, and only where temporaries have names: the
// folder is read through, and that is not worth its time where they vanish by themselves.
void ReportFile::remove_stale_temporaries() const {
  const int fd = ::fcntl(folder_fd_, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return;
  DIR* folder = ::fdopendir(fd);
  if (folder == nullptr) {
    ::close(fd);
    return;
  }
  ::rewinddir(folder);
  while (const dirent* entry = ::readdir(folder)) {
    const pid_t maker = maker_of(entry->d_name, name_);
    if (maker > 0 && maker != ::getpid() && ::kill(maker, 0) != 0 && errno == ESRCH)
      (void)::unlinkat(folder_fd_, entry->d_name, 0);
  }
  ::closedir(folder);
}

void ReportFile::discard() {
  if (state_ == State::done) return;
  state_ = State::done;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!hidden_.empty()) (void)::unlinkat(folder_fd_, hidden_.c_str(), 0);
  hidden_.clear();
  posix::forget_removal(registration_);
  registration_ = -1;
  if (folder_fd_ >= 0) ::close(folder_fd_);
  folder_fd_ = -1;
}

}  // namespace latfit::driver
