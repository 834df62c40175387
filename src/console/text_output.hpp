// Where the screen's bytes go: standard error (the terminal's drawing, or the screen
// channel's lines) for the program, a string for tests.
#pragma once

#include <string>
#include <string_view>

namespace latfit::console {

class TextOutput {
 public:
  virtual ~TextOutput() = default;
  // The bytes are passed on at once: nothing waits in a buffer for a later write.
  virtual void write(std::string_view bytes) = 0;
};

class StringOutput final : public TextOutput {
 public:
  void write(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

// A file descriptor, written unbuffered. A failure is dropped: standard error is where it
// would have been reported.
class DescriptorOutput final : public TextOutput {
 public:
  explicit DescriptorOutput(int fd) : fd_(fd) {}
  void write(std::string_view bytes) override;

 private:
  int fd_;
};

// Writes every byte to `fd`, going on after a partial or interrupted write. Returns 0, or
// the errno of the write that failed.
int write_all(int fd, std::string_view bytes);

}  // namespace latfit::console
