#include "json/json_writer.hpp"

#include <gtest/gtest.h>

#include <cmath>  // for nanf
#include <nlohmann/json.hpp>

#include "json/analysis_json.hpp"
#include "sample_runs.hpp"

namespace latfit {
namespace {

using testing::problem_of;
using testing::SampleRun;
using testing::test_file;
using testing::with_title;
using Json = nlohmann::ordered_json;  // keeps the order of the members
using Pointer = Json::json_pointer;

TEST(JsonWriter, FloatsAsTheRunHoldsThem) {
  const SampleRun run(problem_of(test_file("../examples/CUBIC.KVI")));
  const std::string text = json::json_document(run.input);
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
  EXPECT_EQ(doc["direct_cell"]["b"]["constraint"], "tied");
  EXPECT_EQ(doc["direct_cell"]["b"]["tied_to"], "a");
  EXPECT_TRUE(doc["direct_cell"]["gamma"]["su"].is_null());
  EXPECT_EQ(doc["direct_cell"]["wavelength_term"], "added");
  EXPECT_EQ(doc["cif"]["may_be_written"], true);
  EXPECT_TRUE(doc["notes"].empty());
}

TEST(JsonWriter, StoppedRunSaysWhy) {
  const SampleRun run(problem_of(test_file("golden/abort_too_few_reflections/FEW.KVI")));
  const Json doc = Json::parse(json::json_document(run.input));
  EXPECT_EQ(doc["status"], 1);
  EXPECT_EQ(doc["stop"]["reason"], "too_few_observations");
  EXPECT_EQ(doc["stop"]["message"],
            std::string(lattice::describe(lattice::Stop::too_few_observations)));
  for (const char* member : {"fit", "reciprocal_tensor", "direct_tensor", "direct_cell"})
    EXPECT_TRUE(doc[member].is_null()) << member;
  EXPECT_TRUE(doc["reflections"][0]["d_calc"].is_null());
  EXPECT_FALSE(doc["reflections"][0]["two_theta_obs"].is_null());
  EXPECT_EQ(doc["cif"]["may_be_written"], false);

  const SampleRun invalid(problem_of(test_file("golden/abort_invalid_symmetry/BADSYM.KVI")));
  const Json bad = Json::parse(json::json_document(invalid.input));
  EXPECT_EQ(bad["stop"]["reason"], "invalid_crystal_system");
  EXPECT_TRUE(bad["settings"]["crystal_system"].is_null());
  EXPECT_TRUE(bad["correction"].is_null());
}

TEST(JsonWriter, NotFiniteFiguresAreNullAndNoted) {
  lattice::Problem problem = problem_of(test_file("golden/monoclinic_c_zero/MONOC.KVI"));
  problem.reflection_storage[2].two_theta_obs = std::nanf("");
  const SampleRun run(problem);
  const Json doc = Json::parse(json::json_document(run.input));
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
  for (const auto& field : fields) EXPECT_TRUE(doc[Pointer(field.get<std::string>())].is_null());
  EXPECT_EQ(doc["cif"]["may_be_written"], false);
  EXPECT_TRUE(doc["cif"]["reason"].get<std::string>().starts_with("figures that are not finite"));
}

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
    const Json doc = Json::parse(
        json::json_document(SampleRun(problem_of(with_title(monoclinic, c.bytes))).input));
    EXPECT_EQ(doc["title"], c.title);
    EXPECT_EQ(doc["title_encoding"], c.encoding);
  }
}

TEST(JsonWriter, OwnWavelengthsLeaveTheTermOut) {
  const SampleRun run(problem_of(test_file("golden/cubic_own_wavelengths/CUBIC.KVI")));
  const Json doc = Json::parse(json::json_document(run.input));
  EXPECT_EQ(doc["wavelengths"].size(), 2u);
  EXPECT_EQ(doc["wavelengths"][1]["wavelength"].get<float>(), 1.54439f);
  EXPECT_EQ(doc["reflections"][1]["wavelength_id"], 2);
  EXPECT_EQ(doc["direct_cell"]["wavelength_term"], "left_out");
  EXPECT_EQ(doc["notes"].back()["kind"], "wavelength_term_left_out");
}

