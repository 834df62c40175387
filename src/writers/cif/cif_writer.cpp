#include "cif/cif_writer.hpp"

#include <algorithm>
#include <array>
#include <charconv>  // for the shortest decimal form of a float
#include <cmath>     // for isfinite
#include <vector>

#include "lattice/card_wavelengths.hpp"
#include "lattice/d_spacing.hpp"
#include "notation/card_text.hpp"
#include "notation/cell_names.hpp"
#include "notation/number_text.hpp"

namespace latfit::cif {
namespace {

using analysis::CellValue;
using analysis::Constraint;

// A number of the block, kept as the run holds it until it is written.
struct Figure {
  enum class Kind {
    single,   // a float of the run, rounded from its own shortest digits
    exact,    // a double the crystal system fixes (90, 120): its shortest form
    derived,  // a double computed or propagated: 7 significant digits without an s.u.
    integer,
  };
  Kind kind = Kind::exact;
  double value = 0.0;  // a float's value exactly, for `single`
  double su = 0.0;     // in parentheses when positive
};

struct Item {
  std::string_view name;
  Figure figure;
};

// The rows one after another, a figure a name: no allocation a row.
struct Loop {
  std::vector<std::string_view> names;
  std::vector<Figure> cells;
  void add(std::initializer_list<Figure> row) { cells.insert(cells.end(), row); }
};

// Every number the block holds, gathered once for the check and for the text.
struct CifFigures {
  std::vector<Item> cell;
  std::vector<Item> measurement;
  std::vector<Item> radiation;  // the one wavelength; empty when the loop holds several
  Loop wavelengths;
  std::vector<Item> calibration;
  Loop peaks;
  Loop reflections;
};

Figure single(float value, float su = 0.0f) {
  return {Figure::Kind::single, static_cast<double>(value), static_cast<double>(su)};
}

Figure exact(double value) {
  return {Figure::Kind::exact, value, 0.0};
}

Figure derived(double value, double su = 0.0) {
  return {Figure::Kind::derived, value, su};
}

Figure integer(std::int64_t value) {
  return {Figure::Kind::integer, static_cast<double>(value), 0.0};
}

// A value fixed by the crystal system has no s.u.; with no degrees of freedom none has one.
Figure cell_figure(const CellValue& v) {
  if (v.constraint == Constraint::fixed) return exact(v.value);
  return derived(v.value, v.su.value_or(0.0));
}

std::string_view crystal_system_name(std::int32_t isym) {
  constexpr std::array<std::string_view, 10> names = {
      "?",          "triclinic", "monoclinic", "monoclinic", "monoclinic", "orthorhombic",
      "tetragonal", "hexagonal", "trigonal",   "cubic"};
  return isym >= 1 && isym <= 9 ? names[static_cast<std::size_t>(isym)] : names[0];
}

CifFigures gather(const notation::Document& in) {
  const lattice::Problem& problem = in.problem;
  const lattice::Solution& solution = in.solution;
  const auto rows = solution.table.rows();
  const auto reflections = problem.reflections();
  CifFigures f;

  for (const notation::CellParameterName& n : notation::kCellParameterNames)
    f.cell.push_back({n.cif, cell_figure(in.uncertainty().direct[n.parameter])});
  // The core dictionary has no name for V*.
  for (const notation::CellParameterName& n : notation::kCellParameterNames)
    if (!n.cif_reciprocal.empty())
      f.cell.push_back({n.cif_reciprocal, cell_figure(in.uncertainty().reciprocal[n.parameter])});

  // θ = (2θobs − zero)/2, in double from the run's floats.
  const auto zero = static_cast<double>(solution.refinement.zero_shift);
  double theta_min = 0.0, theta_max = 0.0;
  bool theta_undefined = rows.empty();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const double theta = (static_cast<double>(rows[i].two_theta_obs) - zero) / 2.0;
    theta_undefined = theta_undefined || std::isnan(theta);
    if (i == 0 || theta < theta_min) theta_min = theta;
    if (i == 0 || theta > theta_max) theta_max = theta;
  }
  if (theta_undefined) theta_min = theta_max = std::nan("");
  f.measurement = {{"_cell_measurement_reflns_used", integer(problem.reflection_count)},
                   {"_cell_measurement_theta_min", derived(theta_min)},
                   {"_cell_measurement_theta_max", derived(theta_max)}};

  const lattice::Settings& settings = problem.settings;
  const lattice::ReflectionWavelengths wavelengths = lattice::reflection_wavelengths(problem);
  const Figure control_wavelength = single(settings.wavelength, settings.wavelength_sigma);
  if (wavelengths.several()) {
    f.wavelengths.names = {"_diffrn_radiation_wavelength_id", "_diffrn_radiation_wavelength"};
    f.wavelengths.add({integer(1), control_wavelength});
    for (std::size_t k = 1; k < wavelengths.wavelengths.size(); ++k)
      f.wavelengths.add(
          {integer(static_cast<std::int64_t>(k + 1)), single(wavelengths.wavelengths[k])});
  } else {
    f.radiation = {{"_diffrn_radiation_wavelength", control_wavelength}};
  }

