/*
 * Writes the JSON document of solved decks, parses it again with the JSON library and checks its
 * members. SampleRun carries the problem, the solution, the names and the analysis from the solver
 * to the writer; some tests alter the problem before solving or the analysis afterwards to reach
 * states that a deck does not easily give. The raw text is searched only where the digits
 * themselves matter, because parsing would hide how a number was written.
 */
#include "json/json_writer.hpp"

#include <gtest/gtest.h>

#include <cmath>  // for nanf
#include <nlohmann/json.hpp>

#include "json/analysis_json.hpp"
#include "sample_runs.hpp"

namespace latfit {
namespace {

using testing::cif_of;
using testing::json_of;
using testing::problem_of;
using testing::SampleRun;
using testing::test_file;
using testing::verdict_of;
using testing::with_title;
using Json = nlohmann::ordered_json;  // keeps the order of the members
using Pointer = Json::json_pointer;

// The writer must give a float's shortest digits: the same wavelength promoted to double would
// show a longer tail and fail the search, which includes the comma after the number.
TEST(JsonWriter, FloatsAsTheRunHoldsThem) {
  const SampleRun run(problem_of(test_file("../examples/CUBIC.KVI")));
  const std::string text = json_of(run);
  EXPECT_NE(text.find("\"wavelength\": 1.54056,"), std::string::npos);
  // A blank e.s.d. is 0.1f, written as 0.1.
  EXPECT_NE(text.find("\"two_theta_obs\": 27.4134, \"sigma_two_theta\": 0.1,"), std::string::npos);
  const Json doc = Json::parse(text);
  EXPECT_EQ(doc["status"], 0);
  EXPECT_TRUE(doc["stop"].is_null());
  EXPECT_EQ(doc["settings"]["crystal_system"], "cubic");
  EXPECT_EQ(doc["correction"]["kind"], "two_theta_zero");
  EXPECT_FLOAT_EQ(doc["correction"]["zero_shift"].get<float>(),
                  run.solution->refinement.zero_shift);
  // A tied edge names the one that governs it, while the fixed angle has a null for its s.u.
  EXPECT_EQ(doc["direct_cell"]["b"]["constraint"], "tied");
  EXPECT_EQ(doc["direct_cell"]["b"]["tied_to"], "a");
  EXPECT_TRUE(doc["direct_cell"]["gamma"]["su"].is_null());
  EXPECT_EQ(doc["direct_cell"]["wavelength_term"], "added");
  EXPECT_EQ(doc["cif"]["may_be_written"], true);
  EXPECT_TRUE(doc["notes"].empty());
}

// A stopped run still gives a complete document: status 1, the reason as a code and as a message,
// and null where nothing was computed.
TEST(JsonWriter, StoppedRunSaysWhy) {
  const SampleRun run(problem_of(test_file("golden/abort_too_few_reflections/FEW.KVI")));
  const Json doc = Json::parse(json_of(run));
  EXPECT_EQ(doc["status"], 1);
  EXPECT_EQ(doc["stop"]["reason"], "too_few_observations");
  EXPECT_EQ(doc["stop"]["message"],
            std::string(lattice::describe(lattice::Stop::too_few_observations)));
  // The members must be present and null, not left out: the library's operator[] on a const object
  // requires the key to exist.
  for (const char* member : {"fit", "reciprocal_tensor", "direct_tensor", "direct_cell"})
    EXPECT_TRUE(doc[member].is_null()) << member;
  // What the card gave is kept although the calculated figures beside it are null.
  EXPECT_TRUE(doc["reflections"][0]["d_calc"].is_null());
  EXPECT_FALSE(doc["reflections"][0]["two_theta_obs"].is_null());
  EXPECT_EQ(doc["cif"]["may_be_written"], false);

  const SampleRun invalid(problem_of(test_file("golden/abort_invalid_symmetry/BADSYM.KVI")));
  const Json bad = Json::parse(json_of(invalid));
  EXPECT_EQ(bad["stop"]["reason"], "invalid_crystal_system");
  // An invalid code has no system to name, so the member is null.
  EXPECT_TRUE(bad["settings"]["crystal_system"].is_null());
  EXPECT_TRUE(bad["correction"].is_null());
}

// One NaN angle runs through the fit into the cell and its covariance. Each such figure becomes
// null, and the last note lists their places, which tells them apart from figures that are null by
// design.
TEST(JsonWriter, NotFiniteFiguresAreNullAndNoted) {
  lattice::Problem problem = problem_of(test_file("golden/monoclinic_c_zero/MONOC.KVI"));
  problem.reflection_storage[2].two_theta_obs = std::nanf("");
  const SampleRun run(problem);
  const Json doc = Json::parse(json_of(run));
  // The status reports how the run ended, not whether its figures are usable; the verdict on the
  // CIF further down does that.
  EXPECT_EQ(doc["status"], 0);
  EXPECT_TRUE(doc["fit"]["error_of_fit"].is_null());
  EXPECT_TRUE(doc["direct_cell"]["a"]["value"].is_null());
  EXPECT_TRUE(doc["direct_cell"]["alpha"]["su"].is_null());  // fixed: null, and not noted
  const Json& last = doc["notes"].back();
  EXPECT_EQ(last["kind"], "not_finite");
  const auto& fields = last["fields"];
  for (const char* field : {"/reflections/2/two_theta_obs", "/fit/error_of_fit",
                            "/direct_cell/a/value", "/direct_cell/covariance/6/6"})
    EXPECT_NE(std::find(fields.begin(), fields.end(), field), fields.end()) << field;
  EXPECT_EQ(std::find(fields.begin(), fields.end(), "/direct_cell/alpha/su"), fields.end());
  // Each place listed must lead back to a null in this same document, which also proves that the
  // pointers are well formed.
  for (const auto& field : fields) EXPECT_TRUE(doc[Pointer(field.get<std::string>())].is_null());
  EXPECT_EQ(doc["cif"]["may_be_written"], false);
  EXPECT_TRUE(doc["cif"]["reason"].get<std::string>().starts_with("figures that are not finite"));
}

// The title is taken as UTF-8 if its bytes are valid as such, otherwise as code page 437: a
// leading 9A cannot start a UTF-8 character, so that title is decoded as cp437. Trailing blanks
// are dropped. Control characters are valid UTF-8 and stay, escaped in the text and restored by
// the parser.
TEST(JsonWriter, TitleAsUtf8OrCodePage437) {
  const std::string monoclinic = test_file("golden/monoclinic_c_zero/MONOC.KVI");
  const struct {
    std::string bytes;
    std::string title;
    const char* encoding;
  } cases[] = {
      {"Über α–β   ", "Über α–β", "utf-8"},
      {"\x9a"
       "ber \xe0\xe1\xf8",
       "Über αß°", "cp437"},
      {"A\x01"
       "B\r\"C\"",
       "A\x01"
       "B\r\"C\"",
       "utf-8"},  // controls escaped, kept
  };
  for (const auto& c : cases) {
    const Json doc = Json::parse(json_of(SampleRun(problem_of(with_title(monoclinic, c.bytes)))));
    EXPECT_EQ(doc["title"], c.title);
    EXPECT_EQ(doc["title_encoding"], c.encoding);
  }
}

// Where the cards carry different wavelengths, the wavelength's own term is left out of the cell's
// s.u.s, and a note says so.
TEST(JsonWriter, OwnWavelengthsLeaveTheTermOut) {
  const SampleRun run(problem_of(test_file("golden/cubic_own_wavelengths/CUBIC.KVI")));
  const Json doc = Json::parse(json_of(run));
  EXPECT_EQ(doc["wavelengths"].size(), 2u);
  // Compared exactly as floats, since the shortest form of a float reads back as the same float.
  EXPECT_EQ(doc["wavelengths"][1]["wavelength"].get<float>(), 1.54439f);
  // The ids count from 1 and the arrays from 0, so id 2 means wavelengths[1].
  EXPECT_EQ(doc["reflections"][1]["wavelength_id"], 2);
  EXPECT_EQ(doc["direct_cell"]["wavelength_term"], "left_out");
  EXPECT_EQ(doc["notes"].back()["kind"], "wavelength_term_left_out");
}

TEST(JsonWriter, CheckedFunctionNotes) {
  // g11 refines to exactly 0: the reciprocal cell's square roots and arc cosines of NaN.
  const SampleRun run(problem_of(test_file("golden/abort_singular_tensor/ZEROG.KVI")));
  ASSERT_EQ(run.solution->notes.size(), 6u);
  const Json doc = Json::parse(json_of(run));
  const Json& notes = doc["notes"];
  // The writer adds its own note after the six of the solver.
  ASSERT_EQ(notes.size(), 7u);  // and the not_finite note
  // Compared as dumped text, so the order of the members is fixed too. The argument was a NaN,
  // hence its null.
  EXPECT_EQ(notes[0].dump(),
            R"x({"kind":"checked_function","text":"sqrt argument undefined, result set to nan )x"
            R"x((e.s.d. of cell edge 1)","function":"sqrt","argument":null,"outcome":"undefined",)x"
            R"x("result":"nan","what":"e.s.d. of cell edge 1","reflection":null})x");
  EXPECT_EQ(notes[3]["function"], "acos");
  EXPECT_EQ(notes[3]["what"], "cell angle 12");
  const auto& fields = notes[6]["fields"];
  // The notes are searched as well: the null argument of the first one is listed among the figures
  // that are not finite.
  EXPECT_NE(std::find(fields.begin(), fields.end(), "/notes/0/argument"), fields.end());
}

