// The lock a run holds on its reports' folder for the moment it puts them in place, so that
// runs of one problem never leave the full report of one beside the short report of
// another. The folder itself is locked (flock on a descriptor opened O_RDONLY |
// O_DIRECTORY): no lock file is made, and none is left behind.
#pragma once

namespace latfit::driver {

class FolderLock {
 public:
  // No lock: reports held in memory.
  FolderLock() = default;
  // Waits for the lock of the folder open on `folder_fd`. Where the file system has no flock,
  // the reports are put in place without it.
  explicit FolderLock(int folder_fd);
  ~FolderLock();
  FolderLock(FolderLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FolderLock& operator=(FolderLock&& other) noexcept;

  bool held() const { return fd_ >= 0; }

 private:
  void release();

  int fd_ = -1;  // a descriptor of its own, so the lock outlives the report's
};

}  // namespace latfit::driver
