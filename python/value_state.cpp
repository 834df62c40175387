#include "value_state.hpp"

#include <array>
#include <concepts>
#include <cstdint>
#include <cstring>  // for memcpy
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace latfit::python {

namespace {

// A member added to one of these types needs its place in `members` below; the sizes catch
// one that has none.
static_assert(sizeof(lattice::Reflection) == 24 && sizeof(lattice::Settings) == 20 &&
              sizeof(lattice::Problem) == 4908);
static_assert(sizeof(lattice::ZeroCycle) == 40 && sizeof(lattice::Refinement) == 1888);
static_assert(sizeof(lattice::ObservationRow) == 56 && sizeof(lattice::FitStatistics) == 20 &&
              sizeof(lattice::ObservationTable) == 11232);
static_assert(sizeof(lattice::CorrectionStatistics) == 368 &&
              sizeof(lattice::CellParameters) == 704 && sizeof(lattice::DirectTensor) == 168 &&
              sizeof(numeric::Note) == 32 && sizeof(lattice::Solution) == 15128 &&
              sizeof(lattice::InvalidCell) == 24);

constexpr std::string_view kProblemTag = "latfit.Problem/1";
constexpr std::string_view kSolutionTag = "latfit.Solution/2";

template <class T>
struct is_std_array : std::false_type {};
template <class T, std::size_t N>
struct is_std_array<std::array<T, N>> : std::true_type {};
template <class T>
struct is_matrix : std::false_type {};
template <std::size_t R, std::size_t C>
struct is_matrix<numeric::Matrix<R, C>> : std::true_type {};
template <class T>
struct is_vector : std::false_type {};
template <class T>
struct is_vector<std::vector<T>> : std::true_type {};
template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

// The largest value of each enumeration the bytes may hold.
template <class E>
constexpr auto last_enumerator() {
  if constexpr (std::is_same_v<E, lattice::Stop>) return lattice::Stop::singular_reciprocal_tensor;
  if constexpr (std::is_same_v<E, numeric::CheckedFunction>)
    return numeric::CheckedFunction::arc_cosine;
  if constexpr (std::is_same_v<E, lattice::InvalidCell::Reason>)
    return lattice::InvalidCell::Reason::variance_not_finite;
}

// A value of type T, const or not: the members below serve writing and reading alike.
template <class S, class T>
concept Of = std::same_as<std::remove_const_t<S>, T>;

// Walks a value member by member: scalars, arrays, matrices, vectors and texts go to the
// archive, structures to their `members`.
template <class Derived>
class Archive {
 public:
  template <class... T>
  void operator()(T&... values) {
    (value(values), ...);
  }

  // The first `count` elements of `storage`, as many as the value uses.
  template <class T>
  void prefix(T& storage, std::int32_t count) {
    if (count < 0 || static_cast<std::size_t>(count) > std::tuple_size_v<std::remove_const_t<T>>)
      malformed();
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) value(storage[i]);
  }

 protected:
  [[noreturn]] static void malformed() {
    throw std::invalid_argument("these bytes are no state of a latfit value");
  }

  template <class T>
  void value(T& x) {
    using U = std::remove_const_t<T>;
    auto& self = static_cast<Derived&>(*this);
    if constexpr (std::is_arithmetic_v<U> || std::is_enum_v<U>) {
      self.scalar(x);
    } else if constexpr (is_std_array<U>::value) {
      for (auto& element : x) value(element);
    } else if constexpr (is_matrix<U>::value) {
      value(x.values);
    } else if constexpr (is_vector<U>::value) {
      self.sequence(x);
    } else if constexpr (std::is_same_v<U, std::string_view>) {
      self.text(x);
    } else if constexpr (is_optional<U>::value) {
      // A flag, then the value when there is one.
      bool present = x.has_value();
      value(present);
      if (!present) return;
      if constexpr (!std::is_const_v<T>) {
        if (!x) x.emplace();
      }
      value(*x);
    } else {
      members(self, x);
    }
  }
};

class Writer : public Archive<Writer> {
 public:
  explicit Writer(std::string_view tag) : bytes_(tag) {}
  std::string take() { return std::move(bytes_); }

 private:
  friend class Archive<Writer>;

  template <class T>
  void scalar(const T& x) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &x, sizeof(T));
    bytes_.append(bytes, sizeof(T));
  }
  template <class T>
  void sequence(const std::vector<T>& v) {
    scalar(static_cast<std::uint64_t>(v.size()));
    for (const T& element : v) value(element);
  }
  void text(std::string_view s) {
    scalar(static_cast<std::uint64_t>(s.size()));
    bytes_.append(s);
  }

  std::string bytes_;
};

// The notes' texts of values read back, kept for the life of the process like the run's own
// static texts; a set's elements do not move.
std::string_view interned(std::string_view text) {
  static std::mutex mutex;
  static std::set<std::string, std::less<>> texts;
  const std::lock_guard lock(mutex);
  auto it = texts.find(text);
  if (it == texts.end()) it = texts.emplace(text).first;
  return *it;
}

class Reader : public Archive<Reader> {
 public:
  Reader(std::string_view bytes, std::string_view tag) : bytes_(bytes) {
    if (bytes_.substr(0, tag.size()) != tag) malformed();
    bytes_.remove_prefix(tag.size());
  }
  void finish() const {
    if (!bytes_.empty()) malformed();
  }