// The reading's warnings, and the diagnostics and figures of merit of a finished run: null for
// a run that stopped, though the page shows what it reached.
TEST(JsonWriter, WarningsAndAFinishedRunsAnalysis) {
  const SampleRun run(problem_of(test_file("../examples/CUBIC.KVI")), "TEST", {});
  // The warning is made by hand because warnings are handed to the writer separately, not taken
  // from the solution.
  lattice::DataWarning warning;
  warning.kind = lattice::DataWarningKind::repeated_reflection;
  warning.line = 7;
  warning.other_line = 5;
  const Json doc = Json::parse(json_of(run, std::span(&warning, 1)));
  ASSERT_EQ(doc["warnings"].size(), 1u);
  EXPECT_EQ(doc["warnings"][0]["line"], 7);
  EXPECT_EQ(doc["diagnostics"]["reflections"].size(), 12u);
  EXPECT_EQ(doc["figures_of_merit"]["de_wolff"]["N"], 12);

  const SampleRun stopped(problem_of(test_file("golden/abort_singular_tensor/ZEROG.KVI")), "TEST",
                          {});
  // The analysis does hold diagnostics for this stopped run, so the null below comes from the
  // writer's rule and not from a lack of data.
  ASSERT_TRUE(stopped.analysis.diagnostics.has_value());
  const Json none = Json::parse(json_of(stopped));
  EXPECT_TRUE(none["warnings"].empty());
  EXPECT_TRUE(none["diagnostics"].is_null());
  EXPECT_TRUE(none["figures_of_merit"].is_null());
}

