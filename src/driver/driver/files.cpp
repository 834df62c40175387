/*
 * Backs a run's files with either the disk or a map guarded by a mutex. A memory report gathers
 * its records in its own string and touches the map only in replace(), so opening the path before
 * then finds the old text. Its finishing, naming and locking steps have nothing to do.
 */
#include "driver/files.hpp"

#include <unistd.h>  // for unlink

#include <cerrno>
#include <cstring>  // for strerror

#include "driver/input_file.hpp"
#include "driver/report_file.hpp"
#include "records/failure.hpp"

namespace latfit::driver {

namespace {

class MemoryReport : public ReportChannel {
 public:
  MemoryReport(std::map<std::string, std::string>& contents, std::mutex& mutex, std::string path)
      : contents_(contents), mutex_(mutex), path_(std::move(path)) {}

  void put(std::string_view records) override {
    text_.append(records);
    // Set even for an empty record, so replace() can store an empty text over an old report.
    written_ = true;
  }
  void finish() override {}
  void name_temporary() override {}
  bool failed() const override { return false; }
  FolderLock lock_folder() override { return {}; }
  void replace() override {
    if (!written_) return;
    // Cleared before the move, so a second replace() without a new put() cannot store the
    // moved-from string.
    written_ = false;
    const std::lock_guard lock(mutex_);
    contents_[path_] = std::move(text_);
  }
  void discard() override {
    written_ = false;
    text_.clear();
  }

 private:
  // The map and mutex belong to the MemoryFiles that made this report, which must outlive it.
  std::map<std::string, std::string>& contents_;
  std::mutex& mutex_;
  std::string path_;
  std::string text_;
  bool written_ = false;
};

}  // namespace

std::unique_ptr<records::ByteSource> DiskFiles::open_for_reading(const std::string& path,
                                                                 int& error) {
  return InputFile::open(path, &error);
}

std::unique_ptr<ReportChannel> DiskFiles::report(const std::string& path) {
  return std::make_unique<ReportFile>(path);
}

void DiskFiles::remove(const std::string& path) {
  // unlink() stops at the first NUL, so a path of "a", NUL, "b" would remove the file "a" instead.
  if (path.find('\0') != std::string::npos)
    records::fail_file_layer(path + ": the file cannot be removed: " + std::strerror(EINVAL));
  if (::unlink(path.c_str()) != 0 && errno != ENOENT)
    records::fail_file_layer(path + ": the file cannot be removed: " + std::strerror(errno));
}

std::unique_ptr<records::ByteSource> MemoryFiles::open_for_reading(const std::string& path,
                                                                   int& error) {
  const std::lock_guard lock(mutex_);
  const auto file = contents.find(path);
  if (file == contents.end()) {
    error = ENOENT;
    return nullptr;
  }
  return std::make_unique<records::TextSource>(file->second);
}

std::unique_ptr<ReportChannel> MemoryFiles::report(const std::string& path) {
  return std::make_unique<MemoryReport>(contents, mutex_, path);
}

void MemoryFiles::remove(const std::string& path) {
  const std::lock_guard lock(mutex_);
  contents.erase(path);
}

}  // namespace latfit::driver
