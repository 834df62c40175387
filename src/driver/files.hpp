// Where a run's files live: the current directory for the program, memory for tests and
// fuzzing. Inputs are opened for reading; reports are channels created on their first record.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "records/byte_source.hpp"
#include "records/channel.hpp"

namespace latfit {

class ReportChannel : public records::Channel {
 public:
  // Makes every record written so far durable; a failure is a file-layer failure.
  virtual void flush() = 0;
  virtual void close() = 0;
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

// Files held in a map by name; a report appears in it when its first record is written.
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

}  // namespace latfit
