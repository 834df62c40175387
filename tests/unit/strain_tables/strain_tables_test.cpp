// The writers of latfit strain and latfit eos: the empirical fit's ε0 where the fit passes
// through the reference row, the JSON's figures read back exactly, and CSV fields quoted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "../strain/strained_cells.hpp"
#include "strain_tables/eos_table.hpp"
#include "strain_tables/strain_json.hpp"
#include "strain_tables/strain_table.hpp"

namespace latfit::strain_tables {
namespace {

using strain::Cell;
using strain::CellWithCovariance;

// Right angles make this cell's frame matrix diagonal, so a diagonal strain only stretches a, b
// and c and the principal axes stay on x, y and z.
const Cell kReference{5.0, 6.0, 7.0, 90.0, 90.0, 90.0};

// Principal strains exactly λ_i [(P − P_c)^ν − (P_r − P_c)^ν] on an orthorhombic cell, so the
// empirical form holds with ε0 = −λ_i (P_r − P_c)^ν.
std::vector<CellWithCovariance> empirical_cells(const std::vector<double>& pressure,
                                                const double (&lambda)[3], double nu, double pc,
                                                double reference_pressure, bool with_su) {
  std::vector<CellWithCovariance> cells;
  for (const double p : pressure) {
    // Zero at the reference pressure, so that row comes back as kReference. Each p must be at
    // least pc, since a negative base with a fractional exponent gives NaN. With pc 0.5, ν 0.8 and
    // reference 1.0, p = 6 gives 3.911 − 0.574 = 3.337, so λ = −0.03 strains a by −0.100.
    const double shift = std::pow(p - pc, nu) - std::pow(reference_pressure - pc, nu);
    const strain::Matrix3 e{
        {{lambda[0] * shift, 0, 0}, {0, lambda[1] * shift, 0}, {0, 0, lambda[2] * shift}}};
    // cell_of_strain takes E as Lagrangian and needs 1 + 2E above zero for its square roots; here
    // the smallest is about 0.80.
    CellWithCovariance cell{strain::test::cell_of_strain(kReference, e), std::nullopt};
    if (with_su) {
      // Only the first three variances are set, 1e-10 each or an s.u. of 1e-5, with no
      // correlations.
      strain::Matrix6 c{};
      for (int i = 0; i < 3; ++i) c[i][i] = 1e-10;
      cell.covariance = c;
    }
    cells.push_back(cell);
  }
  return cells;
}

TEST(StrainTables, EmpiricalEps0IsTheTruthWhetherFittedOrFixedByTheReference) {
  const std::vector<double> pressure{1.0, 1.5, 2.0, 3.0, 4.0, 6.0};
  // The λ ascend and the shift is never negative, so sorted principal strains keep this order and
  // axis[i] can be compared with lambda[i].
  const double lambda[3] = {-0.03, -0.02, -0.01}, nu = 0.8, pc = 0.5;
  for (const bool weighted : {true, false}) {
    const auto cells = empirical_cells(pressure, lambda, nu, pc, pressure[0], weighted);
    // Row 0 is the reference here, and pressure[0] is the reference pressure both when the cells
    // are made and when ε0 is worked out. The three must agree or the expected ε0 no longer holds.
    const strain::StrainSeries s =
        *strain::strain_series(cells, 0, strain::StrainKind::lagrangian).series;
    const auto fit = strain::fit_empirical_pressure(
        s, pressure, pc, weighted ? strain::Weighting::propagated : strain::Weighting::none);
    ASSERT_TRUE(fit.value) << fit.error;
    // Guards the case itself: a fit that dropped its weights would run the unweighted branch
    // twice.
    ASSERT_EQ(fit.value->weighted, weighted);
    for (int i = 0; i < 3; ++i) {
      const EmpiricalCoefficients c =
          empirical_coefficients(fit.value->axis[i], weighted, pressure[0], pc);
      // Ascending principal strains: the most negative λ is axis 1.
      const double truth = -lambda[i] * std::pow(pressure[0] - pc, nu);
      EXPECT_NEAR(c.lambda, lambda[i], 1e-9) << i;
      EXPECT_NEAR(c.nu, nu, 1e-7) << i;
      EXPECT_NEAR(c.eps0, truth, 1e-9) << i;
      // Without weights ε0 is fitted and has an s.u.; with them the reference row fixes it and
      // none is given.
      EXPECT_EQ(c.eps0_su.has_value(), !weighted);
    }
  }
}

TEST(StrainTables, StrainJsonGivesEveryFigureExactlyAndNullsWhatIsMissing) {
  // Turning the strain about y mixes x and z, so the axes written to the JSON are not just unit
  // vectors of the frame.
  const strain::Matrix3 e1 = strain::test::turned_strain(-0.002, 0.001, 0.004, 0.3);
  const strain::Matrix3 e2 = strain::test::turned_strain(-0.004, 0.002, 0.009, 0.35);
  const Cell monoclinic{5.2, 7.1, 8.3, 90.0, 104.5, 90.0};
  const std::vector<CellWithCovariance> cells{
      {monoclinic, std::nullopt},
      {strain::test::cell_of_strain(monoclinic, e1), std::nullopt},
      {strain::test::cell_of_strain(monoclinic, e2), std::nullopt}};
  const std::vector<double> x{100, 200, 300};
  // The gap before 5 shows that the line is taken from the report; counting on from 2 would give
  // 4.
  const std::vector<std::size_t> line{2, 3, 5};
  // The cells were made from Lagrangian strains but are read as Eulerian. That does no harm, as
  // the JSON is compared with this series and not with e1 and e2.
  const strain::StrainSeries s =
      *strain::strain_series(cells, 0, strain::StrainKind::eulerian).series;
  StrainReport report;
  report.source = "cells.csv";
  report.x_column = "T";
  report.x = x;
  report.line = line;
  // The report holds only a pointer, so s must outlive both writers below.
  report.series = &s;
  // Propagated weighting is requested although no cell has a covariance, so the fit comes out
  // unweighted, as checked below.
  report.polynomial =
      *strain::fit_principal_strains(s, x, strain::XKind::temperature, strain::Polynomial::linear,
                                     strain::Weighting::propagated)
           .value;
  report.volume = *strain::fit_volume(s, x, strain::XKind::temperature, strain::Polynomial::linear,
                                      strain::Weighting::propagated)
                       .value;
  // Parsing the text back lets the figures be compared with EXPECT_EQ, which passes only if enough
  // digits were written to restore each double.
  const nlohmann::json j = nlohmann::json::parse(strain_json(report));
  EXPECT_EQ(j["strain_kind"], "eulerian");
  EXPECT_EQ(j["frame"], std::string(kFrame));
  EXPECT_EQ(j["rows"][2]["line"], 5);
  EXPECT_TRUE(j["rows"][1]["strain_su"].is_null());
  EXPECT_TRUE(j["rows"][1]["principal"][0]["su"].is_null());
  for (std::size_t k = 0; k < 3; ++k) {
    for (int c = 0; c < 6; ++c) EXPECT_EQ(j["rows"][k]["strain"][c], s.rows[k].strain[c]);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(j["rows"][k]["principal"][i]["strain"], s.rows[k].principal[i]);
      EXPECT_EQ(j["rows"][k]["principal"][i]["axis"][2], s.rows[k].axis[i][2]);
    }
  }
  const strain::CurveFit& axis3 = report.polynomial.axis[2];
  EXPECT_EQ(j["fits"][2]["rate_at_mean"], *axis3.at_mean.value);
  EXPECT_EQ(j["fits"][2]["coefficients"][1], axis3.fit.parameter[1]);
  EXPECT_FALSE(j["fits"][2]["weighted"].get<bool>());
  // Three rows, two parameters: one degree of freedom, and a rate at every row.
  EXPECT_EQ(j["fits"][2]["dof"], 1);
  EXPECT_EQ(j["fits"][2]["rate_at_row"].size(), 3u);

