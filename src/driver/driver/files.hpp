// Where a run's files live: the current directory for the program, memory for tests and
// fuzzing. Inputs are opened for reading; reports are channels that replace the report at
// their path only when the run puts them in place (commit_reports in report_commit.hpp).
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "driver/folder_lock.hpp"
#include "records/byte_source.hpp"
#include "records/channel.hpp"

namespace latfit::driver {

// A report being written. Until it is put in place, the report at its path stays as it was.
// Failures are file-layer failures.
class ReportChannel : public records::Channel {
 public:
  // Writes what is still buffered: the report is whole.
  virtual void finish() = 0;
  // A record could not be written (the disk full, say): then neither report of the run is
  // put in place.
  virtual bool failed() const = 0;
  // The lock of the report's folder, for the moment the reports of one problem are put in
  // place; none when nothing was written, or for a report held in memory.
  virtual FolderLock lock_folder() = 0;
  // Gives the finished report's temporary a hidden name beside its path: every step that can
  // fail before the rename (a full disk may refuse the name), so that commit_reports can take
  // them for both reports before it renames either. A report that received no record has
  // nothing to name.
  virtual void name_temporary() = 0;
  // Puts the named report in place of the one at its path in one step (a rename), if it
  // received a record; a report that received none leaves the old one alone.
  virtual void replace() = 0;
  // Drops the report; the one at its path stays as it was. Nothing happens after replace().
  virtual void discard() = 0;
};

class Files {
 public:
  virtual ~Files() = default;
  // nullptr when the file is missing, is a directory or cannot be read; `error` then holds
  // the system's reason (an errno value: EISDIR for a directory).
  virtual std::unique_ptr<records::ByteSource> open_for_reading(const std::string& path,
                                                                int& error) = 0;
  std::unique_ptr<records::ByteSource> open_for_reading(const std::string& path) {
    int error = 0;
    return open_for_reading(path, error);
  }
  virtual std::unique_ptr<ReportChannel> report(const std::string& path) = 0;
  // Removes a file if it is there; a failure other than its absence is a file-layer failure.
  virtual void remove(const std::string& path) = 0;
};

class DiskFiles : public Files {
 public:
  using Files::open_for_reading;
  std::unique_ptr<records::ByteSource> open_for_reading(const std::string& path,
                                                        int& error) override;
  std::unique_ptr<ReportChannel> report(const std::string& path) override;
  void remove(const std::string& path) override;
};

// Files held in a map by name; a report appears in it when it is put in place.
// Problems on several threads may share it, each with files of its own.
class MemoryFiles : public Files {
 public:
  MemoryFiles() = default;
  // A copy holds the same files (and a lock of its own).
  MemoryFiles(const MemoryFiles& other) : Files(), contents(other.contents) {}
  MemoryFiles& operator=(const MemoryFiles& other) {
    contents = other.contents;
    return *this;
  }

  using Files::open_for_reading;
  // A missing name is ENOENT.
  std::unique_ptr<records::ByteSource> open_for_reading(const std::string& path,
                                                        int& error) override;
  std::unique_ptr<ReportChannel> report(const std::string& path) override;
  void remove(const std::string& path) override;

  std::map<std::string, std::string> contents;

 private:
  std::mutex mutex_;  // over the map's nodes, not over the text of a file
};

}  // namespace latfit::driver
