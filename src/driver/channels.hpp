// The run's output channels, and the abort path every fatal condition of the program's own
// takes: its message on the full report, then (for most) cls and the same message on the
// screen channel, then the common exit.
#pragma once

#include <initializer_list>
#include <string>

#include "console/console.hpp"
#include "format/format.hpp"
#include "records/channel.hpp"

namespace latfit {

struct Channels {
  records::Channel& full;    // <name>.KVO
  records::Channel& brief;   // <name>.KVR, the short report
  records::Channel& screen;  // text lines of the screen channel (standard error)
  console::Console& console;
  // When set, the abort messages are kept here too, to be shown again after the run.
  std::string* fatal_messages = nullptr;
};

// Thrown by abort_run; the driver catches it and takes the common exit (exit status 1).
struct RunAborted {};

enum class AbortMessage { full_report_and_screen, full_report_only };

[[noreturn]] void abort_run(Channels& channels, const format::FormatView& message,
                            std::initializer_list<format::Item> items,
                            AbortMessage where = AbortMessage::full_report_and_screen);

}  // namespace latfit
