// Prints latfit's space-group table and calculated lines for the gemmi cross-checks
// (tests/tools/check_space_groups.py):
//
//   symmetry_dump table
//     a line a Hall setting: hall|number|setting|hall symbol|op;op;...|absent
//     with absent a string of 0/1 over h, k, l = -6..6 (h slowest)
//   symmetry_dump lines HALL g11 g22 g33 g12 g13 g23 QMAX
//     a line a calculated line: h k l multiplicity Q
#include <cstdio>
#include <cstdlib>
#include <string>

#include "assignment/reflection_lines.hpp"
#include "symmetry/space_group.hpp"

namespace {

int table() {
  for (const latfit::symmetry::HallEntry& e : latfit::symmetry::hall_entries()) {
    const latfit::symmetry::SpaceGroup group(e.hall_number);
    std::string ops;
    for (const latfit::symmetry::Operation& op : group.operations()) {
      if (!ops.empty()) ops += ';';
      ops += latfit::symmetry::triplet(op);
    }
    std::string absent;
    for (int h = -6; h <= 6; ++h)
      for (int k = -6; k <= 6; ++k)
        for (int l = -6; l <= 6; ++l) absent += group.is_absent({h, k, l}) ? '1' : '0';
    std::printf("%d|%d|%s|%s|%s|%s\n", e.hall_number, e.number,
                latfit::symmetry::setting_name(e).c_str(), std::string(e.hall_symbol).c_str(),
                ops.c_str(), absent.c_str());
  }
  return 0;
}

int lines(char** argv) {
  const latfit::symmetry::SpaceGroup group(std::atoi(argv[0]));
  std::array<double, 6> g{};
  for (std::size_t i = 0; i < 6; ++i) g[i] = std::strtod(argv[1 + i], nullptr);
  const auto found = latfit::assignment::generate_lines(group, g, std::strtod(argv[7], nullptr));
  if (!found) return 1;
  for (const latfit::assignment::Line& line : *found)
    std::printf("%d %d %d %d %.17g\n", line.hkl[0], line.hkl[1], line.hkl[2], line.multiplicity,
                line.q);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "table" && argc == 2) return table();
  if (mode == "lines" && argc == 10) return lines(argv + 2);
  std::fprintf(stderr, "usage: symmetry_dump table | lines HALL g11 g22 g33 g12 g13 g23 QMAX\n");
  return 2;
}
