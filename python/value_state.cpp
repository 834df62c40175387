#include "value_state.hpp"

#include <array>
#include <concepts>
#include <cstdint>
#include <cstring>  // for memcpy
#include <stdexcept>
#include <type_traits>

namespace latfit::python {

namespace {

// A member added to one of these types needs its place in `members` below; the sizes catch
// one that has none.
static_assert(sizeof(lattice::Reflection) == 24 && sizeof(lattice::Settings) == 20 &&
              sizeof(lattice::Problem) == 4908);

constexpr std::string_view kProblemTag = "latfit.Problem/1";

template <class T>
struct is_std_array : std::false_type {};
template <class T, std::size_t N>
struct is_std_array<std::array<T, N>> : std::true_type {};

// A value of type T, const or not: the members below serve writing and reading alike.
template <class S, class T>
concept Of = std::same_as<std::remove_const_t<S>, T>;

// Walks a value member by member: scalars and arrays go to the archive, structures to their
// `members`.
template <class Derived>
class Archive {
 public:
  // The comma fold runs strictly from left to right, which makes the argument order the byte
  // order.
  template <class... T>
  void operator()(T&... values) {
    (value(values), ...);
  }

  // The first `count` elements of `storage`, as many as the value uses.
  template <class T>
  void prefix(T& storage, std::int32_t count) {
    // On reading, the count itself comes from the bytes, so it is checked before any element is
    // touched. The negative test comes first because the cast would turn -1 into a huge size. With
    // a count of 2, two elements are written or read and the rest of the storage is left alone.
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
    if constexpr (std::is_arithmetic_v<U>) {
      static_cast<Derived&>(*this).scalar(x);
    } else if constexpr (is_std_array<U>::value) {
      for (auto& element : x) value(element);
    } else {
      members(static_cast<Derived&>(*this), x);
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

  std::string bytes_;
};

class Reader : public Archive<Reader> {
 public:
  Reader(std::string_view bytes, std::string_view tag) : bytes_(bytes) {
    // substr stops at the end of a short input, so bytes shorter than the tag simply fail the
    // comparison.
    if (bytes_.substr(0, tag.size()) != tag) malformed();
    bytes_.remove_prefix(tag.size());
  }
  // To be called after the last read: bytes left over mean that the state does not match the
  // layout.
  void finish() const {
    if (!bytes_.empty()) malformed();
  }

 private:
  friend class Archive<Reader>;

  template <class T>
  void scalar(T& x) {
    if (sizeof(T) > bytes_.size()) malformed();
    std::memcpy(&x, bytes_.data(), sizeof(T));
    bytes_.remove_prefix(sizeof(T));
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

}  // namespace latfit::python
