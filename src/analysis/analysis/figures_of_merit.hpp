// Figures of merit of an indexing: de Wolff's M20 and Smith and Snyder's F30, in double
// precision from the run's values and the refined cell.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "analysis/calculated_lines.hpp"

namespace latfit::analysis {

// One observed, indexed line.
struct IndexedLine {
  double q_obs = 0;            // 1/Angstrom², at the final zero
  double q_calc = 0;           // 1/Angstrom², as in the observation table
  double delta_two_theta = 0;  // 2θ true - 2θ calc, degrees
  double q_factor = 0;         // 4 / λ² of the line
};

// M_N = Q_N / (2 ε̄ N_calc) over the N = min(20, n) lines of lowest Q: Q_N the N-th observed
// Q, ε̄ the mean |Q_obs - Q_calc| of those lines, N_calc the distinct calculated lines up to
// Q_N. A perfect fit gives +inf.
struct DeWolffFigure {
  int lines = 0;  // N: 20, or all lines when fewer
  double value = 0;
  double q_last = 0;  // Q_N
  double mean_abs_delta_q = 0;
  int calculated_lines = 0;
};

// F_N = (1 / ⟨|Δ2θ|⟩) · N / N_poss over the N = min(30, n) lowest-angle lines, N_poss the
// distinct calculated lines up to the N-th observed one; written F30 = value (⟨|Δ2θ|⟩, N_poss).
struct SmithSnyderFigure {
  int lines = 0;  // N
  double value = 0;
  double mean_abs_delta_two_theta = 0;  // degrees
  int possible_lines = 0;
};

struct FiguresOfMerit {
  std::optional<DeWolffFigure> de_wolff;
  // Absent with several wavelengths: the lines of one λ are not counted in another's 2θ.
  std::optional<SmithSnyderFigure> smith_snyder;
};

// Calculated lines are counted from the tensor alone (no Q correction term), over the
// lattice of the centring. Either figure is absent without lines, when a value it needs is
// not finite, when the lines cannot be counted, or when the centring does not fit ISYM.
FiguresOfMerit figures_of_merit(const std::vector<IndexedLine>& lines,
                                const std::array<double, 6>& reciprocal_tensor, int isym,
                                Centring centring = Centring::P);

}  // namespace latfit::analysis
