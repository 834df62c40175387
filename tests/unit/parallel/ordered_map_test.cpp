#include "parallel/ordered_map.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace latfit::parallel {
namespace {

using std::chrono::microseconds;

// A pause of up to 200 us, fixed by the item, so that later items often finish first.
void pause_for(std::size_t item) {
  std::this_thread::sleep_for(microseconds(std::minstd_rand(static_cast<unsigned>(item))() % 200));
}

struct Squares {
  std::size_t threads, window, items;
};

class OrderKept : public ::testing::TestWithParam<Squares> {};

TEST_P(OrderKept, ResultsComeInOrderOnTheCallersThreadWithinTheWindow) {
  const Squares c = GetParam();
  const std::thread::id caller = std::this_thread::get_id();
  std::vector<std::size_t> seen;
  std::size_t pushed = 0, most_in_flight = 0;
  OrderedMap<std::size_t, std::size_t> map(
      {.threads = c.threads, .window = c.window},
      [](std::size_t& item) {
        pause_for(item);
        return item * item;
      },
      [&](std::size_t& square) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        seen.push_back(square);
      });
  for (std::size_t item = 0; item < c.items; ++item) {
    map.push(item);
    ++pushed;
    // Pushed and not yet handed back: the items the map holds.
    most_in_flight = std::max(most_in_flight, pushed - seen.size());
    ASSERT_LE(pushed - seen.size(), std::max(c.window, 2 * c.threads));
  }
  map.finish();
  ASSERT_EQ(seen.size(), c.items);
  for (std::size_t i = 0; i < c.items; ++i) ASSERT_EQ(seen[i], i * i) << i;
  // Threads that run ahead fill the window: the bound is reached, not merely kept.
  if (c.threads > 1) {
    EXPECT_EQ(most_in_flight, std::max(c.window, 2 * c.threads));
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, OrderKept,
                         ::testing::Values(Squares{1, 8, 50}, Squares{2, 4, 500},
                                           Squares{4, 16, 1000}, Squares{8, 8, 1000},
                                           Squares{3, 1, 300}));

// Counts the calls of work and the ones running, to see that none runs once the map is done.
struct Calls {
  std::atomic<int> made{0}, running{0};
  void expect_all_joined() {
    EXPECT_EQ(running.load(), 0);
    const int made_now = made.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(made.load(), made_now);
  }
};

class Failure : public ::testing::TestWithParam<std::size_t> {};

TEST_P(Failure, TheFirstItemsExceptionInOrderIsRethrownAfterTheEarlierResults) {
  const std::size_t threads = GetParam();
  // The first exception of a process finds the unwinder's tables, which under an emulator
  // takes longer than the other items take; the item's exception must be a quick one.
  try {
    throw std::runtime_error("the unwinder's tables found");
  } catch (const std::runtime_error&) {
  }
  Calls calls;
  std::vector<std::size_t> seen;
  std::vector<std::size_t> items(1000);
  for (std::size_t i = 0; i < items.size(); ++i) items[i] = i;
  try {
    ordered_map(
        {.threads = threads, .window = 1000}, std::span(items),
        [&calls](std::size_t item) {
          ++calls.made;
          ++calls.running;
          // Item 310 throws at once, item 300 late: 310 is first in time, 300 in order.
          if (item < 310) pause_for(item);
          // Those after it are slow enough that the throw, however slow (an emulator's), is
          // seen long before they could all be run.
          if (item > 310) std::this_thread::sleep_for(std::chrono::milliseconds(5));
          if (item == 300) std::this_thread::sleep_for(std::chrono::milliseconds(50));
          --calls.running;
          if (item == 300 || item == 310) throw std::runtime_error("item " + std::to_string(item));
          return item;
        },
        [&seen](std::size_t item) { seen.push_back(item); });
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "item 300");
  }
  ASSERT_EQ(seen.size(), 300u);
  for (std::size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i], i);
  calls.expect_all_joined();
  // The items not begun when 310 threw are left undone: while 300 sleeps the others would
  // otherwise run them all.
  EXPECT_LT(calls.made.load(), 400);
}

