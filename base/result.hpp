#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace quillmar {

// A failure's description, shown to the user as it stands.
struct Error {
  std::string message;
};

// A value or the error that prevented it. Dropping one unread is a
// compile error under -Werror: a failure must be handled or passed on.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  Result(Error error) : state_(std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(state_); }
  const T& value() const { return std::get<0>(state_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const std::string& error() const { return std::get<1>(state_).message; }

 private:
  std::variant<T, Error> state_;
};

struct Done {};
using Status = Result<Done>;

}  // namespace quillmar
