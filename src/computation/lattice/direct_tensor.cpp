#include "lattice/direct_tensor.hpp"

#include "numeric/gauss_jordan.hpp"

namespace latfit::lattice {

namespace {

// dG/dx = -G (dg/dx) G, an off-diagonal g standing for both of its symmetric places.
// Rows q are the reciprocal elements, columns p the direct ones, both 11 22 33 12 13 23.
numeric::Matrix6 derivatives(const std::array<float, 6>& G) {
  const float G11 = G[0], G22 = G[1], G33 = G[2], G12 = G[3], G13 = G[4], G23 = G[5];
  numeric::Matrix6 d;

  d(0, 0) = -(G11 * G11);
  d(0, 1) = -(G12 * G12);
  d(0, 2) = -(G13 * G13);
  d(0, 3) = -(G11 * G12);
  d(0, 4) = -(G11 * G13);
  d(0, 5) = -(G12 * G13);

  d(1, 0) = -(G12 * G12);
  d(1, 1) = -(G22 * G22);
  d(1, 2) = -(G23 * G23);
  d(1, 3) = -(G12 * G22);
  d(1, 4) = -(G12 * G23);
  d(1, 5) = -(G22 * G23);

  d(2, 0) = -(G13 * G13);
  d(2, 1) = -(G23 * G23);
  d(2, 2) = -(G33 * G33);
  d(2, 3) = -(G13 * G23);
  d(2, 4) = -(G13 * G33);
  d(2, 5) = -(G23 * G33);

  d(3, 0) = -2.0f * G11 * G12;
  d(3, 1) = -2.0f * G12 * G22;
  d(3, 2) = -2.0f * G13 * G23;
  d(4, 0) = -2.0f * G11 * G13;
  d(4, 1) = -2.0f * G12 * G23;
  d(4, 2) = -2.0f * G13 * G33;
  d(5, 0) = -2.0f * G12 * G13;
  d(5, 1) = -2.0f * G22 * G23;
  d(5, 2) = -2.0f * G23 * G33;

  // The off-diagonal block is symmetric: each value is formed once.
  d(3, 3) = -(G11 * G22 + G12 * G12);
  d(4, 4) = -(G11 * G33 + G13 * G13);
  d(5, 5) = -(G22 * G33 + G23 * G23);
  d(3, 4) = d(4, 3) = -(G11 * G23 + G12 * G13);
  d(3, 5) = d(5, 3) = -(G12 * G23 + G13 * G22);
  d(4, 5) = d(5, 4) = -(G12 * G33 + G13 * G23);
  return d;
}

}  // namespace

std::optional<DirectTensor> direct_tensor(const std::array<float, 6>& reciprocal_tensor,
                                          const numeric::Matrix6& reciprocal_covariance) {
  const std::array<float, 6>& g = reciprocal_tensor;
  numeric::Matrix<3, 6> work;
  const float rows[3][3] = {{g[0], g[3], g[4]}, {g[3], g[1], g[5]}, {g[4], g[5], g[2]}};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) {
      work(i, j) = rows[i][j];
      work(i, 3 + j) = i == j ? 1.0f : 0.0f;
    }
  if (!numeric::invert_beside_identity(work, {})) return std::nullopt;

  // The upper triangle of the inverse, which single precision leaves slightly unsymmetric.
  DirectTensor out;
  out.tensor = {work(0, 3), work(1, 4), work(2, 5), work(0, 4), work(0, 5), work(1, 5)};

  const numeric::Matrix6 d = derivatives(out.tensor);
  const numeric::Matrix6& v = reciprocal_covariance;
  // deriv' V* deriv, each element one running single-precision sum, k outer, l inner.
  for (std::size_t i = 0; i < 6; ++i)
    for (std::size_t j = i; j < 6; ++j) {
      float sum = 0.0f;
      for (std::size_t k = 0; k < 6; ++k)
        for (std::size_t l = 0; l < 6; ++l) sum += d(l, j) * d(k, i) * v(k, l);
      out.covariance(i, j) = sum;
      out.covariance(j, i) = sum;
    }
  return out;
}

}  // namespace latfit::lattice