  // pdCIF: 2θ(corrected) = 2θ(measured) + offset, and the run subtracts its zero.
  const bool zero_refined = settings.ICORR > 0 && solution.table.fit.degrees_of_freedom > 0;
  f.calibration = {{"_pd_calib_2theta_offset",
                    single(-solution.refinement.zero_shift,
                           zero_refined ? solution.correction.correction_sigma : 0.0f)}};

  f.peaks.names = {"_pd_peak_id", "_pd_peak_2theta_centroid", "_pd_peak_d_spacing"};
  if (wavelengths.several()) f.peaks.names.push_back("_pd_peak_wavelength_id");
  f.reflections.names = {"_refln_index_h", "_refln_index_k", "_refln_index_l", "_pd_refln_peak_id",
                         "_refln_d_spacing"};
  const std::size_t count = std::min(rows.size(), reflections.size());
  f.peaks.cells.reserve(count * f.peaks.names.size());
  f.reflections.cells.reserve(count * f.reflections.names.size());
  for (std::size_t i = 0; i < count; ++i) {
    const lattice::ObservationRow& row = rows[i];
    const auto id = integer(static_cast<std::int64_t>(i + 1));
    f.peaks.add({id, single(row.two_theta_obs, row.sigma_two_theta), single(row.d_obs)});
    if (wavelengths.several())
      f.peaks.add({integer(static_cast<std::int64_t>(wavelengths.index[i] + 1))});
    // From the cell: the run's d-calc holds the Q correction's term when one is refined.
    const double d = lattice::d_spacing(solution.refinement.reciprocal_tensor, reflections[i].hkl);
    f.reflections.add(
        {integer(row.hkl[0]), integer(row.hkl[1]), integer(row.hkl[2]), id, derived(d)});
  }
  return f;
}

bool finite(const Figure& f) {
  return std::isfinite(f.value) && std::isfinite(f.su);
}

template <typename Number, typename... Format>
void put_chars(std::string& out, Number x, Format... format) {
  char buffer[40];
  const char* end = std::to_chars(buffer, buffer + sizeof buffer, x, format...).ptr;
  out.append(buffer, static_cast<std::size_t>(end - buffer));
}

// Without an s.u. a derived figure's digits claim no precision, so zeros at the end are
// dropped (%g): 90, 19.0942.
void put_text(std::string& out, const Figure& f, const notation::SuNotation& notation) {
  switch (f.kind) {
    case Figure::Kind::integer: {
      char buffer[notation::kShortNumberRoom];
      const char* end = notation::write_integer(buffer, static_cast<long long>(f.value));
      out.append(buffer, static_cast<std::size_t>(end - buffer));
      return;
    }
    case Figure::Kind::single: {
      const auto value = static_cast<float>(f.value), su = static_cast<float>(f.su);
      if (su > 0.0f)
        out += notation::format_with_su(value, su, notation);
      else if (value == 0.0f)
        out += '0';
      else
        put_chars(out, value, std::chars_format::fixed);
      return;
    }
    case Figure::Kind::exact:
      out += notation::format_shortest(f.value);
      return;
    case Figure::Kind::derived:
      if (f.su > 0.0)
        out += notation::format_with_su(f.value, f.su, notation);
      else
        put_chars(out, f.value, std::chars_format::general, 7);
      return;
  }
}

// The title as CIF text may hold it: a control character, which CIF allows nowhere but as
// a tab, becomes the symbol a PC shows for it (a lone CR would end the line, and a ';' after
// it the field); code points CIF 2.0 excludes become U+FFFD.
std::string cif_text(std::string_view utf8) {
  std::string out;
  while (!utf8.empty()) {
    const auto c = notation::next_code_point(utf8);
    const char32_t code = c ? c->value : U'\uFFFD';
    utf8.remove_prefix(c ? c->length : 1);
    if (code == U'\t') {
      out += '\t';
    } else if (code < 0x20 || code == 0x7F) {
      notation::append_utf8(out, notation::cp437_glyph(static_cast<std::uint8_t>(code)));
    } else if ((code >= 0x80 && code <= 0x9F) || (code >= 0xFDD0 && code <= 0xFDEF) ||
               (code & 0xFFFE) == 0xFFFE) {
      notation::append_utf8(out, U'\uFFFD');
    } else {
      notation::append_utf8(out, code);
    }
  }
  return out;
}

bool ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A comment holds printable ASCII in either version of CIF.
std::string printable(std::string_view bytes) {
  std::string out(bytes);
  for (char& c : out)
    if (c < 0x20 || c > 0x7E) c = '?';
  return out;
}

void put_name(std::string& out, std::string_view name) {
  out += name;
  out.append(name.size() < 32 ? 32 - name.size() : 1, ' ');
}

void put_item(std::string& out, std::string_view name, std::string_view value) {
  put_name(out, name);
  out += value;
  out += '\n';
}

void put_items(std::string& out, const std::vector<Item>& items,
               const notation::SuNotation& notation) {
  for (const Item& item : items) {
    put_name(out, item.name);
    put_text(out, item.figure, notation);
    out += '\n';
  }
}

// Columns right-aligned, so that a reader's eye can follow them.
void put_loop(std::string& out, const Loop& loop, const notation::SuNotation& notation) {
  out += "loop_\n";
  for (const std::string_view name : loop.names) (out += name) += '\n';
  const std::size_t columns = loop.names.size();
  // The cells' texts one after another, and where each ends.
  std::string texts;
  texts.reserve(12 * loop.cells.size());
  std::vector<std::size_t> ends;
  ends.reserve(loop.cells.size());
  std::vector<std::size_t> width(columns, 0);
  for (std::size_t k = 0; k < loop.cells.size(); ++k) {
    const std::size_t start = texts.size();
    put_text(texts, loop.cells[k], notation);
    ends.push_back(texts.size());
    width[k % columns] = std::max(width[k % columns], texts.size() - start);
  }
  out.reserve(out.size() + texts.size() + loop.cells.size() * 2 + 8 * ends.size() / columns);
  std::size_t start = 0;
  for (std::size_t k = 0; k < ends.size(); ++k) {
    const std::size_t j = k % columns, size = ends[k] - start;
    out.append(width[j] - size + (j == 0 ? 1 : 2), ' ');
    out.append(texts, start, size);
    start = ends[k];
    if (j + 1 == columns) out += '\n';
  }
}

template <typename Visit>
void for_each_figure(const CifFigures& f, Visit visit) {
  for (const auto* items : {&f.cell, &f.measurement, &f.radiation, &f.calibration})
    for (const Item& item : *items) visit(item.name, item.figure);
  for (const Loop* loop : {&f.wavelengths, &f.peaks, &f.reflections})
    for (std::size_t k = 0; k < loop->cells.size(); ++k)
      visit(loop->names[k % loop->names.size()], loop->cells[k]);
}

}  // namespace

