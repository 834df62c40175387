// A report file channel: the file is created, or emptied, when its first record is written,
// so a run that fails before writing leaves an earlier run's report untouched. Records are
// kept in one buffer and written when it fills; flush() makes every record written so far
// durable.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "driver/files.hpp"

namespace latfit {

class ReportFile : public ReportChannel {
 public:
  explicit ReportFile(std::string path) : path_(std::move(path)) {}
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;
  // Writes what is still buffered, as a close would, but cannot report a failure.
  ~ReportFile() override;

  void put(std::string_view records) override;
  void flush() override;
  void close() override;

  const std::string& path() const { return path_; }

 private:
  void create();
  // Writes the buffered records; 0, or the errno of the write the system refused.
  int write_buffered();

  std::string path_;
  int fd_ = -1;
  // Not cleared when allocated: a short report touches only the pages its records fill.
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};

}  // namespace latfit
