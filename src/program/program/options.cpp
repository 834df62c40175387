#include "program/options.hpp"

#include <algorithm>  // for find
#include <charconv>   // for from_chars
#include <cmath>      // for isfinite

#include "lattice/crystal_system.hpp"
#include "measured/emission_lines.hpp"
#include "measured/instrument_term.hpp"
#include "text/printable.hpp"
#include "version.hpp"

namespace latfit::program {

namespace {

const Option* find_long(std::string_view name) {
  for (const Option& option : kOptionTable)
    if (option.long_name == name) return &option;
  return nullptr;
}

const Option* find_short(char name) {
  for (const Option& option : kOptionTable)
    if (option.short_name != '\0' && option.short_name == name) return &option;
  return nullptr;
}

// Decimal digits only, so 010 is ten and neither a sign nor an exponent passes.
std::optional<int> jobs_value(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > kMostJobs) return std::nullopt;
  }
  return value;
}

// A finite number above 0, written in full ("2", "2.5", "1e1"); nothing else.
std::optional<double> positive_number(std::string_view text) {
  if (text.empty() || text.size() > 32) return std::nullopt;
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (!std::isfinite(value) || !(value > 0.0)) return std::nullopt;
  return value;
}

// K/N with 1 <= K <= N, both decimal.
std::optional<Shard> shard_value(std::string_view text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const auto whole = [](std::string_view digits) -> std::optional<int> {
    if (digits.empty() || digits.size() > 9) return std::nullopt;
    int value = 0;
    for (const char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + (c - '0');
    }
    return value;
  };
  const auto k = whole(text.substr(0, slash));
  const auto n = whole(text.substr(slash + 1));
  if (!k || !n || *k < 1 || *k > *n) return std::nullopt;
  return Shard{*k, *n};
}

// The comma-separated items of `text`, none empty; empty when one is.
std::optional<std::vector<std::string_view>> comma_list(std::string_view text) {
  std::vector<std::string_view> items;
  for (std::size_t start = 0;;) {
    const std::size_t comma = text.find(',', start);
    const std::string_view item = text.substr(start, comma - start);
    if (item.empty()) return std::nullopt;
    items.push_back(item);
    if (comma == std::string_view::npos) return items;
    start = comma + 1;
  }
}

// A whole number from 1, in decimal digits only.
std::optional<std::size_t> line_number(std::string_view text) {
  if (text.empty() || text.size() > 15 || text.find_first_not_of("0123456789") != text.npos)
    return std::nullopt;
  std::size_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  if (value == 0) return std::nullopt;
  return value;
}

int system_code(std::string_view text) {
  for (int code = 1; code <= 9; ++code)
    if (text == std::to_string(code) || text == lattice::crystal_system(code)->lower_name)
      return code;
  return 0;
}

bool is_peak_list_name(std::string_view problem) {
  return driver::is_peak_list(std::string(problem));
}

// The measured-variable refinement's options that cannot run; empty when they can.
std::string check_measured(ParsedArguments& parsed) {
  Options& o = parsed.options;
  driver::MeasuredOptions& m = o.measured;
  if (!o.standard_cell.empty() || o.standard_system != 0) {
    if (m.standard) return "--standard and --standard-cell both given";
    if (o.standard_cell.empty()) return "--standard-system needs --standard-cell";
    if (o.standard_system == 0) return "--standard-cell needs --standard-system";
    m.standard = measured::standard_from_cell(o.standard_system, o.standard_cell);
    if (!m.standard)
      return "--standard-cell: " + std::to_string(o.standard_cell.size()) +
             " values are neither the free parameters of a " +
             std::string(lattice::crystal_system(o.standard_system)->lower_name) +
             " cell nor all six (positive lengths and angles)";
  }
  const bool any_peak_list = std::any_of(o.problems.begin(), o.problems.end(), is_peak_list_name);
  if (o.manifest && (m.requested || !o.measured_given.empty()))
    return o.measured_given.empty() ? "--refine is not yet for a series"
                                    : o.measured_given[0] + " is not yet for a series";
  if (o.manifest || !(m.requested || any_peak_list)) {
    if (!o.measured_given.empty())
      return o.measured_given[0] +
             " is for the measured-variable refinement: give a peak list (.csv, .tsv, .txt), "
             "or --refine or --refine-in with a .KVI";
    return {};
  }
  for (const OptionId file : o.output_files) {
    if (file == OptionId::json) continue;
    return std::string(file == OptionId::cif ? "--cif" : "--html") +
           " is not yet written for the measured-variable refinement (a peak list, or --refine "
           "or --refine-in)";
  }
  if (o.format == OutputFormat::tsv)
    return "--format tsv is not yet written for the measured-variable refinement";
  return {};
}

