/*
 * Writes the equation-of-state fits as CSV, one line for each fit of each quantity. A single
 * vector of fields serves first for the header and then for the rows, filled by index, so the
 * indices in eos_csv have to follow the order of kColumns. The JSON writer shares model_key, which
 * keeps the model names the same in both outputs.
 */
#include "strain_tables/eos_table.hpp"

#include <vector>

#include "series/series_table.hpp"
#include "text/csv_field.hpp"

namespace latfit::strain_tables {

namespace {

using series::full_digits;

constexpr const char* kColumns[] = {
    "quantity", "model", "weighted",   "V0",         "V0_su",      "K0", "K0_su",
    "Kp",       "Kp_su", "corr_V0_K0", "corr_V0_Kp", "corr_K0_Kp", "pc", "chi_square",
    "dof",      "F",     "F_d1",       "F_d2",       "p_value"};

// Relies on the s.u.'s column standing right after its value's.
void put_value(std::vector<std::string>& f, std::size_t at, const eos::EosValue& v) {
  f[at] = full_digits(v.value);
  if (v.su) f[at + 1] = full_digits(*v.su);
}

}  // namespace

std::string_view model_key(eos::EosModel model) {
  switch (model) {
    case eos::EosModel::birch_murnaghan_2:
      return "bm2";
    case eos::EosModel::birch_murnaghan_3:
      return "bm3";
    case eos::EosModel::vinet:
      return "vinet";
    case eos::EosModel::murnaghan:
      return "murnaghan";
  }
  // Reached only by a value outside the four enumerators; without a default case a compiler can
  // warn when a new model is not handled.
  return "";
}

std::string eos_csv(const EosReport& report) {
  std::vector<std::string> f(std::begin(kColumns), std::end(kColumns));
  std::string text = text::csv_line(f);
  for (const EosQuantity& quantity : report.quantities) {
    for (const eos::EosFit& fit : quantity.fits) {
      // Empties the fields of the row before; otherwise its F-test or the s.u. of a parameter now
      // held would show up again.
      f.assign(std::size(kColumns), std::string());
      f[0] = quantity.name;
      f[1] = std::string(model_key(fit.model));
      f[2] = std::to_string(static_cast<int>(fit.weighted));
      put_value(f, 3, fit.v0);
      put_value(f, 5, fit.k0);
      put_value(f, 7, fit.k_prime);
      // A held parameter has no correlation to give.
      const bool free[3] = {fit.v0.su.has_value(), fit.k0.su.has_value(),
                            fit.k_prime.su.has_value()};
      // In the order of the three correlation columns: p = 2 is the pair (1, 2), K0 with Kp, and
      // goes to field 11.
      const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
      for (int p = 0; p < 3; ++p) {
        const int i = pairs[p][0], j = pairs[p][1];
        if (free[i] && free[j]) f[9 + p] = full_digits(fit.correlation[i][j]);
      }
      f[12] = full_digits(fit.critical_pressure);
      f[13] = full_digits(fit.fit.chi_square);
      f[14] = std::to_string(fit.fit.degrees_of_freedom);
      // The test compares two fits but is stored once for the quantity, so the row of the higher
      // order carries it and the others leave fields 15 to 18 empty.
      if (fit.model == eos::EosModel::birch_murnaghan_3 && quantity.third_against_second) {
        const eos::FTest& t = *quantity.third_against_second;
        f[15] = full_digits(t.f);
        f[16] = std::to_string(t.d1);
        f[17] = std::to_string(t.d2);
        f[18] = full_digits(t.p_value);
      }
      text += text::csv_line(f);
    }
  }
  return text;
}

}  // namespace latfit::strain_tables
