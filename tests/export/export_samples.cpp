// Writes the CIF and the JSON of sample runs into a folder, for the readers in tests/tools/
// (gemmi for the CIF, Python's json for the JSON) to check:
//
//   export_samples GOLDEN_DIR EXAMPLES_DIR OUT_DIR
//
// The runs: every golden problem and example with a data file (the examples in
// OUT_DIR/examples/), and problems made here to be awkward (odd titles and names, no degrees
// of freedom, figures that are not finite). OUT_DIR/cases.json lists each with what the
// readers should find.
#include <cmath>  // for nanf
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "analysis/analyse.hpp"
#include "cif/cif_writer.hpp"
#include "json/json_writer.hpp"
#include "lattice/data_file.hpp"
#include "lattice/solve.hpp"
#include "records/byte_source.hpp"
#include "records/line_reader.hpp"

namespace fs = std::filesystem;
using namespace latfit;

namespace {

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

lattice::Problem read_problem(const std::string& name, const std::string& text) {
  records::TextSource source(text);
  records::LineReader lines(name, source);
  return lattice::read_data_file(lines).problem;
}

// The data file with its first line, the title card, replaced.
std::string with_title(const std::string& kvi, const std::string& title) {
  return title + kvi.substr(kvi.find("\r\n"));
}

struct Case {
  std::string name;  // the problem name: the files are <name>.cif and <name>.json
  lattice::Problem problem;
  std::string title;      // the title, as the JSON should hold it
  std::string cif_title;  // and the CIF, when it differs
  bool expect_cif = true;
};

nlohmann::ordered_json write_case(const Case& c, const fs::path& out_dir,
                                  const std::string& folder) {
  const lattice::Solution solution = lattice::solve(c.problem);
  analysis::AnalysisRequest request;
  request.diagnostics = false;
  const analysis::Analysis analysis = analysis::analyse(c.problem, solution, request);
  const std::string file = c.name + ".KVI";
  const notation::DocumentNames names{c.name, file};

  const std::string stem = folder + fs::path(c.name).filename().string();
  const fs::path base = out_dir / stem;
  write_file(base.string() + ".json", json::json_document(names, c.problem, solution, analysis));
  const cif::CifVerdict verdict = cif::may_write_cif(c.problem, solution, analysis);
  if (verdict.allowed)
    write_file(base.string() + ".cif", cif::cif_document(names, c.problem, solution, analysis));
  return {{"name", c.name},
          {"stem", stem},
          {"block", cif::cif_block_name(c.name)},
          {"title", c.title},
          {"cif_title", c.cif_title.empty() ? c.title : c.cif_title},
          {"expect_cif", c.expect_cif},
          {"cif_written", verdict.allowed}};
}

std::string first_line(const std::string& kvi) {
  std::string line = kvi.substr(0, kvi.find("\r\n")).substr(0, 80);
  return line.substr(0, line.find_last_not_of(' ') + 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: export_samples GOLDEN_DIR EXAMPLES_DIR OUT_DIR\n";
    return 2;
  }
  const fs::path golden = argv[1], examples = argv[2], out_dir = argv[3];
  fs::create_directories(out_dir / "examples");
  nlohmann::ordered_json manifest = nlohmann::ordered_json::array();

  for (const auto& entry : fs::directory_iterator(examples)) {
    if (entry.path().extension() != ".KVI") continue;
    const std::string text = read_file(entry.path());
    const std::string name = entry.path().stem().string();
    const Case c{name, read_problem(name, text), first_line(text), {}, true};
    manifest.push_back(write_case(c, out_dir, "examples/"));
  }

  std::vector<Case> cases;
  for (const auto& folder : fs::directory_iterator(golden)) {
    if (!folder.is_directory()) continue;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
      if (entry.path().extension() != ".KVI") continue;
      const std::string text = read_file(entry.path());
      const std::string name = entry.path().stem().string();
      records::TextSource source(text);
      records::LineReader lines(name, source);
      const lattice::DataFileReading reading = lattice::read_data_file(lines);
      if (reading.failure) continue;  // the run ends at the file layer's failure
      Case c{name, reading.problem, first_line(text), {}, true};
      if (folder.path().filename().string().starts_with("abort_")) c.expect_cif = false;
      cases.push_back(std::move(c));
    }
  }

  const std::string monoclinic = read_file(golden / "monoclinic_c_zero" / "MONOC.KVI");
  struct Title {
    const char* name;
    std::string bytes, json, cif;
  };
  const Title titles[] = {
      {"title_quotes", R"(It's "quoted" 'twice', "isn't it")", {}, {}},
      {"title_semicolon", ";BEGINS WITH A SEMICOLON; AND HAS MORE;", {}, {}},
      {"title_hash", "# A HASH FIRST, loop_ AND _cell_length_a 1.0 # LATER", {}, {}},
      {"title_data", "data_other _cell_length_a 9.9(1)", {}, {}},
      {"title_cp437",
       "\x9a"
       "ber K\x94rper: \xe0 \xe1 \xf8 \xab",
       "Über Körper: α ß ° ½",
       {}},
      {"title_utf8", "Überstruktur α-Fe₂O₃ – 25 °C", {}, {}},
      {"title_controls",
       "A\x01"
       "B\rC\x7f"
       "D\tE",
       "A\x01"
       "B\rC\x7f"
       "D\tE",
       "A☺B♪C⌂D\tE"},
      {"title_blank", "", {}, {}},
  };
  for (const Title& t : titles) {
    Case c{t.name, read_problem(t.name, with_title(monoclinic, t.bytes)),
           t.json.empty() ? t.bytes : t.json, t.cif, true};
    cases.push_back(std::move(c));
  }
  cases.push_back(
      {"name with blanks", read_problem("x", monoclinic), first_line(monoclinic), {}, true});
  cases.push_back(
      {"runs/2024 Über", read_problem("x", monoclinic), first_line(monoclinic), {}, true});

  // One cubic reflection: no degrees of freedom, so no s.u. at all.
  const std::string one_reflection =
      "ONE REFLECTION, NO DEGREES OF FREEDOM\r\n"
      "    0    9   1.54056   0.00000   0.05000\r\n"
      "    1             2   0   0   31.7527\r\n";
  cases.push_back({"zero_dof",
                   read_problem("zero_dof", one_reflection),
                   "ONE REFLECTION, NO DEGREES OF FREEDOM",
                   {},
                   true});

  // A card indexed 0 0 0: its calculated d-spacing is infinite, so there is no CIF.
  std::string indexed_000 = monoclinic;
  indexed_000 += "   99             0   0   0   20.0000\r\n";
  cases.push_back(
      {"index_000", read_problem("index_000", indexed_000), first_line(monoclinic), {}, false});

  // An angle that is NaN, which no card gives but a program might: every figure is NaN.
  lattice::Problem nan_angle = read_problem("nan_angle", monoclinic);
  nan_angle.reflection_storage[2].two_theta_obs = std::nanf("");
  cases.push_back({"nan_angle", nan_angle, first_line(monoclinic), {}, false});

  for (const Case& c : cases) manifest.push_back(write_case(c, out_dir, ""));
  write_file(out_dir / "cases.json", manifest.dump(2) + "\n");
  return 0;
}
