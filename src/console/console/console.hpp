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

  friend bool operator==(const Cell&, const Cell&) = default;
};

// What a display mode offers: pages 0 .. pages - 1 and foregrounds 0 .. colours - 1.
struct ModeLimits {
  int pages = 0;
  int colours = 0;
};
ModeLimits mode_limits(int mode);
bool is_text_mode(int mode);

class Console {
 public:
  static constexpr int ROWS = 25;
  static constexpr int MAX_COLUMNS = 80;
  static constexpr int MAX_PAGES = 8;

  // A display in the given video mode (3: 80-column colour text) with `columns` columns
  // (held to 1 .. 80), every cell blank in light grey, every cursor at the top left.
  explicit Console(int mode = 3, int columns = MAX_COLUMNS);

  // Shown on a real terminal by a renderer; none by default. Not owned.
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
  // Nothing switches pages, so the page shown is always page 0.
  int active_page() const { return 0; }
  const Cell& cell(int row, int column, int page = 0) const {
    return pages_[static_cast<std::size_t>(page)][index(row, column)];
  }
  struct Cursor {
    int row = 0, column = 0;
    friend bool operator==(const Cursor&, const Cursor&) = default;
  };
  Cursor cursor(int page = 0) const { return cursors_[static_cast<std::size_t>(page)]; }
  // How many times beepit has sounded.
  int beeps() const { return beeps_; }

 private:
  using Page = std::array<Cell, ROWS * MAX_COLUMNS>;

  // Scopes one public operation; the outermost one tells the renderer when it ends.
  class Operation {
   public:
    explicit Operation(Console& console) : console_(console) { ++console_.depth_; }
    ~Operation();
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

   private:
    Console& console_;
  };

  static std::size_t index(int row, int column) {
    return static_cast<std::size_t>(row * MAX_COLUMNS + column);
  }
  Cell& at(int page, int row, int column) {
    return pages_[static_cast<std::size_t>(page)][index(row, column)];
  }
  // Blanks rows top..bottom, columns left..right (0-based, inclusive) of the active page.
  void blank_window(int top, int left, int bottom, int right, std::uint8_t attribute);

  int mode_;
  int columns_;
  std::array<Page, MAX_PAGES> pages_{};
  std::array<Cursor, MAX_PAGES> cursors_{};
  Renderer* renderer_ = nullptr;
  int depth_ = 0;
  int beeps_ = 0;
};

// Writes the pattern's first `length` characters n times from the start of the
// destination when n and length are > 0. Nothing is written past the destination, and a
// pattern shorter than `length` counts as filled with blanks.
void filstg(std::span<char> destination, int n, std::string_view pattern, int length);

}  // namespace latfit::console