 private:
  friend class Archive<Reader>;

  std::string_view take(std::size_t size) {
    if (size > bytes_.size()) malformed();
    const std::string_view taken = bytes_.substr(0, size);
    bytes_.remove_prefix(size);
    return taken;
  }
  template <class T>
  T raw() {
    T x;
    std::memcpy(&x, take(sizeof(T)).data(), sizeof(T));
    return x;
  }
  template <class T>
  void scalar(T& x) {
    if constexpr (std::is_same_v<T, bool>) {
      const auto b = raw<std::uint8_t>();
      if (b > 1) malformed();
      x = b == 1;
    } else if constexpr (std::is_enum_v<T>) {
      const auto e = raw<std::underlying_type_t<T>>();
      if (e > static_cast<std::underlying_type_t<T>>(last_enumerator<T>())) malformed();
      x = static_cast<T>(e);
    } else {
      x = raw<T>();
    }
  }
  template <class T>
  void sequence(std::vector<T>& v) {
    const auto size = raw<std::uint64_t>();
    if (size > bytes_.size()) malformed();  // every element takes at least a byte
    v.resize(static_cast<std::size_t>(size));
    for (T& element : v) value(element);
  }
  void text(std::string_view& s) {
    const auto size = raw<std::uint64_t>();
    s = interned(take(static_cast<std::size_t>(size)));
  }

  std::string_view bytes_;
};

template <class A, Of<lattice::Reflection> S>
void members(A& a, S& r) {
  a(r.hkl, r.two_theta_obs, r.sigma_two_theta, r.q_factor);
}
template <class A, Of<lattice::Settings> S>
void members(A& a, S& s) {
  a(s.ICORR, s.ISYM, s.wavelength, s.wavelength_sigma, s.zero_shift);
}
template <class A, Of<lattice::Problem> S>
void members(A& a, S& p) {
  a(p.title, p.settings, p.cards_with_angle, p.reflection_count);
  a.prefix(p.reflection_storage, p.reflection_count);
}

template <class A, Of<lattice::ZeroCycle> S>
void members(A& a, S& c) {
  a(c.zero_step, c.zero_shift, c.correlations, c.notes_end);
}
template <class A, Of<lattice::Refinement> S>
void members(A& a, S& r) {
  a(r.stop, r.cycles, r.reciprocal_tensor, r.correction, r.inverse, r.correlations,
    r.free_parameters, r.zero_shift, r.q_obs, r.weight);
}
template <class A, Of<lattice::ObservationRow> S>
void members(A& a, S& r) {
  a(r.hkl, r.two_theta_obs, r.two_theta_true, r.two_theta_calc, r.delta_two_theta,
    r.sigma_two_theta, r.delta_over_sigma, r.d_obs, r.d_calc, r.q_calc, r.notes_end);
}
template <class A, Of<lattice::FitStatistics> S>
void members(A& a, S& f) {
  a(f.unit_weight_variance, f.degrees_of_freedom, f.error_of_fit, f.mean_delta_two_theta,
    f.mean_delta_q);
}
template <class A, Of<lattice::ObservationTable> S>
void members(A& a, S& t) {
  a(t.row_count);
  a.prefix(t.row_storage, t.row_count);
  a(t.fit, t.notes_end);
}
template <class A, Of<lattice::CorrectionStatistics> S>
void members(A& a, S& c) {
  a(c.covariance, c.correction_sigma, c.notes_after_sigma, c.widened, c.wavelength_error_percent,
    c.tensor_covariance, c.notes_end);
}
template <class A, Of<lattice::CellParameters> S>
void members(A& a, S& c) {
  a(c.tensor, c.tensor_covariance, c.tensor_sigma, c.tensor_correlation, c.cell, c.cell_sigma,
    c.covariance, c.correlation, c.notes_end);
}
template <class A, Of<lattice::DirectTensor> S>
void members(A& a, S& d) {
  a(d.tensor, d.covariance);
}
template <class A, Of<numeric::Note> S>
void members(A& a, S& n) {
  a(n.function, n.argument, n.what, n.reflection);
}
template <class A, Of<lattice::InvalidCell> S>
void members(A& a, S& v) {
  a(v.reason, v.quantity);
}
template <class A, Of<lattice::Solution> S>
void members(A& a, S& s) {
  a(s.stop, s.refinement, s.table, s.correction, s.reciprocal_cell, s.direct_tensor, s.direct_cell,
    s.invalid_cell, s.notes);
}

}  // namespace

std::string problem_state(const lattice::Problem& problem) {
  Writer out(kProblemTag);
  out(problem);
  return out.take();
}

lattice::Problem problem_from_state(std::string_view state) {
  Reader in(state, kProblemTag);
  lattice::Problem problem;
  in(problem);
  in.finish();
  return problem;
}

std::string solution_state(const lattice::Solution& solution) {
  Writer out(kSolutionTag);
  out(solution);
  return out.take();
}

void read_solution_state(std::string_view state, lattice::Solution& solution) {
  Reader in(state, kSolutionTag);
  in(solution);
  in.finish();
}

}  // namespace latfit::python
