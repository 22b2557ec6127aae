#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace quillmar {

// The system's own words for a failure, as UTF-8 on one line on every
// platform: "{reason}: {what}". Every log line and box that carries a
// system reason gets it here. Implemented in system_error_posix.cpp
// (strerror_r) and system_error_win.cpp (FormatMessageW for Windows' codes).
std::string describe(const std::error_code& error, std::string_view what);
std::string describe_errno(int error, std::string_view what);

}  // namespace quillmar
