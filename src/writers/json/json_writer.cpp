/*
 * Turns one run's problem, solution and analysis into a single JSON document, returned as a string
 * or handed to a sink in pieces. Both entry points run the same document(), which writes the
 * top-level members in a fixed order through one JsonWriter and leaves the larger sections to
 * helpers. The stop code is first reduced to three flags; where a flag is false, a section's key
 * gets null, so the top-level keys stay the same for a stopped run. Throughout, a key must be
 * followed by exactly one value, since the writer places commas by counting values.
 */
#include "json/json_writer.hpp"

#include <array>
#include <cmath>  // for isnan
#include <span>

#include "cif/cif_writer.hpp"
#include "json/analysis_json.hpp"
#include "json/cell_members.hpp"
#include "json/json_text.hpp"
#include "lattice/card_wavelengths.hpp"
#include "lattice/crystal_system.hpp"
#include "lattice/d_spacing.hpp"
#include "notation/card_text.hpp"
#include "notation/cell_names.hpp"

namespace latfit::json {
namespace {

using Layout = JsonWriter::Layout;

// How far a run got: what a stop leaves empty is written as null.
struct Reached {
  bool refinement;  // the least squares ran (the cycles before a stop are kept)
  bool table;       // the table, the correction statistics and the reciprocal cell
  bool direct;      // the direct cell: the normal end
};

// The flags are nested: direct implies table, and table implies refinement. For example
// too_few_observations gives true, false, false, and singular_reciprocal_tensor gives true, true,
// false. A new stop value would count as having run the refinement but not reached the table,
// until it is named here.
Reached reached(lattice::Stop stop) {
  return {stop != lattice::Stop::invalid_crystal_system,
          stop == lattice::Stop::none || stop == lattice::Stop::singular_reciprocal_tensor,
          stop == lattice::Stop::none};
}

std::string_view stop_reason(lattice::Stop stop) {
  switch (stop) {
    case lattice::Stop::none:
      return "none";
    case lattice::Stop::invalid_crystal_system:
      return "invalid_crystal_system";
    case lattice::Stop::too_few_observations:
      return "too_few_observations";
    case lattice::Stop::singular_normal_matrix:
      return "singular_normal_matrix";
    case lattice::Stop::singular_reciprocal_tensor:
      return "singular_reciprocal_tensor";
  }
  // Only a value outside the listed enumerators gets here. With no default label, a compiler that
  // checks enum switches can report a missing case.
  return "";
}

// Only the sign counts: -1 gives "q", 0 gives "none", and 1 or 2 gives "two_theta_zero".
std::string_view correction_kind(std::int32_t ICORR) {
  return ICORR < 0 ? "q" : ICORR > 0 ? "two_theta_zero" : "none";
}

// Each element stays a float up to the writer, so 0.1f comes out as 0.1. A NaN element becomes
// null and its pointer ends in its index in the array.
void floats(JsonWriter& w, std::span<const float> values) {
  w.begin_array(Layout::one_line);
  for (const float x : values) w.number(x);
  w.end_array();
}

// Rows and columns in `order`, from the full matrix.
template <typename Matrix>
void matrix(JsonWriter& w, const Matrix& m, std::span<const std::size_t> order) {
  // Any type with m(i, j) will do, and the element's own type picks the float or double form of
  // number(). The same order serves rows and columns, so a reordered matrix keeps its symmetry:
  // with kPrintedCosines, row 3 and column 3 are both taken from index 5.
  w.begin_array();
  for (const std::size_t i : order) {
    w.begin_array(Layout::one_line);
    for (const std::size_t j : order) w.number(m(i, j));
    w.end_array();
  }
  w.end_array();
}

constexpr std::array<std::size_t, 7> kInOrder = {0, 1, 2, 3, 4, 5, 6};
// Indices 0 to 5, for the six tensor elements; kInOrder itself adds index 6 for the volume.
constexpr std::span<const std::size_t> kSix(kInOrder.data(), 6);
// The full report's order of the cell: a, b, c, cos α, cos β, cos γ, α, β, γ; storage holds
// the cosines and angles of (1,2), (1,3), (2,3).
constexpr std::array<std::size_t, 9> kPrintedCell = {0, 1, 2, 5, 4, 3, 8, 7, 6};
// The first six entries, 0, 1, 2, 5, 4, 3: lengths and cosines without the angles, the order for
// the rows and columns of the reported covariance.
constexpr std::span<const std::size_t> kPrintedCosines(kPrintedCell.data(), 6);

void settings(JsonWriter& w, const lattice::Problem& problem) {
  const lattice::Settings& s = problem.settings;
  const lattice::CrystalSystem* system = lattice::crystal_system(s.ISYM);
  w.begin_object();
  w.key("ICORR").integer(s.ICORR);
  w.key("ISYM").integer(s.ISYM);
  w.key("crystal_system");
  // A code the lookup does not know gives null here, while ISYM above still shows the number as it
  // was given.
  system ? w.string(system->lower_name) : w.null();
  w.key("correction").string(correction_kind(s.ICORR));
  w.key("wavelength").number(s.wavelength);
  w.key("wavelength_sigma").number(s.wavelength_sigma);
  w.key("zero_shift").number(s.zero_shift);
  w.key("cards_with_angle").integer(problem.cards_with_angle);
  w.key("reflection_count").integer(problem.reflection_count);
  w.end_object();
}

void wavelengths(JsonWriter& w, const lattice::ReflectionWavelengths& waves) {
  w.begin_array();
  for (std::size_t k = 0; k < waves.wavelengths.size(); ++k) {
    w.begin_object(Layout::one_line);
    // Ids count from 1. The reflections write waves.index[i] + 1, so index 0 refers to id 1, the
    // control card's wavelength.
    w.key("id").integer(static_cast<std::int64_t>(k + 1));
    w.key("wavelength").number(waves.wavelengths[k]);
    w.key("from").string(k == 0 ? "control_card" : "cards");
    w.end_object();
  }
  w.end_array();
}

// Writes one object per card whatever the stop: the card's own figures are present throughout, and
// the computed ones keep their keys with null when there is no table row for them. Readers can
// thus rely on the same members in each row.
void reflections(JsonWriter& w, const notation::Document& in,
                 const lattice::ReflectionWavelengths& waves, const Reached& reach) {
  const lattice::Solution& s = in.solution;
  const auto cards = in.problem.reflections();
  const auto rows = s.table.rows();
  w.begin_array();
  for (std::size_t i = 0; i < cards.size(); ++i) {
    const lattice::Reflection& r = cards[i];
    // The second test keeps rows[i] within the table: with 10 cards and 8 rows, the last two cards
    // get null for their computed figures.
    const bool listed = reach.table && i < rows.size();
    const auto computed = [&](const JsonName& name, float value) {
      w.key(name);
      // This null goes round number(), so a figure that was not computed is not listed among the
      // non-finite ones.
      listed ? w.number(value) : w.null();
    };
    w.begin_object(Layout::one_line);
    w.key("number").integer(static_cast<std::int64_t>(i + 1));
    w.key("h").number(r.hkl[0]);
    w.key("k").number(r.hkl[1]);
    w.key("l").number(r.hkl[2]);
    w.key("two_theta_obs").number(r.two_theta_obs);
    w.key("sigma_two_theta").number(r.sigma_two_theta);
    w.key("wavelength_id").integer(static_cast<std::int64_t>(waves.index[i] + 1));
    // The default row lets the members below be read without touching rows[i]; its values do not
    // reach the text, as computed() then writes null.
    const lattice::ObservationRow row = listed ? rows[i] : lattice::ObservationRow{};
    computed("two_theta_true", row.two_theta_true);
    computed("two_theta_calc", row.two_theta_calc);
    computed("delta_two_theta", row.delta_two_theta);
    computed("delta_over_sigma", row.delta_over_sigma);
    computed("q_obs", s.refinement.q_obs[i]);
    computed("q_calc", row.q_calc);
    computed("d_obs", row.d_obs);
    computed("d_calc", row.d_calc);
    w.key("d_cell");
    // Written out rather than passed to computed(), whose argument is evaluated before listed is
    // looked at; here the spacing is worked out only for a listed row.
    listed ? w.number(lattice::d_spacing(s.refinement.reciprocal_tensor, r.hkl)) : w.null();
    computed("weight", s.refinement.weight[i]);
    w.end_object();
  }
  w.end_array();
}

void fit(JsonWriter& w, const lattice::Solution& s) {
  const lattice::FitStatistics& f = s.table.fit;
  w.begin_object();
  w.key("unit_weight_variance").number(f.unit_weight_variance);
  w.key("degrees_of_freedom").integer(f.degrees_of_freedom);
  w.key("free_parameters").integer(s.refinement.free_parameters);
  w.key("error_of_fit").number(f.error_of_fit);
  w.key("mean_delta_two_theta").number(f.mean_delta_two_theta);
  w.key("mean_delta_q").number(f.mean_delta_q);
  w.end_object();
}

void correction(JsonWriter& w, const lattice::Problem& problem, const lattice::Solution& s,
                const Reached& reach) {
  const std::int32_t ICORR = problem.settings.ICORR;
  // A run with a correction that stops before the table still shows its zero shift and cycles, but
  // its sigma and correlations are null. The coefficient asks for a negative ICORR besides, so a
  // two-theta zero run has null there even when finished.
  const bool refined = ICORR != 0 && reach.table;
  w.begin_object();
  w.key("kind").string(correction_kind(ICORR));
  w.key("zero_shift");
  w.number(reach.refinement ? s.refinement.zero_shift : problem.settings.zero_shift);
  w.key("coefficient");
  ICORR < 0 && reach.table ? w.number(s.refinement.correction) : w.null();
  w.key("sigma");
  refined ? w.number(s.correction.correction_sigma) : w.null();
  w.key("correlations");
  refined ? floats(w, s.refinement.correlations) : w.null();
  w.key("cycles");
  w.begin_array();
  // The cycles do not depend on refined: those made before a stop are listed, and with none the
  // array is empty.
  for (const lattice::ZeroCycle& cycle : s.refinement.cycles) {
    w.begin_object(Layout::one_line);
    w.key("zero_step").number(cycle.zero_step);
    w.key("zero_shift").number(cycle.zero_shift);
    w.key("correlations");
    floats(w, cycle.correlations);
    w.end_object();
  }
  w.end_array();
  w.end_object();
}

// The tensor as the full report lists it; the reciprocal one also before the widening.
void tensor(JsonWriter& w, const lattice::CellParameters& cell,
            const numeric::Matrix7* before_widening) {
  w.begin_object();
  w.key("elements");
  floats(w, cell.tensor);
  w.key("sigma");
  floats(w, cell.tensor_sigma);
  w.key("covariance");
  matrix(w, cell.tensor_covariance, kSix);
  w.key("correlation");
  matrix(w, cell.tensor_correlation, kSix);
  // Without the earlier matrix the key itself is left out, not set to null, so the direct tensor
  // has no such member.
  if (before_widening) {
    w.key("covariance_before_widening");
    matrix(w, *before_widening, kSix);
  }
  w.end_object();
}

std::string_view wavelength_term_name(analysis::WavelengthTerm t) {
  switch (t) {
    case analysis::WavelengthTerm::added:
      return "added";
    case analysis::WavelengthTerm::left_out:
      return "left_out";
    case analysis::WavelengthTerm::not_applicable:
      return "not_applicable";
  }
  return "";
}

// Gives a matrix indexed as m[i][j] the call form that matrix() uses. It holds a reference, so it
// must not outlive the matrix; here it is a temporary within one call.
struct Matrix7View {
  const analysis::Matrix7& m;
  double operator()(std::size_t i, std::size_t j) const { return m[i][j]; }
};

// Gives the same cell twice: first the propagated parameters with their s.u.s, then under
// "as_reported" the solution's own floats in the printed order. The object is opened here because
// cell_parameters() writes members only.
void cell(JsonWriter& w, const analysis::CellWithUncertainty& propagated,
          analysis::WavelengthTerm term, const lattice::CellParameters& reported) {
  w.begin_object();
  cell_parameters(w, propagated);
  w.key("covariance");
  // All seven parameters, the volume included, in storage order, unlike the reported covariance
  // below, which has six in printed order. Null when no covariance was propagated.
  propagated.covariance ? matrix(w, Matrix7View{*propagated.covariance}, kInOrder) : w.null();
  w.key("wavelength_term").string(wavelength_term_name(term));

  w.key("as_reported");
  w.begin_object();
  std::array<float, 9> values{}, sigma{};
  for (std::size_t k = 0; k < 9; ++k) {
    // For example place 3 takes storage index 5 and place 6 takes index 8; values and sigma must
    // use the same index to stay paired.
    values[k] = reported.cell[kPrintedCell[k]];
    sigma[k] = reported.cell_sigma[kPrintedCell[k]];
  }
  w.key("values");
  floats(w, values);
  w.key("sigma");
  floats(w, sigma);
  w.key("covariance");
  matrix(w, reported.covariance, kPrintedCosines);
  w.key("correlation");
  matrix(w, reported.correlation, kPrintedCosines);
  w.end_object();
  w.end_object();
}

// The views point to string literals, so an Outcome can be copied and returned freely.
struct Outcome {
  std::string_view outcome;
  std::string_view result;
};

// What a checked function did with a bad argument (numeric/checked.hpp).
Outcome outcome(const numeric::Note& note) {
  const float x = note.argument;
  // NaN must be tested first: it fails every comparison, so an arcsine of NaN would otherwise be
  // reported as "-pi/2".
  if (std::isnan(x)) return {"undefined", "nan"};
  switch (note.function) {
    case numeric::CheckedFunction::square_root:
      // The argument is known to be a bad one, so a positive value is taken as infinity; -4 gives
      // "negative" and "nan".
      return x > 0.0f ? Outcome{"infinite", "infinity"} : Outcome{"negative", "nan"};
    case numeric::CheckedFunction::arcsine:
      // The result is the end of the range nearest the argument: 1.2 gives "pi/2" for the arcsine
      // and "0" for the arc cosine, -1.2 gives "-pi/2" and "pi".
      return {"beyond_one", x > 0.0f ? "pi/2" : "-pi/2"};
    case numeric::CheckedFunction::arc_cosine:
      return {"beyond_one", x > 0.0f ? "0" : "pi"};
  }
  return {"", ""};
}

std::string_view function_name(numeric::CheckedFunction f) {
  switch (f) {
    case numeric::CheckedFunction::square_root:
      return "sqrt";
    case numeric::CheckedFunction::arcsine:
      return "asin";
    case numeric::CheckedFunction::arc_cosine:
      return "acos";
  }
  return "";
}

// Writes the note both as a sentence and as separate members. An arc cosine of 1.2 with nothing in
// what reads "acos argument beyond +-1, result set to 0".
void checked_note(JsonWriter& w, const numeric::Note& note) {
  const Outcome o = outcome(note);
  std::string text(function_name(note.function));
  text += " argument ";
  text += o.outcome == "beyond_one" ? "beyond +-1" : o.outcome;
  text += ", result set to ";
  text += o.result;
  if (!note.what.empty()) (text += " (") += std::string(note.what) + ")";
  w.begin_object(Layout::one_line);
  w.key("kind").string("checked_function");
  w.key("text").string(text);
  w.key("function").string(function_name(note.function));
  // A NaN or infinite argument is itself written as null and adds a pointer, /notes/0/argument for
  // the first note, so these notes must precede not_finite_note().
  w.key("argument").number(note.argument);
  w.key("outcome").string(o.outcome);
  w.key("result").string(o.result);
  w.key("what");
  note.what.empty() ? w.null() : w.string(note.what);
  w.key("reflection");
  // Reflection 0 stands for none, which fits the numbering from 1 in the reflections.
  note.reflection != 0 ? w.integer(note.reflection) : w.null();
  w.end_object();
}

void document(JsonWriter& w, const notation::Document& in,
              std::span<const lattice::DataWarning> warnings) {
  const lattice::Problem& problem = in.problem;
  const lattice::Solution& s = in.solution;
  const Reached reach = reached(s.stop);
  // Worked out once for both the wavelengths and the reflections, so that the ids in the two
  // agree.
  const lattice::ReflectionWavelengths waves = lattice::reflection_wavelengths(problem);
  const notation::DecodedText title = notation::decode_card_text(notation::title_bytes(problem));

  w.begin_object();
  w.key("format_version").integer(1);
  w.key("program").string(notation::kProgramName);
  w.key("name").string(notation::decode_card_text(in.names.name).utf8);
  w.key("input_file").string(notation::decode_card_text(in.names.input_file).utf8);
  w.key("status").integer(notation::run_status(s.stop));
  w.key("stop");
  // A normal end has null here; any other stop has an object with a fixed reason word and a
  // message.
  if (s.stop == lattice::Stop::none) {
    w.null();
  } else {
    w.begin_object(Layout::one_line);
    w.key("reason").string(stop_reason(s.stop));
    w.key("message").string(lattice::describe(s.stop));
    w.end_object();
  }
  w.key("title").string(title.utf8);
  w.key("title_encoding")
      .string(title.encoding == notation::TextEncoding::utf8 ? "utf-8" : "cp437");
  w.key("settings");
  settings(w, problem);
  w.key("wavelengths");
  wavelengths(w, waves);
  w.key("reflections");
  reflections(w, in, waves, reach);
  w.key("fit");
  // Here and below both branches write exactly one value after the key, and the section's function
  // runs only when the run got far enough for its figures.
  reach.table ? fit(w, s) : w.null();
  w.key("correction");
  reach.refinement ? correction(w, problem, s, reach) : w.null();
  w.key("reciprocal_tensor");
  reach.table ? tensor(w, s.reciprocal_cell, &s.correction.covariance) : w.null();
  w.key("direct_tensor");
  reach.direct ? tensor(w, s.direct_cell, nullptr) : w.null();
  const analysis::WavelengthTerm term = in.uncertainty().wavelength_term;
  w.key("reciprocal_cell");
  reach.direct ? cell(w, in.uncertainty().reciprocal, term, s.reciprocal_cell) : w.null();
  w.key("direct_cell");
  reach.direct ? cell(w, in.uncertainty().direct, term, s.direct_cell) : w.null();

  const cif::CifVerdict verdict = cif::may_write_cif(problem, s, in.analysis);
  w.key("cif");
  w.begin_object(Layout::one_line);
  w.key("may_be_written").boolean(verdict.allowed);
  w.key("reason");
  verdict.allowed ? w.null() : w.string(verdict.reason);
  w.end_object();

  w.key("warnings");
  // The library value is replayed through the writer, so it follows the same layout and the same
  // treatment of NaN as the rest.
  w.value(warnings_json(warnings));
  // A finished run's figures.
  const bool finished = lattice::succeeded(s);
  w.key("diagnostics");
  // The figures are dereferenced only after both tests; a finished run without diagnostics also
  // gets null.
  finished&& in.analysis.diagnostics ? write_diagnostics(w, *in.analysis.diagnostics) : w.null();
  w.key("figures_of_merit");
  finished&& in.analysis.figures_of_merit ? write_figures_of_merit(w, *in.analysis.figures_of_merit)
                                          : w.null();

  // Last, so that the nulls written for NaN and infinity are all known.
  w.key("notes");
  w.begin_array();
  for (const numeric::Note& note : s.notes) checked_note(w, note);
  // The note speaks of the cells' s.u.s, so it is tied to the flag under which the cells are
  // written.
  if (reach.direct && term == analysis::WavelengthTerm::left_out) {
    w.begin_object(Layout::one_line);
    w.key("kind").string("wavelength_term_left_out");
    w.key("text").string(
        "cards carry wavelengths of their own: the cells' s.u.s leave out the "
        "wavelength's e.s.d., there being no one wavelength to scale by");
    w.end_object();
  }
  // Adds an element to the notes array, so it has to come before that array is closed.
  not_finite_note(w);
  w.end_array();
  w.end_object();
}

notation::Document document_of(const notation::DocumentNames& names,
                               const lattice::Problem& problem, const lattice::Solution& solution,
                               const analysis::Analysis& analysis) {
  return {names, problem, solution, analysis};
}

}  // namespace

std::string json_document(const notation::DocumentNames& names, const lattice::Problem& problem,
                          const lattice::Solution& solution, const analysis::Analysis& analysis,
                          std::span<const lattice::DataWarning> warnings) {
  // A row of the table takes about 430 bytes, one of the diagnostics some 420, the rest some
  // 8 KB: room for all at once, so that the text is never copied as it grows.
  const std::size_t rows = problem.reflections().size();
  // With 200 reflections and diagnostics this reserves 8192 + 90000 + 90000 = 188192 bytes. It is
  // an estimate, not a limit: a longer text still grows.
  JsonWriter w(8192 + 450 * rows + (analysis.diagnostics ? 450 * rows : 0));
  document(w, document_of(names, problem, solution, analysis), warnings);
  return w.take();
}

// The pieces are views into the writer's buffer, which is filled again after each call, so the
// sink must use or copy a piece before it returns. A piece may end anywhere, even within a number
// or a name's UTF-8 bytes.
void write_json_document(const notation::DocumentNames& names, const lattice::Problem& problem,
                         const lattice::Solution& solution, const analysis::Analysis& analysis,
                         std::span<const lattice::DataWarning> warnings,
                         const std::function<void(std::string_view)>& sink) {
  JsonWriter w(sink);
  document(w, document_of(names, problem, solution, analysis), warnings);
  // Hands over what is still in the buffer and the final line feed; without this call the end of
  // the document would be lost. The returned string is empty with a sink.
  w.take();
}

}  // namespace latfit::json
