// The measured-variable refinement run as a user runs it: a peak list named on the command
// line, a .KVI with --refine, the options that override the file's settings, the usage
// errors (status 2) and the faults of a peak list (status 1), each with its message.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <numbers>
#include <string>
#include <vector>

#include "harness.hpp"

namespace latfit::e2e {
namespace {

namespace fs = std::filesystem;

// In ångströms. The same value generates the silicon positions and is the answer the refinement
// must recover, so changing it moves both sides of the silicon test together.
constexpr double kSiliconA = 5.4311946;
// In ångströms. The generated silicon lists name the wavelength as CuKa1 instead of giving this
// number, so it must agree with the value latfit holds under that name. By Bragg's law a mismatch
// would scale the recovered cell by the same ratio.
constexpr double kCuKa1 = 1.5405929;
// Degrees per radian: multiply to get degrees, divide to get radians, as in 75.0 / kDegrees.
constexpr double kDegrees = 180.0 / std::numbers::pi;

// The indices of one reflection. In a cubic cell the position depends on h² + k² + l² alone, so
// the order of the three does not affect the angle.
struct Line {
  int h, k, l;
};
// Silicon's lines below 2θ = 140° with Cu Kα1.
const std::vector<Line> kSiliconLines = {{1, 1, 1}, {2, 2, 0}, {3, 1, 1}, {4, 0, 0},
                                         {3, 3, 1}, {4, 2, 2}, {5, 1, 1}, {4, 4, 0},
                                         {5, 3, 1}, {6, 2, 0}, {5, 3, 3}, {4, 4, 4}};

// 2θ in Bragg–Brentano geometry with a specimen displaced by `s` mm at a radius of `radius`.
double two_theta(double a, const Line& hkl, double s, double radius) {
  // Cubic spacing: for silicon 1 1 1, 5.4311946 / √3 gives about 3.1357 Å. At least one index must
  // be nonzero.
  const double d = a / std::sqrt(double(hkl.h * hkl.h + hkl.k * hkl.k + hkl.l * hkl.l));
  // The argument must not exceed 1, or asin returns NaN and "nan" would be printed into the peak
  // list. The highest silicon line used, 4 4 4, reaches about 0.983.
  const double theta = std::asin(kCuKa1 / (2.0 * d));
  // The displacement term is in radians like 2θ, so both are converted together. For silicon 1 1 1
  // with s = 0.1 and radius 240 it moves the line from about 28.441° to 28.395°. It varies as cos
  // θ, where a zero error is constant over the pattern; that difference is all that tells the two
  // terms apart in a fit.
  return kDegrees * (2.0 * theta - 2.0 * s * std::cos(theta) / radius);
}

std::string fixed(double x) {
  // Ample for an angle in degrees with five decimals; snprintf would cut a longer text short
  // instead of overrunning the buffer.
  char text[32];
  std::snprintf(text, sizeof text, "%.5f", x);
  return text;
}

// The case: silicon, a 0.1 mm displacement at 240 mm, 2θ to 0.00001°, σ = 0.002°.
// `separator` lays the fields out for .csv, .tsv or .txt; `settings` go before the header.
std::string displaced_silicon(const std::string& separator = ",",
                              const std::string& settings = "") {
  // Each entry in `settings` must end with its own newline, or it would run into the sigma line.
  // The displacement and radius used to compute the positions are not written to the file, so a
  // test has to supply the radius itself, by option or by setting.
  std::string text = "# title = Si, displaced\n# system = cubic\n# wavelength = CuKa1\n" +
                     settings + "# sigma = 0.002\nh" + separator + "k" + separator + "l" +
                     separator + "two_theta\n";
  for (const Line& hkl : kSiliconLines) {
    text += std::to_string(hkl.h) + separator + std::to_string(hkl.k) + separator +
            std::to_string(hkl.l) + separator + fixed(two_theta(kSiliconA, hkl, 0.1, 240.0)) + "\n";
  }
  return text;
}

nlohmann::json json_of(const Sandbox& sandbox, const std::string& name) {
  const auto text = sandbox.read(name);
  if (!text) {
    // An ASSERT macro cannot be used in a function that returns a value, so the failure is
    // recorded here and a null JSON is handed back.
    ADD_FAILURE() << name << " was not written";
    return {};
  }
  return nlohmann::json::parse(*text);
}

// The result refers into `doc`, which must outlive it. Indexing a const document inserts nothing,
// so the term has to be present already.
const nlohmann::json& instrument_term(const nlohmann::json& doc, const std::string& name) {
  return doc["instrument"][name];
}

TEST(MeasuredCommandLine, RecoversTheDisplacedSiliconCellFromACsvPeakList) {
  Sandbox sandbox;
  sandbox.write("si.csv", displaced_silicon());
  // The lines are rounded far below their σ: scaled by χ²/ν, the s.u.s would shrink below the
  // rounding, so they are held at those of the σs.
  const RunResult run = sandbox.run_with({"--refine", "zero,displacement", "--radius", "240",
                                          "--su-scale", "at-least-one", "--json", "si.csv"});
  EXPECT_EQ(run.status, 0) << run.screen;
  // The match stops after the leading digits of a, leaving the later digits and the s.u. free to
  // vary.
  EXPECT_TRUE(run.output.starts_with("si.csv  cubic  12 lines  a=5.43119")) << run.output;
  EXPECT_NE(run.output.find("  displacement=0.100"), std::string::npos) << run.output;
  // The pair the issue warns of is confounded, and says so.
  EXPECT_NE(run.screen.find("warning: si.csv: zero and displacement are confounded"),
            std::string::npos)
      << run.screen;
  // No KVO or KVR: those are the linear fit's listings.
  EXPECT_EQ(sandbox.names(), (std::vector<std::string>{"si.csv", "si.json"}));

  const nlohmann::json doc = json_of(sandbox, "si.json");
  const double a = doc["direct_cell"]["a"]["value"], su = doc["direct_cell"]["a"]["su"];
  // One s.u. is the whole allowance here, while the displacement below is given three.
  EXPECT_LT(std::abs(a - kSiliconA), su) << a << "(" << su << ")";
  EXPECT_GT(su, 0.0);
  EXPECT_EQ(doc["refinement"]["kind"], "measured");
  EXPECT_EQ(doc["refinement"]["su_scale"], "at-least-one");
  EXPECT_EQ(instrument_term(doc, "displacement")["refined"], true);
  EXPECT_NEAR(instrument_term(doc, "displacement")["value"].get<double>(), 0.1,
              3.0 * instrument_term(doc, "displacement")["su"].get<double>());
  // The list itself sets no radius, so this value can have come from the command line alone.
  EXPECT_EQ(doc["settings"]["radius"], 240.0);
}

TEST(MeasuredCommandLine, ReadsTheSameLinesAsCsvTsvAndTxtAlike) {
  Sandbox sandbox;
  sandbox.write("a.csv", displaced_silicon(","));
  sandbox.write("b.tsv", displaced_silicon("\t"));
  sandbox.write("c.txt", displaced_silicon("   "));
  // Options are given here as --name=value, where the other tests pass the value as a separate
  // argument.
  const RunResult run =
      sandbox.run_with({"--refine=zero,displacement", "--radius=240", "a.csv", "b.tsv", "c.txt"});
  ASSERT_EQ(run.status, 0) << run.screen;
  std::vector<std::string> figures;
  // Cuts the output into lines at each newline; text after the last newline would be ignored. All
  // three file names are five characters long, so one fixed offset strips them and leaves figures
  // that can be compared directly. A name of another length would break the comparison.
  for (std::size_t start = 0, end; (end = run.output.find('\n', start)) != std::string::npos;
       start = end + 1)
    figures.push_back(run.output.substr(start + 5, end - start - 5));  // past "a.csv"
  // Fatal, because the comparisons below index the first three entries.
  ASSERT_EQ(figures.size(), 3u) << run.output;
  EXPECT_EQ(figures[1], figures[0]);
  EXPECT_EQ(figures[2], figures[0]);
}

TEST(MeasuredCommandLine, OptionsOverrideTheFilesSettingsAndExcludedLinesAreRecorded) {
  Sandbox sandbox;
  // The file's radius is wrong; --radius puts it right, and the displacement follows.
  sandbox.write("si.csv", displaced_silicon(",", "# radius = 100\n"));
  // The 8 is a reflection's number, as the loop below confirms. The excluded line still counts in
  // the total, hence "11 of 12".
  const RunResult run = sandbox.run_with(
      {"--refine", "zero,displacement", "--radius", "240", "--exclude", "8", "--json", "si.csv"});
  ASSERT_EQ(run.status, 0) << run.screen;
  EXPECT_NE(run.output.find("  11 of 12 lines  "), std::string::npos) << run.output;
  const nlohmann::json doc = json_of(sandbox, "si.json");
  // Positions depend on displacement divided by radius. Had the file's 100 mm been used, the fit
  // would give about 0.1 × 100 / 240 = 0.042, well outside this tolerance.
  EXPECT_NEAR(instrument_term(doc, "displacement")["value"].get<double>(), 0.1, 0.002);
  EXPECT_EQ(doc["settings"]["excluded_lines"], nlohmann::json::array({8}));
  // An excluded line stays in the reflection list with its flags set, and every other line must
  // take part in the fit.
  for (const nlohmann::json& r : doc["reflections"]) {
    EXPECT_EQ(r["excluded"], r["number"] == 8) << r.dump();
    EXPECT_EQ(r["in_fit"], r["number"] != 8) << r.dump();
  }
}

// Each free cell parameter of the measured refinement within one s.u. of the linear fit's
// (by the linear fit's s.u.: the two weigh the lines differently, in 2θ and in Q, and where a
// Q correction is confounded with the cell their s.u.s differ by a factor of two).
void expect_cells_agree(const nlohmann::json& measured, const nlohmann::json& cards) {
  for (const char* p : {"a", "b", "c", "alpha", "beta", "gamma", "volume"}) {
    const nlohmann::json& m = measured["direct_cell"][p];
    const nlohmann::json& c = cards["direct_cell"][p];
    SCOPED_TRACE(p);
    // The kind of constraint must match for every parameter, but values are compared just for the
    // free ones.
    EXPECT_EQ(m["constraint"], c["constraint"]);
    if (c["constraint"] != "free") continue;
    const double difference = m["value"].get<double>() - c["value"].get<double>();
    // Strictly less, so an s.u. of zero fails even when the two values are equal.
    EXPECT_LT(std::abs(difference), c["su"].get<double>());
  }
}

// The examples and the golden problems that end normally with degrees of freedom, as
// NAME → the deck's bytes.
std::vector<std::pair<std::string, std::string>> decks_that_end_normally() {
  std::vector<std::pair<std::string, std::string>> decks;
  for (const std::string name : {"CUBIC", "HEXAGONAL", "MONOCLINIC"})
    decks.emplace_back(name, slurp(fs::path(LATFIT_EXAMPLES_DIR) / (name + ".KVI")));
  // Directory order is unspecified, so the order of the decks may differ between systems; the test
  // using them does not depend on it.
  for (const auto& folder : fs::directory_iterator(LATFIT_GOLDEN_DIR)) {
    // The match includes the newline. A folder without a status file reads as "" and is passed
    // over.
    if (slurp(folder.path() / "expected" / "status") != "0\n") continue;
    for (const auto& file : fs::directory_iterator(folder.path()))
      if (file.path().extension() == ".KVI")
        decks.emplace_back(file.path().stem().string(), slurp(file.path()));
  }
  return decks;
}

TEST(MeasuredCommandLine, AKviInTwoThetaAgreesWithTheCardRefinementWithinItsSus) {
  const auto decks = decks_that_end_normally();
  // Guards against a golden folder that yields few or no decks, which would let the loop below
  // pass having checked almost nothing.
  EXPECT_GT(decks.size(), 10u);
  for (const auto& [name, deck] : decks) {
    SCOPED_TRACE(name);
    Sandbox cards, measured;
    // Each refinement gets its own folder, since both write NAME.json and would overwrite each
    // other. Pointers are needed because a Sandbox cannot be copied.
    for (const Sandbox* s : {&cards, &measured}) s->write(name + ".KVI", deck);
    ASSERT_EQ(cards.run_with({"--no-screen", "--json", name + ".KVI"}).status, 0);
    const RunResult run =
        measured.run_with({"--no-screen", "--refine-in", "two-theta", "--json", name});
    ASSERT_EQ(run.status, 0) << run.screen;
    EXPECT_TRUE(run.output.starts_with(name + ".KVI  ")) << run.output;
    // No KVO or KVR: those are the linear fit's listings.
    EXPECT_EQ(measured.names(), (std::vector<std::string>{name + ".KVI", name + ".json"}));
    const nlohmann::json doc = json_of(measured, name + ".json");
    const nlohmann::json card_doc = json_of(cards, name + ".json");
    // With no degrees of freedom the residuals give no measure of scatter to scale an s.u. by, so
    // the cells are compared only where some remain.
    if (card_doc["fit"]["degrees_of_freedom"] > 0) expect_cells_agree(doc, card_doc);
    // The control card's ICORR chose the terms.
    const int ICORR = card_doc["settings"]["ICORR"];
    // The sign of ICORR selects the term: positive refines the zero, negative the Q correction,
    // and 0 neither. CUBIC with its 3 must therefore show zero refined and q_correction not.
    EXPECT_EQ(instrument_term(doc, "zero")["refined"], ICORR > 0);
    EXPECT_EQ(instrument_term(doc, "q_correction")["refined"], ICORR < 0);
    // The linear fit's own members are null.
    EXPECT_TRUE(doc["settings"]["ICORR"].is_null());
    EXPECT_TRUE(doc["correction"].is_null());
    EXPECT_TRUE(doc["reflections"][0]["q_obs"].is_null());
  }
}

TEST(MeasuredCommandLine, ACardDecksDataWarningsAreToldAndStopItWithStrict) {
  const fs::path deck = fs::path(LATFIT_GOLDEN_DIR) / "capacity_250_cards" / "MANY.KVI";
  Sandbox sandbox;
  sandbox.write("big.KVI", slurp(deck));
  const std::string warning =
      "warning: big.KVI line 203: more than 200 reflections (250): only the first 200 are used\n";
  const RunResult run = sandbox.run_with({"--refine-in", "two-theta", "big"});
  EXPECT_EQ(run.status, 0);
  // Compared whole, so any further message on standard error would fail the test.
  EXPECT_EQ(run.screen, warning);
  EXPECT_TRUE(run.output.starts_with("big.KVI  orthorhombic  200 lines  ")) << run.output;
  // The same deck again: --strict keeps the warning, then turns it into status 1 and a stop in
  // place of the result line.
  const RunResult strict = sandbox.run_with({"--strict", "--refine-in", "two-theta", "big"});
  EXPECT_EQ(strict.status, 1);
  EXPECT_EQ(strict.screen, warning + "big.KVI: stopped by --strict: 1 warning\n");
  EXPECT_EQ(strict.output, "big.KVI  stopped by --strict: 1 warning\n");
}

TEST(MeasuredCommandLine, AKviWithRefineZeroAgreesWithTheCardsZeroFit) {
  // CUBIC.KVI refines the zero (ICORR 3); --refine zero puts the same model on a deck.
  const std::string deck = slurp(fs::path(LATFIT_EXAMPLES_DIR) / "CUBIC.KVI");
  Sandbox cards, measured;
  for (const Sandbox* s : {&cards, &measured}) s->write("CUBIC.KVI", deck);
  ASSERT_EQ(cards.run_with({"--no-screen", "--json", "CUBIC"}).status, 0);
  ASSERT_EQ(measured.run_with({"--no-screen", "--refine", "zero", "--json", "CUBIC"}).status, 0);
  const nlohmann::json doc = json_of(measured, "CUBIC.json");
  const nlohmann::json card_doc = json_of(cards, "CUBIC.json");
  expect_cells_agree(doc, card_doc);
  const nlohmann::json& zero = instrument_term(doc, "zero");
  const double card_zero = card_doc["correction"]["zero_shift"];
  // Measured against this refinement's own s.u., unlike the cell comparison, which uses the linear
  // fit's.
  EXPECT_LT(std::abs(zero["value"].get<double>() - card_zero), zero["su"].get<double>());
}

TEST(MeasuredCommandLine, TheTrendTestAndTheComparisonPointToTheMissingDisplacement) {
  // A primitive cubic cell of 5.43 Å, displaced by 0.1 mm at 240 mm, its lines to 150°.
  std::string text = "# system = cubic\n# wavelength = CuKa1\n# sigma = 0.002\nh,k,l,two_theta\n";
  int lines = 0;
  // Here n is h² + k² + l², so the lines come out in order of rising angle. The 150° limit stops
  // them after n = 46, long before 80; leaving out the sums no three squares can make (7, 15, 23,
  // 28, 31, 39) gives 40 lines.
  for (int n = 1; n < 80; ++n) {
    // Keeping h ≥ k ≥ l visits each set of indices once instead of in all its permutations.
    for (int h = 0; h * h <= n; ++h)
      for (int k = 0; k <= h; ++k)
        for (int l = 0; l <= k; ++l) {
          if (h * h + k * k + l * l != n) continue;
          const double s = kCuKa1 * std::sqrt(double(n)) / (2.0 * 5.43);
          // Compares sines: 75° is θ for 2θ = 150°, and the sine rises steadily up to 90°. Testing
          // before two_theta is called also keeps its asin in range.
          if (s >= std::sin(75.0 / kDegrees)) continue;
          text += std::to_string(h) + "," + std::to_string(k) + "," + std::to_string(l) + "," +
                  fixed(two_theta(5.43, Line{h, k, l}, 0.1, 240.0)) + "\n";
          ++lines;
          // Raising all three counters to n makes every loop condition fail at its next step. For
          // n = 9 the search meets 2 2 1 first, so 3 0 0 is not added as a second line at the same
          // angle.
          h = k = l = n;  // one h k l for each h² + k² + l²
        }
  }
  ASSERT_GT(lines, 35);
  Sandbox sandbox;
  sandbox.write("p.csv", text);
  // Only the zero is refined although the data are displaced, so a systematic error remains for
  // the tests to find. The radius is given because a displacement term cannot be computed without
  // it.
  const RunResult run =
      sandbox.run_with({"--refine", "zero", "--radius", "240", "--compare", "--json", "p.csv"});
  EXPECT_EQ(run.status, 0) << run.screen;
  EXPECT_NE(
      run.screen.find(
          "warning: p.csv: the residuals trend with 2theta: a systematic term may be missing"),
      std::string::npos)
      << run.screen;
  EXPECT_NE(run.screen.find("p.csv: F test of adding displacement: F = "), std::string::npos)
      << run.screen;
  const nlohmann::json doc = json_of(sandbox, "p.json");
  EXPECT_EQ(doc["refinement"]["tests"]["trend"]["significant"], true);
  // Without this flag the loop would pass silently if no comparison named displacement.
  bool displacement_compared = false;
  for (const nlohmann::json& c : doc["refinement"]["tests"]["comparisons"]) {
    if (c["term"] != "displacement") continue;
    displacement_compared = true;
    EXPECT_EQ(c["in_reported_fit"], false);
    EXPECT_LT(c["p_value"].get<double>(), 1e-6);
  }
  EXPECT_TRUE(displacement_compared);
}

TEST(MeasuredCommandLine, UsageErrorsNameTheOptionAndWhy) {
  struct Case {
    std::vector<std::string> arguments;
    // Matched as a prefix, so a case may stop before the end of a long message.
    std::string message;  // on standard error
  };
  const std::string measured_only =
      " is for the measured-variable refinement: give a peak list (.csv, .tsv, .txt), or "
      "--refine or --refine-in with a .KVI";
  const std::string not_yet =
      " is not yet written for the measured-variable refinement (a peak list, or --refine or "
      "--refine-in)";
  // Some pairs differ in a way worth keeping. Excluding 40 is a valid number that si.csv, with 12
  // lines, does not have, while 0 is refused as a value. "zero,shift" holds an unknown term, while
  // "zero," ends in an empty one. The manifest m.csv is not created, so that refusal must not
  // depend on reading it.
  const std::vector<Case> cases = {
      {{"--refine", "displacement", "si.csv"},
       "si.csv: refining 'displacement' needs the goniometer radius (mm)"},
      {{"--refine", "wavelength", "si.csv"}, "si.csv: refining 'wavelength' needs an internal"},
      {{"--refine", "tzero", "si.csv"}, "si.csv: the term 'tzero' belongs to the tof axis"},
      {{"--exclude", "40", "si.csv"}, "si.csv: line 40 cannot be excluded: there is no such line"},
      {{"--refine", "zero,shift", "si.csv"},
       "latfit: unknown instrument term 'shift' for --refine"},
      {{"--refine", "zero,", "si.csv"}, "latfit: invalid value 'zero,' for --refine"},
      {{"--refine-in", "d", "CUBIC.KVI"}, "latfit: invalid value 'd' for --refine-in"},
      {{"--radius", "240", "CUBIC.KVI"}, "latfit: --radius" + measured_only},
      {{"--wavelength", "CuKa1", "--refine", "zero", "CUBIC.KVI"},
       "CUBIC.KVI: --wavelength is for a peak list: each card carries its wavelength"},
      {{"--compare", "CUBIC.KVI"}, "latfit: --compare" + measured_only},
      {{"--cif", "si.csv"}, "latfit: --cif" + not_yet},
      {{"--html", "--refine", "zero", "CUBIC.KVI"}, "latfit: --html" + not_yet},
      {{"--format", "tsv", "si.csv"}, "latfit: --format tsv is not yet written"},
      {{"--radius", "-1", "si.csv"}, "latfit: invalid value '-1' for --radius"},
      {{"--wavelength", "CuKb9", "si.csv"}, "latfit: invalid value 'CuKb9' for --wavelength"},
      {{"--su-scale", "often", "si.csv"}, "latfit: invalid value 'often' for --su-scale"},
      {{"--standard", "corundum", "si.csv"}, "latfit: invalid value 'corundum' for --standard"},
      {{"--standard-cell", "5.43", "si.csv"}, "latfit: --standard-cell needs --standard-system"},
      {{"--standard-system", "cubic", "si.csv"}, "latfit: --standard-system needs --standard-cell"},
      {{"--standard-cell", "5.4,5.4", "--standard-system", "cubic", "si.csv"},
       "latfit: --standard-cell: 2 values are neither the free parameters of a cubic cell"},
      {{"--standard", "si-640c", "--standard-cell", "5.43", "--standard-system", "9", "si.csv"},
       "latfit: --standard and --standard-cell both given"},
      {{"--exclude", "0", "si.csv"}, "latfit: invalid value '0' for --exclude"},
      {{"--manifest", "m.csv", "--refine", "zero"}, "latfit: --refine is not yet for a series"},
  };
  // One folder serves every case because none of them may write to it; the listing after the loop
  // would show a file left by any of them.
  Sandbox sandbox;
  sandbox.write("si.csv", displaced_silicon());
  sandbox.write("CUBIC.KVI", slurp(fs::path(LATFIT_EXAMPLES_DIR) / "CUBIC.KVI"));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const RunResult run = sandbox.run_with(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.screen.starts_with(c.message)) << run.screen;
  }
  // Nothing ran: no report, no JSON.
  EXPECT_EQ(sandbox.names(), (std::vector<std::string>{"CUBIC.KVI", "si.csv"}));
}

TEST(MeasuredCommandLine, APeakListWithFaultsNamesEachByLineAndColumnAndIsNotRefined) {
  Sandbox sandbox;
  sandbox.write("bad.csv",
                "# system = cubic\n# wavelength = 1.5405929\nh,k,l,two_theta,sigma\n"
                "1,1,1,28.44,0.002\n2,2,0,47.30,-0.002\n3,1,1,fifty,0.002\n4,0,0,69.13,0.002\n");
  // Stands in for the result of an earlier run, to show that a failed run removes it.
  sandbox.write("bad.json", "old");
  const RunResult run = sandbox.run_with({"--json", "bad.csv"});
  // Status 1 marks a fault in the data; the usage errors tested above end with 2.
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.screen.find("bad.csv:5: column 5 (sigma): sigma must be positive"),
            std::string::npos)
      << run.screen;
  EXPECT_NE(run.screen.find("bad.csv:6: column 4 (two_theta): 'fifty' is not a number"),
            std::string::npos)
      << run.screen;
  EXPECT_EQ(run.output, "bad.csv  not read: 2 faults in the peak list\n");
  // A run without a result leaves no older JSON standing.
  EXPECT_FALSE(sandbox.exists("bad.json"));
}

