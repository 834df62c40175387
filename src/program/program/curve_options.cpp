/*
 * Parses the arguments of the two curve commands into one options structure, or into a help
 * request or an error text. The main loop separates tables from options, finds each option in the
 * shared table, obtains its value and hands both to a converter that stores it. The first error
 * ends the parse, so the options are complete only when neither help nor an error is set.
 * Requirements on the whole command line, one table and an x column, are checked after the loop
 * because arguments may come in any order.
 */
#include "program/curve_options.hpp"

#include <charconv>  // for from_chars
#include <cmath>     // for isfinite

#include "program/options.hpp"
#include "text/printable.hpp"

namespace latfit::program {

namespace {

// The whole text must be a number: "5GPa" stops before the end and fails, and from_chars takes
// neither a leading blank nor a plus. The isfinite test turns away "inf" and "nan".
std::optional<double> finite_number(std::string_view text) {
  if (text.empty() || text.size() > 32) return std::nullopt;
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::optional<std::size_t> row_number(std::string_view text) {
  // Nine digits at most keep the value to 999999999, so the sum below cannot overflow even a
  // 32-bit size_t.
  if (text.empty() || text.size() > 9) return std::nullopt;
  std::size_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  // Rows count from 1, so zero is refused, also when written "000".
  if (value == 0) return std::nullopt;
  return value;
}

// Keeps the order given and drops repeats: "bm3,bm2,bm3" gives bm3, bm2. An empty name, as in
// "bm2,,vinet" or after a trailing comma, matches no model and refuses the whole list.
std::optional<std::vector<eos::EosModel>> model_list(std::string_view text) {
  std::vector<eos::EosModel> models;
  while (true) {
    const std::size_t comma = text.find(',');
    // Without a comma, find returns npos and substr takes all the remaining text.
    const std::string_view name = text.substr(0, comma);
    std::optional<eos::EosModel> model;
    if (name == "bm2") model = eos::EosModel::birch_murnaghan_2;
    if (name == "bm3") model = eos::EosModel::birch_murnaghan_3;
    if (name == "vinet") model = eos::EosModel::vinet;
    if (name == "murnaghan") model = eos::EosModel::murnaghan;
    if (!model) return std::nullopt;
    bool seen = false;
    for (const eos::EosModel m : models) seen = seen || m == *model;
    if (!seen) models.push_back(*model);
    if (comma == std::string_view::npos) return models;
    text = text.substr(comma + 1);
  }
}

// Stores one value and returns an empty string, or returns the message for a value it refuses.
// Nothing records that an option was seen before, so a repeated option overwrites its earlier
// value.
std::string apply(const CurveOption& option, std::string_view value, CurveOptions& o) {
  const auto invalid = [&](std::string_view accepted) {
    return "invalid value " + text::in_quotes(value) + " for --" + std::string(option.long_name) +
           " (" + std::string(accepted) + ")";
  };
  switch (option.id) {
    case CurveOptionId::x:
      o.x = std::string(value);
      break;
    case CurveOptionId::reference:
      // The assignment is intended: the parsed row goes into the option, and an empty result is
      // the error.
      if (!(o.reference = row_number(value))) return invalid("a row number from 1");
      break;
    case CurveOptionId::strain:
      if (value == "lagrangian") {
        o.strain_kind = strain::StrainKind::lagrangian;
      } else if (value == "eulerian") {
        o.strain_kind = strain::StrainKind::eulerian;
      } else if (value == "infinitesimal") {
        o.strain_kind = strain::StrainKind::infinitesimal;
      } else {
        return invalid("lagrangian, eulerian or infinitesimal");
      }
      break;
    case CurveOptionId::x_kind:
      if (value == "temperature") {
        o.x_kind = strain::XKind::temperature;
      } else if (value == "pressure") {
        o.x_kind = strain::XKind::pressure;
      } else {
        return invalid("temperature or pressure");
      }
      break;
    case CurveOptionId::fit:
      if (value == "linear") {
        o.fit = strain::Polynomial::linear;
      } else if (value == "quadratic") {
        o.fit = strain::Polynomial::quadratic;
      } else {
        return invalid("linear or quadratic");
      }
      break;
    case CurveOptionId::pc: {
      const auto pc = finite_number(value);
      if (!pc) return invalid("a pressure in GPa");
      o.critical_pressure = *pc;
      break;
    }
    case CurveOptionId::model: {
      auto models = model_list(value);
      if (!models) return invalid("bm2, bm3, vinet or murnaghan, separated by commas");
      o.models = std::move(*models);
      break;
    }
    case CurveOptionId::v0: {
      const auto v0 = finite_number(value);
      if (!v0 || !(*v0 > 0.0)) return invalid("a positive volume in A^3");
      o.v0 = *v0;
      break;
    }
    case CurveOptionId::weights:
      // Weighting can only be switched off here; "none" is the one accepted word.
      if (value != "none") return invalid("none");
      o.weighted = false;
      break;
    case CurveOptionId::json:
      o.json = std::string(value);
      break;
    case CurveOptionId::table:
      o.table = std::string(value);
      break;
  }
  return {};
}

}  // namespace

CurveParse parse_curve_arguments(CurveCommand command, std::span<const std::string> arguments) {
  CurveParse parsed;
  CurveOptions& o = parsed.options;
  o.command = command;
  const std::string name = command == CurveCommand::strain ? "strain" : "eos";
  std::vector<std::string> tables;
  bool only_tables = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view a = arguments[i];
    // A lone "-" or an empty argument is shorter than two characters and counts as a table, as
    // does everything after "--".
    if (only_tables || a.size() < 2 || a[0] != '-') {
      tables.emplace_back(a);
      continue;
    }
    if (a == "--") {
      only_tables = true;
      continue;
    }
    // Help wins at once, so a missing table or x column is not reported with it; an error in an
    // earlier argument has already returned.
    if (a == "-h" || a == "--help") {
      parsed.help = true;
      return parsed;
    }
    const std::size_t equals = a.find('=');
    // The name ends before the equals sign: in "--pc=5" equals is 4, so substr(2, 2) gives "pc". A
    // single-dash argument keeps its whole text, for the messages only.
    const std::string_view long_name =
        a.starts_with("--") ? a.substr(2, equals == a.npos ? a.npos : equals - 2) : a.substr(1);
    const std::string written = (a.starts_with("--") ? "--" : "-") + std::string(long_name);
    // Tested before the table lookup so that it gets its own message instead of "unknown option".
    if (long_name == "plot") {
      parsed.error = name + " draws no plots yet: --plot is not one of its options";
      return parsed;
    }
    const CurveOption* option = nullptr;
    for (const CurveOption& candidate : kCurveOptionTable)
      if (a.starts_with("--") && candidate.long_name == long_name) option = &candidate;
    // Both commands share the option table, so a known option still fails when its flag for this
    // command is unset. Single-dash spellings never match above and end here too.
    if (option == nullptr || !(command == CurveCommand::strain ? option->strain : option->eos)) {
      parsed.error = "unknown option " + text::in_quotes(written) + " of latfit " + name;
      return parsed;
    }
    std::optional<std::string_view> value;
    if (equals != std::string_view::npos) {
      // "--json=" gives an empty value, which is present and so passes the check below.
      value = a.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      // The next argument is taken whatever it looks like, which lets "--json -" and "--pc -5"
      // work; advancing i keeps it from being parsed again.
      value = arguments[++i];
    }
    if (!value) {
      parsed.error = "option " + text::in_quotes(written) + " needs a value (" +
                     std::string(option->value_name) + ")";
      return parsed;
    }
    if (std::string error = apply(*option, *value, o); !error.empty()) {
      parsed.error = std::move(error);
      return parsed;
    }
  }
  if (tables.size() != 1) {
    parsed.error = tables.empty() ? name + " needs a TABLE"
                                  : name + " takes one TABLE, not " + std::to_string(tables.size());
    return parsed;
  }
  o.table_path = tables[0];
  // Also catches "--x=", whose empty column name was stored without complaint.
  if (o.x.empty()) parsed.error = name + " needs --x COLUMN";
  return parsed;
}

std::string curve_options_help() {
  std::string text = "Options of latfit strain and latfit eos:\n";
  // Reads the same table as the parser, so an entry added there appears in the help by itself; its
  // value still needs a case in apply.
  for (const CurveOption& option : kCurveOptionTable)
    text += option_help_line('\0', option.long_name, option.value_name, option.help);
  return text;
}

}  // namespace latfit::program
