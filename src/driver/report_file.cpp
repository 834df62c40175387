#include "driver/report_file.hpp"

#include <cerrno>
#include <cstring>

#include "report/failure.hpp"

namespace latfit {

namespace {

[[noreturn]] void fail_write(const std::string& path, const char* what, int error) {
  report::fail_file_layer(path + ": " + what + ": " + std::strerror(error));
}

}  // namespace

ReportFile::~ReportFile() {
  if (file_ != nullptr) std::fclose(file_);
}

void ReportFile::put(std::string_view records) {
  if (file_ == nullptr) {
    // fopen would take the name only up to a NUL and write another file.
    if (path_.find('\0') != std::string::npos)
      fail_write(path_, "the report file cannot be created", EINVAL);
    file_ = std::fopen(path_.c_str(), "wb");
    if (file_ == nullptr) fail_write(path_, "the report file cannot be created", errno);
  }
  if (std::fwrite(records.data(), 1, records.size(), file_) != records.size())
    fail_write(path_, "the report file cannot be written", errno);
}

void ReportFile::flush() {
  if (file_ != nullptr && std::fflush(file_) != 0)
    fail_write(path_, "the report file cannot be written", errno);
}

void ReportFile::close() {
  if (file_ == nullptr) return;
  std::FILE* file = file_;
  file_ = nullptr;
  if (std::fclose(file) != 0) fail_write(path_, "the report file cannot be written", errno);
}

}  // namespace latfit
