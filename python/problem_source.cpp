/*
 * Ties a ProblemSource to a Problem by storing it in the shared_ptr's deleter, and finds it again
 * with std::get_deleter. Copies of the pointer share that deleter, so the source is reached from
 * each of them and lives as long as the last.
 */
#include "problem_source.hpp"

#include <utility>

namespace latfit::python {

namespace {

struct SourceDeleter {
  ProblemSource source;
  void operator()(lattice::Problem* problem) const { delete problem; }
};

}  // namespace

std::shared_ptr<lattice::Problem> problem_with_source(const lattice::Problem& problem,
                                                      ProblemSource source) {
  return std::shared_ptr<lattice::Problem>(new lattice::Problem(problem),
                                           SourceDeleter{std::move(source)});
}

const ProblemSource* source_of(const std::shared_ptr<const lattice::Problem>& problem) {
  const auto* deleter = std::get_deleter<SourceDeleter>(problem);
  return deleter == nullptr ? nullptr : &deleter->source;
}

std::string problem_name(const ProblemSource* source) {
  if (source == nullptr) return "latfit";
  const std::string& path = source->path;
  const std::size_t slash = path.rfind('/');
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  std::size_t end = path.size();
  if (path.ends_with(".KVI")) {
    // "runs/a.b.KVI" gives "a.b"; "runs/.KVI" leaves nothing between start and end, so the name
    // falls back to "latfit".
    end -= 4;
  } else if (const std::size_t dot = path.rfind('.'); dot != std::string::npos && dot > start) {
    end = dot;
  }
  return end > start ? path.substr(start, end - start) : "latfit";
}

}  // namespace latfit::python
