#include "solve_threads.hpp"

#include <algorithm>
#include <thread>

#include "parallel/ordered_map.hpp"

namespace latfit::python {

std::vector<std::unique_ptr<const Solved>> solve_all(
    std::span<const std::shared_ptr<const lattice::Problem>> problems, unsigned threads) {
  std::vector<std::unique_ptr<const Solved>> solved;
  solved.reserve(problems.size());
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t workers = std::min<std::size_t>(threads, problems.size());
  // Problems are taken one at a time: their cost varies with the cycles of the zero.
  parallel::ordered_map(
      {.threads = workers, .window = 64 * workers}, problems,
      [](const std::shared_ptr<const lattice::Problem>& problem) {
        return std::make_unique<const Solved>(problem);
      },
      [&solved](std::unique_ptr<const Solved>& s) { solved.push_back(std::move(s)); });
  return solved;
}

}  // namespace latfit::python