// Handed on in pieces, the document is the same text; a long one in several.
TEST(JsonWriter, PiecesMakeTheSameDocument) {
  // A large deck is needed here, since a short document might be handed on in too few pieces to
  // test the joining.
  const SampleRun run(problem_of(test_file("../bench/data/TRICLINIC.KVI")), "TEST", {});
  std::string pieces;
  int count = 0;
  json::write_json_document(run.names(), *run.problem, *run.solution, run.analysis, {},
                            [&](std::string_view piece) {
                              // Each piece is copied into the string at once, so nothing here
                              // depends on how long the view stays valid.
                              pieces += piece;
                              ++count;
                            });
  EXPECT_EQ(pieces, json_of(run));
  // Guards against a writer that gathers the whole text first and hands it on as one piece.
  EXPECT_GT(count, 4);
}

// Figures that are not defined are null: NaN leverages, no figures of merit.
TEST(JsonWriter, UndefinedDiagnosticsAreNull) {
  // Not const, because the analysis is replaced below by one made by hand while the solution stays
  // that of a normal run. The writer therefore has no stop to go by and must judge the figures one
  // by one.
  SampleRun run(problem_of(test_file("../examples/CUBIC.KVI")));
  analysis::Diagnostics undefined;
  undefined.status = analysis::DiagnosticsStatus::singular_design;
  undefined.error_of_fit = std::nan("");
  undefined.reflections.resize(2);
  undefined.reflections[0].leverage = std::nan("");
  undefined.reflections[1].fixes_parameter = true;
  undefined.reflections[1].high_leverage = true;
  run.analysis.diagnostics = undefined;
  run.analysis.figures_of_merit = analysis::FiguresOfMerit{};
  const Json doc = Json::parse(json_of(run));
  EXPECT_TRUE(doc["diagnostics"]["error_of_fit"].is_null());
  EXPECT_TRUE(doc["diagnostics"]["reflections"][0]["leverage"].is_null());
  // The flags come in the writer's own order, leverage first, although the code above sets them
  // the other way round.
  EXPECT_EQ(doc["diagnostics"]["reflections"][1]["flags"],
            Json::array({"leverage", "fixes a parameter"}));
  // The default figures of merit hold none, so the member is there and null.
  EXPECT_TRUE(doc["figures_of_merit"]["de_wolff"].is_null());
}

}  // namespace
}  // namespace latfit
