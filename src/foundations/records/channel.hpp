// An output channel receives whole records (each ending in CR LF).
#pragma once

#include <string>
#include <string_view>

namespace latfit::records {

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

}  // namespace latfit::records
