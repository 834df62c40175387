#include "console/ansi_renderer.hpp"

#include <sys/ioctl.h>  // for ioctl, TIOCGWINSZ

#include <algorithm>  // for min

#include "text/cp437.hpp"

namespace latfit::console {

namespace {

constexpr std::string_view ESC = "\x1b[";

// The PC palette numbers blue as 1 and red as 4, ANSI the other way round.
int ansi_colour(int pc_colour) {
  return ((pc_colour & 1) << 2) | (pc_colour & 2) | ((pc_colour & 4) >> 2);
}

// Where a drawing's bytes are built: a std::string, or a fixed buffer in a signal handler,
// which may not allocate (what does not fit is dropped).
struct FixedBuffer {
  char* data;
  std::size_t capacity;
  std::size_t size = 0;

  FixedBuffer& operator+=(std::string_view bytes) {
    const std::size_t n = std::min(bytes.size(), capacity - size);
    for (std::size_t i = 0; i < n; ++i) data[size++] = bytes[i];
    return *this;
  }
  FixedBuffer& operator+=(char c) { return *this += std::string_view(&c, 1); }
};

template <class Out>
void append_number(int value, Out& out) {
  char digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (n > 0) out += digits[--n];
}

template <class Out>
void move_to(int row, int column, Out& out) {
  out += ESC;
  append_number(row + 1, out);
  out += ';';
  append_number(column + 1, out);
  out += 'H';
}

template <class Out>
void append_attribute(std::uint8_t attribute, Out& out) {
  const int foreground = attribute & 0x0F, background = (attribute >> 4) & 0x07;
  out += ESC;
  out += "0;";
  append_number((foreground < 8 ? 30 : 90) + ansi_colour(foreground & 7), out);
  out += ';';
  append_number(40 + ansi_colour(background), out);
  if ((attribute & 0x80) != 0) out += ";5";
  out += 'm';
}

}  // namespace

std::optional<TerminalSize> terminal_size(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return std::nullopt;
  }
  return TerminalSize{size.ws_row, size.ws_col};
}

std::optional<TerminalSize> drawing_terminal_size(int fd, const char* term) {
  if (term == nullptr || *term == '\0' || std::string_view(term) == "dumb") return std::nullopt;
  return terminal_size(fd);
}

AnsiRenderer::AnsiRenderer(TextOutput& out, TerminalSize size) : out_(out), size_(size) {}

void AnsiRenderer::begin() {
  if (active_) return;
  active_ = true;
  shown_valid_ = false;
  attribute_ = -1;
  parked_.reset();
  bell_ = false;
  out_.write("\x1b[?1049h");
}

void AnsiRenderer::end() {
  if (!active_) return;
  active_ = false;
  out_.write("\x1b[0m\x1b[2J\x1b[?1049l");
}

// Sounded by the flush that ends the operation, so a beep costs no write of its own.
void AnsiRenderer::bell() {
  if (active_) bell_ = true;
}

void AnsiRenderer::select_attribute(std::uint8_t attribute, std::string& out) {
  if (attribute == attribute_) return;
  attribute_ = attribute;
  append_attribute(attribute, out);
}

void AnsiRenderer::draw_cells(const Console& console, std::string& out) {
  const int rows = std::min(Console::ROWS, size_.rows);
  const int columns = std::min(console.columns(), size_.columns);
  const int page = console.active_page();
  for (int row = 0; row < rows; ++row) {
    int column = 0;
    while (column < columns) {
      const auto changed = [&](int c) {
        return !shown_valid_ ||
               console.cell(row, c, page) !=
                   shown_[static_cast<std::size_t>(row * Console::MAX_COLUMNS + c)];
      };
      if (!changed(column)) {
        ++column;
        continue;
      }
      // One address per run of changed cells; the run stops at the terminal's width, so
      // the terminal never wraps a line on its own.
      move_to(row, column, out);
      for (; column < columns && changed(column); ++column) {
        const Cell& cell = console.cell(row, column, page);
        select_attribute(cell.attribute, out);
        out += text::glyph_utf8(cell.character);
        shown_[static_cast<std::size_t>(row * Console::MAX_COLUMNS + column)] = cell;
      }
    }
  }
  shown_valid_ = true;
}

void AnsiRenderer::flush(const Console& console) {
  if (active_) {
    std::string out;
    draw_cells(console, out);
    // Leave the terminal cursor where the console's is, as the PC screen shows it.
    const Console::Cursor cursor = console.cursor(console.active_page());
    const bool fits = cursor.row < size_.rows && cursor.column < size_.columns;
    if (!out.empty() || parked_ != cursor) {
      if (fits) {
        move_to(cursor.row, cursor.column, out);
        parked_ = cursor;
      } else {
        parked_.reset();
      }
    }
    if (bell_) out.insert(0, 1, '\a');
    bell_ = false;
    out_.write(out);
  }
}

}  // namespace latfit::console

namespace latfit::console {

std::size_t AnsiRenderer::redraw(char* into, std::size_t capacity) const noexcept {
  FixedBuffer out{into, capacity};
  if (!active_) return 0;
  out += "\x1b[?1049h";
  if (shown_valid_) {
    const int rows = std::min(Console::ROWS, size_.rows);
    const int columns = std::min(Console::MAX_COLUMNS, size_.columns);
    int attribute = -1;
    for (int row = 0; row < rows; ++row) {
      move_to(row, 0, out);
      for (int column = 0; column < columns; ++column) {
        const Cell& cell = shown_[static_cast<std::size_t>(row * Console::MAX_COLUMNS + column)];
        if (cell.attribute != attribute) append_attribute(cell.attribute, out);
        attribute = cell.attribute;
        out += text::glyph_utf8(cell.character);
      }
    }
    // Left as the next flush expects the terminal to be.
    if (attribute_ >= 0 && attribute_ != attribute)
      append_attribute(static_cast<std::uint8_t>(attribute_), out);
    if (attribute_ < 0) out += "\x1b[0m";
  }
  if (parked_) move_to(parked_->row, parked_->column, out);
  return out.size;
}

}  // namespace latfit::console
