#include <windows.h>

#include <cstring>

#include "base/system_error.hpp"
#include "base/utf8.hpp"
#include "base/windows_error.hpp"

namespace quillmar {

std::string describe_errno(int error, std::string_view what) {
  return valid_utf8(std::strerror(error)) + ": " + valid_utf8(what);
}

// Windows' own codes get the system's text in the user's language; the C
// runtime's errno texts are only ever English.
std::string describe(const std::error_code& error, std::string_view what) {
  if (error.category() == std::system_category())
    return describe_windows_error(static_cast<unsigned long>(error.value()), valid_utf8(what));
  if (error.category() == std::generic_category()) return describe_errno(error.value(), what);
  return valid_utf8(error.message()) + ": " + valid_utf8(what);
}

}  // namespace quillmar
