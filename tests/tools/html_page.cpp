// A test-data tool: the HTML report of one data file, written by the library's page writer
// alone (no reports, no screen), for the browser check and for looking at pages by hand.
//
//   latfit_html_page NAME.KVI OUT.html [DATE]
//
// DATE (default 2026-01-01) stands in for the run's date so that pages are reproducible.
// Exit status 0 when the page was written, 2 on a usage error, 255 when the data file cannot
// be read as cards.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "html/html_report.hpp"
#include "lattice/data_file.hpp"
#include "records/byte_source.hpp"
#include "records/failure.hpp"
#include "records/line_reader.hpp"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::cerr << "usage: latfit_html_page NAME.KVI OUT.html [DATE]\n";
    return 2;
  }
  const std::string input = argv[1];
  std::ifstream in(input, std::ios::binary);
  if (!in) {
    std::cerr << "cannot open " << input << "\n";
    return 2;
  }
  std::ostringstream text;
  text << in.rdbuf();
  const std::string cards = text.str();

  try {
    latfit::records::TextSource source(cards);
    const std::string name = input.substr(input.find_last_of('/') + 1);
    latfit::records::LineReader lines(name, source);
    const latfit::lattice::DataFileReading reading = latfit::lattice::read_data_file(lines);
    if (reading.failure) {
      std::cerr << *reading.failure;
      return 255;
    }
    const latfit::lattice::Solution solution = latfit::lattice::solve(reading.problem);
    const auto analysis = latfit::analysis::analyse(reading.problem, solution);
    latfit::html::PageContext context;
    context.input_name = name;
    context.date = argc == 4 ? argv[3] : "2026-01-01";
    context.version = "1.1.0";
    std::ofstream out(argv[2], std::ios::binary);
    out << latfit::html::html_report(reading.problem, solution, analysis, context);
    if (!out) {
      std::cerr << "cannot write " << argv[2] << "\n";
      return 2;
    }
  } catch (const latfit::records::FileLayerError& failure) {
    std::cerr << failure.what() << "\n";
    return 255;
  }
  return 0;
}
