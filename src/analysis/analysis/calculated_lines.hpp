// The distinct lines a lattice can give up to a limit in Q, for the figures of merit.
#pragma once

#include <array>
#include <optional>
#include <vector>

namespace latfit::analysis {

// Lattice centring; R is the obverse setting on hexagonal axes (-h+k+l = 3n).
enum class Centring { P, A, B, C, I, F, R };

// P, A, B, C, I, F or R (upper case only); empty for any other letter.
std::optional<Centring> centring_from_letter(char letter);

// R needs hexagonal axes, so only ISYM 7; ISYM 8 refines the primitive rhombohedral cell.
// The other centrings fit every system.
bool centring_fits(Centring centring, int isym);

// Whether h k l is a reflection the centring allows.
bool reflection_allowed(Centring centring, int h, int k, int l);

// Q values closer than this fraction of Q are one line: 1e-6 of Q is 0.0001° in 2θ at
// 2θ = 90°, well below what a powder pattern resolves and far above double rounding, so
// lines equal by symmetry merge and accidental near-coincidences count as one, as observed.
inline constexpr double kLineMergeTolerance = 1e-6;

// The distinct Q = hᵀ g* h (ascending) over every integer h k l other than 0 0 0 that the
// centring allows, with Q ≤ q_max (1 + kLineMergeTolerance). The search box is
// |h| ≤ a √q_max, |k| ≤ b √q_max, |l| ≤ c √q_max with the direct edges a b c, which holds for
// any cell (h = r*·a ≤ |r*| a). Empty when the tensor is not positive definite, q_max is not
// finite, or the box would exceed 2·10⁷ index triples.
std::optional<std::vector<double>> calculated_lines(const std::array<double, 6>& reciprocal_tensor,
                                                    double q_max, Centring centring = Centring::P);

}  // namespace latfit::analysis