std::string cif_block_name(std::string_view name) {
  const std::size_t slash = name.find_last_of('/');
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  std::string code;
  for (const char c : name) {
    if (code.size() == 70) break;
    const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '.' || c == '-';
    code += kept ? c : '_';
  }
  return code.empty() ? "latfit" : code;
}

namespace {

CifVerdict verdict(const notation::Document& in) {
  if (in.solution.stop != lattice::Stop::none)
    return {false, std::string("the run stopped: ").append(lattice::describe(in.solution.stop))};
  std::vector<std::string_view> not_finite;
  for_each_figure(gather(in), [&not_finite](std::string_view name, const Figure& figure) {
    if (!finite(figure) &&
        std::find(not_finite.begin(), not_finite.end(), name) == not_finite.end())
      not_finite.push_back(name);
  });
  if (not_finite.empty()) return {};
  std::string reason = "figures that are not finite:";
  for (const std::string_view name : not_finite) (reason += ' ') += name;
  return {false, reason};
}

}  // namespace

CifVerdict may_write_cif(const lattice::Problem& problem, const lattice::Solution& solution,
                         const analysis::Analysis& analysis) {
  return verdict({{}, problem, solution, analysis});
}

std::string cif_document(const notation::DocumentNames& names, const lattice::Problem& problem,
                         const lattice::Solution& solution, const analysis::Analysis& analysis,
                         notation::SuRule rule) {
  const notation::Document in{names, problem, solution, analysis};
  // Values without an s.u. are written by their kind's rules, not by the notation's.
  const notation::SuNotation notation{rule, std::nullopt};
  const CifFigures f = gather(in);
  const std::string title =
      cif_text(notation::decode_card_text(notation::title_bytes(in.problem)).utf8);

  // CIF 1.1 is ASCII; a title beyond it is kept as it is, in UTF-8, which is CIF 2.0.
  std::string out = ascii(title) ? "#\\#CIF_1.1\n" : "#\\#CIF_2.0\n";
  out += "# written by ";
  out += notation::kProgramName;
  if (!in.names.input_file.empty()) (out += " from ") += printable(in.names.input_file);
  out += "\ndata_";
  out += cif_block_name(in.names.name);
  out += "\n\n";

  std::string program = "'";
  (program += notation::kProgramName) += '\'';
  put_item(out, "_computing_cell_refinement", program);
  // A line of a text field that begins with ';' would close it.
  out += "_pd_spec_description\n;\n";
  if (!title.empty() && title.front() == ';') out += ' ';
  out += title;
  out += "\n;\n\n";

  put_item(out, "_space_group_crystal_system", crystal_system_name(in.problem.settings.ISYM));
  put_items(out, f.cell, notation);
  out += '\n';
  put_items(out, f.measurement, notation);
  out += '\n';
  if (f.wavelengths.cells.empty())
    put_items(out, f.radiation, notation);
  else
    put_loop(out, f.wavelengths, notation);
  put_items(out, f.calibration, notation);
  out += '\n';
  put_loop(out, f.peaks, notation);
  out += '\n';
  put_loop(out, f.reflections, notation);
  return out;
}

}  // namespace latfit::cif