std::string check_plot_name(const Options& o) {
  if (o.plot && !o.plot->ends_with(".svg") && !o.plot->ends_with(".html"))
    return "--plot " + text::in_quotes(*o.plot) + " ends neither in .svg nor in .html";
  return {};
}

// The combinations of a series and of merge that cannot run; empty when they can.
std::string check_combinations(const ParsedArguments& parsed) {
  const Options& o = parsed.options;
  if (parsed.action == ParsedArguments::Action::merge) {
    if (o.problems.size() < 2) return "merge needs the merged table and at least one part";
    if (o.manifest || o.reports || o.table || o.shard || o.output_dir || o.diagnostics)
      return "merge takes only --fit, --plot, --x and -q";
    if (o.x && !o.fit && !o.plot) return "--x needs --fit or --plot";
    return check_plot_name(o);
  }
  if (o.manifest) {
    if (!o.problems.empty())
      return "--manifest and PROBLEMs both given: " + text::in_quotes(o.problems[0]);
    if (o.format != OutputFormat::summary) return "--format is not for a series (see --table)";
    if (o.fit && !o.table) return "--fit needs --table";
    if (o.shard && (!o.table || *o.table == "-"))
      return "--shard needs --table FILE (its record goes beside it)";
    if (o.shard && o.fit) return "--fit is not for a shard: merge the shards with --fit";
    if (o.shard && o.plot) return "--plot is not for a shard: it draws the whole series";
    return check_plot_name(o);
  }
  for (const auto& [given, name] :
       {std::pair{o.reports, "--reports"}, std::pair{o.table.has_value(), "--table"},
        std::pair{o.x.has_value(), "--x"}, std::pair{o.fit.has_value(), "--fit"},
        std::pair{o.plot.has_value(), "--plot"}, std::pair{o.diagnostics, "--diagnostics"},
        std::pair{o.shard.has_value(), "--shard"}}) {
    if (given) return std::string(name) + " needs --manifest";
  }
  if (o.problems.empty()) return "no PROBLEM given";
  return {};
}

