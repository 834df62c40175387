// work(item) for a stream of items on worker threads, the results handed back in the items'
// order on the caller's thread as soon as every earlier one is, with at most `window` items in
// flight whatever the stream's length.
//
//   parallel::OrderedMap<Row, Line> map({.threads = jobs, .window = 64 * jobs},
//                                       [](Row& row) { return solve_row(row); },
//                                       [&](Line& line) { table.put(line); });
//   while (reader.next(row)) map.push(std::move(row));
//   map.finish();
//
// or, for items at hand, parallel::ordered_map(settings, std::span(items), work, consume).
//
// One thread (or none) runs each item on the caller's thread as it is pushed: no thread is
// started. Items are claimed in order by an atomic counter and marked done in their slot of a
// ring, so no lock is taken for an item: a worker sleeps only when every item pushed is
// claimed, and the caller only on a full ring (for a quarter of it) or at the end.
//
// An exception thrown by work(item) is rethrown by push or finish, once every earlier result
// has been consumed and every worker joined; the items not yet begun are then left undone.
// The exception rethrown is always the first item's in order that threw, whatever the timing.
// An exception from the consumer, or an abandoned map, also joins the workers (in the
// destructor) and leaves the items not begun undone.
#pragma once

#include <algorithm>  // for max
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <system_error>
#include <thread>
#include <type_traits>  // for invoke_result_t
#include <utility>
#include <vector>

namespace latfit::parallel {

struct MapSettings {
  // The worker threads; 0 or 1 runs every item on the caller's thread.
  std::size_t threads = 1;
  // The most items pushed and not yet consumed; at least 2 a thread is kept.
  std::size_t window = 64;
  // While the caller waits, `waiting` is called each time this passes without a result.
  std::chrono::milliseconds tick{100};
  std::function<void()> waiting = {};
  // Starts a worker; std::thread when empty. Fewer threads than asked for (it throws
  // std::system_error) share the items; none at all: the caller's thread runs them.
  std::function<std::thread(std::function<void()>)> start_thread = {};
};

template <class In, class Out>
class OrderedMap {
 public:
  using Work = std::function<Out(In&)>;
  using Consume = std::function<void(Out&)>;

  OrderedMap(MapSettings settings, Work work, Consume consume)
      : settings_(std::move(settings)),
        window_(std::max(settings_.window, 2 * settings_.threads)),
        work_(std::move(work)),
        consume_(std::move(consume)) {
    if (settings_.threads <= 1) return;
    slots_ = std::make_unique<Slot[]>(window_);
    threads_.reserve(settings_.threads);
    try {
      for (std::size_t k = 0; k < settings_.threads; ++k) {
        auto loop = [this] { work_loop(); };
        threads_.push_back(settings_.start_thread ? settings_.start_thread(loop)
                                                  : std::thread(loop));
      }
    } catch (const std::system_error&) {
      // Those that started share the items; with none, push runs them here.
    }
  }

  OrderedMap(const OrderedMap&) = delete;
  OrderedMap& operator=(const OrderedMap&) = delete;

  ~OrderedMap() { stop(true); }

  // The threads that run the items: 0 when the caller's thread does.
  std::size_t threads() const { return threads_.size(); }

  void push(In item) {
    if (threads_.empty()) {
      Out result = work_(item);
      consume_(result);
      return;
    }
    if (failed_.load(std::memory_order_relaxed)) drain();
    const std::size_t index = pushed_.load(std::memory_order_relaxed);
    if (index - consumed_ >= window_) {
      // The ring is full: wait till a quarter of it is done, not for each item on its own.
      wait_for(consumed_ + window_ / 4);
      while (index - consumed_ >= window_) consume_ready(true);
    }
    slots_[index % window_].item.emplace(std::move(item));
    pushed_.store(index + 1);
    if (sleepers_.load() > 0) {
      const std::lock_guard lock(mutex_);
      work_ready_.notify_one();
    }
    consume_ready(false);
  }

  // Consumes the rest in order and joins the workers.
  void finish() {
    drain();
    stop(false);
  }

 private:
  static constexpr std::size_t kNoItem = ~std::size_t{0};

  struct Slot {
    std::optional<In> item;
    std::optional<Out> result;
    std::exception_ptr failure;
    std::atomic<bool> done{false};
  };

  void drain() {
    while (consumed_ < pushed_.load(std::memory_order_relaxed)) consume_ready(true);
  }

