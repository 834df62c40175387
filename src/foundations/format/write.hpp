// A statement written onto a channel: its records rendered and handed over in one piece.
#pragma once

#include <initializer_list>
#include <span>

#include "format/format.hpp"
#include "records/channel.hpp"

namespace latfit::format {

// The records are built in a block on the stack and handed over from there when they fit, as
// nearly every statement's do; so a statement allocates nothing and copies its records once,
// into the channel. Defined beside render (render.cpp), whose writer it shares.
void write(records::Channel& channel, const FormatView& format, std::span<const Item> items);
inline void write(records::Channel& channel, const FormatView& format,
                  std::initializer_list<Item> items) {
  write(channel, format, std::span<const Item>(items.begin(), items.size()));
}

}  // namespace latfit::format
