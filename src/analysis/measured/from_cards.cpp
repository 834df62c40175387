/*
 * Converts a card deck's settings and reflections into a peak problem in 2θ, and its correction
 * flag into the list of terms to refine.
 */
#include "measured/from_cards.hpp"

#include <cstddef>

namespace latfit::measured {

std::pair<PeakProblem, Request> from_cards(const lattice::Problem& cards,
                                           const lattice::CardLog& log) {
  PeakProblem p;
  const auto& title = cards.title;
  // Trailing blanks and NULs are padding of the title; a title of nothing else becomes empty.
  std::size_t end = title.size();
  while (end > 0 && (title[end - 1] == ' ' || title[end - 1] == '\0')) --end;
  p.title.assign(title.data(), end);
  p.system = cards.settings.ISYM;
  p.axis = Axis::two_theta;
  // The cards' single-precision values, widened exactly.
  const auto wide = [](float x) { return static_cast<double>(x); };
  p.wavelength = wide(cards.settings.wavelength);
  p.zero = wide(cards.settings.zero_shift);
  const auto reflections = cards.reflections();
  for (std::size_t i = 0; i < reflections.size(); ++i) {
    const lattice::Reflection& r = reflections[i];
    Peak peak;
    peak.hkl = {wide(r.hkl[0]), wide(r.hkl[1]), wide(r.hkl[2])};
    peak.observed = wide(r.two_theta_obs);
    peak.sigma = wide(r.sigma_two_theta);
    // The log's kept entries run parallel to the reflections, so both take the same index.
    const float own = log.kept[i].wavelength_as_read;
    // Without a positive wavelength of its own the peak's stays unset, and prepare_line later
    // falls back to the problem's.
    if (own > 0.0f) peak.wavelength = wide(own);
    peak.line = static_cast<std::size_t>(log.kept[i].line);
    p.peaks.push_back(peak);
  }
  Request request;
  if (cards.settings.ICORR > 0) request.refine.push_back(Term::zero);
  if (cards.settings.ICORR < 0) request.refine.push_back(Term::q_correction);
  return {p, request};
}

}  // namespace latfit::measured
