// A report file written beside the one it replaces. Its records go to a temporary file in
// the same folder, created on the first record: one without a name (O_TMPFILE), which
// vanishes with the process however it ends, or, where the file system has none (NFS), a
// hidden one. Once finished, the temporary is given a hidden name (through
// /proc/self/fd/N) and renamed over the report's path, so the path always holds the whole
// text of one run, and a symlink there is replaced, not followed. Records are kept in one
// buffer and written when it fills.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "driver/files.hpp"

namespace latfit::driver {

enum class Temporary {
  unnamed,  // O_TMPFILE where the file system has it, a hidden named file where not
  named,    // always a hidden named file
};

class ReportFile final : public ReportChannel {
 public:
  explicit ReportFile(std::string path, Temporary temporary = Temporary::unnamed)
      : path_(std::move(path)), temporary_(temporary) {}
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;
  // A report that was not put in place is dropped.
  ~ReportFile() override;

  // The first record refuses a path that is a folder, a FIFO, a device or a socket.
  void put(std::string_view records) override;
  // Also starts the temporary's write-back, which a rename over an existing file would
  // otherwise force while the folder is locked (ext4 does).
  void finish() override;
  bool failed() const override { return failed_; }
  FolderLock lock_folder() override;
  void name_temporary() override;
  // A named temporary's stale fellows (of processes that are gone) are removed first.
  void replace() override;
  void discard() override;

  const std::string& path() const { return path_; }

 private:
  enum class State { empty, writing, finished, named, done };

  void create();
  void refuse_what_cannot_be_replaced();
  void remove_stale_temporaries() const;
  // Writes the buffered records; 0, or the errno of the write the system refused.
  int write_buffered();
  [[noreturn]] void fail(const char* what, int error);

  std::string path_;
  Temporary temporary_;
  State state_ = State::empty;
  bool failed_ = false;
  std::string name_;       // the file's name within its folder
  int folder_fd_ = -1;     // the folder, opened O_RDONLY | O_DIRECTORY
  int fd_ = -1;            // the temporary
  std::string hidden_;     // the temporary's hidden name, once it has one
  int registration_ = -1;  // of the hidden name, for removal on an ending signal
  int replaced_fd_ = -1;   // the report this one replaced
  // Not cleared when allocated: a short report touches only the pages its records fill.
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};

}  // namespace latfit::driver
