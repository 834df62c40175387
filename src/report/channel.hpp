// An output channel receives whole records (each ending in CR LF).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "report/format.hpp"

namespace latfit::report {

class Channel {
 public:
  virtual ~Channel() = default;
  virtual void put(std::string_view records) = 0;
};

// A channel kept in memory, for tests and for building text.
class StringChannel : public Channel {
 public:
  void put(std::string_view records) override { text.append(records); }
  std::string text;
};

// Renders one statement onto a channel in one piece. The records are built in a block on
// the stack and handed over from there when they fit, as nearly every statement's do; so a
// statement allocates nothing and copies its records once, into the channel.
void write(Channel& channel, const FormatView& format, std::span<const Item> items);
inline void write(Channel& channel, const FormatView& format, std::initializer_list<Item> items) {
  write(channel, format, std::span<const Item>(items.begin(), items.size()));
}

}  // namespace latfit::report
