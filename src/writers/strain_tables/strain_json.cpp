/*
 * Writes the strain and equation-of-state reports as JSON. One JsonWriter goes by reference
 * through the helpers and receives the text strictly in order, so each key must be followed by its
 * value and each begin by its end. Most helpers write a whole object, while write_rates and
 * write_value add keys to the object their caller has open. Missing numbers become null, which
 * keeps the key in place for the reader.
 */
#include "strain_tables/strain_json.hpp"

#include <cmath>  // for sqrt

#include "json/json_text.hpp"
#include "strain_tables/eos_table.hpp"

namespace latfit::strain_tables {

namespace {

using json::JsonWriter;
constexpr auto kOneLine = JsonWriter::Layout::one_line;

void optional_number(JsonWriter& w, const std::optional<double>& x) {
  x ? w.number(*x) : w.null();
}

// A template because it takes the strain components, an axis and a row of the correlation matrix,
// whose types need not be the same.
template <typename Values>
void number_array(JsonWriter& w, const Values& values) {
  w.begin_array(kOneLine);
  for (const double v : values) w.number(v);
  w.end_array();
}

// Opens no object: it adds its keys to the one the caller has begun, and the polynomial and
// empirical fits thus share the same names for rates and fit statistics.
void write_rates(JsonWriter& w, const strain::CurveFit& curve, std::string_view unit) {
  w.key("mean_x").number(curve.mean_x);
  w.key("rate_at_mean");
  optional_number(w, curve.at_mean.value);
  w.key("rate_at_mean_su").number(curve.at_mean.su);
  w.key("rate_unit").string(unit);
  w.key("rate_at_row").begin_array(kOneLine);
  // Both loops walk at_row in full, so entry k of the two arrays belongs to the same rate. A rate
  // without a value is null here and still holds its place, so the s.u.s do not shift against it.
  for (const strain::Rate& r : curve.at_row) optional_number(w, r.value);
  w.end_array();
  w.key("rate_at_row_su").begin_array(kOneLine);
  for (const strain::Rate& r : curve.at_row) w.number(r.su);
  w.end_array();
  w.key("chi_square").number(curve.fit.chi_square);
  w.key("dof").integer(curve.fit.degrees_of_freedom);
  w.key("covariance_scaled").boolean(curve.fit.scaled);
}

// The flag for weighting is a parameter because its source differs: the three strains share that
// of report.polynomial, while the volume's comes from its own fit. The model's name is taken from
// the report for both.
void write_polynomial(JsonWriter& w, std::string_view quantity, const StrainReport& report,
                      const strain::CurveFit& curve, bool weighted) {
  w.begin_object();
  w.key("quantity").string(quantity);
  w.key("model").string(report.model == strain::Polynomial::linear ? "linear" : "quadratic");
  w.key("weighted").boolean(weighted);
  w.key("coefficients").begin_array(kOneLine);
  for (const double c : curve.fit.parameter) w.number(c);
  w.end_array();
  w.key("coefficients_su").begin_array(kOneLine);
  // By index, because su(k) is worked out for a position; the k-th s.u. belongs to the k-th
  // coefficient above.
  for (std::size_t k = 0; k < curve.fit.parameter.size(); ++k) w.number(curve.fit.su(k));
  w.end_array();
  write_rates(w, curve, rate_unit(report.kind));
  w.end_object();
}

// Needs report.empirical to be set, which strain_json checks before it calls. Axis counts from 0
// but the name from 1, so axis 0 is eps1.
void write_empirical(JsonWriter& w, int axis, const StrainReport& report) {
  const strain::CurveFit& curve = report.empirical->axis[axis];
  // The curve's own parameters are not written directly: they are first turned into eps0, lambda
  // and nu, for which the x of the reference row and the critical pressure are needed.
  const EmpiricalCoefficients c =
      empirical_coefficients(curve, report.empirical->weighted, report.x[report.series->reference],
                             report.critical_pressure);
  w.begin_object();
  w.key("quantity").string("eps" + std::to_string(axis + 1));
  w.key("model").string("empirical");
  w.key("weighted").boolean(report.empirical->weighted);
  w.key("eps0").number(c.eps0);
  w.key("eps0_su");
  optional_number(w, c.eps0_su);
  // Follows the weighting: true for a weighted fit, false for an unweighted one.
  w.key("eps0_from_reference_row").boolean(report.empirical->weighted);
  w.key("lambda").number(c.lambda);
  w.key("lambda_su").number(c.lambda_su);
  w.key("pc").number(report.critical_pressure);
  w.key("nu").number(c.nu);
  w.key("nu_su").number(c.nu_su);
  write_rates(w, curve, rate_unit(report.kind));
  w.end_object();
}

// Rows are numbered from 1, so k = 0 is row 1, the same counting as reference_row in strain_json.
// The index k has to be valid for both s.rows and report.x.
void write_row(JsonWriter& w, const StrainReport& report, std::size_t k) {
  const strain::StrainSeries& s = *report.series;
  const strain::StrainRow& row = s.rows[k];
  w.begin_object();
  w.key("row").integer(static_cast<std::int64_t>(k + 1));
  // The key is left out, not null, for a row beyond the recorded line numbers, such as when the
  // report has none.
  if (k < report.line.size()) w.key("line").integer(static_cast<std::int64_t>(report.line[k]));
  w.key("x").number(report.x[k]);
  w.key("strain");
  number_array(w, row.strain);
  // Passing k twice asks for the covariance of the row with itself, so the diagonals hold
  // variances and their roots are the s.u.s: a variance of 4e-10 gives 2e-5. The results are used
  // only where has_covariance is true.
  const strain::Matrix6 strain = s.strain_covariance(k, k);
  const strain::Matrix3 principal = s.principal_covariance(k, k);
  w.key("strain_su");
  if (s.has_covariance) {
    w.begin_array(kOneLine);
    for (int c = 0; c < 6; ++c) w.number(std::sqrt(strain[c][c]));
    w.end_array();
  } else {
    // One null for the whole array, so that cells without s.u.s are not mistaken for cells with
    // s.u.s of zero.
    w.null();
  }
  // Entry i brings together the i-th principal strain, its s.u., its axis and the lattice
  // direction given for it, so the four must be read with the same index.
  w.key("principal").begin_array();
  for (int i = 0; i < 3; ++i) {
    w.begin_object(kOneLine);
    w.key("strain").number(row.principal[i]);
    w.key("su");
    s.has_covariance ? w.number(std::sqrt(principal[i][i])) : w.null();
    w.key("axis");
    number_array(w, row.axis[i]);
    w.key("uvw").begin_array(kOneLine);
    for (const int u : row.direction[i].uvw) w.integer(u);
    w.end_array();
    w.key("angle").number(row.direction[i].angle);
    w.end_object();
  }
  w.end_array();
  w.key("V").number(row.volume);
  w.key("V_su");
  s.has_covariance ? w.number(std::sqrt(row.volume_variance)) : w.null();
  w.end_object();
}

}  // namespace

// Needs report.series to be non-null: it is dereferenced at once, and again in the row and
// empirical writers.
std::string strain_json(const StrainReport& report) {
  const strain::StrainSeries& s = *report.series;
  JsonWriter w;
  w.begin_object();
  w.key("command").string("strain");
  w.key("source").string(report.source);
  w.key("frame").string(kFrame);
  w.key("strain_kind").string(strain_kind_name(s.kind));
  w.key("components").string("e11 e22 e33 e12 e13 e23, the tensor's (not engineering shears)");
  w.key("reference_row").integer(static_cast<std::int64_t>(s.reference + 1));
  w.key("reference_error")
      .string(s.has_covariance ? "carried into every row and as covariance between rows"
                               : "none: the cells carry no s.u.s");
  w.key("x").begin_object(kOneLine);
  w.key("column").string(report.x_column);
  w.key("kind").string(x_kind_name(report.kind));
  // Temperature is the one kind given in K; any other is written as GPa, so a new kind would need
  // its own case here.
  w.key("unit").string(report.kind == strain::XKind::temperature ? "K" : "GPa");
  w.end_object();
  w.key("rows").begin_array();
  for (std::size_t k = 0; k < s.rows.size(); ++k) write_row(w, report, k);
  w.end_array();
  // The order is eps1 to eps3 as polynomials, the same three as empirical fits if there are any,
  // then V: 4 entries or 7. Since a strain can occur twice, a reader has to tell the fits apart by
  // quantity and model together.
  w.key("fits").begin_array();
  for (int i = 0; i < 3; ++i)
    write_polynomial(w, "eps" + std::to_string(i + 1), report, report.polynomial.axis[i],
                     report.polynomial.weighted);
  if (report.empirical)
    for (int i = 0; i < 3; ++i) write_empirical(w, i, report);
  write_polynomial(w, "V", report, report.volume, report.volume.fit.weighted);
  w.end_array();
  w.end_object();
  return w.take();
}

namespace {

// An su of null marks a value that was held in the fit, the counterpart of the empty field in the
// CSV.
void write_value(JsonWriter& w, const json::JsonName& name, const eos::EosValue& v) {
  w.key(name).begin_object(kOneLine);
  w.key("value").number(v.value);
  w.key("su");
  optional_number(w, v.su);
  w.end_object();
}

void write_eos_fit(JsonWriter& w, const eos::EosFit& fit) {
  w.begin_object();
  w.key("model").string(model_key(fit.model));
  w.key("name").string(eos::model_name(fit.model));
  w.key("weighted").boolean(fit.weighted);
  write_value(w, "V0", fit.v0);
  write_value(w, "K0", fit.k0);
  write_value(w, "Kp", fit.k_prime);
  w.key("correlation").begin_array();
  // The matrix is written whole, one line a row, in the order V0, K0, Kp. Unlike eos_csv, this
  // does not leave out the pairs with a held parameter, so a reader has to look at the su of both
  // values first.
  for (const auto& row : fit.correlation) number_array(w, row);
  w.end_array();
  w.key("pc").number(fit.critical_pressure);
  w.key("chi_square").number(fit.fit.chi_square);
  w.key("dof").integer(fit.fit.degrees_of_freedom);
  w.key("covariance_scaled").boolean(fit.fit.scaled);
  w.key("weight_iterations").integer(fit.weight_iterations);
  w.end_object();
}

}  // namespace

// Nests the fits under their quantity, where the CSV repeats the quantity's name on each line. The
// F-test stands beside the fits, since it belongs to a pair of them.
std::string eos_json(const EosReport& report) {
  JsonWriter w;
  w.begin_object();
  w.key("command").string("eos");
  w.key("source").string(report.source);
  w.key("x").begin_object(kOneLine);
  w.key("column").string(report.x_column);
  w.key("unit").string("GPa");
  w.end_object();
  w.key("pc").number(report.critical_pressure);
  w.key("fixed_V0");
  optional_number(w, report.fixed_v0);
  // Tells the reader how to take an axis: an edge of 5 has V0 = 125, and a K0 of 50 means a linear
  // modulus of 150.
  w.key("axes").string("fitted on a^3, b^3, c^3: V0 is the edge's cube, 3 K0 its linear modulus");
  w.key("quantities").begin_array();
  for (const EosQuantity& q : report.quantities) {
    w.begin_object();
    w.key("quantity").string(q.name);
    w.key("fits").begin_array();
    for (const eos::EosFit& fit : q.fits) write_eos_fit(w, fit);
    w.end_array();
    // Null when the quantity has no test, so the quantities all have the same keys.
    w.key("f_test_bm3_against_bm2");
    if (q.third_against_second) {
      w.begin_object(kOneLine);
      w.key("F").number(q.third_against_second->f);
      w.key("d1").integer(q.third_against_second->d1);
      w.key("d2").integer(q.third_against_second->d2);
      w.key("p_value").number(q.third_against_second->p_value);
      w.end_object();
    } else {
      w.null();
    }
    w.end_object();
  }
  w.end_array();
  w.end_object();
  return w.take();
}

}  // namespace latfit::strain_tables