// Sets the option; returns the usage error, or an empty string.
std::string apply(const Option& option, std::string_view written, std::string_view value,
                  ParsedArguments& parsed) {
  Options& o = parsed.options;
  // The message for a value the option does not take; `accepted` says what it takes.
  const auto invalid = [&](std::string_view accepted) {
    return "invalid value " + text::in_quotes(value) + " for " + std::string(written) + " (" +
           std::string(accepted) + ")";
  };
  switch (option.id) {
    case OptionId::radius:
    case OptionId::wavelength:
    case OptionId::su_scale:
    case OptionId::standard:
    case OptionId::standard_cell:
    case OptionId::standard_system:
    case OptionId::compare:
    case OptionId::exclude:
      o.measured_given.push_back(std::string(written));
      break;
    default:
      break;
  }
  switch (option.id) {
    case OptionId::output_dir:
      if (value.find('\0') != std::string_view::npos)
        return "the folder of " + std::string(written) +
               " holds a NUL byte: " + text::in_quotes(value);
      o.output_dir = std::string(value);
      break;
    case OptionId::jobs:
      if (const auto jobs = jobs_value(value)) {
        o.jobs = *jobs;
      } else {
        return invalid("a whole number from 0 to " + std::to_string(kMostJobs));
      }
      break;
    case OptionId::format:
      if (value == "summary") {
        o.format = OutputFormat::summary;
      } else if (value == "tsv") {
        o.format = OutputFormat::tsv;
      } else {
        return invalid("summary or tsv");
      }
      break;
    case OptionId::quiet:
      o.quiet = true;
      break;
    case OptionId::strict:
      o.strict = true;
      break;
    case OptionId::no_screen:
      o.no_screen = true;
      break;
    case OptionId::cif:
    case OptionId::json:
    case OptionId::html:
      if (std::find(o.output_files.begin(), o.output_files.end(), option.id) ==
          o.output_files.end())
        o.output_files.push_back(option.id);
      break;
    case OptionId::su_rule:
      if (value == "9" || value == "19" || value == "29") {
        o.su_rule = value == "9" ? 9 : value == "19" ? 19 : 29;
      } else {
        return invalid("19, 9 or 29");
      }
      break;
    case OptionId::flag_leverage:
    case OptionId::flag_rstudent: {
      const std::optional<double> limit = positive_number(value);
      if (!limit) return invalid("a positive number");
      (option.id == OptionId::flag_leverage ? o.flag_leverage : o.flag_rstudent) = *limit;
      break;
    }
    case OptionId::centring:
      if (value.size() == 1 &&
          std::string_view("PABCIFR").find(value[0]) != std::string_view::npos) {
        o.centring = value[0];
      } else {
        return invalid("P, A, B, C, I, F or R");
      }
      break;
    case OptionId::manifest:
      o.manifest = std::string(value);
      break;
    case OptionId::reports:
      o.reports = true;
      break;
    case OptionId::table:
      o.table = std::string(value);
      break;
    case OptionId::x:
      o.x = std::string(value);
      break;
    case OptionId::fit:
      if (value == "linear") {
        o.fit = FitModel::linear;
      } else if (value == "quadratic") {
        o.fit = FitModel::quadratic;
      } else {
        return invalid("linear or quadratic");
      }
      break;
    case OptionId::diagnostics:
      o.diagnostics = true;
      break;
    case OptionId::plot:
      o.plot = std::string(value);
      break;
    case OptionId::shard:
      if (const auto shard = shard_value(value)) {
        o.shard = *shard;
      } else {
        return invalid("K/N, whole numbers with 1 <= K <= N");
      }
      break;
    case OptionId::refine: {
      std::vector<measured::Term> terms;
      const auto items = comma_list(value);
      if (!items) return invalid("instrument terms separated by commas, or none");
      for (const std::string_view item : *items) {
        if (item == "none" && items->size() == 1) break;
        const auto term = measured::parse_term(item);
        if (!term)
          return "unknown instrument term " + text::in_quotes(item) + " for " +
                 std::string(written) +
                 " (zero, displacement, transparency, q-correction, energy-zero, tzero, difa, "
                 "detector-angle, wavelength, difc, or none)";
        terms.push_back(*term);
      }
      o.measured.refine = std::move(terms);
      o.measured.requested = true;
      break;
    }
    case OptionId::refine_in:
      if (value != "two-theta") return invalid("two-theta, the axis of a .KVI");
      o.measured.requested = true;
      break;
    case OptionId::radius: {
      const std::optional<double> radius = positive_number(value);
      if (!radius) return invalid("a positive number of mm");
      o.measured.radius = radius;
      break;
    }
    case OptionId::wavelength:
      if (const auto line = measured::find_emission_line(value)) {
        o.measured.wavelength = line->wavelength;
      } else if (const auto lambda = positive_number(value)) {
        o.measured.wavelength = lambda;
      } else {
        return invalid("a positive number of Å, or an emission line such as CuKa1");
      }
      break;
    case OptionId::su_scale:
      if (const auto rule = measured::parse_su_scale(value)) {
        o.measured.su_scale = rule;
      } else {
        return invalid("fit, at-least-one or none");
      }
      break;
    case OptionId::standard:
      o.measured.standard = measured::named_standard(value);
      if (!o.measured.standard) return invalid("si-640c");
      break;
    case OptionId::standard_cell: {
      const auto items = comma_list(value);
      if (!items || items->size() > 6) return invalid("1 to 6 numbers separated by commas");
      o.standard_cell.clear();
      for (const std::string_view item : *items) {
        const auto x = positive_number(item);
        if (!x) return invalid("1 to 6 positive numbers separated by commas");
        o.standard_cell.push_back(*x);
      }
      break;
    }
    case OptionId::standard_system:
      o.standard_system = system_code(value);
      if (o.standard_system == 0) return invalid("1..9 or a name such as cubic");
      break;
    case OptionId::compare:
      o.measured.compare = true;
      break;
    case OptionId::exclude: {
      const auto items = comma_list(value);
      if (!items) return invalid("line numbers separated by commas");
      for (const std::string_view item : *items) {
        const auto n = line_number(item);
        if (!n) return invalid("line numbers from 1 separated by commas");
        o.measured.excluded_lines.push_back(*n);
      }
      break;
    }
    case OptionId::help:
      parsed.action = ParsedArguments::Action::help;
      break;
    case OptionId::version:
      parsed.action = ParsedArguments::Action::version;
      break;
  }
  return {};
}

