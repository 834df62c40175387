// A report file channel: the file is created, or emptied, when its first record is written,
// so a run that fails before writing leaves an earlier run's report untouched. Records go
// through one buffered stream; flush() makes every record written so far durable.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "driver/files.hpp"

namespace latfit {

class ReportFile : public ReportChannel {
 public:
  explicit ReportFile(std::string path) : path_(std::move(path)) {}
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;
  ~ReportFile() override;

  void put(std::string_view records) override;
  void flush() override;
  void close() override;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
};

}  // namespace latfit
