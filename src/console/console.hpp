// An in-memory PC text screen of 25 rows of (character, attribute) cells, with the
// operations the program draws with. Characters are code-page-437 bytes; the attribute has
// the foreground in bits 0-3, the background in bits 4-6 and blink in bit 7.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace latfit::console {

class Renderer;

struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 7;
};

class Console {
 public:
  static constexpr int ROWS = 25;
  static constexpr int MAX_COLUMNS = 80;

  // A display in the given video mode (3: 80-column colour text) with `columns` columns.
  explicit Console(int mode = 3, int columns = MAX_COLUMNS);

  // Shown on a real terminal by a renderer; none by default.
  void set_renderer(Renderer* renderer) { renderer_ = renderer; }

  // The operations the program calls.
  void cls();
  void beepit();
  void RAMT(int left, int top, int right, int bottom, int colour);
  void LOCATE(int column, int row, int colour, std::string_view text, int count);

  // The lower operations; status 0 means done.
  void putcur(int row, int column, int page, int& status);
  void scroll(int direction, int lines, int top, int left, int bottom, int right, int blank,
              int& status);
  void wchars(int page, std::string_view text, int count, int foreground, int background, int blink,
              int& status);

  int mode() const { return mode_; }
  int columns() const { return columns_; }
  const Cell& cell(int row, int column) const { return cells_[row * MAX_COLUMNS + column]; }
  struct Cursor {
    int row = 0, column = 0;
  };
  Cursor cursor(int page = 0) const { return cursors_[page]; }

 private:
  int mode_;
  int columns_;
  std::array<Cell, ROWS * MAX_COLUMNS> cells_{};
  std::array<Cursor, 8> cursors_{};
  Renderer* renderer_ = nullptr;
};

// Writes the pattern n times from the start of the destination when n and length are > 0.
void filstg(std::span<char> destination, int n, std::string_view pattern, int length);

}  // namespace latfit::console
