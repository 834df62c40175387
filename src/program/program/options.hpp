// The command line's options: one table that both the parser and the help text come from.
//
// The parser is the program's own, over the table, rather than getopt_long or CLI11: the
// arguments reach it as strings that may hold a NUL (the tests' and the fuzzer's way in),
// getopt_long keeps global state and prints messages of its own, and CLI11 brings iostreams
// into a program whose whole run is about as long as its start-up, reads numbers with a base
// prefix (010 is 8) and exits with codes of its own. Conventions are GNU's: options and
// PROBLEMs in any order, --name=value or --name value, -j4 or -j 4, bundled flags (-qj4), and
// "--" before PROBLEMs that begin with a dash.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "driver/measured_run.hpp"
#include "program/curve_options.hpp"

namespace latfit::program {

// A flag that asks for a file beside the reports is collected into Options::output_files.
enum class OptionId {
  output_dir,
  jobs,
  format,
  quiet,
  strict,
  no_screen,
  cif,
  json,
  html,
  su_rule,
  flag_leverage,
  flag_rstudent,
  centring,
  manifest,
  reports,
  table,
  x,
  fit,
  plot,
  diagnostics,
  shard,
  refine,
  refine_in,
  radius,
  wavelength,
  su_scale,
  standard,
  standard_cell,
  standard_system,
  compare,
  exclude,
  help,
  version
};

struct Option {
  OptionId id;
  char short_name;              // '\0': none
  std::string_view long_name;   // without the leading --
  std::string_view value_name;  // empty: a flag
  std::string_view help;
};

inline constexpr std::array<Option, 33> kOptionTable = {{
    {OptionId::output_dir, 'o', "output-dir", "DIR",
     "write the reports into DIR instead of beside each data file"},
    {OptionId::jobs, 'j', "jobs", "N",
     "solve N problems at a time, in threads (0: one per core; default 1)"},
    {OptionId::format, '\0', "format", "FORMAT",
     "standard output as one summary line a problem (summary, the default) or as a table of "
     "tab-separated values with a header line (tsv)"},
    {OptionId::quiet, 'q', "quiet", "", "print nothing on standard output"},
    {OptionId::strict, '\0', "strict", "",
     "stop a problem with warnings about its data before its reports are written (status 1)"},
    {OptionId::no_screen, '\0', "no-screen", "",
     "draw neither the start-up screen nor the progress line on a terminal"},
    {OptionId::cif, '\0', "cif", "",
     "write NAME.cif beside the reports for a run that ends normally (an older one is removed "
     "otherwise; not yet written for the measured-variable refinement)"},
    {OptionId::json, '\0', "json", "", "write NAME.json beside the reports for every run"},
    {OptionId::html, '\0', "html", "",
     "write NAME.html beside the reports for every run: a self-contained page with the cell, "
     "the residual and leverage plots, the correlations and the reflection table (not yet written "
     "for the measured-variable "
     "refinement)"},
    {OptionId::su_rule, '\0', "su-rule", "RULE",
     "round the s.u.s of the summary line and the CIF by the rule of 19 (the default), 9 or 29"},
    {OptionId::flag_leverage, '\0', "flag-leverage", "K",
     "flag a reflection whose leverage is above K p/n (default 2)"},
    {OptionId::flag_rstudent, '\0', "flag-rstudent", "R",
     "flag a reflection whose externally studentized residual is beyond R (default 2)"},
    {OptionId::centring, '\0', "centring", "LATTICE",
     "count the calculated lines of the figures of merit for the lattice P (the default), A, B, "
     "C, I, F or R (R: obverse, hexagonal axes, ISYM 7 only)"},
    {OptionId::manifest, '\0', "manifest", "FILE",
     "run the series FILE names: a CSV file with a column problem (data files, relative to its "
     "folder) and any others"},
    {OptionId::reports, '\0', "reports", "",
     "with --manifest, write each problem's reports too (into -o DIR, or beside data files in "
     "the manifest's folder)"},
    {OptionId::table, '\0', "table", "FILE",
     "with --manifest, write the series' table, a CSV row a problem in manifest order (-: on "
     "standard output, instead of the summary lines)"},
    {OptionId::x, '\0', "x", "COLUMN",
     "the manifest column the series is fitted against (default: the row number)"},
    {OptionId::fit, '\0', "fit", "MODEL",
     "fit each free parameter and V against x by weighted least squares (linear or quadratic), "
     "with the expansion coefficients, into the table's NAME.fit.csv"},
    {OptionId::plot, '\0', "plot", "FILE",
     "with --manifest, draw a, b, c, the free angles and V against x with their error bars "
     "(and the fitted curves with --fit) into FILE: an SVG file, or a page if it ends in .html"},
    {OptionId::diagnostics, '\0', "diagnostics", "",
     "with --manifest, add to the table the columns m20 (de Wolff's figure of merit) and "
     "flagged (the reflections --flag-leverage and --flag-rstudent flag)"},
    {OptionId::shard, '\0', "shard", "K/N",
     "with --manifest, run only rows K, K+N, K+2N, ...; the table records K/N in NAME.csv.shard "
     "for latfit merge"},
    {OptionId::refine, '\0', "refine", "TERM[,TERM...]",
     "refine in the measured variable, in double, with these instrument terms (zero, "
     "displacement, transparency, q-correction, energy-zero, tzero, difa, detector-angle, "
     "wavelength, difc; none: the cell alone); a peak list always takes this refinement, a "
     ".KVI only with --refine or --refine-in, and it writes no KVO or KVR"},
    {OptionId::refine_in, '\0', "refine-in", "AXIS",
     "refine a .KVI in the measured variable, two-theta, with the terms its ICORR implies "
     "(positive: zero; negative: q-correction; 0: none)"},
    {OptionId::radius, '\0', "radius", "MM",
     "the goniometer radius in mm, which refining the displacement needs"},
    {OptionId::wavelength, '\0', "wavelength", "VALUE|LINE",
     "a peak list's default wavelength, in Å or as an emission line (CuKa1, CuKa, MoKa2, ...)"},
    {OptionId::su_scale, '\0', "su-scale", "RULE",
     "scale the s.u.s of the measured-variable refinement by chi2/nu (fit, the default), only "
     "when chi2/nu exceeds 1 (at-least-one), or not at all (none)"},
    {OptionId::standard, '\0', "standard", "NAME",
     "an internal standard of certified cell: si-640c (NIST SRM 640c silicon); its lines are "
     "those of phase standard"},
    {OptionId::standard_cell, '\0', "standard-cell", "A[,B,C,AL,BE,GA]",
     "an internal standard of this cell (the parameters its system leaves free, or all six), "
     "with --standard-system"},
    {OptionId::standard_system, '\0', "standard-system", "SYSTEM",
     "the crystal system of --standard-cell, 1..9 or a name such as cubic"},
    {OptionId::compare, '\0', "compare", "",
     "refit without each refined instrument term and with each the geometry allows, with the "
     "F test of each"},
    {OptionId::exclude, '\0', "exclude", "N[,N...]",
     "leave the lines of these numbers (their lines in the file, as the JSON numbers them) out "
     "of the measured-variable refinement"},
    {OptionId::help, 'h', "help", "", "print this help and exit"},
    {OptionId::version, '\0', "version", "", "print the version and exit"},
}};

inline constexpr int kMostJobs = 1024;

enum class OutputFormat { summary, tsv };

enum class FitModel { linear, quadratic };

struct Shard {
  int k = 1;  // from 1
  int n = 1;
};

struct Options {
  std::vector<std::string> problems;  // as given
  std::optional<std::string> output_dir;
  int jobs = 1;  // 0: one per core
  OutputFormat format = OutputFormat::summary;
  bool quiet = false;
  bool strict = false;
  bool no_screen = false;
  int su_rule = 19;            // 9, 19 or 29
  double flag_leverage = 2.0;  // K of the leverage flag, K p / n
  double flag_rstudent = 2.0;  // R of the residual flag
  char centring = 'P';
  // The flags given that ask for a file beside the reports (see driver/side_files.hpp).
  std::vector<OptionId> output_files;
  // A series (see series_run.hpp).
  std::optional<std::string> manifest;
  bool reports = false;
  std::optional<std::string> table;  // "-": standard output
  std::optional<std::string> x;
  std::optional<FitModel> fit;
  std::optional<std::string> plot;  // ends in .svg or .html
  bool diagnostics = false;         // the table's m20 and flagged
  std::optional<Shard> shard;
  // The measured-variable refinement (driver/measured_run.hpp).
  driver::MeasuredOptions measured;
  std::vector<double> standard_cell;  // --standard-cell, made a standard with its system
  int standard_system = 0;
  std::vector<std::string> measured_given;  // the options of it given, as written
};

struct ParsedArguments {
  // merge: `latfit merge OUT PART...`, the files in Options::problems.
  // strain, eos: `latfit strain|eos TABLE ...`, in `curve`.
  enum class Action { run, merge, strain, eos, help, version, usage_error };
  Action action = Action::run;
  Options options;
  CurveOptions curve;
  std::string error;  // of a usage error: one line naming the option, without its end
};

// `arguments` excludes the program's name. A run has at least one PROBLEM or a manifest.
ParsedArguments parse_arguments(std::span<const std::string> arguments);

// An option's lines in the help: its names from the left margin, its help wrapped beside them.
std::string option_help_line(char short_name, std::string_view long_name,
                             std::string_view value_name, std::string_view help);

// The usage, every option of the table, the files and the exit statuses.
std::string help_text();
// "latfit 1.1.0\n"
std::string version_text();
// "latfit: <error>\nTry 'latfit --help'.\n"
std::string usage_error_text(std::string_view error);

}  // namespace latfit::program
