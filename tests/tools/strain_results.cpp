// A test-data tool: the strain and equation-of-state figures of a table of cells as JSON, for
// the independent numpy/scipy reference (strain_reference.py) to compare.
//
//   latfit_strain_results strain TABLE --x COLUMN [--kind temperature|pressure]
//       [--strain lagrangian|eulerian|infinitesimal] [--reference N] [--weights propagated|none]
//       [--model linear|quadratic|empirical] [--pc P]
//   latfit_strain_results eos TABLE --x COLUMN [--x-su COLUMN] [--pc P] [--v0 V]
//       [--weights propagated|none]
//   latfit_strain_results beta A B X [A B X ...]
//
// Exit status 0 with the JSON on standard output, 1 with an error message, 2 on a usage error.
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "eos/eos_fit.hpp"
#include "numeric/distributions.hpp"
#include "strain/cell_table.hpp"
#include "strain/strain_fit.hpp"
#include "strain/strain_series.hpp"

namespace {

using nlohmann::json;
using namespace latfit;

// A rate without a value becomes null as a whole, so its su is not written either.
json rate_json(const strain::Rate& r) {
  return r.value ? json{{"value", *r.value}, {"su", r.su}} : json(nullptr);
}

json matrix_json(const strain::DenseMatrix& m) {
  json rows = json::array();
  for (std::size_t i = 0; i < m.rows; ++i) {
    json row = json::array();
    for (std::size_t j = 0; j < m.columns; ++j) row.push_back(m(i, j));
    rows.push_back(row);
  }
  return rows;
}

// The rates keep the order of at_row, and a null holds the place of a row without a rate, so entry
// i still belongs to row i.
json curve_json(const strain::CurveFit& c) {
  json rates = json::array();
  for (const auto& r : c.at_row) rates.push_back(rate_json(r));
  return {{"parameter", c.fit.parameter},
          {"covariance", matrix_json(c.fit.covariance)},
          {"chi_square", c.fit.chi_square},
          {"degrees_of_freedom", c.fit.degrees_of_freedom},
          {"weighted", c.fit.weighted},
          {"rate_at_row", rates},
          {"mean_x", c.mean_x},
          {"rate_at_mean", rate_json(c.at_mean)}};
}

// Reports an error in the data or in a fit. It returns the status 1 so that a caller can end with
// return fail(...); usage errors end with 2 in main instead.
int fail(const std::string& message) {
  std::cerr << message << "\n";
  return 1;
}

// The error text is set only when no table comes back, so callers test the table first and then
// pass the error to fail.
std::optional<strain::CellTable> read_table(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  strain::CellTableResult read = strain::read_cell_table(text.str(), path);
  if (!read.table) error = read.error;
  return read.table;
}

// Reads the table, forms the strain series and fits it, and prints only at the end, so a failure
// at any step leaves standard output empty. The map is not const because operator[] adds an empty
// value for an absent option; count is therefore asked wherever absent and empty must differ.
int run_strain(const std::string& path, std::map<std::string, std::string>& o) {
  std::string error;
  const auto table = read_table(path, error);
  if (!table) return fail(error);
  const strain::ColumnValues x = strain::column_values(*table, o["--x"], path);
  if (!x.values) return fail(x.error);
  // Lagrangian is both the default and what a name other than the two tested below gives.
  const std::string kind_name = o.count("--strain") ? o["--strain"] : "lagrangian";
  const strain::StrainKind kind = kind_name == "eulerian"        ? strain::StrainKind::eulerian
                                  : kind_name == "infinitesimal" ? strain::StrainKind::infinitesimal
                                                                 : strain::StrainKind::lagrangian;
  // Rows count from 1 on the command line and from 0 in the series: --reference 3 gives index 2.
  // Without the option the first row is the reference.
  const std::size_t reference = o.count("--reference") ? std::stoul(o["--reference"]) - 1 : 0;
  const strain::StrainSeriesResult s = strain::strain_series(table->cells, reference, kind);
  if (!s.series) return fail(s.error);
  // The column's name gives a first guess at the kind of x, and an explicit --kind overrides it.
  // With neither, the run ends here, since the fits below need the kind.
  std::optional<strain::XKind> x_kind = strain::guess_x_kind(o["--x"]);
  if (o.count("--kind"))
    x_kind = o["--kind"] == "pressure" ? strain::XKind::pressure : strain::XKind::temperature;
  if (!x_kind) return fail("the kind of x is not known from its name");
  // An absent --weights reads as an empty string, which is not "none", so propagated weights are
  // the default.
  const strain::Weighting weighting =
      o["--weights"] == "none" ? strain::Weighting::none : strain::Weighting::propagated;
  const std::string model = o.count("--model") ? o["--model"] : "linear";
  const strain::StrainSeries& series = *s.series;
  json out;
  out["has_covariance"] = series.has_covariance;
  json rows = json::array();
  for (const strain::StrainRow& r : series.rows) {
    json directions = json::array();
    for (const auto& d : r.direction) directions.push_back({{"uvw", d.uvw}, {"angle", d.angle}});
    rows.push_back({{"strain", r.strain},
                    {"principal", r.principal},
                    {"axis", r.axis},
                    {"direction", directions},
                    {"volume", r.volume},
                    {"volume_variance", r.volume_variance}});
  }
  out["rows"] = rows;
  const std::size_t n = series.rows.size();
  // Gathers the covariances of all pairs of rows into two square matrices, with block (k, l)
  // holding rows k and l. For three rows they are 18 by 18 and 9 by 9.
  strain::DenseMatrix strain_cov(6 * n, 6 * n), principal_cov(3 * n, 3 * n);
  for (std::size_t k = 0; k < n; ++k)
    for (std::size_t l = 0; l < n; ++l) {
      const strain::Matrix6 c = series.strain_covariance(k, l);
      const strain::Matrix3 p = series.principal_covariance(k, l);
      // Row k's six strain components start at index 6k, so component 4 of row 2 is at 16. The
      // principal strains step by 3 in the same way: axis 1 of row 2 is at 7.
      for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) strain_cov(6 * k + i, 6 * l + j) = c[i][j];
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) principal_cov(3 * k + i, 3 * l + j) = p[i][j];
    }
  out["strain_covariance"] = matrix_json(strain_cov);
  out["principal_covariance"] = matrix_json(principal_cov);
  // The empirical model also gets linear here, but its fit below does not take the polynomial.
  const strain::Polynomial polynomial =
      model == "quadratic" ? strain::Polynomial::quadratic : strain::Polynomial::linear;
  // Both fits must give one result type for this choice to compile, which lets the output below
  // serve either. Only the empirical fit reads --pc, with 0.0 when it is absent.
  const auto fit =
      model == "empirical"
          ? strain::fit_empirical_pressure(series, *x.values,
                                           o.count("--pc") ? std::stod(o["--pc"]) : 0.0, weighting)
          : strain::fit_principal_strains(series, *x.values, *x_kind, polynomial, weighting);
  if (!fit.value) return fail(fit.error);
  out["weighted"] = fit.value->weighted;
  // The first push_back turns the still null "fits" into an array, which then has one curve an
  // axis.
  for (const auto& axis : fit.value->axis) out["fits"].push_back(curve_json(axis));
  // The volume is fitted only with the polynomial models, so an empirical run has no volume_fit
  // key.
  if (model != "empirical") {
    const auto volume = strain::fit_volume(series, *x.values, *x_kind, polynomial, weighting);
    if (!volume.value) return fail(volume.error);
    out["volume_fit"] = curve_json(*volume.value);
  }
  std::cout << out.dump() << "\n";
  return 0;
}

