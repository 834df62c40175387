// Problems and the screens they leave, shared by the screen tests with and without a terminal.
#pragma once

#include <string>
#include <vector>

#include "harness.hpp"

namespace latfit::e2e {

// 40 characters: the screen shows the first 31, the files use all of them.
inline const std::string kLongName = "A_PROBLEM_NAME_THAT_IS_LONGER_THAN_31_CH";

inline void write_problem(const Sandbox& sandbox, const std::string& name,
                          const std::string& input) {
  sandbox.write("darvelo.mem", name + "\r\n");
  sandbox.write(name + ".KVI", input);
}

inline std::string cubic_problem() {
  return crlf_lines({"CUBIC TEST", "    0    9   1.54056", "    1          1   0   0 17.723000",
                     "    2          1   1   0 25.185000", "    3          1   1   1 30.990000"});
}

// Two cards of one reflection, the second at a much shorter wavelength of its own and far
// more precise: the fitted cell puts the first beyond 180 degrees, so its arcsine is reported.
inline std::string beyond_180_degrees_problem() {
  return crlf_lines({"BEYOND 180 DEGREES", "    0    9   1.54056",
                     "                  1   0   0 20.000000",
                     "                  1   0   0170.000000  0.001000  0.500000"});
}

// The framed start-up screen with the name line of kLongName, as the dump writes it.
inline std::vector<std::string> startup_screen_with_long_name() {
  return {
      "╔══════════════════════════════════════════════════════════════════════════════╗",
      "║                                                                              ║",
      "║                                                                              ║",
      "║                                                                              ║",
      "║                                                                              ║",
      "║                   Program for lattice parameters refinement                  ║",
      "║                                                                              ║",
      "║                                                                              ║",
      "║             ▄▄        ▄▄▄    ▄▄▄▄▄▄▄  ▄▄▄▄▄▄▄  ▄▄▄▄▄▄▄  ▄▄▄▄▄▄▄              ║",
      "║             ██       ██▀██   ▀▀███▀▀  ██▀▀▀▀▀  ▀▀███▀▀  ▀▀███▀▀              ║",
      "║             ██      ██   ██    ███    ██         ███      ███                ║",
      "║             ██      ██   ██    ███    ██▄▄▄      ███      ███                ║",
      "║             ██      ███████    ███    ██▀▀▀      ███      ███                ║",
      "║             ██      ██   ██    ███    ██         ███      ███                ║",
      "║             ██▄▄▄▄▄ ██   ██    ███    ██       ▄▄███▄▄    ███                ║",
      "║             ▀▀▀▀▀▀▀ ▀▀   ▀▀    ▀▀▀    ▀▀       ▀▀▀▀▀▀▀    ▀▀▀                ║",
      "║                                                                              ║",
      "║                                                                              ║",
      "║                    Name of problem: A_PROBLEM_NAME_THAT_IS_LONGER_T          ║",
      "║                                                                              ║",
      "║                  written by the latfit developers                            ║",
      "║              adapted to DARVELO System and PC XT/At version                  ║",
      "║                  open-source edition, 2026                                   ║",
      "║                                                                              ║",
      "╚══════════════════════════════════════════════════════════════════════════════╝",
  };
}

}  // namespace latfit::e2e