ParsedArguments usage_error(std::string error) {
  ParsedArguments parsed;
  parsed.action = ParsedArguments::Action::usage_error;
  parsed.error = std::move(error);
  return parsed;
}

// Words of `text` on lines of at most `width` characters, each after `indent` blanks but
// the first.
std::string wrapped(std::string_view text, std::size_t indent, std::size_t width) {
  std::string out;
  std::size_t column = indent;
  bool first = true;
  while (!text.empty()) {
    const std::size_t blank = text.find(' ');
    const std::string_view word = text.substr(0, blank);
    text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
    if (!first && column + 1 + word.size() > width) {
      out += '\n';
      out.append(indent, ' ');
      column = indent;
      first = true;
    }
    if (!first) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    first = false;
  }
  return out;
}

constexpr std::size_t kWidth = 80;
constexpr std::size_t kHelpColumn = 24;

}  // namespace

ParsedArguments parse_arguments(std::span<const std::string> arguments) {
  ParsedArguments parsed;
  bool only_problems = false;
  std::size_t first = 0;
  if (!arguments.empty() && (arguments[0] == "strain" || arguments[0] == "eos")) {
    const bool strain = arguments[0] == "strain";
    CurveParse curve = parse_curve_arguments(strain ? CurveCommand::strain : CurveCommand::eos,
                                             arguments.subspan(1));
    if (!curve.error.empty()) return usage_error(std::move(curve.error));
    parsed.action = curve.help ? ParsedArguments::Action::help
                    : strain   ? ParsedArguments::Action::strain
                               : ParsedArguments::Action::eos;
    parsed.curve = std::move(curve.options);
    return parsed;
  }
  if (!arguments.empty() && arguments[0] == "merge") {
    parsed.action = ParsedArguments::Action::merge;
    first = 1;
  }
  for (std::size_t i = first; i < arguments.size(); ++i) {
    const std::string_view a = arguments[i];
    if (only_problems || a.size() < 2 || a[0] != '-') {
      parsed.options.problems.emplace_back(a);
      continue;
    }
    if (a == "--") {
      only_problems = true;
      continue;
    }
    // A short option's value: the rest of its word, or else the next argument.
    const auto value_after = [&](std::string_view rest) -> std::optional<std::string_view> {
      if (!rest.empty()) return rest;
      if (i + 1 < arguments.size()) return std::string_view(arguments[++i]);
      return std::nullopt;
    };
    std::string error;
    if (a.starts_with("--")) {
      const std::size_t equals = a.find('=');
      const std::string_view name =
          a.substr(2, equals == std::string_view::npos ? a.npos : equals - 2);
      const std::string written = "--" + std::string(name);
      const Option* option = find_long(name);
      if (option == nullptr) return usage_error("unknown option " + text::in_quotes(written));
      if (option->value_name.empty()) {
        if (equals != std::string_view::npos)
          return usage_error("option " + text::in_quotes(written) + " takes no value");
        error = apply(*option, written, {}, parsed);
      } else {
        std::optional<std::string_view> value;
        if (equals != std::string_view::npos) {
          value = a.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
          value = arguments[++i];
        }
        if (!value)
          return usage_error("option " + text::in_quotes(written) + " needs a value (" +
                             std::string(option->value_name) + ")");
        error = apply(*option, written, *value, parsed);
      }
    } else {
      for (std::size_t k = 1; k < a.size() && error.empty(); ++k) {
        const std::string written = std::string("-") + a[k];
        const Option* option = find_short(a[k]);
        if (option == nullptr) return usage_error("unknown option " + text::in_quotes(written));
        if (option->value_name.empty()) {
          error = apply(*option, written, {}, parsed);
          continue;
        }
        const auto value = value_after(a.substr(k + 1));
        if (!value)
          return usage_error("option " + text::in_quotes(written) + " needs a value (" +
                             std::string(option->value_name) + ")");
        error = apply(*option, written, *value, parsed);
        break;
      }
    }
    if (!error.empty()) return usage_error(error);
    // --help and --version answer at once, whatever follows.
    if (parsed.action == ParsedArguments::Action::help ||
        parsed.action == ParsedArguments::Action::version)
      return parsed;
  }
  if (std::string error = check_combinations(parsed); !error.empty()) return usage_error(error);
  if (std::string error = check_measured(parsed); !error.empty()) return usage_error(error);
  return parsed;
}

