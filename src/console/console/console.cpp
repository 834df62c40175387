#include "console/console.hpp"

#include <algorithm>  // for clamp, min, max
#include <cstdint>
#include <limits>

#include "console/renderer.hpp"

namespace latfit::console {

namespace {

constexpr std::uint8_t BLINK = 0x80;
constexpr char VERTICAL = '\xBA';
constexpr char HORIZONTAL = '\xCD';
constexpr char TOP_LEFT = '\xC9', TOP_RIGHT = '\xBB';
constexpr char BOTTOM_LEFT = '\xC8', BOTTOM_RIGHT = '\xBC';

// The 1-based coordinate of a 0-based one; saturates, since INT_MAX is off screen anyway.
int one_based(int index) {
  return index == std::numeric_limits<int>::max() ? index : index + 1;
}

}  // namespace

ModeLimits mode_limits(int mode) {
  switch (mode) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 7:
    case 13:
      return {8, 16};
    case 4:
    case 5:
      return {1, 4};
    // Two pages on the video service that carries the mode-6 signature; there is none
    // here, so only page 0.
    case 6:
      return {1, 2};
    case 14:
      return {4, 16};
    case 15:
      return {2, 4};
    case 16:
      return {2, 16};
    default:
      return {0, 0};  // modes 8-12 have no page; nor has any mode not listed
  }
}

bool is_text_mode(int mode) {
  return (mode >= 0 && mode <= 3) || mode == 7;
}

Console::Console(int mode, int columns)
    : mode_(mode), columns_(std::clamp(columns, 1, MAX_COLUMNS)) {}

Console::Operation::~Operation() {
  if (--console_.depth_ == 0 && console_.renderer_ != nullptr) {
    console_.renderer_->flush(console_);
  }
}

void Console::blank_window(int top, int left, int bottom, int right, std::uint8_t attribute) {
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      at(active_page(), row, column) = Cell{' ', attribute};
    }
  }
}

void Console::cls() {
  Operation operation(*this);
  const std::uint8_t blank = is_text_mode(mode_) ? 7 : 0;
  blank_window(0, 0, ROWS - 1, columns_ - 1, blank);
  cursors_[static_cast<std::size_t>(active_page())] = Cursor{0, 0};
}

void Console::beepit() {
  Operation operation(*this);
  ++beeps_;
  if (renderer_ != nullptr) renderer_->bell();
}

void Console::putcur(int row, int column, int page, int& status) {
  Operation operation(*this);
  // Row and column are 1-based here; the difference cannot overflow for any int.
  const long long row_index = static_cast<long long>(row) - 1;
  const long long column_index = static_cast<long long>(column) - 1;
  // A negative page is refused like one above the last: there is no cursor to place.
  if (page < 0 || page > mode_limits(mode_).pages - 1 || mode_ >= 128) {
    status = 2;
  } else if (row_index < 0 || column_index < 0 || column_index >= columns_ || row_index >= ROWS) {
    status = 1;
  } else {
    cursors_[static_cast<std::size_t>(page)] =
        Cursor{static_cast<int>(row_index), static_cast<int>(column_index)};
    status = 0;
  }
}

void Console::scroll(int direction, int lines, int top, int left, int bottom, int right, int blank,
                     int& status) {
  Operation operation(*this);
  const auto outside = [](int value, int last) { return value < 1 || value > last; };
  if (direction == 0) {
    status = 0;
  } else if (lines < 0) {
    status = 1;
  } else if (outside(top, ROWS)) {
    status = 2;
  } else if (outside(left, columns_)) {
    status = 3;
  } else if (outside(bottom, ROWS)) {
    status = 4;
  } else if (outside(right, columns_)) {
    status = 5;
  } else if (bottom < top) {
    status = 6;
  } else if (lines > bottom - top + 1) {
    status = 1;
  } else if (right < left) {
    status = 7;
  } else {
    const int first = top - 1, last = bottom - 1, from = left - 1, to = right - 1;
    const auto attribute = static_cast<std::uint8_t>(blank);  // the attribute is a byte
    const int height = last - first + 1;
    if (lines == 0 || lines == height) {
      blank_window(first, from, last, to, attribute);
    } else {
      // Rows move towards the scrolling side; the rows freed on the other side are blanked.
      const bool up = direction > 0;
      for (int step = 0; step < height - lines; ++step) {
        const int target = up ? first + step : last - step;
        const int source = up ? target + lines : target - lines;
        for (int column = from; column <= to; ++column) {
          at(active_page(), target, column) = at(active_page(), source, column);
        }
      }
      if (up) {
        blank_window(last - lines + 1, from, last, to, attribute);
      } else {
        blank_window(first, from, first + lines - 1, to, attribute);
      }
    }
    status = 0;
  }
}

