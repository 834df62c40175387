// The CSV tables of a strain series (RFC 4180, CR LF, numbers in full digits; an s.u. without
// a covariance is empty).
//  - The rows: row (from 1) and line of the input, x, the tensor's six components with their
//    s.u.s (e11 … e23, the tensor's, not engineering shears), then for each principal axis i
//    eps_i with its s.u., the unit vector axis_i_x, _y, _z in the orthogonal frame, the nearest
//    crystal direction axis_i_uvw and its angle axis_i_angle (degrees) from the axis, then V
//    and V_su.
//  - The fits: one row for each principal strain (eps1, eps2, eps3) and V by each model fitted
//    (linear, quadratic, empirical): the polynomial's c0, c1, c2 or the empirical form's eps0,
//    lambda, pc, nu, with s.u.s, the rate at the mean x (rate_unit: MK-1 or TPa-1), χ² and ν.
#pragma once

#include <string>

#include "strain_tables/strain_report.hpp"

namespace latfit::strain_tables {

std::string strain_rows_csv(const StrainReport& report);
std::string strain_fits_csv(const StrainReport& report);

}  // namespace latfit::strain_tables
