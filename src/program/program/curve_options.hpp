// The options of `latfit strain TABLE --x COLUMN` and `latfit eos TABLE --x COLUMN`: a table
// of their own, since --json and --table take a FILE here and --x names a column of TABLE.
// GNU conventions as for a run: --name=value or --name value, options and TABLE in any order,
// "--" before a TABLE that begins with a dash.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "eos/equation_of_state.hpp"
#include "strain/strain_fit.hpp"
#include "strain/strain_tensor.hpp"
#include "strain/x_kind.hpp"

namespace latfit::program {

enum class CurveCommand { strain, eos };

enum class CurveOptionId { x, reference, strain, x_kind, fit, pc, model, v0, weights, json, table };

struct CurveOption {
  CurveOptionId id;
  std::string_view long_name;
  std::string_view value_name;
  bool strain, eos;  // the subcommands that take it
  std::string_view help;
};

inline constexpr std::array<CurveOption, 11> kCurveOptionTable = {{
    {CurveOptionId::x, "x", "COLUMN", true, true,
     "the column of TABLE the cells are fitted against (x of a whitespace table); needed"},
    {CurveOptionId::reference, "reference", "N", true, false,
     "strain: the strain is against row N of TABLE, from 1 (default: the first)"},
    {CurveOptionId::strain, "strain", "KIND", true, false,
     "strain: lagrangian (finite, the default), eulerian or infinitesimal"},
    {CurveOptionId::x_kind, "x-kind", "KIND", true, false,
     "strain: x is a temperature in K or a pressure in GPa (default: from the column's name, "
     "T or temperature, P or pressure)"},
    {CurveOptionId::fit, "fit", "MODEL", true, false,
     "strain: fit each principal strain and V against x, linear (the default) or quadratic"},
    {CurveOptionId::pc, "pc", "P", true, true,
     "the critical pressure P_c in GPa of the empirical strain fit or of the equations of state "
     "(default 0)"},
    {CurveOptionId::model, "model", "LIST", false, true,
     "eos: the models to fit, comma-separated from bm2, bm3, vinet and murnaghan (default: all)"},
    {CurveOptionId::v0, "v0", "V", false, true, "eos: hold V0 of the volume's fits at V (A^3)"},
    {CurveOptionId::weights, "weights", "none", true, true,
     "fit unweighted, although the table carries s.u.s"},
    {CurveOptionId::json, "json", "FILE", true, true, "write everything into FILE as JSON"},
    {CurveOptionId::table, "table", "FILE", true, true,
     "write the CSV table into FILE (-: standard output; strain writes its fits into "
     "NAME.fit.csv beside it) instead of on standard output"},
}};

struct CurveOptions {
  CurveCommand command = CurveCommand::strain;
  std::string table_path;  // TABLE, as given
  std::string x;
  std::optional<std::size_t> reference;  // from 1
  strain::StrainKind strain_kind = strain::StrainKind::lagrangian;
  std::optional<strain::XKind> x_kind;
  strain::Polynomial fit = strain::Polynomial::linear;
  double critical_pressure = 0.0;
  std::vector<eos::EosModel> models;  // empty: all four
  std::optional<double> v0;
  bool weighted = true;
  std::optional<std::string> json;
  std::optional<std::string> table;
};

struct CurveParse {
  CurveOptions options;
  bool help = false;
  std::string error;  // a usage error, one line
};

// `arguments` after the subcommand's name.
CurveParse parse_curve_arguments(CurveCommand command, std::span<const std::string> arguments);

// The help's section of these options.
std::string curve_options_help();

}  // namespace latfit::program
