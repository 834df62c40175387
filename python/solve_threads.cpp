#include "solve_threads.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

namespace latfit::python {

std::vector<std::unique_ptr<const Solved>> solve_all(
    std::span<const std::shared_ptr<const lattice::Problem>> problems, unsigned threads) {
  const std::size_t n = problems.size();
  std::vector<std::unique_ptr<const Solved>> solved(n);
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  const auto workers = static_cast<unsigned>(std::min<std::size_t>(threads, n));
  if (workers <= 1) {
    for (std::size_t i = 0; i < n; ++i) solved[i] = std::make_unique<const Solved>(problems[i]);
    return solved;
  }

  // Problems are taken one at a time: their cost varies with the cycles of the zero.
  std::atomic<std::size_t> next{0};
  std::mutex failure_mutex;
  std::exception_ptr failure;
  const auto work = [&] {
    try {
      for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < n;)
        solved[i] = std::make_unique<const Solved>(problems[i]);
    } catch (...) {
      next.store(n, std::memory_order_relaxed);
      const std::lock_guard lock(failure_mutex);
      if (!failure) failure = std::current_exception();
    }
  };
  std::vector<std::thread> pool;
  pool.reserve(workers);
  try {
    for (unsigned t = 0; t < workers; ++t) pool.emplace_back(work);
  } catch (...) {
    // A thread that cannot be started: those running finish the work.
    if (pool.empty()) throw;
  }
  for (std::thread& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);
  return solved;
}

}  // namespace latfit::python
