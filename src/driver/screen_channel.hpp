// The screen channel: formatted text lines on the standard error stream.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "report/channel.hpp"

namespace latfit {

class ScreenChannel : public report::Channel {
 public:
  explicit ScreenChannel(std::ostream& out) : out_(out) {}

  void put(std::string_view records) override {
    out_.write(records.data(), static_cast<std::streamsize>(records.size()));
    out_.flush();
  }

 private:
  std::ostream& out_;
};

}  // namespace latfit