TEST(MeasuredCommandLine, AnInternalStandardCalibratesTheSample) {
  // Gold (a = 4.0786 Å) mixed with SRM 640c silicon, both displaced by 0.1 mm.
  const double gold = 4.0786;
  // The phase column assigns each line to the standard or the sample, so one list can carry both
  // patterns.
  std::string text =
      "# system = cubic\n# wavelength = CuKa1\n# sigma = 0.002\nh,k,l,two_theta,phase\n";
  for (const Line& hkl : kSiliconLines)
    text += std::to_string(hkl.h) + "," + std::to_string(hkl.k) + "," + std::to_string(hkl.l) +
            "," + fixed(two_theta(kSiliconA, hkl, 0.1, 240.0)) + ",standard\n";
  // Gold is face-centred cubic, so the indices of each line are all odd or all even.
  for (const Line& hkl : std::vector<Line>{
           {1, 1, 1}, {2, 0, 0}, {2, 2, 0}, {3, 1, 1}, {2, 2, 2}, {4, 0, 0}, {3, 3, 1}, {4, 2, 0}})
    text += std::to_string(hkl.h) + "," + std::to_string(hkl.k) + "," + std::to_string(hkl.l) +
            "," + fixed(two_theta(gold, hkl, 0.1, 240.0)) + ",sample\n";
  Sandbox sandbox;
  sandbox.write("gold.csv", text);
  // Both phases were given the same displacement, so the standard's lines, whose cell is known,
  // help fix the instrument terms that also shift the gold lines. kSiliconA has to agree with the
  // cell latfit holds for si-640c.
  const RunResult run = sandbox.run_with({"--standard", "si-640c", "--refine", "zero,displacement",
                                          "--radius", "240", "--json", "gold.csv"});
  ASSERT_EQ(run.status, 0) << run.screen;
  const nlohmann::json doc = json_of(sandbox, "gold.json");
  const nlohmann::json& a = doc["direct_cell"]["a"];
  // The reported cell must be that of the sample: the check is against gold's 4.0786, not
  // silicon's edge.
  EXPECT_LT(std::abs(a["value"].get<double>() - gold), 3.0 * a["su"].get<double>()) << a.dump();
  // Part of the uncertainty must be attributed to the standard, so its cell is not treated as
  // exact.
  EXPECT_GT(a["su_from_standard"].get<double>(), 0.0);
  EXPECT_EQ(doc["settings"]["standard"]["name"], "si-640c");
}

}  // namespace
}  // namespace latfit::e2e
