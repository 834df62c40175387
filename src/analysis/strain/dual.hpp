// Forward-mode automatic differentiation: a value with its N first derivatives, carried through
// + − × ÷, √, sin, cos, exp, log and powers. Exact to rounding, so a Jacobian has no step size to
// choose.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>

namespace latfit::strain {

// Each operation computes its value and applies the chain rule to all N slots, so a result holds
// the gradient in the variables seeded by variable(). Slot i must stand for the same variable in
// both operands.
template <std::size_t N>
struct Dual {
  double value = 0.0;
  std::array<double, N> derivative{};

  Dual() = default;
  // Left implicit so that generic code can mix in plain numbers.
  Dual(double v) : value(v) {}  // NOLINT: a constant has no derivatives
  // The seed has derivative 1 in its own slot: with N = 6, variable(90.0, 3) is 90 with a 1 in
  // slot 3. The index is not checked and must be below N.
  static Dual variable(double v, std::size_t index) {
    Dual d(v);
    d.derivative[index] = 1.0;
    return d;
  }
};

template <std::size_t N>
Dual<N> operator+(const Dual<N>& x, const Dual<N>& y) {
  Dual<N> r(x.value + y.value);
  for (std::size_t i = 0; i < N; ++i) r.derivative[i] = x.derivative[i] + y.derivative[i];
  return r;
}
template <std::size_t N>
Dual<N> operator-(const Dual<N>& x, const Dual<N>& y) {
  Dual<N> r(x.value - y.value);
  for (std::size_t i = 0; i < N; ++i) r.derivative[i] = x.derivative[i] - y.derivative[i];
  return r;
}
template <std::size_t N>
Dual<N> operator-(const Dual<N>& x) {
  return Dual<N>(0.0) - x;
}
template <std::size_t N>
Dual<N> operator*(const Dual<N>& x, const Dual<N>& y) {
  Dual<N> r(x.value * y.value);
  for (std::size_t i = 0; i < N; ++i)
    r.derivative[i] = x.derivative[i] * y.value + x.value * y.derivative[i];
  return r;
}
// The quotient rule written with the quotient already found. With x = 6, y = 2 and both
// derivatives 1, the value is 3 and the derivative (1 − 3)/2 = −1.
template <std::size_t N>
Dual<N> operator/(const Dual<N>& x, const Dual<N>& y) {
  Dual<N> r(x.value / y.value);
  for (std::size_t i = 0; i < N; ++i)
    r.derivative[i] = (x.derivative[i] - r.value * y.derivative[i]) / y.value;
  return r;
}
// Template deduction ignores the conversion from double, so the mixed forms have overloads of
// their own that wrap the number as a constant.
template <std::size_t N>
Dual<N> operator+(const Dual<N>& x, double y) {
  return x + Dual<N>(y);
}
template <std::size_t N>
Dual<N> operator-(const Dual<N>& x, double y) {
  return x - Dual<N>(y);
}
template <std::size_t N>
Dual<N> operator+(double x, const Dual<N>& y) {
  return Dual<N>(x) + y;
}
template <std::size_t N>
Dual<N> operator-(double x, const Dual<N>& y) {
  return Dual<N>(x) - y;
}
template <std::size_t N>
Dual<N> operator*(double x, const Dual<N>& y) {
  return Dual<N>(x) * y;
}
template <std::size_t N>
Dual<N> operator*(const Dual<N>& x, double y) {
  return x * Dual<N>(y);
}

// The derivative divides by the root, so it is finite only for x > 0.
template <std::size_t N>
Dual<N> sqrt(const Dual<N>& x) {
  Dual<N> r(std::sqrt(x.value));
  for (std::size_t i = 0; i < N; ++i) r.derivative[i] = x.derivative[i] / (2.0 * r.value);
  return r;
}
template <std::size_t N>
Dual<N> sin(const Dual<N>& x) {
  Dual<N> r(std::sin(x.value));
  const double c = std::cos(x.value);
  for (std::size_t i = 0; i < N; ++i) r.derivative[i] = c * x.derivative[i];
  return r;
}
template <std::size_t N>
Dual<N> cos(const Dual<N>& x) {
  Dual<N> r(std::cos(x.value));
  const double s = std::sin(x.value);
  for (std::size_t i = 0; i < N; ++i) r.derivative[i] = -s * x.derivative[i];
  return r;
}

template <std::size_t N>
Dual<N> exp(const Dual<N>& x) {
  Dual<N> r(std::exp(x.value));
  for (std::size_t i = 0; i < N; ++i) r.derivative[i] = r.value * x.derivative[i];
  return r;
}
template <std::size_t N>
Dual<N> log(const Dual<N>& x) {
  Dual<N> r(std::log(x.value));
  for (std::size_t i = 0; i < N; ++i) r.derivative[i] = x.derivative[i] / x.value;
  return r;
}
// x^y for x > 0.
template <std::size_t N>
Dual<N> pow(const Dual<N>& x, double y) {
  // For x = 4 and y = 0.5 the value is 2 and the factor d is 0.5 · 4^(−0.5) = 0.25.
  Dual<N> r(std::pow(x.value, y));
  const double d = y * std::pow(x.value, y - 1.0);
  for (std::size_t i = 0; i < N; ++i) r.derivative[i] = d * x.derivative[i];
  return r;
}
// Going through exp and log brings in the derivatives of both base and exponent; the logarithm
// requires x > 0.
template <std::size_t N>
Dual<N> pow(const Dual<N>& x, const Dual<N>& y) {
  return exp(y * log(x));
}

// Together with the Dual overload, this lets generic code read the plain number from either type.
inline double value_of(double x) {
  return x;
}
template <std::size_t N>
double value_of(const Dual<N>& x) {
  return x.value;
}

}  // namespace latfit::strain