void Console::wchars(int page, std::string_view text, int count, int foreground, int background,
                     int blink, int& status) {
  Operation operation(*this);
  const ModeLimits limits = mode_limits(mode_);
  if (page < 0 || page > limits.pages - 1) {
    status = 1;
    return;
  }
  if (count == 0) {
    status = 0;
    return;
  }
  if (foreground < 0 || foreground > limits.colours - 1) {
    status = 2;
    return;
  }
  int attribute = foreground + (blink != 0 ? BLINK : 0);
  if (is_text_mode(mode_)) {
    if (background < 0 || background > 7) {
      status = 3;
      return;
    }
    attribute += background * 16;
  }
  // Without the mode-6 signature a foreground of 0 shows blanks instead of the text.
  const bool blanks_only = mode_ == 6 && foreground == 0;
  // A count beyond the text writes the text only: there is nothing more to read.
  const auto written = std::min(static_cast<std::size_t>(std::max(count, 0)), text.size());
  Cursor& cursor = cursors_[static_cast<std::size_t>(page)];
  for (std::size_t i = 0; i < written; ++i) {
    const auto character = static_cast<std::uint8_t>(blanks_only ? ' ' : text[i]);
    at(page, cursor.row, cursor.column) = Cell{character, static_cast<std::uint8_t>(attribute)};
    // The cursor wraps to the next row and from the bottom right to the top left; the
    // screen never scrolls.
    if (++cursor.column >= columns_) {
      cursor.column = 0;
      if (++cursor.row >= ROWS) cursor.row = 0;
    }
  }
  status = 0;
}

void Console::LOCATE(int column, int row, int colour, std::string_view text, int count) {
  Operation operation(*this);
  int foreground = 0, background = 0, blink = 0;
  if (colour >= 100) {
    foreground = colour - 100;
    blink = 1;
  } else if (colour >= 0) {
    foreground = colour;
  } else {
    // -INT_MIN does not exist; any such background is out of range all the same.
    background =
        colour == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -colour;
  }
  int status = 0;  // the statuses are not looked at
  putcur(one_based(row), one_based(column), 0, status);
  wchars(0, text, count, foreground, background, blink, status);
}

void Console::RAMT(int left, int top, int right, int bottom, int colour) {
  Operation operation(*this);
  std::array<char, MAX_COLUMNS> line{};
  const long long width = static_cast<long long>(right) - left + 1;
  const int edge = static_cast<int>(std::clamp(width, 0LL, static_cast<long long>(MAX_COLUMNS)));
  int status = 0;  // the statuses are not looked at

  scroll(1, 0, one_based(top), one_based(left), one_based(bottom), one_based(right), 7, status);

  const std::string_view bar(&VERTICAL, 1);
  for (long long row = static_cast<long long>(top) + 1; row <= static_cast<long long>(bottom) - 1;
       ++row) {
    putcur(static_cast<int>(row + 1), one_based(left), 0, status);
    wchars(0, bar, 1, colour, 0, 0, status);
    putcur(static_cast<int>(row + 1), one_based(right), 0, status);
    wchars(0, bar, 1, colour, 0, 0, status);
  }

  // An edge of one character keeps only its right corner, as the line is built left to right.
  const auto draw_edge = [&](int row, char first, char last) {
    if (edge > 0) {
      line[0] = first;
      filstg(std::span(line).subspan(1), edge - 2, std::string_view(&HORIZONTAL, 1), 1);
      line[static_cast<std::size_t>(edge - 1)] = last;
    }
    putcur(one_based(row), one_based(left), 0, status);
    wchars(0, std::string_view(line.data(), static_cast<std::size_t>(edge)), edge, colour, 0, 0,
           status);
  };
  draw_edge(top, TOP_LEFT, TOP_RIGHT);
  draw_edge(bottom, BOTTOM_LEFT, BOTTOM_RIGHT);
}

void filstg(std::span<char> destination, int n, std::string_view pattern, int length) {
  if (n <= 0 || length <= 0) return;
  const auto stride = static_cast<std::size_t>(length);
  const auto total = std::min(static_cast<std::size_t>(n) * stride, destination.size());
  for (std::size_t i = 0; i < total; ++i) {
    const std::size_t k = i % stride;
    destination[i] = k < pattern.size() ? pattern[k] : ' ';
  }
}

}  // namespace latfit::console
