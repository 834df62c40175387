// Channels that catch what the listing writes.
#pragma once

#include <string>
#include <string_view>

#include "listing/listing.hpp"
#include "records/channel.hpp"

namespace latfit::fixtures {

struct Reports {
  records::StringChannel full, brief, screen;
  listing::Channels channels{full, brief, screen};

  Reports() = default;
  Reports(const Reports&) = delete;
  Reports& operator=(const Reports&) = delete;
};

// Keeps its text, and puts its tag in a log shared with other channels for every
// statement it receives, so that the log shows the order across channels.
class TaggedChannel : public records::StringChannel {
 public:
  TaggedChannel(char tag, std::string& log) : tag_(tag), log_(log) {}
  void put(std::string_view records) override {
    log_ += tag_;
    StringChannel::put(records);
  }

 private:
  char tag_;
  std::string& log_;
};

// The three channels of a run, tagged F (full report), B (brief report) and S (screen).
struct TaggedReports {
  std::string log;
  TaggedChannel full{'F', log}, brief{'B', log}, screen{'S', log};
  listing::Channels channels{full, brief, screen};

  TaggedReports() = default;
  TaggedReports(const TaggedReports&) = delete;
  TaggedReports& operator=(const TaggedReports&) = delete;
};

}  // namespace latfit::fixtures