// The three parameters share one shape, with su null where the fit gives none.
json eos_json(const eos::EosFit& f) {
  const auto value = [](const eos::EosValue& v) {
    return json{{"value", v.value}, {"su", v.su ? json(*v.su) : json(nullptr)}};
  };
  return {{"model", std::string(eos::model_name(f.model))},
          {"v0", value(f.v0)},
          {"k0", value(f.k0)},
          {"k_prime", value(f.k_prime)},
          {"correlation", f.correlation},
          {"chi_square", f.fit.chi_square},
          {"degrees_of_freedom", f.fit.degrees_of_freedom},
          {"weighted", f.weighted},
          {"weight_iterations", f.weight_iterations}};
}

// Fits four equations of state to the volume and then to each of the three axes. Output waits
// until all have succeeded.
int run_eos(const std::string& path, std::map<std::string, std::string>& o) {
  std::string error;
  const auto table = read_table(path, error);
  if (!table) return fail(error);
  const strain::ColumnValues p = strain::column_values(*table, o["--x"], path);
  if (!p.values) return fail(p.error);
  // Without --x-su each pressure gets a zero su, so this vector has an entry for each row either
  // way.
  std::vector<double> p_su(p.values->size(), 0.0);
  if (o.count("--x-su")) {
    const strain::ColumnValues su = strain::column_values(*table, o["--x-su"], path);
    if (!su.values) return fail(su.error);
    p_su = *su.values;
  }
  // The reference and the strain kind are fixed here; --reference and --strain are not read on
  // this road. Only the volume rows come from the series, while the axis rows are made from the
  // table's cells.
  const strain::StrainSeriesResult s =
      strain::strain_series(table->cells, 0, strain::StrainKind::lagrangian);
  if (!s.series) return fail(s.error);
  eos::EosOptions options;
  options.weighted = o["--weights"] != "none";
  if (o.count("--pc")) options.critical_pressure = std::stod(o["--pc"]);
  if (o.count("--v0")) options.fixed_v0 = std::stod(o["--v0"]);
  json out;
  // Shared by the calls of fit_rows. Each call overwrites all four models before the F test reads
  // two of them, so the test compares fits of the same rows.
  std::map<eos::EosModel, eos::EosFit> fits;
  // Captures by reference: it sets the model in options itself, and a change made to options
  // between calls applies to the next call.
  const auto fit_rows = [&](const std::vector<eos::EosRow>& rows) {
    json models = json::array();
    for (const eos::EosModel m :
         {eos::EosModel::birch_murnaghan_2, eos::EosModel::birch_murnaghan_3, eos::EosModel::vinet,
          eos::EosModel::murnaghan}) {
      options.model = m;
      const eos::EosOutcome r = eos::fit_equation_of_state(rows, options);
      // The lambda returns JSON and has no status to give, so a failed fit leaves by an exception,
      // which the catch below turns into status 1.
      if (!r.fit) throw std::runtime_error(r.error);
      fits[m] = *r.fit;
      models.push_back(eos_json(*r.fit));
    }
    json j = {{"models", models}};
    // The f_test key appears only when the comparison gives a result.
    if (const auto t = eos::third_against_second_order(fits[eos::EosModel::birch_murnaghan_2],
                                                       fits[eos::EosModel::birch_murnaghan_3]))
      j["f_test"] = {{"f", t->f}, {"d1", t->d1}, {"d2", t->d2}, {"p_value", t->p_value}};
    return j;
  };
  try {
    // The volume has to come first, while a --v0 value is still held in options.
    out["volume"] = fit_rows(eos::volume_rows(*s.series, *p.values, p_su));
    options.fixed_v0.reset();  // a held V₀ is the volume's, not an axis cube's
    for (int axis = 0; axis < 3; ++axis)
      out["axes"].push_back(fit_rows(eos::axis_rows(table->cells, axis, *p.values, p_su)));
  } catch (const std::runtime_error& e) {
    return fail(e.what());
  }
  std::cout << out.dump() << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::cerr << "usage: latfit_strain_results strain|eos|beta ...\n";
    return 2;
  }
  // Handled before the table commands because its arguments are bare numbers and not option pairs.
  if (args[0] == "beta") {
    json out = json::array();
    // Takes the numbers three at a time and stops when fewer than three are left: with seven
    // numbers, two triples are computed.
    for (std::size_t i = 1; i + 2 < args.size(); i += 3) {
      // For a = 2, b = 3 and x = 0.75 the F distribution is called with 3, 4 and 6.
      const double a = std::stod(args[i]), b = std::stod(args[i + 1]), x = std::stod(args[i + 2]);
      out.push_back({{"a", a},
                     {"b", b},
                     {"x", x},
                     {"beta", numeric::regularized_incomplete_beta(a, b, x)},
                     {"f_cdf", numeric::f_distribution_cdf(x / (1.0 - x), 2.0 * a, 2.0 * b)}});
    }
    std::cout << out.dump() << "\n";
    return 0;
  }
  if (args.size() < 2 || (args[0] != "strain" && args[0] != "eos")) {
    std::cerr << "usage: latfit_strain_results strain|eos TABLE --x COLUMN ...\n";
    return 2;
  }
  // Options are name and value pairs after the table's path, and a repeated name keeps its last
  // value. A final name without a value is not stored, so "eos TABLE --x" ends with the message
  // below.
  std::map<std::string, std::string> options;
  for (std::size_t i = 2; i + 1 < args.size(); i += 2) options[args[i]] = args[i + 1];
  if (!options.count("--x")) {
    std::cerr << "--x COLUMN is needed\n";
    return 2;
  }
  // Both functions read --x without asking whether it is there; the check above is what they rely
  // on.
  return args[0] == "strain" ? run_strain(args[1], options) : run_eos(args[1], options);
}