std::string option_help_line(char short_name, std::string_view long_name,
                             std::string_view value_name, std::string_view help) {
  std::string line =
      short_name != '\0' ? std::string("  -") + short_name + ", " : std::string(6, ' ');
  line += "--";
  line += long_name;
  if (!value_name.empty()) {
    line += ' ';
    line += value_name;
  }
  if (line.size() + 2 > kHelpColumn) {
    line += '\n';
    line.append(kHelpColumn, ' ');
  } else {
    line.append(kHelpColumn - line.size(), ' ');
  }
  return line + wrapped(help, kHelpColumn, kWidth) + "\n";
}

std::string help_text() {
  std::string text =
      "Usage: latfit [OPTIONS] PROBLEM...\n"
      "       latfit [OPTIONS] --manifest FILE\n"
      "       latfit merge [--fit MODEL] [--plot FILE] [--x COLUMN] TABLE PART...\n"
      "       latfit strain TABLE --x COLUMN [OPTIONS]\n"
      "       latfit eos TABLE --x COLUMN [OPTIONS]\n"
      "       latfit\n"
      "\n";
  text += wrapped(
      "Refines the lattice parameters of a crystal from an indexed powder pattern. Each PROBLEM "
      "is a data file, dir/NAME.KVI, or its path without the extension. Its reports, NAME.KVO "
      "(full) and NAME.KVR (short), are written beside it, and standard output gets one "
      "summary line a problem, in the order given. A PROBLEM that ends in .csv, .tsv or .txt is "
      "a peak list, refined in the measured variable (see --refine); it writes no KVO or KVR. "
      "Without arguments, latfit runs the problem "
      "that darvelo.mem in the current folder names, as it always has. A series runs every "
      "problem of a manifest, one summary line a row, and with --table writes its table; "
      "latfit merge joins the tables of shards into TABLE, in manifest order. latfit strain "
      "takes a table of cells (a series' table, a CSV with the columns a b c alpha beta gamma, "
      "or whitespace rows of x, s.u. of x, a, b, c, alpha, beta, gamma) and gives the strain "
      "of each row against a reference row, its principal strains and axes, and their fits "
      "against x with the expansivities or compressibilities; latfit eos fits equations of "
      "state P(V) to such a table, and to each axis' cube. Both write a CSV table, on standard "
      "output unless --table or --json is given; neither draws plots yet.",
      0, kWidth);
  text += "\n\nOptions:\n";
  for (const Option& option : kOptionTable)
    text += option_help_line(option.short_name, option.long_name, option.value_name, option.help);
  text += '\n';
  text += curve_options_help();
  text +=
      "\n"
      "Files:\n"
      "  NAME.KVI      the data file: a title card, a control card, a card per\n"
      "                reflection; its lines end in CR LF, or in LF for a PROBLEM\n"
      "  NAME.KVO      the full report, written by the run\n"
      "  NAME.KVR      the short report, written by the run\n"
      "  NAME.csv      a peak list: '# key = value' settings, a header row naming\n"
      "                the columns (h, k, l, one of two_theta, d, q, energy, tof,\n"
      "                and sigma, wavelength, phase, use, ...), a row a line;\n"
      "                NAME.tsv separates fields by tabs, NAME.txt by blanks\n"
      "  darvelo.mem   names the problem of a run without arguments\n"
      "\n"
      "Exit status:\n"
      "  0    every problem ended normally\n"
      "  1    a problem stopped on its own (its line says why), was stopped by\n"
      "       --strict, or its data file could not be opened\n"
      "  2    a usage error: nothing was run\n"
      "  255  a data file could not be read, or a report or standard output could\n"
      "       not be written\n"
      "With several problems the status is the largest of theirs.\n"
      "\n"
      "The manual page latfit(1) describes the cards, the reports and the summary line.\n";
  return text;
}

std::string version_text() {
  return "latfit " + std::string(kVersion) + "\n";
}

std::string usage_error_text(std::string_view error) {
  return "latfit: " + std::string(error) + "\nTry 'latfit --help'.\n";
}

}  // namespace latfit::program
