// In-memory channels for testing one step, and the text a list of records makes on them.
#pragma once

#include <string>
#include <vector>

#include "console/console.hpp"
#include "driver/channels.hpp"
#include "records/channel.hpp"

namespace latfit::support {

struct StepChannels {
  records::StringChannel full, brief, screen;
  console::Console console;
  Channels channels{full, brief, screen, console};

  StepChannels() = default;
  // A copy writes to its own channels, not to those of the original.
  StepChannels(const StepChannels& other)
      : full(other.full), brief(other.brief), screen(other.screen), console(other.console) {}
  StepChannels& operator=(const StepChannels&) = delete;
};

// The records as a channel receives them, each ending in CR LF.
inline std::string crlf_lines(const std::vector<std::string>& records) {
  std::string text;
  for (const std::string& record : records) text += record + "\r\n";
  return text;
}

}  // namespace latfit::support