TEST(JsonWriter, CheckedFunctionNotes) {
  // g11 refines to exactly 0: the reciprocal cell's square roots and arc cosines of NaN.
  const SampleRun run(problem_of(test_file("golden/abort_singular_tensor/ZEROG.KVI")));
  ASSERT_EQ(run.solution->notes.size(), 6u);
  const Json doc = Json::parse(json::json_document(run.input));
  const Json& notes = doc["notes"];
  ASSERT_EQ(notes.size(), 7u);  // and the not_finite note
  EXPECT_EQ(notes[0].dump(),
            R"x({"kind":"checked_function","text":"sqrt argument undefined, result set to nan )x"
            R"x((e.s.d. of cell edge 1)","function":"sqrt","argument":null,"outcome":"undefined",)x"
            R"x("result":"nan","what":"e.s.d. of cell edge 1","reflection":null})x");
  EXPECT_EQ(notes[3]["function"], "acos");
  EXPECT_EQ(notes[3]["what"], "cell angle 12");
  const auto& fields = notes[6]["fields"];
  EXPECT_NE(std::find(fields.begin(), fields.end(), "/notes/0/argument"), fields.end());
}

TEST(JsonWriter, CallersMembers) {
  const SampleRun run(problem_of(test_file("../examples/CUBIC.KVI")));
  const auto warnings = nlohmann::ordered_json::array({"the zero is large"});
  const nlohmann::ordered_json merit = {{"M20", 0.1}, {"F30", 12}};
  const std::string text = json::json_document(run.input, {&warnings, nullptr, &merit});
  EXPECT_NE(text.find("\"warnings\": [\"the zero is large\"],\n  \"diagnostics\": null,\n"
                      "  \"figures_of_merit\": {\n    \"M20\": 0.1,\n    \"F30\": 12\n  },\n"),
            std::string::npos)
      << text;
}

// Handed on in pieces, the document is the same text; a long one in several.
TEST(JsonWriter, PiecesMakeTheSameDocument) {
  const SampleRun run(problem_of(test_file("../bench/data/TRICLINIC.KVI")));
  const auto diagnostics = analysis::diagnose(*run.problem, *run.solution);
  json::JsonExtras extras;
  extras.diagnostic_values = &diagnostics;
  std::string pieces;
  int count = 0;
  json::write_json_document(run.input, extras, [&](std::string_view piece) {
    pieces += piece;
    ++count;
  });
  EXPECT_EQ(pieces, json::json_document(run.input, extras));
  EXPECT_GT(count, 4);
}

// The diagnostics written straight and as library values give the same bytes: the command
// line takes the first way, the Python module the second, and their files must agree.
TEST(JsonWriter, DiagnosticsStraightAsFromLibraryValues) {
  for (const char* file : {"../examples/CUBIC.KVI", "golden/hexagonal_zero/HEXA.KVI",
                           "golden/triclinic_q_correction/TRICLINIC.KVI",
                           "golden/abort_too_few_reflections/FEW.KVI"}) {
    SCOPED_TRACE(file);
    const SampleRun run(problem_of(test_file(file)));
    const auto diagnostics = analysis::diagnose(*run.problem, *run.solution);
    const auto figures = analysis::figures_of_merit(*run.problem, *run.solution, diagnostics);
    const Json library_diagnostics = json::diagnostics_json(diagnostics);
    const Json library_figures = json::figures_of_merit_json(figures);
    json::JsonExtras straight;
    straight.diagnostic_values = &diagnostics;
    straight.figures_of_merit_values = &figures;
    EXPECT_EQ(json::json_document(run.input, straight),
              json::json_document(run.input, {nullptr, &library_diagnostics, &library_figures}));
  }
  // Nothing defined: NaN leverages, no figures of merit.
  analysis::Diagnostics undefined;
  undefined.status = analysis::DiagnosticsStatus::singular_design;
  undefined.error_of_fit = std::nan("");
  undefined.reflections.resize(2);
  undefined.reflections[0].leverage = std::nan("");
  undefined.reflections[1].fixes_parameter = true;
  undefined.reflections[1].high_leverage = true;
  const analysis::FiguresOfMerit none;
  const SampleRun run(problem_of(test_file("../examples/CUBIC.KVI")));
  json::JsonExtras straight;
  straight.diagnostic_values = &undefined;
  straight.figures_of_merit_values = &none;
  const Json library_diagnostics = json::diagnostics_json(undefined);
  const Json library_figures = json::figures_of_merit_json(none);
  EXPECT_EQ(json::json_document(run.input, straight),
            json::json_document(run.input, {nullptr, &library_diagnostics, &library_figures}));
}

}  // namespace
}  // namespace latfit
