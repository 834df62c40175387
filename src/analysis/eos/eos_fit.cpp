/*
 * Turns volumes or cell edges with their pressures into rows and fits P(V) to them by nonlinear
 * least squares. The row builders yield EosRow values; fit_equation_of_state checks them, derives
 * a start and hands the solver a callback built on eos_pressure, solving again with new weights
 * while the rows are weighted. The index 0, 1, 2 stands for V₀, K₀, K′, and the vector free maps
 * the solver's shorter parameter vector onto it. A failed fit leaves the outcome's fit empty and
 * puts the reason in error. Two finished fits can then be compared by third_against_second_order.
 */
#include "eos/eos_fit.hpp"

#include <algorithm>  // for max_element
#include <cmath>
#include <vector>

namespace latfit::eos {

namespace {

using strain::DenseMatrix;

// Counts from 1 in messages, so index 0 reads "row 1".
std::string row_name(std::size_t k) {
  return "row " + std::to_string(k + 1);
}

}  // namespace

// The s.u. is carried to the cube to first order: a length of 5 with s.u. 0.001 becomes 125 with
// s.u. 0.075.
EosRow axis_row(double length, double length_su, double pressure, double pressure_su) {
  return {length * length * length, 3.0 * length * length * length_su, pressure, pressure_su};
}

std::vector<EosRow> volume_rows(const strain::StrainSeries& series,
                                std::span<const double> pressure,
                                std::span<const double> pressure_su) {
  std::vector<EosRow> rows;
  if (pressure.size() != series.rows.size() || pressure_su.size() != series.rows.size())
    return rows;
  // The series stores a variance while a row holds an s.u., hence the square root.
  for (std::size_t k = 0; k < series.rows.size(); ++k)
    rows.push_back({series.rows[k].volume, std::sqrt(series.rows[k].volume_variance), pressure[k],
                    pressure_su[k]});
  return rows;
}

std::vector<EosRow> axis_rows(std::span<const strain::CellWithCovariance> cells, int axis,
                              std::span<const double> pressure,
                              std::span<const double> pressure_su) {
  std::vector<EosRow> rows;
  // An axis outside 0 to 2 also gives an empty result, tested before it serves as an index.
  if (pressure.size() != cells.size() || pressure_su.size() != cells.size() || axis < 0 || axis > 2)
    return rows;
  for (std::size_t k = 0; k < cells.size(); ++k) {
    const auto i = static_cast<std::size_t>(axis);
    // A cell without a covariance gets 0. If its pressure has no s.u. either, the whole fit turns
    // unweighted.
    const double su = cells[k].covariance ? std::sqrt((*cells[k].covariance)[i][i]) : 0.0;
    rows.push_back(axis_row(cells[k].cell.parameters()[i], su, pressure[k], pressure_su[k]));
  }
  return rows;
}

EosOutcome fit_equation_of_state(std::span<const EosRow> rows, const EosOptions& options) {
  EosOutcome out;
  const EosModel model = options.model;
  const bool hold_v0 = options.fixed_v0.has_value();
  // The free parameters among V₀ K₀ K′, by index.
  std::vector<int> free;
  // The indices are pushed in ascending order, which fixes the order of the solver's parameters,
  // the Jacobian's columns and the covariance's rows.
  if (!hold_v0) free.push_back(0);
  free.push_back(1);
  if (model_parameter_count(model) == 3) free.push_back(2);
  // As many rows as parameters is still accepted, for example 3 rows for V₀, K₀ and K′.
  if (rows.size() < free.size()) {
    out.error = std::to_string(rows.size()) + " rows for " + std::to_string(free.size()) +
                " parameters: fewer rows than parameters";
    return out;
  }
  bool weighted = options.weighted;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const EosRow& r = rows[k];
    if (!(std::isfinite(r.volume) && r.volume > 0.0)) {
      out.error = row_name(k) + ": the volume is not a positive number";
      return out;
    }
    if (!std::isfinite(r.pressure) || !std::isfinite(r.volume_su) ||
        !std::isfinite(r.pressure_su) || r.volume_su < 0.0 || r.pressure_su < 0.0) {
      out.error = row_name(k) + ": the pressure or an s.u. is not a finite number";
      return out;
    }
    // One row without either s.u. would have an effective variance of zero and so no finite
    // weight; the fit then treats the rows alike.
    if (r.volume_su == 0.0 && r.pressure_su == 0.0) weighted = false;
  }
  // Written as a negation so that a NaN is refused as well.
  if (hold_v0 && !(*options.fixed_v0 > 0.0)) {
    out.error = "the held V0 is not positive";
    return out;
  }
  // Start: V₀ the largest volume (or the held one), K₀ from the slope −V dP/dV of a line
  // through the rows, K′ = 4.
  const auto largest =
      std::max_element(rows.begin(), rows.end(),
                       [](const EosRow& x, const EosRow& y) { return x.volume < y.volume; });
  double mv = 0.0, mp = 0.0;
  for (const EosRow& r : rows) {
    mv += r.volume;
    mp += r.pressure;
  }
  mv /= static_cast<double>(rows.size());
  mp /= static_cast<double>(rows.size());
  double svv = 0.0, svp = 0.0;
  for (const EosRow& r : rows) {
    svv += (r.volume - mv) * (r.volume - mv);
    svp += (r.volume - mv) * (r.pressure - mp);
  }
  // V₀ starts slightly above the largest volume, so the rows begin on the compressed side of the
  // model. The 100 for K₀ stays when the rows give no falling line.
  EosParameters start{hold_v0 ? *options.fixed_v0 : largest->volume * 1.0001, 100.0, 4.0};
  // Volumes 100, 98, 96 at pressures 0, 2, 4 give mv = 98, svv = 8 and svp = −8, so K₀ starts at
  // 98.
  if (svv > 0.0 && svp < 0.0) start.k0 = -mv * svp / svv;
  const double pc = options.critical_pressure;