TEST_P(Failure, TheConsumersExceptionLeavesNoWorkerRunning) {
  const std::size_t threads = GetParam();
  Calls calls;
  std::size_t consumed = 0;
  std::optional<OrderedMap<int, int>> map;
  map.emplace(
      MapSettings{.threads = threads, .window = 16},
      [&calls](int& item) {
        ++calls.made;
        ++calls.running;
        pause_for(static_cast<std::size_t>(item));
        --calls.running;
        return item;
      },
      [&consumed](int& item) {
        if (item == 50) throw std::length_error("table full");
        ++consumed;
      });
  EXPECT_THROW(
      {
        for (int item = 0; item < 1000; ++item) map->push(item);
        map->finish();
      },
      std::length_error);
  EXPECT_EQ(consumed, 50u);
  map.reset();  // abandoned: the destructor joins
  calls.expect_all_joined();
}

INSTANTIATE_TEST_SUITE_P(Threads, Failure, ::testing::Values(1, 2, 8));

TEST(OrderedMap, OneThreadRunsEachItemOnTheCallersThreadAsItIsPushed) {
  const std::thread::id caller = std::this_thread::get_id();
  int started = 0, done = 0;
  OrderedMap<int, int> map(
      {.threads = 1,
       .waiting = [] { ADD_FAILURE() << "waited"; },
       .start_thread =
           [&started](std::function<void()> f) {
             ++started;
             return std::thread(std::move(f));
           }},
      [&caller](int& item) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        return item + 1;
      },
      [&done](int& item) { done = item; });
  EXPECT_EQ(map.threads(), 0u);
  map.push(41);
  EXPECT_EQ(done, 42);  // before push returns
  map.finish();
  EXPECT_EQ(started, 0);
}

TEST(OrderedMap, NoItemsConsumeNothing) {
  std::vector<int> none;
  for (const std::size_t threads : {1u, 4u})
    ordered_map(
        {.threads = threads}, std::span(none), [](int i) { return i; },
        [](int) { ADD_FAILURE() << "consumed"; });
}

TEST(OrderedMap, ThreadsThatCannotStartLeaveTheWorkToThoseThatDid) {
  for (const int can_start : {0, 2}) {
    int started = 0;
    std::vector<int> items(200), seen;
    for (int i = 0; i < 200; ++i) items[static_cast<std::size_t>(i)] = i;
    std::atomic<int> off_caller{0};
    const std::thread::id caller = std::this_thread::get_id();
    ordered_map(
        {.threads = 6,
         .window = 8,
         .start_thread =
             [&](std::function<void()> f) {
               if (started == can_start)
                 throw std::system_error(
                     std::make_error_code(std::errc::resource_unavailable_try_again));
               ++started;
               return std::thread(std::move(f));
             }},
        std::span(items),
        [&](int item) {
          if (std::this_thread::get_id() != caller) ++off_caller;
          pause_for(static_cast<std::size_t>(item));
          return -item;
        },
        [&seen](int item) { seen.push_back(item); });
    ASSERT_EQ(seen.size(), 200u) << can_start;
    for (int i = 0; i < 200; ++i) ASSERT_EQ(seen[static_cast<std::size_t>(i)], -i);
    EXPECT_EQ(started, can_start);
    EXPECT_EQ(off_caller.load(), can_start == 0 ? 0 : 200);
  }
}

TEST(OrderedMap, TheCallerIsWokenWhileItWaits) {
  const std::thread::id caller = std::this_thread::get_id();
  int wakes = 0;
  std::vector<int> items{0, 1, 2};
  ordered_map(
      {.threads = 2,
       .tick = std::chrono::milliseconds(10),
       .waiting =
           [&] {
             EXPECT_EQ(std::this_thread::get_id(), caller);
             ++wakes;
           }},
      std::span(items),
      [](int item) {
        if (item == 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return item;
      },
      [](int) {});
  EXPECT_GE(wakes, 3);
}

}  // namespace
}  // namespace latfit::parallel
