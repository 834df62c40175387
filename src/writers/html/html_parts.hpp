// The sections of the HTML report and the small text helpers they share; the page itself is
// put together in html_report.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "html/html_report.hpp"
#include "notation/number_text.hpp"

namespace latfit::html {

// "1 0 -1"
void append_hkl(std::string& out, const std::array<std::int32_t, 3>& hkl);

// The title card without its trailing blanks.
std::string_view title_text(const lattice::Problem& problem);

// "monoclinic, unique axis b"; empty outside 1..9.
std::string_view system_name(std::int32_t ISYM);

bool is_flagged(const analysis::ReflectionDiagnostics& d);
// The table's flag column: "▲ R" for a large Rstudent, "▲ L" for a high leverage, "▲ F" for a
// reflection that alone fixes a parameter, combined as "▲ RL"; empty when not flagged.
std::string flag_text(const analysis::ReflectionDiagnostics& d);

// The diagnostics of reflection i, or null without diagnostics for it.
const analysis::ReflectionDiagnostics* diagnostics_of(const analysis::Analysis& analysis,
                                                      std::size_t i);

// Sections, each a <section> with its heading.
void append_summary(std::string& out, const lattice::Problem& problem,
                    const lattice::Solution& solution, const analysis::Analysis& analysis,
                    const PageContext& context);
void append_plots(std::string& out, const lattice::Solution& solution,
                  const analysis::Analysis& analysis);
void append_correlations(std::string& out, const lattice::Problem& problem,
                         const analysis::Analysis& analysis);
void append_reflection_table(std::string& out, const lattice::Solution& solution,
                             const analysis::Analysis& analysis);
// For a run that stopped before the observation table: the reflection cards as read.
void append_reflections_read(std::string& out, const lattice::Problem& problem);
// The zero's cycles, for a run that refined the zero.
void append_zero_cycles(std::string& out, const lattice::Solution& solution);

}  // namespace latfit::html