  // A column name that needs quotes keeps them in the table's header.
  report.x_column = "T, K";
  const std::string rows = strain_rows_csv(report);
  EXPECT_TRUE(rows.starts_with("row,line,\"T, K\",e11,e11_su,")) << rows.substr(0, 40);
  EXPECT_NE(rows.find(",,"), std::string::npos);  // the s.u.s left empty
}

TEST(StrainTables, EosJsonHoldsHeldValuesAsNullSusAndTheFTest) {
  std::vector<eos::EosRow> rows;
  for (int k = 0; k <= 8; ++k) {
    // The volume falls steadily from 210 at k = 0 to 210 × 0.9248 = 194.2 at k = 8.
    const double v = 210.0 * (1.0 - 0.011 * k + 0.0002 * k * k);
    const eos::EosParameters truth{210.0, 80.0, 5.5};
    // The pressure offsets run −0.001, 0, 0.001 and repeat, summing to zero over the nine rows.
    // They are repeatable and leave the third-order fit a residual for the F-test to divide by.
    rows.push_back({v, 0.01,
                    eos::eos_pressure(eos::EosModel::birch_murnaghan_3, truth, v).pressure +
                        0.001 * ((k % 3) - 1),
                    0.02});
  }
  EosReport report;
  report.source = "p.csv";
  report.x_column = "P";
  EosQuantity v{"V", {}, std::nullopt};
  // The order matters: fits[0] is the second-order and fits[1] the third-order fit, both in the
  // F-test and in the JSON.
  for (const eos::EosModel model :
       {eos::EosModel::birch_murnaghan_2, eos::EosModel::birch_murnaghan_3}) {
    eos::EosOptions o;
    o.model = model;
    v.fits.push_back(*eos::fit_equation_of_state(rows, o).fit);
  }
  v.third_against_second = eos::third_against_second_order(v.fits[0], v.fits[1]);
  ASSERT_TRUE(v.third_against_second);
  // The report gets a copy, so v must be complete by now; the original still serves as the
  // expected values below.
  report.quantities.push_back(v);
  const nlohmann::json j = nlohmann::json::parse(eos_json(report));
  const auto& fits = j["quantities"][0]["fits"];
  EXPECT_EQ(fits[0]["model"], "bm2");
  // The second-order form holds K′ at 4, whatever the 5.5 behind the data, so it has a value but
  // no s.u.
  EXPECT_EQ(fits[0]["Kp"]["value"], 4.0);
  EXPECT_TRUE(fits[0]["Kp"]["su"].is_null());
  EXPECT_EQ(fits[1]["K0"]["su"], *v.fits[1].k0.su);
  EXPECT_EQ(fits[1]["correlation"][0][1], v.fits[1].correlation[0][1]);
  EXPECT_EQ(j["quantities"][0]["f_test_bm3_against_bm2"]["p_value"],
            v.third_against_second->p_value);
  EXPECT_TRUE(j["fixed_V0"].is_null());
}

}  // namespace
}  // namespace latfit::strain_tables
