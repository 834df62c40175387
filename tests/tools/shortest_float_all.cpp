// Checks exporting::write_shortest against std::to_chars for every float, on all cores:
// build the target latfit_shortest_float_all and run it (about a minute on 12 cores).
#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "export/shortest_float.hpp"

// Splits all 2^32 float bit patterns among the threads and compares both writers on the finite
// ones. Two results agree when length and bytes match; neither writer is asked for a terminating
// zero. The threads share only the atomic differ, which is read for the total after every join,
// and one difference is enough for exit code 1.
int main() {
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::atomic<std::uint64_t> differ{0};
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t)
    pool.emplace_back([&differ, threads, t] {
      // The counter has 64 bits because a 32-bit one would wrap before reaching 2^32 and never end
      // the loop.
      for (std::uint64_t bits = t; bits < (1ULL << 32); bits += threads) {
        const float x = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        if (x != x || x - x != 0.0f) continue;  // NaN, infinity
        char want[64], got[latfit::exporting::kShortestFloatRoom];
        const char* want_end = std::to_chars(want, want + sizeof want, x).ptr;
        const char* got_end = latfit::exporting::write_shortest(got, x);
        if (want_end - want != got_end - got ||
            std::memcmp(want, got, static_cast<std::size_t>(want_end - want)) != 0) {
          // fetch_add returns the count before this one, so 20 differences are printed while the
          // rest are still counted.
          if (differ.fetch_add(1) < 20)
            std::printf("%08llx: to_chars %.*s, write_shortest %.*s\n",
                        static_cast<unsigned long long>(bits), static_cast<int>(want_end - want),
                        want, static_cast<int>(got_end - got), got);
        }
      }
    });
  for (std::thread& thread : pool) thread.join();
  std::printf("%llu floats differ\n", static_cast<unsigned long long>(differ.load()));
  return differ.load() == 0 ? 0 : 1;
}
