// The progress line's text for a series: the count, the problems a second and the time left
// in the unit that suits it.
#include "program/progress_line.hpp"

#include <gtest/gtest.h>

namespace latfit::program {
namespace {

TEST(SeriesProgressText, GivesTheRateAndTheTimeLeft) {
  const struct {
    std::size_t done;
    std::optional<std::size_t> total;
    double seconds;
    const char* want;
  } cases[] = {
      {0, 10, 0.0, "latfit  0/10"},
      {3, 10, 0.0, "latfit  3/10"},
      {5, 10, 1.0, "latfit  5/10  5.0 problems/s  1.0 s left"},
      {10000, 1000000, 0.5, "latfit  10000/1000000  20000 problems/s  49.5 s left"},
      {10, 2000, 1.0, "latfit  10/2000  10 problems/s  3 min 19 s left"},
      {100, 100000, 1.0, "latfit  100/100000  100 problems/s  16 min 39 s left"},
      {1, 100000, 1.0, "latfit  1/100000  1.0 problems/s  27 h 47 min left"},
      {10, 10, 2.0, "latfit  10/10  5.0 problems/s  0.0 s left"},
      // A manifest read only once: no total, so no time left.
      {7, std::nullopt, 2.0, "latfit  7  3.5 problems/s"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(series_progress_text(c.done, c.total, c.seconds), c.want)
        << c.done << " in " << c.seconds << " s";
  }
}

}  // namespace
}  // namespace latfit::program
