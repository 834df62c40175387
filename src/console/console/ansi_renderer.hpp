// Shows the console on an ANSI/VT terminal: the alternate screen, cursor addressing, SGR
// colours and UTF-8 glyphs, redrawing only the cells that changed since the last flush.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "console/console.hpp"
#include "console/renderer.hpp"
#include "console/text_output.hpp"

namespace latfit::console {

struct TerminalSize {
  int rows = Console::ROWS;
  int columns = Console::MAX_COLUMNS;
};

// The size of the terminal on a file descriptor; nullopt when it is no terminal (or
// reports no size).
std::optional<TerminalSize> terminal_size(int fd);
// The same for a terminal the screen can be drawn on: `term` (the value of TERM) names a
// type that moves the cursor. Unset, empty or "dumb": nullopt, and no escape is written.
std::optional<TerminalSize> drawing_terminal_size(int fd, const char* term);

class AnsiRenderer final : public Renderer {
 public:
  // Draws on `out`, clipped to a terminal of `size`: what lies beyond it is not drawn.
  explicit AnsiRenderer(TextOutput& out, TerminalSize size = {});
  ~AnsiRenderer() override { end(); }
  AnsiRenderer(const AnsiRenderer&) = delete;
  AnsiRenderer& operator=(const AnsiRenderer&) = delete;

  // Switch to the terminal's alternate screen; the next flush draws every visible cell.
  void begin();
  // Clear and leave the alternate screen, giving the user's screen back as it was.
  void end();

  void flush(const Console& console) override;
  void bell() override;

  // The bytes that enter the alternate screen again and draw what it showed, with the
  // terminal left as the next flush expects; for a terminal given back while the process was
  // stopped. Written into `into` (what does not fit is dropped); returns how many. Safe in a
  // signal handler: it neither allocates nor locks. Nothing while the screen is not shown.
  std::size_t redraw(char* into, std::size_t capacity) const noexcept;

 private:
  void draw_cells(const Console& console, std::string& out);
  void select_attribute(std::uint8_t attribute, std::string& out);

  TextOutput& out_;
  TerminalSize size_;
  bool active_ = false;
  bool bell_ = false;  // a beep waiting for the operation's flush
  // What the terminal shows, so unchanged cells are not sent again.
  std::array<Cell, Console::ROWS * Console::MAX_COLUMNS> shown_{};
  bool shown_valid_ = false;
  int attribute_ = -1;  // the terminal's current drawing attribute, -1 when unknown
  std::optional<Console::Cursor> parked_;  // where the terminal cursor was left
};

}  // namespace latfit::console
