/*
 * Holds the sine taken over many floats at once to the bits of the one-value sin_rounded, which
 * serves as the reference throughout. One test sweeps the fast range by counting through float bit
 * patterns on several threads, which share just two atomics for their findings. The other runs a
 * short list of special values at every length from empty to full, so that the ends of the input
 * are covered too. On x86-64 the lane functions are also called directly; elsewhere the span
 * overload is what gets compared.
 */
#include "numeric/sine.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <limits>
#include <thread>
#include <vector>

namespace latfit::numeric {
namespace {

// Every float of [-4, 4] (2.2e9 of them) in blocks, split over the machine's threads, through
// each way of taking many at a time against one library call each; under the sanitizers, which
// run it some twenty times slower, a block in 61.
TEST(SinRounded, ManyAtATimeIsOneAtATimeForEveryFloatOfTheFastRange) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_UNDEFINED__)
  constexpr std::uint32_t kEvery = 61;
#else
  constexpr std::uint32_t kEvery = 1;
#endif
  constexpr std::uint32_t kBlock = 1024;
  // 0x40800000 / 1024 is 1056768, and the one added is the block that begins at 4.0f itself, so
  // the sweep runs 1023 floats past 4.
  constexpr std::uint32_t kBlocks = 0x40800000u / kBlock + 1;  // up to the bits of 4.0f
  using Way = void (*)(std::span<const float>, std::span<float>);
#if defined(__x86_64__)
  std::vector<Way> ways = {sine_detail::sin_rounded_two_lanes};
  // Asked at run time, because calling the four-lane code on a processor without AVX2 would stop
  // the test with an illegal instruction.
  if (sine_detail::has_four_lanes())
    ways.push_back(sine_detail::sin_rounded_four_lanes);
  else
    std::cout << "no AVX2 here: four lanes not compared\n";
#else
  // The cast picks the span overload from the one-value function of the same name.
  const std::vector<Way> ways = {static_cast<Way>(sin_rounded)};  // the library's, element-wise
#endif
  // hardware_concurrency may return 0 when the count is unknown; the clamp still leaves one
  // thread.
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  std::atomic<std::uint64_t> differing{0};
  std::atomic<std::uint32_t> an_example{0};
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    // t is copied because the loop changes it while the thread runs; the rest is shared by
    // reference and outlives the threads, which are joined below.
    pool.emplace_back([&, t] {
      std::array<float, kBlock> x, many;
      std::array<std::uint32_t, kBlock> one;
      std::uint64_t found = 0;
      const auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
      // Threads take interleaved blocks: with 8 threads and kEvery 1, thread 3 takes 3, 11, 19 and
      // so on, so no block is done twice.
      for (std::uint32_t block = t * kEvery; block < kBlocks; block += threads * kEvery) {
        for (const std::uint32_t sign : {0u, 0x80000000u}) {
          for (std::uint32_t i = 0; i < kBlock; ++i) {
            x[i] = std::bit_cast<float>((block * kBlock + i) | sign);
            one[i] = bits(sin_rounded(x[i]));
          }
          for (const Way way : ways) {
            way(x, many);
            // Only a mismatch reaches found++, so each thread records its first differing
            // argument.
            for (std::uint32_t i = 0; i < kBlock; ++i)
              if (bits(many[i]) != one[i] && found++ == 0) an_example = bits(x[i]);
          }
        }
      }
      differing += found;
    });
  }
  for (std::thread& thread : pool) thread.join();
  EXPECT_EQ(differing.load(), 0u) << "for example at " << std::bit_cast<float>(an_example.load());
}

// Beyond the fast range, at zeros, NaN and infinities, and in a tail shorter than the blocks.
TEST(SinRounded, ManyAtATimeOutsideTheFastRangeAndInShortTails) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const std::vector<float> x = {4.0000005f,
                                -4.0000005f,
                                6.2831855f,
                                1e6f,
                                -3e38f,
                                kInf,
                                -kInf,
                                std::numeric_limits<float>::denorm_min(),
                                -0.0f,
                                0.0f,
                                std::numeric_limits<float>::quiet_NaN(),
                                3.1415927f,
                                1.5707964f};
  for (std::size_t n = 0; n <= x.size(); ++n) {
    // No sine is 7, so an element left unwritten shows up.
    std::vector<float> y(n, 7.0f);
    sin_rounded(std::span(x.data(), n), y);
#if defined(__x86_64__)
    std::vector<float> two(n, 7.0f);
    sine_detail::sin_rounded_two_lanes(std::span(x.data(), n), two);
    // An empty vector may have a null data pointer, which memcmp must not be given even for zero
    // bytes.
    if (n > 0) {
      EXPECT_EQ(std::memcmp(y.data(), two.data(), n * sizeof(float)), 0);
    }
#endif
    for (std::size_t i = 0; i < n; ++i) {
      SCOPED_TRACE(x[i]);
      // Only NaN arguments are excused from matching bits; the infinities must still agree with
      // the one-value call bit for bit.
      if (std::isnan(x[i]))
        EXPECT_TRUE(std::isnan(y[i]));
      else
        EXPECT_EQ(std::bit_cast<std::uint32_t>(y[i]),
                  std::bit_cast<std::uint32_t>(sin_rounded(x[i])));
    }
  }
}

}  // namespace
}  // namespace latfit::numeric
