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

// Renders one statement onto a channel. The records are built in one buffer kept for the
// thread, so a statement allocates nothing once the buffer has grown; a channel that writes
// a statement of its own while it takes one gets a fresh string.
inline void write(Channel& channel, const FormatView& format, std::span<const Item> items) {
  thread_local std::string buffer;
  thread_local bool in_use = false;
  if (in_use) {
    channel.put(render(format, items));
    return;
  }
  struct Claim {
    explicit Claim(bool& flag) : flag_(flag) { flag_ = true; }
    ~Claim() { flag_ = false; }
    bool& flag_;
  } claim(in_use);
  buffer.clear();
  render(buffer, format, items);
  channel.put(buffer);
}
inline void write(Channel& channel, const FormatView& format, std::initializer_list<Item> items) {
  write(channel, format, std::span<const Item>(items.begin(), items.size()));
}

}  // namespace latfit::report
