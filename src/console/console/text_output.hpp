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

// A file descriptor, written unbuffered. A failed write is kept, not reported: the caller
// says so where it can (standard error cannot report its own).
class DescriptorOutput final : public TextOutput {
 public:
  explicit DescriptorOutput(int fd) : fd_(fd) {}
  void write(std::string_view bytes) override;
  // The errno of the first write the system refused, or 0.
  int error() const { return error_; }

 private:
  int fd_;
  int error_ = 0;
};

}  // namespace latfit::console
