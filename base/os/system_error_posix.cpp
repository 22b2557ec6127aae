#include <string.h>

#include "base/os/system_error.hpp"
#include "base/utf8.hpp"

namespace quillmar {

namespace {

// strerror_r comes in the XSI form (returns 0) and the GNU form (returns the
// text); both serve.
[[maybe_unused]] const char* text_of(int result, const char* buffer) { return result == 0 ? buffer : nullptr; }
[[maybe_unused]] const char* text_of(const char* result, const char*) { return result; }

}  // namespace

std::string describe_errno(int error, std::string_view what) {
  char buffer[256] = {};
  const char* text = text_of(::strerror_r(error, buffer, sizeof buffer), buffer);
  const std::string reason = text ? valid_utf8(text) : "error " + std::to_string(error);
  return reason + ": " + valid_utf8(what);
}

std::string describe(const std::error_code& error, std::string_view what) {
  if (error.category() == std::generic_category() || error.category() == std::system_category())
    return describe_errno(error.value(), what);
  return valid_utf8(error.message()) + ": " + valid_utf8(what);
}

}  // namespace quillmar
