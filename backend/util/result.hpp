// `Result`, a success value or an error, which the operations and commands return.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace tarnwick {

/// The success value of an operation that gives nothing back (answered as JSON null).
using NoValue = std::monostate;

/// A success value of type T, or an error of type E (a message text unless said otherwise).
template <class T, class E = std::string>
class Result {
 public:
  /// Wraps a success value.
  static Result success(T value) { return Result(std::in_place_index<0>, std::move(value)); }
  /// Wraps an error.
  static Result failure(E error) { return Result(std::in_place_index<1>, std::move(error)); }

  /// True when this holds a success value.
  bool ok() const { return state_.index() == 0; }
  /// The success value; only valid when ok().
  const T& value() const& { return std::get<0>(state_); }
  /// Moves the success value out; only valid when ok().
  T&& value() && { return std::get<0>(std::move(state_)); }
  /// The error; only valid when !ok().
  const E& error() const { return std::get<1>(state_); }

 private:
  template <std::size_t I, class V>
  Result(std::in_place_index_t<I> index, V&& value) : state_(index, std::forward<V>(value)) {}

  std::variant<T, E> state_;
};

}  // namespace tarnwick