  // Begins from start, so a held V₀ and the 2nd order's K′ = 4 keep their values while the free
  // ones are overwritten.
  const auto full_parameters = [&](const std::vector<double>& p) {
    EosParameters e = start;
    for (std::size_t i = 0; i < free.size(); ++i) {
      if (free[i] == 0) e.v0 = p[i];
      if (free[i] == 1) e.k0 = p[i];
      if (free[i] == 2) e.k_prime = p[i];
    }
    return e;
  };
  const strain::ModelFunction f = [&](const std::vector<double>& p, std::vector<double>& value,
                                      DenseMatrix& jacobian) {
    const EosParameters e = full_parameters(p);
    for (std::size_t k = 0; k < rows.size(); ++k) {
      const PressureWithDerivatives d = eos_pressure(model, e, rows[k].volume);
      // P_c is added to the model, so the observed pressures stay as given; being constant, it
      // adds nothing to the derivatives.
      value[k] = pc + d.pressure;
      for (std::size_t i = 0; i < free.size(); ++i) jacobian(k, i) = d.by_parameter[free[i]];
    }
  };
  std::vector<double> y, p;
  for (const EosRow& r : rows) y.push_back(r.pressure);
  for (const int i : free) p.push_back(i == 0 ? start.v0 : i == 1 ? start.k0 : start.k_prime);

  std::optional<strain::FitResult> fitted;
  int iterations = 0;
  strain::ObservationCovariance effective;
  for (;;) {
    const strain::ObservationCovariance* weights = nullptr;
    // The weights need slopes at fitted parameters, so they are built only from the second pass
    // on, using the p of the pass before.
    if (weighted && iterations > 0) {
      const EosParameters e = full_parameters(p);
      effective.variance.clear();
      for (const EosRow& row : rows) {
        const double slope = eos_pressure(model, e, row.volume).by_volume;
        // A slope of −2 with a volume s.u. of 0.05 contributes 0.1; with a pressure s.u. of 0.1
        // the variance is 0.02.
        const double sv = slope * row.volume_su, sp = row.pressure_su;
        effective.variance.push_back(sp * sp + sv * sv);
      }
      weights = &effective;
    }
    const strain::NonlinearResult solved = strain::nonlinear_least_squares(f, y, weights, p);
    if (!solved.fit) {
      out.error = std::string(model_name(model)) + ": " + solved.failure;
      return out;
    }
    // The largest relative change of a parameter decides, so V₀ and K₀ count alike despite their
    // different units.
    double change = 0.0;
    for (std::size_t i = 0; i < p.size(); ++i)
      change = std::fmax(change, std::fabs(solved.fit->parameter[i] - p[i]) / std::fabs(p[i]));
    p = solved.fit->parameter;
    fitted = solved.fit;
    if (!weighted) break;
    // The first pass, unweighted, only gives the slopes for the first weights.
    if (iterations > 0 && change < 1e-12) break;
    // Counts the weighted passes: it becomes 1 before the first of them, and an unweighted fit
    // reports 0.
    if (++iterations > 200) {
      out.error = std::string(model_name(model)) +
                  ": the effective-variance weights did not settle in 200 iterations";
      return out;
    }
  }
  EosFit fit;
  fit.model = model;
  fit.fit = *fitted;
  fit.weighted = weighted;
  fit.weight_iterations = iterations;
  fit.critical_pressure = pc;
  const EosParameters e = full_parameters(p);
  fit.v0 = {e.v0, std::nullopt};
  fit.k0 = {e.k0, std::nullopt};
  fit.k_prime = {e.k_prime, std::nullopt};
  for (int i = 0; i < 3; ++i) fit.correlation[i][i] = 1.0;
  for (std::size_t i = 0; i < free.size(); ++i) {
    // Here i counts free parameters while free[i] is the place among V₀, K₀, K′; a held parameter
    // is not visited and keeps an empty s.u.
    EosValue& v = free[i] == 0 ? fit.v0 : free[i] == 1 ? fit.k0 : fit.k_prime;
    v.su = fitted->su(i);
    for (std::size_t j = 0; j < free.size(); ++j)
      if (i != j)
        fit.correlation[free[i]][free[j]] =
            fitted->covariance(i, j) / (fitted->su(i) * fitted->su(j));
  }
  out.fit = std::move(fit);
  return out;
}

std::optional<FTest> third_against_second_order(const EosFit& second, const EosFit& third) {
  if (second.model != EosModel::birch_murnaghan_2 || third.model != EosModel::birch_murnaghan_3)
    return std::nullopt;
  // The freed K′ costs one degree of freedom, so 8 rows with V₀ free in both fits give 6 and 5.
  // The test also divides by the larger model's count, which must therefore be positive.
  if (third.fit.degrees_of_freedom <= 0 ||
      second.fit.degrees_of_freedom != third.fit.degrees_of_freedom + 1)
    return std::nullopt;
  return nested_f_test(second.fit.chi_square, second.fit.degrees_of_freedom, third.fit.chi_square,
                       third.fit.degrees_of_freedom);
}

}  // namespace latfit::eos
