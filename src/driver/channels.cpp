/*
 * Renders a fatal message once, so that each destination gets the same text, then leaves by
 * exception.
 */
#include "driver/channels.hpp"

namespace latfit {

void abort_run(Channels& channels, const format::FormatView& message,
               std::initializer_list<format::Item> items, AbortMessage where) {
  const std::string records = format::render(message, items);
  channels.full.put(records);
  // With full_report_only, the screen and the kept messages both stay untouched.
  if (where == AbortMessage::full_report_and_screen) {
    channels.console.cls();
    channels.screen.put(records);
    if (channels.fatal_messages != nullptr) channels.fatal_messages->append(records);
  }
  throw RunAborted{};
}

}  // namespace latfit
