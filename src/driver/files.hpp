// Where a run's files live: the current directory for the program, memory for tests and
// fuzzing. Inputs are opened for reading; reports are channels created on their first record.
#pragma once

#include <map>
#include <memory>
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
  // nullptr when the file is missing, is a directory or cannot be read.
  virtual std::unique_ptr<records::ByteSource> open_for_reading(const std::string& path) = 0;
  virtual std::unique_ptr<ReportChannel> report(const std::string& path) = 0;
};

class DiskFiles : public Files {
 public:
  std::unique_ptr<records::ByteSource> open_for_reading(const std::string& path) override;
  std::unique_ptr<ReportChannel> report(const std::string& path) override;
};

// Files held in a map by name; a report appears in it when its first record is written.
class MemoryFiles : public Files {
 public:
  std::unique_ptr<records::ByteSource> open_for_reading(const std::string& path) override;
  std::unique_ptr<ReportChannel> report(const std::string& path) override;

  std::map<std::string, std::string> contents;
};

}  // namespace latfit
