// The measured-variable least squares: the problem's lines prepared for the model, the linear
// start in Q, and Gauss–Newton with Levenberg–Marquardt damping in double.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "analysis/free_parameters.hpp"
#include "measured/dense_matrix.hpp"
#include "measured/line_model.hpp"
#include "measured/request.hpp"
#include "measured/result.hpp"
#include "measured/standard.hpp"

namespace latfit::measured {

struct PreparedLine {
  std::size_t index = 0;             // in the problem's peaks
  std::array<double, 6> row{};       // the folded design row: the free elements, then zeros
  std::array<double, 6> full_row{};  // h², k², l², 2hk, 2hl, 2kl
  double observed = 0.0;
  double sigma = 1.0;
  double weight = 1.0;
  double wavelength = 0.0;  // Å as given (two_theta axis)
  bool standard = false;
  double standard_q = 0.0;  // Q of a standard's line from the standard's cell
};

// The parameters are the free tensor elements, then the refined terms in Term order.
struct LeastSquaresSetup {
  Axis axis = Axis::two_theta;
  analysis::FreeParameters free;
  std::vector<Term> terms;
  Instrument start;  // every term's starting (or fixed) value
  double default_wavelength = 0.0;
  bool weights_from_sigma = true;
  std::vector<PreparedLine> lines;  // those in the fit
  std::optional<StandardTensor> standard;
  std::size_t parameter_count() const { return free.elements.size() + terms.size(); }
};

// The setup of a request that validate() accepted.
LeastSquaresSetup prepare(const PeakProblem& problem, const Request& request);
// The line of the problem's peak `index` under a setup, whether or not it is in the fit.
PreparedLine prepare_line(const LeastSquaresSetup& setup, const PeakProblem& problem,
                          std::size_t index);
// The instrument at parameters x, and each line's wavelength scale.
Instrument instrument_at(const LeastSquaresSetup& setup, const std::vector<double>& x);
// The Q of a line at parameters x.
double line_q(const LeastSquaresSetup& setup, const PreparedLine& line,
              const std::vector<double>& x);

struct Evaluation {
  std::vector<double> residual;  // observed − calculated
  DenseMatrix jacobian;          // ∂calculated/∂x
  double chi2 = 0.0;
  bool finite = true;
};
Evaluation evaluate(const LeastSquaresSetup& setup, const std::vector<double>& x);

struct LeastSquaresFit {
  StopReason stop = StopReason::converged;
  int iterations = 0;
  std::vector<double> x;
  Evaluation at_solution;
  std::optional<DenseMatrix> inverse;  // (JᵀWJ)⁻¹ at the solution
};

// From the linear fit in Q of the sample's lines, instrument terms at their start values.
LeastSquaresFit least_squares(const LeastSquaresSetup& setup);

// The line's wavelength (Å) at parameters x, and its ratio to the default wavelength.
struct LineWavelength {
  double wavelength = 0.0;
  double ratio = 1.0;
};
LineWavelength line_wavelength(const LeastSquaresSetup& setup, const PreparedLine& line,
                               const Instrument& instrument);

// JᵀWJ of an evaluation.
DenseMatrix normal_matrix(const LeastSquaresSetup& setup, const Evaluation& e);

}  // namespace latfit::measured