  // Sleeps till the item is done. The item awaited is named before its slot is looked at, and
  // a worker looks at the name after marking the slot, so one of the two sees the other.
  void wait_for(std::size_t index) {
    Slot& slot = slots_[index % window_];
    awaited_.store(index);
    const auto done = [&slot] { return slot.done.load(); };
    if (!done()) {
      std::unique_lock lock(mutex_);
      if (!settings_.waiting) {
        row_done_.wait(lock, done);
      } else {
        while (!row_done_.wait_for(lock, settings_.tick, done)) {
          lock.unlock();
          settings_.waiting();
          lock.lock();
        }
      }
    }
    awaited_.store(kNoItem, std::memory_order_relaxed);
  }

  // Consumes the items that are next and done; with `wait`, waits for the next one first.
  void consume_ready(bool wait) {
    if (wait) wait_for(consumed_);
    const std::size_t pushed = pushed_.load(std::memory_order_relaxed);
    while (consumed_ < pushed) {
      Slot& slot = slots_[consumed_ % window_];
      if (!slot.done.load(std::memory_order_acquire)) break;
      if (slot.failure) {
        const std::exception_ptr failure = std::exchange(slot.failure, nullptr);
        stop(true);
        std::rethrow_exception(failure);
      }
      Out result = std::move(*slot.result);
      slot.result.reset();
      slot.done.store(false, std::memory_order_relaxed);
      ++consumed_;
      consume_(result);
    }
  }

  // With `abandon`, the items not yet claimed are left undone.
  void stop(bool abandon) {
    {
      const std::lock_guard lock(mutex_);
      closed_ = true;
      if (abandon) failed_.store(true);
    }
    work_ready_.notify_all();
    for (std::thread& thread : threads_)
      if (thread.joinable()) thread.join();
  }

  // The next item pushed and not yet claimed, claimed; none when there is none.
  std::optional<std::size_t> claim() {
    std::size_t index = claimed_.load(std::memory_order_relaxed);
    while (index < pushed_.load(std::memory_order_acquire)) {
      if (claimed_.compare_exchange_weak(index, index + 1, std::memory_order_relaxed)) return index;
    }
    return std::nullopt;
  }

  void work_loop() {
    for (;;) {
      if (const auto index = claim()) {
        Slot& slot = slots_[*index % window_];
        // After a failure the items claimed later are never consumed: they all come after it.
        if (!failed_.load(std::memory_order_relaxed)) {
          try {
            slot.result.emplace(work_(*slot.item));
          } catch (...) {
            slot.failure = std::current_exception();
            failed_.store(true);
          }
        }
        slot.item.reset();
        slot.done.store(true);
        if (awaited_.load() == *index) {
          const std::lock_guard lock(mutex_);
          row_done_.notify_one();
        }
        continue;
      }
      // Every item pushed is claimed: sleep until the next push or the end. The count of
      // sleepers goes up before the items are looked at again, and the caller looks at it
      // after its push, so one of the two sees the other.
      std::unique_lock lock(mutex_);
      sleepers_.fetch_add(1);
      work_ready_.wait(lock, [this] {
        return closed_ || claimed_.load(std::memory_order_relaxed) < pushed_.load();
      });
      sleepers_.fetch_sub(1);
      if (closed_ && claimed_.load(std::memory_order_relaxed) == pushed_.load()) return;
    }
  }

  const MapSettings settings_;
  const std::size_t window_;
  Work work_;
  Consume consume_;
  std::unique_ptr<Slot[]> slots_;
  std::atomic<std::size_t> pushed_{0}, claimed_{0};
  std::size_t consumed_ = 0;                   // by the caller's thread only
  std::atomic<std::size_t> awaited_{kNoItem};  // the item the caller sleeps for
  std::atomic<int> sleepers_{0};
  std::atomic<bool> failed_{false};  // an item threw, or the map is abandoned
  std::mutex mutex_;
  std::condition_variable work_ready_, row_done_;
  bool closed_ = false;
  std::vector<std::thread> threads_;
};

// work(item) for each item of `items`, consume(result) in their order.
template <class T, class Work, class Consume>
void ordered_map(MapSettings settings, std::span<T> items, Work work, Consume consume) {
  using Out = std::invoke_result_t<Work&, T&>;
  OrderedMap<T*, Out> map(
      std::move(settings), [&work](T*& item) { return work(*item); }, std::move(consume));
  for (T& item : items) map.push(&item);
  map.finish();
}

}  // namespace latfit::parallel
