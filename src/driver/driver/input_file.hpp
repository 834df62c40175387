// An input file of the run (the memory file, the data file), read straight from its file
// descriptor into the line reader's chunk.
#pragma once

#include <memory>
#include <string>

#include "records/byte_source.hpp"

namespace latfit::driver {

class InputFile final : public records::ByteSource {
 public:
  // Null when the file is missing, is a directory or cannot be opened for reading; `error`,
  // when given, then receives the system's reason (EISDIR for a directory, EINVAL for a name
  // with a NUL).
  static std::unique_ptr<InputFile> open(const std::string& path, int* error = nullptr);

  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile() override;

  std::size_t read(char* into, std::size_t size) override;

 private:
  InputFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}

  std::string path_;
  int fd_;
};

}  // namespace latfit::driver
