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

// Renders one statement onto a channel.
inline void write(Channel& channel, const Format& format, std::initializer_list<Item> items) {
  channel.put(render(format, items));
}
inline void write(Channel& channel, const Format& format, std::span<const Item> items) {
  channel.put(render(format, items));
}

}  // namespace latfit::report
