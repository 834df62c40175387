#include "assignment/figures_with_absences.hpp"

#include <algorithm>  // for sort

#include "assignment/reflection_lines.hpp"

namespace latfit::assignment {

std::optional<int> count_distinct_lines(const symmetry::SpaceGroup& group,
                                        const std::array<double, 6>& g, double q_max) {
  const auto lines = generate_lines(group, g, q_max);
  if (!lines) return std::nullopt;
  std::vector<double> q;
  for (const Line& line : *lines) q.push_back(line.q);
  std::sort(q.begin(), q.end());
  // As analysis merges: a line is the first Q of its group, later ones within the tolerance
  // of it join it.
  int count = 0;
  double last = 0;
  for (const double v : q)
    if (count == 0 || v - last > analysis::kLineMergeTolerance * v) {
      ++count;
      last = v;
    }
  return count;
}

analysis::FiguresOfMerit figures_of_merit(const std::vector<analysis::IndexedLine>& lines,
                                          const std::array<double, 6>& g, int isym,
                                          const symmetry::SpaceGroup& group) {
  analysis::FiguresOfMerit out = analysis::figures_of_merit(lines, g, isym, analysis::Centring::P);
  if (auto& m = out.de_wolff) {
    if (const auto count = count_distinct_lines(group, g, m->q_last)) {
      m->calculated_lines = *count;
      m->value = m->q_last / (2 * m->mean_abs_delta_q * static_cast<double>(*count));
    } else {
      m.reset();
    }
  }
  if (auto& f = out.smith_snyder) {
    // F_N's limit is the N-th observed Q in the same order analysis takes.
    std::vector<double> q_obs;
    for (const analysis::IndexedLine& line : lines) q_obs.push_back(line.q_obs);
    std::sort(q_obs.begin(), q_obs.end());
    const auto count =
        count_distinct_lines(group, g, q_obs[static_cast<std::size_t>(f->lines) - 1]);
    if (count) {
      f->possible_lines = *count;
      f->value = (1 / f->mean_abs_delta_two_theta) *
                 (static_cast<double>(f->lines) / static_cast<double>(*count));
    } else {
      f.reset();
    }
  }
  return out;
}

}  // namespace latfit::assignment
