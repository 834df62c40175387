/*
 * Supplies a run's inputs and reports either from disk or from a map of strings. The disk side
 * only hands the path to the file classes, while the memory side looks inputs up in the map and
 * writes reports back into it.
 */
#include "driver/files.hpp"

#include "driver/input_file.hpp"
#include "driver/report_file.hpp"

namespace latfit {

namespace {

class MemoryReport : public ReportChannel {
 public:
  MemoryReport(std::map<std::string, std::string>& contents, std::string path)
      : contents_(contents), path_(std::move(path)) {}

  void put(std::string_view records) override {
    // The first record creates the entry or empties an old one; later records append. The pointer
    // stays good as the map grows, since std::map never moves its elements, but erasing the entry
    // would leave it dangling.
    if (text_ == nullptr) {
      text_ = &contents_[path_];
      text_->clear();
    }
    text_->append(records);
  }
  void flush() override {}
  void close() override {}

 private:
  // Owned by the MemoryFiles that made this report, which must outlive it.
  std::map<std::string, std::string>& contents_;
  std::string path_;
  std::string* text_ = nullptr;
};

}  // namespace

std::unique_ptr<records::ByteSource> DiskFiles::open_for_reading(const std::string& path) {
  return InputFile::open(path);
}

std::unique_ptr<ReportChannel> DiskFiles::report(const std::string& path) {
  return std::make_unique<ReportFile>(path);
}

std::unique_ptr<records::ByteSource> MemoryFiles::open_for_reading(const std::string& path) {
  const auto file = contents.find(path);
  if (file == contents.end()) return nullptr;
  return std::make_unique<records::TextSource>(file->second);
}

std::unique_ptr<ReportChannel> MemoryFiles::report(const std::string& path) {
  return std::make_unique<MemoryReport>(contents, path);
}

}  // namespace latfit
